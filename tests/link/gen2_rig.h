// The generation-2 engine on the scripted link over a simulated device, with
// a controller over a real image: the rig its tests share.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "link/qv6v2.h"
#include "tests/link/script_link.h"
#include "tests/sim/fake_controller.h"
#include "tests/sim/sim_gen2.h"

namespace qv::test {

using sim::Gen2Persona;
using sim::Memory;

inline std::vector<int> Every8(int count) {
    std::vector<int> out;
    for (int a = 0; a < count; a += 8) out.push_back(a);
    return out;
}

inline constexpr std::uint32_t kBaud = 19200;

inline bool Ended(const std::vector<TScriptState>& states) {
    return !states.empty() && states.back() == TScriptState::Idle;
}

// A generation-2 device on the scripted link, the engine under its tree and
// a controller over a real image.
struct Gen2Line {
    // With `readCheck` the controller counts a byte read when two reads
    // agree; `paced`, the device's bytes take their time at 19200 baud, and
    // the engine knows the rate.
    explicit Gen2Line(bool readCheck = false, bool paced = false)
        : Gen2Line(readCheck, paced ? kBaud : 0, paced ? kBaud : 0) {}
    // The device's bytes at `lineBaud` (0: at once), the engine told
    // `engineBaud` (0: nothing, as on a pseudo-terminal).
    Gen2Line(bool readCheck, std::uint32_t lineBaud, std::uint32_t engineBaud, sim::Gen2Options options = {})
        : device(std::make_unique<Gen2Persona>(std::move(options))), memory(sim::RandomMemory(1)),
          controller(readCheck) {
        device.memory() = memory;
        if (lineBaud) device.SetByteMs(10.0 * 1000.0 / lineBaud);
        if (engineBaud) gen2.SetLineRate(engineBaud);
        rig.Attach(device);
        controller.Attach(gen2);
        gen2.OnShowFailure = [this](TQV6v2*, const std::string& caption, const std::string& text) {
            failures.push_back(caption + ": " + text);
        };
        // The reasons of failures, reported as the controller takes them.
        gen2.OnError = [this](TQVUniversal*, int& severity, const std::string& key) {
            errors.push_back(key);
            severity = 0;
        };
    }

    // Keeps a connection (asks for monitoring) and waits until it is made.
    bool KeepConnection() {
        gen2.StartMonitoring();
        return rig.RunUntil([&] { return gen2.GetConnState() == TConnState::Connected; }, 10000);
    }
    // Runs until the transfer has ended and the engine is idle again (the
    // device reset after the connection).
    bool RunTransfer(const std::vector<TScriptState>& states, std::uint32_t limitMs = 20000) {
        return rig.RunUntil([&] { return Ended(states) && gen2.GetConnState() == TConnState::Idle; }, limitMs);
    }
    // The same; the time from the transfer's start to its result, nothing
    // when it did not end.
    std::optional<std::uint32_t> TimedTransfer(const std::vector<TScriptState>& states, std::uint32_t limitMs) {
        std::optional<std::uint32_t> started, ended;
        const bool done = rig.RunUntil(
            [&] {
                if (!started && !states.empty()) started = rig.clock.Ticks();
                if (!ended && states.size() >= 2) ended = rig.clock.Ticks();
                return Ended(states) && gen2.GetConnState() == TConnState::Idle;
            },
            limitMs);
        if (!done || !started || !ended) return std::nullopt;
        return *ended - *started;
    }
    // Every byte of [0, length) the image holds as the device's is the
    // device's; the number of them.
    int KnownBytesRight(int length) const {
        const Memory held = device.memory();
        const Memory mirror = controller.ConfirmedMirror(0x00);
        const Memory mirrorElse = controller.ConfirmedMirror(0xFF);
        int known = 0;
        for (int a = 0; a < length; ++a) {
            if (mirror[a] != mirrorElse[a]) continue;
            ++known;
            EXPECT_EQ(mirror[a], held[a]) << "address " << a;
        }
        return known;
    }
    // The device's memory with its first `length` bytes changed.
    Memory Changed(int length) const {
        Memory changed = memory;
        for (int a = 0; a < length; ++a) changed[a] = static_cast<std::uint8_t>(~changed[a]);
        return changed;
    }
    // Starts writing the first `length` bytes of `changed` over the known
    // device bytes, or reading them; the transfer's notifications.
    const std::vector<TScriptState>& Start(bool writing, const Memory& changed, int length) {
        if (writing) {
            controller.SetMirror(memory);
            controller.SetShowing(changed, 0, length);
            gen2.SetLengthWriting(length);
            gen2.WriteEEPROM();
            return controller.writeStates;
        }
        controller.ClearImage();
        gen2.SetLengthReading(length);
        gen2.ReadEEPROM();
        return controller.readStates;
    }
    std::vector<int> Blocks(std::uint8_t command) {
        return static_cast<Gen2Persona&>(device.persona()).BlockAddresses(command);
    }

    sim::DeviceCore device;
    Memory memory;
    ScriptRig<TQV6v2> rig;
    TQV6v2& gen2 = rig.comp();
    sim::FakeController controller;
    std::vector<std::string> failures;
    std::vector<std::string> errors;
};

inline constexpr const char* kNoAnswer = "QVuni_DeviceDead";

// The engine on a line the test answers by hand, with a controller over a
// real image.
class Gen2ByHand : public ::testing::Test {
protected:
    void SetUp() override { controller.Attach(gen2); }

    test::ScriptRig<TQV6v2> rig;
    TQV6v2& gen2 = rig.comp();
    sim::FakeController controller;
};

// The connection on a line the test answers by hand: each answer once its
// request is out; the last, GetParameters again, is the fence that proves
// the others.
bool ConnectByHand(test::ScriptRig<TQV6v2>& rig) {
    for (const auto& exchange : {std::pair{test::Frame(0x01), test::Frame(0x81)},
                                 {test::Frame(0x02), test::Frame(0x82, {0x02, 0xD3, 0xA0, 0x01, 0x02})},
                                 {test::Frame(0x03), test::Frame(0x83, {0x04, 0x02})},
                                 {test::Frame(0x03), test::Frame(0x83, {0x04, 0x02})}}) {
        if (!rig.RunUntil([&] { return rig.link.sent.ends_with(exchange.first); }, 100)) return false;
        rig.Deliver(exchange.second);
    }
    return true;
}

std::vector<int> Join(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}


}  // namespace qv::test
