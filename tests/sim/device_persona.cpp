/*
 * Passes only checksum-valid lines to the subclass's OnFrame, counting the rest, and frames each
 * reply under the request code with bit 7 set.
 */
#include "tests/sim/device_persona.h"

namespace qv::sim {

void DevicePersona::OnLine(SimContext& ctx, std::string_view line) {
    if (line.size() < 2) return;  // a line clear
    if (!FrameIsValid(line)) {
        ++ignored_;
        return;
    }
    OnFrame(ctx, line);
}

void DevicePersona::ReplyWith(SimContext& ctx, std::uint8_t request, const Bytes& params) {
    // For request 0x12 the reply frame's command byte is 0x92.
    ctx.Reply(request, MakeCommandFrame(static_cast<std::uint8_t>(request | 0x80), params));
}

}  // namespace qv::sim
