/*
 * Implements the generation-2 device persona and helpers that build fault lists aimed at its block
 * replies. OnFrame accepts a reset with its raw guard bytes at any time and a hello that opens the
 * session; while the session is open it answers version, parameter, 8-byte block read and block
 * write commands. Each accepted request is logged in requests_, which BlockAddresses and Count
 * search. Options make the memory misbehave: short reads at the end, a noisy block, an unwritable
 * block and kept blocks that ignore writes.
 */
#include "tests/sim/sim_gen2.h"

#include <algorithm>

#include "link/frame.h"

namespace qv::sim {

// With fromTransfer the two block commands go in the start list; allReplies gives one fault with
// -1 in the command slot, otherwise one fault per block command with the same settings.
std::vector<Fault> Gen2ReplyFaults(Fault::Kind kind, int nth, int every, int ms, bool allReplies, bool fromTransfer) {
    std::vector<int> start;
    if (fromTransfer) start = {Gen2Persona::kReadBlock8, Gen2Persona::kWriteBlock8};
    if (allReplies) return {{kind, nth, -1, ms, every, 0, start}};
    std::vector<Fault> faults;
    for (const int command : {Gen2Persona::kReadBlock8, Gen2Persona::kWriteBlock8})
        faults.push_back({kind, nth, command, ms, every, 0, start});
    return faults;
}

std::vector<Fault> LateBlockReplies(int nth, int every, int ms) {
    return Gen2ReplyFaults(Fault::Kind::Delay, nth, every, ms);
}

std::vector<int> Gen2Persona::BlockAddresses(std::uint8_t command) const {
    std::vector<int> out;
    for (const auto& r : requests_)
        if (r.command == command) out.push_back(r.address);
    return out;
}

int Gen2Persona::Count(std::uint8_t command) const {
    int n = 0;
    for (const auto& r : requests_) n += r.command == command;
    return n;
}

void Gen2Persona::OnFrame(SimContext& ctx, std::string_view frame) {
    const auto command = static_cast<std::uint8_t>(frame[0]);
    if (command == kReset) {
        // The guard travels as two raw bytes, not as digits.
        if (frame.size() != 5 || static_cast<std::uint8_t>(frame[1]) != kResetGuard[0] ||
            static_cast<std::uint8_t>(frame[2]) != kResetGuard[1])
            return;
        session_ = false;
        requests_.push_back({command, -1});
        ReplyWith(ctx, command);
        return;
    }
    const auto params = DecodeParamsStrict(frame);
    // Parameters that are not strict digit pairs drop the frame without a reply.
    if (!params) return;
    if (command == kHello) {
        if (!params->empty()) return;
        session_ = true;
        requests_.push_back({command, -1});
        ReplyWith(ctx, command);
        // The hook runs after the reply, so the hello is answered but the commands after it are
        // ignored.
        if (loseSession_ && loseSession_()) session_ = false;
        return;
    }
    // Nothing is answered or logged before a hello.
    if (!session_) return;  // the connection must be opened first
    switch (command) {
    case kGetVersion: {
        if (!params->empty()) return;
        requests_.push_back({command, -1});
        const std::uint32_t id = options_.device_id;
        // Id in three bytes and version in two, each low byte first: id 0x123456 and version
        // 0x0203 give 56 34 12 03 02.
        ReplyWith(ctx, command,
                  {static_cast<std::uint8_t>(id), static_cast<std::uint8_t>(id >> 8),
                   static_cast<std::uint8_t>(id >> 16), static_cast<std::uint8_t>(options_.version),
                   static_cast<std::uint8_t>(options_.version >> 8)});
        return;
    }
    case kGetParameters:
        if (!params->empty()) return;
        requests_.push_back({command, -1});
        ReplyWith(ctx, command, options_.parameters);
        return;
    case kReadBlock8: {
        if (params->size() != 2) return;
        // Little-endian address: parameters 10 02 give 0x0210.
        const int address = (*params)[0] | ((*params)[1] << 8);
        requests_.push_back({command, address});
        Bytes data(8, 0xFF);  // past the end of the memory the device reads 0xFF
        // With shortAtEnd, a read three bytes before the end returns 3 bytes and one past the end
        // returns none.
        if (options_.shortAtEnd) data.resize(static_cast<std::size_t>(std::clamp(static_cast<int>(kMemorySize) - address, 0, 8)));
        for (std::size_t i = 0; i < data.size(); ++i)
            if (address + static_cast<int>(i) < static_cast<int>(kMemorySize)) data[i] = ctx.memory()[address + i];
        // A failing cell: each reading of its bytes differs from the last.
        const int noisy = options_.noisyBlock;
        // The 8-byte read and the 8-byte noisy block overlap.
        if (noisy >= 0 && address < noisy + 8 && noisy < address + 8) {
            ++noisyReads_;
            for (std::size_t i = 0; i < data.size(); ++i)
                if (address + static_cast<int>(i) >= noisy && address + static_cast<int>(i) < noisy + 8)
                    data[i] = static_cast<std::uint8_t>(data[i] ^ (noisyReads_ * 0x35 + static_cast<int>(i)));
        }
        ReplyWith(ctx, command, data);
        return;
    }
    case kWriteBlock8: {
        if (params->size() != 10) return;
        const int address = (*params)[0] | ((*params)[1] << 8);
        // A write that does not fit wholly in memory is dropped without a reply or log entry.
        if (address + 8 > static_cast<int>(kMemorySize)) return;
        requests_.push_back({command, address});
        // The bytes of an unwritable block keep what they hold.
        const int stuck = options_.unwritableBlock;
        const bool touches = stuck >= 0 && address < stuck + 8 && stuck < address + 8;
        // With unwritableEveryOther the touching writes alternate, starting lost: the first is
        // lost, the second goes through, and so on.
        const bool lost = touches && !(options_.unwritableEveryOther && unwritableWrites_++ % 2 == 1);
        // Blocks that keep their bytes through their first writes, or every
        // write.
        std::vector<int> kept;
        for (const int block : options_.keptBlocks)
            if (address < block + 8 && block < address + 8 &&
                (options_.keptLosses == 0 || keptWrites_[block]++ < options_.keptLosses))
                kept.push_back(block);
        for (int i = 0; i < 8; ++i) {
            const int a = address + i;
            const bool keeps = std::any_of(kept.begin(), kept.end(), [&](int b) { return a >= b && a < b + 8; });
            // A byte changes only when no kept block covers it and it lies outside a lost
            // unwritable block.
            if (!keeps && (!lost || a < stuck || a >= stuck + 8)) ctx.memory()[a] = (*params)[2 + i];
        }
        // The write is acknowledged even when some of its bytes were not stored.
        ReplyWith(ctx, command);
        return;
    }
    default:
        // Unknown commands get no reply and no log entry.
        return;  // not a generation-2 command
    }
}

}  // namespace qv::sim
