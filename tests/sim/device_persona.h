// Base of the simulated devices that speak frames: a line counts only when
// its checksum is right; everything else (stray text, damaged frames, line
// clears) is ignored as a device ignores it.
#pragma once

#include <cstdint>
#include <string_view>

#include "tests/sim/device_simulator.h"
#include "tests/sim/sim_frame.h"

namespace qv::sim {

class DevicePersona : public Persona {
public:
    void OnLine(SimContext& ctx, std::string_view line) final;
    // Lines of at least two bytes that were not valid frames.
    int IgnoredLines() const { return ignored_; }

protected:
    // A frame with a right checksum: command byte first, checksum and CR last.
    virtual void OnFrame(SimContext& ctx, std::string_view frame) = 0;
    // Replies to `request` with the reply code (request | 0x80) and `params`.
    static void ReplyWith(SimContext& ctx, std::uint8_t request, const Bytes& params = {});

private:
    int ignored_ = 0;
};

}  // namespace qv::sim
