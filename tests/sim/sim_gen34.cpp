#include "tests/sim/sim_gen34.h"

#include <stdexcept>

namespace qv::sim {

namespace {

void CheckNotGen2(std::uint32_t parameter_a) {
    const std::uint8_t low = parameter_a & 0xFF;
    const std::uint8_t next = (parameter_a >> 8) & 0xFF;
    if (low == 0x04 && next >= 0x01 && next <= 0x04)
        throw std::invalid_argument("parameters would pass for a generation-2 device");
}

void Append(Bytes& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

Bytes VersionParams(std::uint32_t id, std::uint16_t version) {
    Bytes p;
    Append(p, id, 3);
    Append(p, version, 2);
    return p;
}

}  // namespace

Gen3Persona::Gen3Persona(Gen3Options options) : options_(std::move(options)) {
    CheckNotGen2(options_.parameter_a);
}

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

void Gen3Persona::OnFrame(SimContext& ctx, std::string_view frame) {
    const auto command = static_cast<std::uint8_t>(frame[0]);
    const auto params = DecodeParamsStrict(frame);
    if (!params) return;
    switch (command) {
    case kCmdGetProtocol:
        requests_.push_back(command);
        ReplyWith(ctx, command, {0x03});
        return;
    case kCmdGetVersion:
        requests_.push_back(command);
        ReplyWith(ctx, command, VersionParams(options_.device_id, options_.version));
        return;
    case kCmdGetParameters: {
        requests_.push_back(command);
        Bytes p;
        Append(p, options_.parameter_a, 2);
        Append(p, options_.write_segment, 2);
        Append(p, options_.mon_info_length, 2);
        ReplyWith(ctx, command, p);
        return;
    }
    case kCmdBeginMode:
        if (params->size() != 1) return;
        requests_.push_back(command);
        ReplyWith(ctx, command);
        return;
    case kCmdEndExchange:
        requests_.push_back(command);
        ReplyWith(ctx, command);
        return;
    default:
        return;  // unknown to this device
    }
}

Gen4Persona::Gen4Persona(Gen4Options options) : options_(std::move(options)) {
    CheckNotGen2(options_.parameter_a);
}

void Gen4Persona::OnFrame(SimContext& ctx, std::string_view frame) {
    const auto command = static_cast<std::uint8_t>(frame[0]);
    const auto params = DecodeParamsStrict(frame);
    if (!params) return;
    switch (command) {
    case kCmdGetProtocol:
        requests_.push_back(command);
        ReplyWith(ctx, command, {0x04});
        return;
    case kCmdGetVersion: {
        requests_.push_back(command);
        Bytes p = VersionParams(options_.device_id, options_.version);
        for (char c : options_.version_text) p.push_back(static_cast<std::uint8_t>(c));
        ReplyWith(ctx, command, p);
        return;
    }
    case kCmdGetParameters: {
        requests_.push_back(command);
        Bytes p;
        Append(p, options_.parameter_a, 4);
        Append(p, options_.write_segment, 4);
        Append(p, options_.mon_info_length, 4);
        Append(p, 0, 4);  // a reply of 16 parameter bytes
        ReplyWith(ctx, command, p);
        return;
    }
    case kCmdEndExchange:
        requests_.push_back(command);
        ReplyWith(ctx, command);
        return;
    default:
        return;
    }
}

}  // namespace qv::sim
