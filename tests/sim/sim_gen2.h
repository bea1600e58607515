// A device of protocol generation 2: reset with a guard, Hello, identification,
// parameters, and its memory in blocks of 8 bytes (0x04 reads, 0x05 writes).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "tests/sim/device_persona.h"

namespace qv::sim {

struct Gen2Options {
    std::uint32_t device_id = 0xA0D302;
    std::uint16_t version = 0x0201;  // major in the high byte
    // Answer to GetParameters; 04 02 stands as "4020" on the line.
    Bytes parameters = {0x04, 0x02};
    // The 8 bytes from this address keep their bytes through every write
    // the device acknowledges: a cell that cannot be written; with
    // `unwritableEveryOther` only every other write there is lost (the
    // first one lost, the second kept). -1: none.
    int unwritableBlock = -1;
    bool unwritableEveryOther = false;
    // More blocks that keep their bytes through the writes they
    // acknowledge: each through its first `keptLosses` writes (0: through
    // every write), then it takes them.
    std::vector<int> keptBlocks;
    int keptLosses = 0;
    // The 8 bytes from this address answer other bytes at every read (a
    // failing cell); -1: none.
    int noisyBlock = -1;
    // A block read that reaches past the memory's end is answered with the
    // bytes there are (as some devices do), not padded with 0xFF.
    bool shortAtEnd = false;
};

// Faults of `kind` on block replies: the nth reply to a block read and the
// nth to a block write, and with `every` each every-th after them too; with
// `allReplies` the nth reply of any kind and each every-th after it (the
// faults of qvsim's --late-reply, --lost-reply and --double-reply); with
// `fromTransfer` the replies are counted from the first block request's on
// (qvsim's --from-transfer).
std::vector<Fault> Gen2ReplyFaults(Fault::Kind kind, int nth, int every, int ms = 0, bool allReplies = false,
                                   bool fromTransfer = false);
// Block replies that come `ms` late.
std::vector<Fault> LateBlockReplies(int nth, int every, int ms);

class Gen2Persona : public DevicePersona {
public:
    enum : std::uint8_t {
        kHello = 0x01,
        kGetVersion = 0x02,
        kGetParameters = 0x03,
        kReadBlock8 = 0x04,
        kWriteBlock8 = 0x05,
        kReset = 0x06,
    };
    struct Request {
        std::uint8_t command;
        int address;  // -1 for commands without one
    };

    explicit Gen2Persona(Gen2Options options = {}) : options_(std::move(options)) {}

    // Every request the device acted on, in order.
    const std::vector<Request>& Requests() const { return requests_; }
    // Addresses of the blocks written or read, in order.
    std::vector<int> BlockAddresses(std::uint8_t command) const;
    int Count(std::uint8_t command) const;
    bool SessionOpen() const { return session_; }
    // Asked after each Hello answered: true loses the session it opened, so
    // that the device ignores what follows until the next Hello.
    void SetSessionLoss(std::function<bool()> lose) { loseSession_ = std::move(lose); }
    // The unwritable block of the options, from now on (-1: none).
    void SetUnwritable(int block, bool everyOther = false) {
        options_.unwritableBlock = block;
        options_.unwritableEveryOther = everyOther;
        unwritableWrites_ = 0;
    }
    // The kept blocks and the failing cell of the options, from now on.
    void SetKept(std::vector<int> blocks, int losses) {
        options_.keptBlocks = std::move(blocks);
        options_.keptLosses = losses;
        keptWrites_.clear();
    }
    void SetNoisy(int block) { options_.noisyBlock = block; }

protected:
    void OnFrame(SimContext& ctx, std::string_view frame) override;

private:
    Gen2Options options_;
    bool session_ = false;
    std::function<bool()> loseSession_;
    std::vector<Request> requests_;
    int unwritableWrites_ = 0;
    std::map<int, int> keptWrites_;
    int noisyReads_ = 0;
};

}  // namespace qv::sim
