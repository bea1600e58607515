/*
 * Simulates a full generation-3 device. OnFrame answers the connection commands itself and passes
 * the rest to OnMemoryCommand, which a subclass can reuse with 4-byte addresses. Block writes land
 * in a write buffer (area 0). A guarded commit copies that buffer into the context's memory, which
 * area 1 reads. Area 2 is the monitoring block. Sums, value polls and output sets complete the
 * command set, and output pulses lapse by time when the next poll comes. Options inject faults:
 * wrong buffer sums, commit errors, refused outputs, and total silence once the parameters have
 * been answered.
 */
#include "tests/sim/sim_gen3_device.h"

#include <algorithm>

#include "link/frame.h"

namespace qv::sim {

namespace {

// Little-endian: 0x0105 in 2 bytes gives 05 01.
void Append(Bytes& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

}  // namespace

Gen3DevicePersona::Gen3DevicePersona(Gen3DeviceOptions options) : Gen3DevicePersona(std::move(options), 2) {}

Gen3DevicePersona::Gen3DevicePersona(Gen3DeviceOptions options, int address_bytes)
    : options_(std::move(options)),
      address_bytes_(address_bytes),
      buffer_(std::min<std::size_t>(options_.write_segment, kMemorySize), 0) {}

void Gen3DevicePersona::ErrorReply(SimContext& ctx, std::uint8_t command, const Bytes& details) {
    // The parameters are the failed command, then the details: a rejected 0x05 with details {1}
    // gives 05 01 in a 0x90 frame.
    Bytes e;
    e.reserve(1 + details.size());
    e.push_back(command);
    e.insert(e.end(), details.begin(), details.end());
    ctx.Reply(command, MakeCommandFrame(0x90, e));
}

Bytes Gen3DevicePersona::VersionParams(const std::string& text) const {
    Bytes r;
    Append(r, options_.device_id, 3);
    Append(r, options_.version, 2);
    r.insert(r.end(), text.begin(), text.end());
    return r;
}

Bytes Gen3DevicePersona::ParameterParams(int width) const {
    Bytes r;
    Append(r, options_.parameter_a, width);
    Append(r, options_.write_segment, width);
    // The third value is the actual length of mon_info, not a separate option.
    Append(r, static_cast<std::uint32_t>(options_.mon_info.size()), width);
    return r;
}

// Reads address_bytes_ bytes from `at`, low byte first: with 2 bytes, 34 12 gives 0x1234. There is
// no bounds check, so callers check the size of p first.
std::uint32_t Gen3DevicePersona::Address(const Bytes& p, std::size_t at) const {
    std::uint32_t value = 0;
    for (int i = address_bytes_; i-- > 0;) value = value << 8 | p[at + static_cast<std::size_t>(i)];
    return value;
}

double Gen3DevicePersona::OnTick(SimContext& ctx) {
    // Same schedule as the status frames in sim_gen34, but silence stops them too.
    if (options_.status_interval_ms <= 0 || silent_) return -1;
    const double now = ctx.NowMs();
    if (next_status_ < 0) next_status_ = now + options_.status_interval_ms;
    if (now >= next_status_) {
        ctx.SendUnsolicited(MakeCommandFrame(0x8C, options_.status));
        next_status_ = now + options_.status_interval_ms;
    }
    return next_status_;
}

const Bytes* Gen3DevicePersona::Area(SimContext& ctx, int area, Bytes& scratch) {
    switch (area) {
        case 0: return &buffer_;
        // Area 1 is a copy of memory placed in the caller's scratch, so the pointer stays valid
        // only while scratch lives. An unknown area gives nullptr, which the callers answer with
        // error 2.
        case 1: scratch.assign(ctx.memory().begin(), ctx.memory().end()); return &scratch;
        case 2: return &options_.mon_info;
        default: return nullptr;
    }
}

void Gen3DevicePersona::OnFrame(SimContext& ctx, std::string_view frame) {
    if (silent_) return;
    const auto command = static_cast<std::uint8_t>(frame[0]);
    const auto parsed = DecodeParamsStrict(frame);
    if (!parsed) return;
    // Recorded before dispatch and removed again when no branch handles the command. Commands
    // answered with an error reply still count as handled and stay recorded.
    requests_.push_back(command);
    switch (command) {
        case 0x07: ReplyWith(ctx, command, {0x03}); return;
        case 0x02: ReplyWith(ctx, command, VersionParams({})); return;
        case 0x03:
            ReplyWith(ctx, command, ParameterParams(2));
            // Silence is set after the parameters reply has gone out. From then on OnFrame drops
            // every frame and OnTick sends nothing.
            if (options_.silent_after_connect) silent_ = true;
            return;
        case 0x0E:
        case 0x0F: ReplyWith(ctx, command); return;
        default:
            if (!OnMemoryCommand(ctx, command, *parsed)) requests_.pop_back();
            return;
    }
}

// Removes each pulse whose end time has passed and clears bit 1 (value 2) in the first byte of its
// value, so the value shows only its state bit again.
void Gen3DevicePersona::EndPulses(double now) {
    for (auto it = pulse_ends_.begin(); it != pulse_ends_.end();) {
        if (it->second > now) {
            ++it;
            continue;
        }
        Bytes& value = options_.values[it->first];
        if (!value.empty()) value[0] &= static_cast<std::uint8_t>(~2u);
        it = pulse_ends_.erase(it);
    }
}

std::optional<bool> Gen3DevicePersona::ToggleInput(int index) {
    const auto it = options_.values.find({1, index});
    if (it == options_.values.end() || it->second.empty()) return std::nullopt;
    // Flips bit 0 of the first byte of the group-1 value and returns the new bit.
    it->second[0] ^= 1;
    return (it->second[0] & 1) != 0;
}

bool Gen3DevicePersona::OnMemoryCommand(SimContext& ctx, std::uint8_t command, const Bytes& p) {
    const auto w = static_cast<std::size_t>(address_bytes_);
    auto error = [&](const Bytes& details) { ErrorReply(ctx, command, details); };
    switch (command) {
        case 0x05: {  // area, address, count
            // The comma expression sends the error reply and still returns true, so the command
            // counts as handled and is not removed from requests_.
            if (p.size() != 2 + w) return error({1}), true;
            Bytes scratch;
            const Bytes* area = Area(ctx, p[0], scratch);
            // The count is one byte, so a read takes at most 255 bytes. With w = 2, the parameters
            // 01 10 00 08 read 8 bytes of memory from 0x0010, and the reply echoes 01 10 00 before
            // the data.
            const std::size_t address = Address(p, 1), count = p[1 + w];
            if (!area || address + count > area->size()) return error({2, p[0], p[1], p[2]}), true;
            Bytes r;
            r.reserve(1 + w + count);
            r.assign(p.begin(), p.begin() + static_cast<std::ptrdiff_t>(1 + w));
            r.insert(r.end(), area->begin() + static_cast<std::ptrdiff_t>(address),
                     area->begin() + static_cast<std::ptrdiff_t>(address + count));
            ReplyWith(ctx, command, r);
            return true;
        }
        case 0x04: {  // area 0, offset, data
            // Writes only into the buffer (area 0). The data is everything after the offset, and
            // empty data is accepted.
            if (p.size() < 1 + w || p[0] != 0) return error({1}), true;
            const std::size_t offset = Address(p, 1);
            // A write that would run past the buffer's end is refused whole, so nothing is copied.
            if (offset + (p.size() - 1 - w) > buffer_.size()) return error({2, p[0], p[1], p[2]}), true;
            std::copy(p.begin() + static_cast<std::ptrdiff_t>(1 + w), p.end(),
                      buffer_.begin() + static_cast<std::ptrdiff_t>(offset));
            ReplyWith(ctx, command, Bytes(p.begin(), p.begin() + static_cast<std::ptrdiff_t>(1 + w)));
            return true;
        }
        case 0x08: {  // area, start, length
            if (p.size() != 1 + 2 * w) return error({1}), true;
            Bytes scratch;
            const Bytes* area = Area(ctx, p[0], scratch);
            const std::size_t start = Address(p, 1), length = Address(p, 1 + w);
            if (!area || start + length > area->size()) return error({2, p[0]}), true;
            unsigned sum = 0;
            // The sum is taken in an unsigned int, and only its low 16 bits go out, low byte
            // first: 300 bytes of 0xFF sum to 76500 = 0x12AD4, sent as D4 2A.
            for (std::size_t i = start; i < start + length; ++i) sum += (*area)[i];
            // Counts only buffer sums that passed the range check, from 1: with wrong_buffer_sum
            // {2}, the second such sum comes back one too high.
            if (p[0] == 0 && options_.wrong_buffer_sum.count(++buffer_sums_)) sum += 1;
            Bytes r;
            r.reserve(p.size() + 2);
            r.assign(p.begin(), p.end());
            Append(r, sum & 0xFFFF, 2);
            ReplyWith(ctx, command, r);
            return true;
        }
        case 0x09: {  // 0, 0, 0, address, count, 0x40, guard
            // The commit has a fixed 10-byte layout. Its address and count are always 2 bytes
            // each, low byte first, whatever address_bytes_ is.
            if (p.size() != 10 || p[0] || p[1] || p[2] || p[7] != 0x40) return error({1}), true;
            const std::size_t address = p[3] + 256u * p[4], count = p[5] + 256u * p[6];
            // Counted before the guard check, so commits with a bad guard also advance commits_,
            // and they shift which commit commit_error hits.
            ++commits_;
            if (p[8] != kCommitGuard[0] || p[9] != kCommitGuard[1]) {
                ++bad_guards_;
                return error({3, 0}), true;
            }
            // An injected error, a count larger than the buffer, or a range past the memory's end
            // all give error 5 and leave memory untouched.
            if (options_.commit_error.count(commits_) || count > buffer_.size() ||
                address + count > ctx.memory().size())
                return error({5, 0, p[3], p[4]}), true;
            // Copies the first `count` bytes of the buffer to memory at `address`. The buffer
            // keeps its contents afterwards.
            std::copy(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(count),
                      ctx.memory().begin() + static_cast<std::ptrdiff_t>(address));
            // A successful commit gets two replies, first with 01 and then with 00, each carrying
            // the count bytes.
            ReplyWith(ctx, command, {0x01, p[5], p[6]});
            ReplyWith(ctx, command, {0x00, p[5], p[6]});
            return true;
        }
        case 0x0A: {  // tag, group, index, count
            if (p.size() != 4) return error({1}), true;
            // Lapsed pulses are cleared before the values are read, so a poll never shows a pulse
            // after its end time.
            EndPulses(ctx.NowMs());
            Bytes r = {p[0], p[1], p[2]};
            // Reads consecutive indices from p[2] and stops at the first missing one. The values
            // are concatenated with no length bytes between them. When the first index is already
            // missing, only the 3 echoed bytes remain, which gives error 4.
            for (int k = 0; k < p[3]; ++k) {
                const auto it = options_.values.find({p[1], p[2] + k});
                if (it == options_.values.end()) break;
                r.insert(r.end(), it->second.begin(), it->second.end());
            }
            if (r.size() == 3) return error({4, p[1], p[2]}), true;
            ReplyWith(ctx, command, r);
            return true;
        }
        case 0x0B: {  // tag, group, index, request bytes
            if (p.size() < 4) return error({1}), true;
            // A refused output set is neither recorded nor applied to the values.
            if (!options_.output_refusal.empty()) return error(options_.output_refusal), true;
            outputs_.push_back({p[1], p[2], Bytes(p.begin() + 3, p.end())});
            // The value becomes the request bytes themselves, so a later poll returns what was
            // set, with bit 1 held until the pulse ends.
            options_.values[{p[1], p[2]}] = Bytes(p.begin() + 3, p.end());
            // Value 2 asks for a pulse: it shows until it ends.
            if (p[3] & 2)
                pulse_ends_[{p[1], p[2]}] = ctx.NowMs() + options_.pulse_ms;
            else
                pulse_ends_.erase({p[1], p[2]});
            ReplyWith(ctx, command, {p[0], p[1], p[2]});
            return true;
        }
        // False makes OnFrame remove the command from requests_ and send no reply.
        default: return false;
    }
}

}  // namespace qv::sim
