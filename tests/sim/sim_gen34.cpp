/*
 * Answers the requests that every generation-3 and generation-4 connection makes (protocol
 * generation, identification, parameters and end of exchange) from one DeviceIdentity, and hands
 * every other command to the virtual OnCommand. The base OnCommand answers nothing, so such
 * commands get no reply and are not recorded. Gen3Persona adds BeginMode and the status frames
 * that OnTick sends on its own. Gen4Persona only builds an identity with 4-byte parameters and a
 * version text. Requests() lists a command code only once the command has been answered.
 */
#include "tests/sim/sim_gen34.h"

#include <stdexcept>

namespace qv::sim {

namespace {

// Writes `bytes` bytes of the value low byte first: 0x0201 with 2 bytes gives 01 02.
void Append(Bytes& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

}  // namespace

Gen34Persona::Gen34Persona(DeviceIdentity identity) : identity_(std::move(identity)) {
    // The two bytes checked are the first two of the parameters reply, since Append puts the low
    // byte first, whatever the width: 0x0204 goes out as 04 02 and is rejected.
    const std::uint8_t low = identity_.parameter_a & 0xFF;
    const std::uint8_t next = (identity_.parameter_a >> 8) & 0xFF;
    if (low == 0x04 && next >= 0x01 && next <= 0x04)
        throw std::invalid_argument("parameters would pass for a generation-2 device");
}

void Gen34Persona::OnFrame(SimContext& ctx, std::string_view frame) {
    const auto command = static_cast<std::uint8_t>(frame[0]);
    // A frame whose parameters fail strict decoding gets no reply and is not recorded.
    const auto params = DecodeParamsStrict(frame);
    if (!params) return;
    Bytes reply;
    switch (command) {
    case kCmdGetProtocol:
        reply = {static_cast<std::uint8_t>(identity_.generation)};
        break;
    case kCmdGetVersion:
        Append(reply, identity_.device_id, 3);
        Append(reply, identity_.version, 2);
        for (char c : identity_.version_text) reply.push_back(static_cast<std::uint8_t>(c));
        break;
    case kCmdGetParameters:
        Append(reply, identity_.parameter_a, identity_.parameter_width);
        Append(reply, identity_.write_segment, identity_.parameter_width);
        Append(reply, identity_.mon_info_length, identity_.parameter_width);
        // With 4-byte parameters the three values fill 12 bytes, and four zero bytes bring the
        // reply to 16.
        if (identity_.parameter_width == 4) Append(reply, 0, 4);  // 16 parameter bytes
        break;
    case kCmdEndExchange:
        break;
    default:
        // Returns before the shared reply below, because OnCommand sends its own reply; the code
        // is recorded only when OnCommand answered.
        if (OnCommand(ctx, command, *params)) requests_.push_back(command);
        return;
    }
    requests_.push_back(command);
    ReplyWith(ctx, command, reply);
}

bool Gen34Persona::OnCommand(SimContext&, std::uint8_t, const Bytes&) { return false; }

Gen3Persona::Gen3Persona(Gen3Options options)
    : Gen34Persona({3, options.device_id, options.version, options.parameter_a, options.write_segment,
                    options.mon_info_length, 2, {}}),
      options_(std::move(options)) {}

// Returns -1 when status frames are off, otherwise the time of the next frame. The first call
// schedules the first frame one interval ahead, not at once. Each frame reschedules from the
// tick's own time: with an interval of 1000, a first tick at 50 sets 1050, and a tick at 1100
// sends a frame and sets 2100.
double Gen3Persona::OnTick(SimContext& ctx) {
    if (options_.status_interval_ms <= 0) return -1;
    const double now = ctx.NowMs();
    if (next_status_ < 0) next_status_ = now + options_.status_interval_ms;
    if (now >= next_status_) {
        ctx.SendUnsolicited(MakeCommandFrame(kStatusFrame, options_.status));
        ++status_sent_;
        next_status_ = now + options_.status_interval_ms;
    }
    return next_status_;
}

bool Gen3Persona::OnCommand(SimContext& ctx, std::uint8_t command, const Bytes& params) {
    // Only BeginMode with exactly one parameter byte is answered; anything else stays unanswered.
    if (command != kCmdBeginMode || params.size() != 1) return false;
    ReplyWith(ctx, command);
    return true;
}

Gen4Persona::Gen4Persona(Gen4Options options)
    : Gen34Persona({4, options.device_id, options.version, options.parameter_a, options.write_segment,
                    options.mon_info_length, 4, options.version_text}) {}

}  // namespace qv::sim
