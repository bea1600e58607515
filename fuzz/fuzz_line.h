// The far end of a serial line for the targets that drive a protocol
// component: what the component sends is dropped, what the input says
// arrives as the port would deliver it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_util.h"
#include "link/comm_component.h"
#include "link/distributor.h"
#include "link/frame.h"
#include "platform/clock.h"

namespace qv::fuzz {

class TLine : public VOrvCommunicationComponent {
public:
    std::string GetConfigAsString() const override { return {}; }
    void SetConfigAsString(const std::string&) override {}
    bool Open() override { return true; }
    void Close() override {}
    bool Send(const void*, std::uint32_t) override { return true; }
    bool IsOpen() const override { return true; }
    TCommState GetState() const override { return TCommState::Open; }
    void Deliver(std::string_view bytes) {
        if (bytes.empty() || !onAdvancedReceiveData_) return;
        onAdvancedReceiveData_(this, nullptr, reinterpret_cast<const std::uint8_t*>(bytes.data()),
                               static_cast<std::uint16_t>(bytes.size()));
    }
};

// One thing the far end does, as the input says and `kind` picks it: raw
// bytes (0: a length byte, then the bytes), a frame with a right checksum
// (1: a length byte, then the command and its parameters) or a pause (2: a
// byte of tens of milliseconds, ticked through as the main timer ticks). The
// tree ticks once after it.
inline void Act(TLine& line, TInput& in, int kind, FakeClock& clock, VOrvTopDistributor& top) {
    if (kind == 0) {
        line.Deliver(in.Take(in.Byte()));
    } else if (kind == 1) {
        const std::string_view frame = in.Take(in.Byte() % 48);
        if (!frame.empty()) {
            const std::vector<std::uint8_t> params(frame.begin() + 1, frame.end());
            line.Deliver(BuildFrame(CommandPayload(static_cast<std::uint8_t>(frame[0]), params)));
        }
    } else {
        for (int i = in.Pick(1, 100); i > 0; --i) {
            clock.Advance(10);
            top.TimerTick();
        }
    }
    top.TimerTick();
}

}  // namespace qv::fuzz
