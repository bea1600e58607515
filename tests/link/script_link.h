// A protocol component under a channel tree whose link the test scripts, on
// a fake clock. What the component sends is recorded and, when a simulated
// device is attached, handed to it; bytes reach the component only when the
// test delivers them or when the device's replies fall due on a tick. A
// whole transfer with its time-outs runs in milliseconds.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "link/comm_component.h"
#include "link/distributor.h"
#include "link/frame.h"
#include "link/qv_universal.h"
#include "platform/clock.h"
#include "tests/sim/device_core.h"

namespace qv::test {

// The link: keeps what is sent, hands it on, and delivers bytes as the port
// would.
class ScriptLink : public VOrvCommunicationComponent {
public:
    std::string sent;
    std::function<void(std::string_view)> onSend;

    std::string GetConfigAsString() const override { return {}; }
    void SetConfigAsString(const std::string&) override {}
    bool Open() override { return true; }
    void Close() override {}
    bool Send(const void* buffer, std::uint32_t length) override {
        const std::string_view bytes(static_cast<const char*>(buffer), length);
        sent.append(bytes);
        if (onSend) onSend(bytes);
        return true;
    }
    bool IsOpen() const override { return true; }
    TCommState GetState() const override { return TCommState::Open; }
    void Deliver(std::string_view bytes) {
        onAdvancedReceiveData_(this, nullptr, reinterpret_cast<const std::uint8_t*>(bytes.data()),
                               static_cast<std::uint16_t>(bytes.size()));
    }
};

inline std::string Frame(std::uint8_t command, const std::vector<std::uint8_t>& params = {}) {
    return BuildFrame(CommandPayload(command, params));
}

// How often `needle` stands in `bytes`.
inline int Occurrences(std::string_view bytes, std::string_view needle) {
    int n = 0;
    for (auto at = bytes.find(needle); at != std::string_view::npos; at = bytes.find(needle, at + 1)) ++n;
    return n;
}

// The frames of `bytes` (each ending at its CR) that carry `command`.
inline int CountFrames(std::string_view bytes, std::uint8_t command) {
    int n = 0;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t end = bytes.find('\r', at);
        if (end == std::string_view::npos) break;
        n += end > at && static_cast<std::uint8_t>(bytes[at]) == command;
        at = end + 1;
    }
    return n;
}

// The frames of `bytes` that carry `command`, each with its CR.
inline std::vector<std::string> FramesOf(std::string_view bytes, std::uint8_t command) {
    std::vector<std::string> frames;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t end = bytes.find('\r', at);
        if (end == std::string_view::npos) break;
        if (end > at && static_cast<std::uint8_t>(bytes[at]) == command) frames.emplace_back(bytes.substr(at, end + 1 - at));
        at = end + 1;
    }
    return frames;
}

// The scripted link bound to a channel tree's root on a fake clock, with a
// simulated device behind it that answers on the ticks.
class ScriptLine {
public:
    static constexpr std::uint32_t kTickMs = 10;

    ScriptLine() { top.SetComHandler(&link); }
    ~ScriptLine() { top.SetComHandler(nullptr); }
    ScriptLine(const ScriptLine&) = delete;
    ScriptLine& operator=(const ScriptLine&) = delete;

    // A simulated device hears what is sent and answers on the ticks.
    void Attach(sim::DeviceCore& device) {
        device_ = &device;
        link.onSend = [this](std::string_view bytes) { device_->Receive(bytes, clock.Ticks()); };
    }

    // Bytes from the far end, at once.
    void Deliver(std::string_view bytes) { link.Deliver(bytes); }

    // `ms` later: the device's replies due by then arrive, then the tree's
    // timer tick runs.
    void Tick(std::uint32_t ms) {
        clock.Advance(ms);
        if (device_) {
            const double now = clock.Ticks();
            device_->Run(now);
            const std::string due = device_->DueOutput(now);
            device_->Sent(due.size(), now);
            // As a serial port's reads may cut it: in pieces of readPiece.
            const std::size_t piece = readPiece ? readPiece : due.size();
            if (onDeliver && !due.empty()) onDeliver(due);
            for (std::size_t at = 0; at < due.size(); at += piece)
                link.Deliver(std::string_view(due).substr(at, piece));
        }
        top.TimerTick();
    }
    // Ticks for `ms` of fake time.
    void Run(std::uint32_t ms) {
        for (std::uint32_t t = 0; t < ms; t += kTickMs) Tick(kTickMs);
    }
    // Ticks until `done` holds, for at most `limitMs` of fake time.
    bool RunUntil(const std::function<bool()>& done, std::uint32_t limitMs) {
        for (std::uint32_t t = 0; !done(); t += kTickMs) {
            if (t >= limitMs) return false;
            Tick(kTickMs);
        }
        return true;
    }

    // The most bytes one read delivers; 0 for all that is due.
    std::size_t readPiece = 0;
    // Sees what the device's bytes due on a tick are, before they arrive.
    std::function<void(std::string_view)> onDeliver;
    FakeClock clock{1000};
    ScopedClock useClock{clock};
    ScriptLink link;
    VOrvTopDistributor top{"top"};

private:
    sim::DeviceCore* device_ = nullptr;
};

// A component of type T on the scripted link, ticked as the main window's
// timer ticks it.
template <class T>
class ScriptRig : public ScriptLine {
public:
    ScriptRig() {
        component = MakeComponent<T>();
        component->SetDistributor(&top);
    }
    ~ScriptRig() { component.reset(); }

    T& comp() { return static_cast<T&>(*component); }

    TQVUniversalPtr component;
};

}  // namespace qv::test
