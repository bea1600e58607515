// The generation-2 engine against a simulated device on a fake clock: whole
// write blocks, lost, late, doubled and damaged replies, a device that stays
// silent or dies, ranges the device cannot address, and the cases that once
// ended a transfer wrong or stalled a connection (those of copies, damaged
// frames and proofs are in gen2_proofs_test.cpp). Each runs in
// milliseconds.
#include "link/qv6v2.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/language.h"
#include "core/text_source.h"
#include "link/frame.h"
#include "tests/core/language_test_util.h"
#include "tests/link/gen2_rig.h"
#include "tests/link/script_link.h"
#include "tests/sim/fake_controller.h"
#include "tests/sim/sim_frame.h"
#include "tests/sim/sim_gen2.h"

namespace qv {
namespace {

using sim::Fault;
using sim::Gen2Persona;
using sim::Memory;
using test::Ended;
using test::Every8;
using test::Gen2Line;
using test::kBaud;
using test::kNoAnswer;
using test::ConnectByHand;
using test::Gen2ByHand;
using test::Join;


// The blocks read while every block is confirmed, where they fit one
// stretch: each read in the walk's order, the last again before the fence
// (no block is known yet), then each read again in the opposite order, and
// the first again before the fence.
std::vector<int> ConfirmingReads(const std::vector<int>& blocks) {
    std::vector<int> out = blocks;
    out.push_back(blocks.back());
    out.insert(out.end(), blocks.rbegin(), blocks.rend());
    out.push_back(blocks.front());
    return out;
}

// A late reply has its block asked again as it is, and nothing more; the
// last block is read once more before the proof. A lost or a damaged reply
// is a fault: none of the blocks since the last proof counts, and from
// there on every block counts only once a second exchange in a later
// stretch confirms it: a block read is read twice, in opposite orders; a
// block written is read back. A block whose writing is unproven is read
// back twice before it is written again.
TEST(Gen2Script, LateRepliesAreAskedAgainAndAFaultHasEveryBlockConfirmed) {
    struct Case {
        const char* what;
        bool writing;
        Fault fault;
        std::vector<int> writes, reads;
    };
    constexpr int kLength = 96;
    const std::vector<int> all = Every8(kLength);
    const Case cases[] = {
        {"read reply late", false, {Fault::Kind::Delay, 7, Gen2Persona::kReadBlock8, 1500}, {},
         {0, 8, 16, 24, 32, 40, 48, 48, 56, 64, 72, 80, 88, 88}},
        {"write reply late", true, {Fault::Kind::Delay, 3, Gen2Persona::kWriteBlock8, 1500},
         {0, 8, 16, 16, 24, 32, 40, 48, 56, 64, 72, 80, 88}, {88}},
        // The block asked again, then the fence proves a request lost.
        {"read reply dropped", false, {Fault::Kind::Drop, 3, Gen2Persona::kReadBlock8}, {},
         Join({0, 8, 16, 16}, ConfirmingReads(all))},
        // The damaged reply stops the stretch at once.
        {"read reply damaged", false, {Fault::Kind::CorruptChecksum, 5, Gen2Persona::kReadBlock8}, {},
         Join({0, 8, 16, 24, 32}, ConfirmingReads(all))},
        // Blocks 0 and 8 were written in the stretch in doubt: read back,
        // not written again; the others written, then read back.
        {"write reply dropped", true, {Fault::Kind::Drop, 2, Gen2Persona::kWriteBlock8},
         {0, 8, 8, 16, 24, 32, 40, 48, 56, 64, 72, 80, 88},
         {0, 8, 88, 88, 80, 72, 64, 56, 48, 40, 32, 24, 16, 8, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Gen2Line line;
        line.device.AddFault(c.fault);
        const Memory changed = line.Changed(kLength);
        const auto& states = line.Start(c.writing, changed, kLength);
        ASSERT_TRUE(line.RunTransfer(states));
        EXPECT_EQ(states, (std::vector<TScriptState>{TScriptState::Started, TScriptState::Finished,
                                                     TScriptState::Idle}));
        EXPECT_EQ(line.Blocks(Gen2Persona::kWriteBlock8), c.writes);
        EXPECT_EQ(line.Blocks(Gen2Persona::kReadBlock8), c.reads);
        if (c.writing) {
            EXPECT_TRUE(line.device.memory() == changed);
        }
        EXPECT_EQ(line.KnownBytesRight(kLength), kLength);
        EXPECT_TRUE(line.failures.empty());
    }
}

// Replies carry no address, so a reply that comes after its block's time-out
// could pass for the answer to the request sent next. A block reply late past
// its time-out, lost or doubled, once at the first, a middle or the last
// block or at every fifth: reads and writes of 64 and 256 bytes end with the
// device's bytes, each within its bound.
TEST(Gen2Script, LateLostAndDoubledBlockRepliesEndRightWithinTheBound) {
    struct Kind {
        const char* what;
        Fault::Kind kind;
        int lateMs;
    };
    const Kind kinds[] = {
        {"1.1 s late", Fault::Kind::Delay, 1100}, {"1.5 s late", Fault::Kind::Delay, 1500},
        {"2.1 s late", Fault::Kind::Delay, 2100}, {"2.5 s late", Fault::Kind::Delay, 2500},
        {"3.5 s late", Fault::Kind::Delay, 3500}, {"lost", Fault::Kind::Drop, 0},
        {"doubled", Fault::Kind::Double, 0},
    };
    for (const bool writing : {false, true}) {
        for (const int length : {64, 256}) {
            const int blocks = length / 8;
            struct Where {
                const char* what;
                int nth, every;  // the block replies hit: the nth, then each every-th
            };
            const Where wheres[] = {
                {"at the first block", 1, 0},
                {"at a middle block", blocks / 2, 0},
                {"at the last block", blocks, 0},
                {"at every fifth block", 5, 5},
            };
            for (const Where& where : wheres) {
                for (const Kind& kind : kinds) {
                    SCOPED_TRACE(std::string(writing ? "write " : "read ") + std::to_string(length) + " bytes, " +
                                 kind.what + " " + where.what);
                    Gen2Line line;
                    const int command = writing ? Gen2Persona::kWriteBlock8 : Gen2Persona::kReadBlock8;
                    line.device.AddFault({kind.kind, where.nth, command, kind.lateMs, where.every});
                    const Memory changed = line.Changed(length);
                    const auto& states = line.Start(writing, changed, length);
                    const std::uint32_t bound = Gen2TransferBoundMs(static_cast<std::uint32_t>(blocks));
                    const std::optional<std::uint32_t> ms = line.TimedTransfer(states, bound + 10000);
                    ASSERT_TRUE(ms);
                    EXPECT_LE(*ms, bound);
                    EXPECT_EQ(states, (std::vector<TScriptState>{TScriptState::Started, TScriptState::Finished,
                                                                 TScriptState::Idle}));
                    EXPECT_TRUE(line.errors.empty());
                    if (writing) {
                        EXPECT_TRUE(line.device.memory() == changed);
                    }
                    EXPECT_EQ(line.KnownBytesRight(length), length);
                }
            }
        }
    }
}

// Under block replies late past their time-out in other patterns, with and
// without the read check, each transfer ends with the device's bytes, or
// fails with its reason within its bound: it never finishes with a wrong
// byte. A reply counts for its request however late it comes: only one later
// than a block's patience (5 s) fails the transfer.
TEST(Gen2Script, LateRepliesEndRightOrFailedNeverFinishedWithAWrongByte) {
    struct Case {
        const char* what;
        bool writing;
        bool readCheck;
        int lateMs;
        int nth, every;  // the late replies: the nth of each block command, then each every-th
        TScriptState result;
    };
    const Case cases[] = {
        {"read, one reply 1.0 s late", false, false, 1000, 3, 0, TScriptState::Finished},
        {"read, one reply 1.3 s late", false, false, 1300, 3, 0, TScriptState::Finished},
        {"read, every 2nd reply 1.4 s late", false, false, 1400, 2, 2, TScriptState::Finished},
        {"read, every 3rd reply 2.1 s late", false, false, 2100, 3, 3, TScriptState::Finished},
        {"read twice each, every 2nd reply 1.2 s late", false, true, 1200, 1, 2, TScriptState::Finished},
        {"read twice each, every 5th reply 2.5 s late", false, true, 2500, 5, 5, TScriptState::Finished},
        {"read, one reply 4.9 s late", false, false, 4900, 3, 0, TScriptState::Finished},
        {"read, one reply 5.5 s late", false, false, 5500, 3, 0, TScriptState::Failed},
        {"read, every reply 1.3 s late", false, false, 1300, 1, 1, TScriptState::Finished},
        {"read, every reply from the 3rd 1.5 s late", false, false, 1500, 3, 1, TScriptState::Finished},
        {"read, every reply 3.5 s late", false, false, 3500, 1, 1, TScriptState::Finished},
        {"write, one reply 1.0 s late", true, false, 1000, 2, 0, TScriptState::Finished},
        {"write, one reply 1.5 s late", true, false, 1500, 2, 0, TScriptState::Finished},
        {"write, every 3rd reply 1.3 s late", true, false, 1300, 1, 3, TScriptState::Finished},
        {"write read back, every 2nd reply 2.1 s late", true, true, 2100, 2, 2, TScriptState::Finished},
        {"write, every reply 1.2 s late", true, false, 1200, 1, 1, TScriptState::Finished},
        {"write, every reply 6 s late", true, false, 6000, 1, 1, TScriptState::Failed},
    };
    constexpr int kLength = 64;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Gen2Line line(c.readCheck);
        for (const int command : {Gen2Persona::kReadBlock8, Gen2Persona::kWriteBlock8})
            line.device.AddFault({Fault::Kind::Delay, c.nth, command, c.lateMs, c.every});
        const Memory changed = line.Changed(kLength);
        const auto& states = line.Start(c.writing, changed, kLength);
        const std::uint32_t bound = Gen2TransferBoundMs(kLength / 8 * (c.readCheck ? 2 : 1));
        const std::optional<std::uint32_t> ms = line.TimedTransfer(states, bound + 10000);
        ASSERT_TRUE(ms);
        EXPECT_LE(*ms, bound);
        EXPECT_EQ(states, (std::vector<TScriptState>{TScriptState::Started, c.result, TScriptState::Idle}));
        EXPECT_EQ(line.errors, c.result == TScriptState::Failed ? std::vector<std::string>{kNoAnswer}
                                                                 : std::vector<std::string>{});
        if (c.writing && c.result == TScriptState::Finished) {
            EXPECT_TRUE(line.device.memory() == changed);
        }
        // A failed write leaves the image unsure of the block it was writing.
        if (c.writing && c.result != TScriptState::Finished) continue;
        const int known = line.KnownBytesRight(kLength);
        if (c.result == TScriptState::Finished) {
            EXPECT_EQ(known, kLength);
        }
    }
}

// Blocks that repeat the one before, as in an erased memory, are no doubled
// replies: such a read ends with the device's bytes, a doubled reply among
// them too.
TEST(Gen2Script, BlocksEqualToTheOneBeforeReadRight) {
    for (const bool doubled : {false, true}) {
        SCOPED_TRACE(doubled ? "every third reply doubled" : "no fault");
        Gen2Line line;
        line.device.memory().fill(0xFF);
        line.memory = line.device.memory();
        if (doubled) line.device.AddFault({Fault::Kind::Double, 1, Gen2Persona::kReadBlock8, 0, 3});
        const auto& states = line.Start(false, line.memory, 64);
        ASSERT_TRUE(line.TimedTransfer(states, 60000));
        EXPECT_EQ(states, (std::vector<TScriptState>{TScriptState::Started, TScriptState::Finished,
                                                     TScriptState::Idle}));
        EXPECT_EQ(line.KnownBytesRight(64), 64);
    }
}

// The engine on a line the test answers by hand. A block without reply is
// asked again as it is: whichever of its requests a reply answers, it
// answers the same question, so a late reply counts for the block. The next
// block waits until every copy of the block before it is answered (a reply
// that came well after the repeat was the first request's, late: the
// repeat's follows), or a fence (GetParameters) proved it answered or lost
// (a reply that came right after the repeat was the repeat's: the first
// request's is lost, and nothing follows). The write finishes once a fence
// sent after its last block is answered, of another kind than the fence
// before (GetVersion). A fence without reply is asked again every 500 ms and
// fails the transfer with its reason after its patience; the next transfer
// on the kept connection proves the line before its first block, and the
// replies of the failed one, however late, count for their own requests.
TEST_F(Gen2ByHand, ABlockIsAskedAgainAsItIsAndTheNextOnlyOnceAFenceProvedItsCopies) {
    std::vector<std::string> errors;
    gen2.OnError = [&](TQVUniversal*, int& severity, const std::string& key) {
        errors.push_back(key);
        severity = 0;
    };
    Memory values{};
    for (int a = 0; a < 16; ++a) values[a] = static_cast<std::uint8_t>(0x11 * (a % 8 + 1) + a / 8);
    controller.SetShowing(values, 0, 16);
    // Monitoring keeps the connection between the transfers.
    gen2.StartMonitoring();
    gen2.SetLengthWriting(16);
    gen2.WriteEEPROM();
    ASSERT_TRUE(ConnectByHand(rig));
    ASSERT_TRUE(rig.RunUntil([&] { return !controller.writeStates.empty(); }, 100));

    // Block 0 written with 11 22 .. 88 (address 0, 8 bytes), block 8 with 12 23 .. 89.
    auto write = [&](int address) {
        std::vector<std::uint8_t> params = {static_cast<std::uint8_t>(address), 0};
        params.insert(params.end(), values.begin() + address, values.begin() + address + 8);
        return test::Frame(Gen2Persona::kWriteBlock8, params);
    };
    const std::string ack = test::Frame(0x85);
    const std::string getParameters = test::Frame(0x03);
    const std::string getVersion = test::Frame(0x02);
    const std::string parameters = test::Frame(0x83, {0x04, 0x02});
    const std::string version = test::Frame(0x82, {0x02, 0xD3, 0xA0, 0x01, 0x02});
    auto read = [](int address) { return test::Frame(Gen2Persona::kReadBlock8, {static_cast<std::uint8_t>(address), 0}); };
    // The device's reply to a read of the block at `address`: the values.
    auto holding = [&](int address) {
        return test::Frame(0x84, std::vector<std::uint8_t>(values.begin() + address, values.begin() + address + 8));
    };
    std::size_t seen = 0;
    // What the engine sent since the last look.
    auto sent = [&] {
        const std::string out = rig.link.sent.substr(seen);
        seen = rig.link.sent.size();
        return out;
    };
    // `ms` of ticks in which the engine sends nothing.
    auto silentFor = [&](std::uint32_t ms) {
        rig.Run(ms);
        EXPECT_EQ(sim::Printable(sent()), "");
    };

    ASSERT_TRUE(rig.RunUntil([&] { return rig.link.sent.ends_with(write(0)); }, 100));
    seen = rig.link.sent.size();
    silentFor(1000);  // the time-out
    rig.Run(10);
    EXPECT_EQ(sim::Printable(sent()), sim::Printable(write(0))) << "asked again as it is";
    // The first request's acknowledgement, late: block 0 is written. Block 8
    // waits, since the second request for block 0 is still owed and its
    // acknowledgement follows.
    rig.Run(150);
    rig.Deliver(ack);
    silentFor(200);
    // The second acknowledgement answers the second request; a copy right
    // behind it would come in the next tick, and block 8 goes then.
    rig.Deliver(ack);
    EXPECT_EQ(sim::Printable(sent()), "");
    rig.Run(10);
    EXPECT_EQ(sim::Printable(sent()), sim::Printable(write(8)));
    rig.Deliver(ack);
    // The last block is written: it is read back, and a fence proves both.
    EXPECT_EQ(sim::Printable(sent()), sim::Printable(read(8)));
    rig.Deliver(holding(8));
    EXPECT_EQ(sim::Printable(sent()), sim::Printable(getVersion));
    EXPECT_TRUE(controller.writeStates.size() == 1) << "no result before the proof";
    rig.Deliver(version);
    rig.Run(20);
    EXPECT_EQ(controller.writeStates,
              (std::vector<TScriptState>{TScriptState::Started, TScriptState::Finished, TScriptState::Idle}));
    const Memory mirror = controller.ConfirmedMirror();
    EXPECT_TRUE(std::equal(values.begin(), values.begin() + 16, mirror.begin()));
    EXPECT_TRUE(errors.empty());

    // Again, with an acknowledgement right after the repeat: the first
    // request's is lost, and a fence proves it. The fence gets no reply:
    // asked again every 500 ms, five times, the write fails with its reason
    // 5 s after the fence's first.
    controller.writeStates.clear();
    for (auto& v : values) v ^= 0xFF;
    controller.SetShowing(values, 0, 16);
    gen2.SetLengthWriting(16);
    gen2.WriteEEPROM();
    ASSERT_TRUE(rig.RunUntil([&] { return rig.link.sent.ends_with(write(0)); }, 100));
    seen = rig.link.sent.size();
    silentFor(1000);
    rig.Run(10);
    EXPECT_EQ(sim::Printable(sent()), sim::Printable(write(0)));
    rig.Run(20);
    rig.Deliver(ack);
    // (A copy of it right behind would come in the next tick.)
    EXPECT_EQ(sim::Printable(sent()), "");
    rig.Run(10);
    EXPECT_EQ(sim::Printable(sent()), sim::Printable(getParameters));
    for (int i = 0; i < 4; ++i) {
        silentFor(500);
        rig.Run(10);
        EXPECT_EQ(sim::Printable(sent()), sim::Printable(getParameters));
    }
    ASSERT_TRUE(rig.RunUntil([&] { return Ended(controller.writeStates); }, kGen2Ask.patience));
    EXPECT_EQ(controller.writeStates,
              (std::vector<TScriptState>{TScriptState::Started, TScriptState::Failed, TScriptState::Idle}));
    EXPECT_EQ(errors, std::vector<std::string>{kNoAnswer});
    EXPECT_EQ(sim::Printable(sent()), "");
    // The next write on the kept connection proves the line first, with a
    // fence of a kind not owed (GetVersion). The device now answers
    // everything, in order: the second request for block 0, the five
    // fences, then the new fence; its reply proves the line, and block 8
    // goes. Its proof ends the write.
    controller.writeStates.clear();
    controller.SetMirror(values);
    values[8] ^= 0x0F;
    controller.SetShowing(values, 0, 16);
    gen2.SetLengthWriting(16);
    gen2.WriteEEPROM();
    ASSERT_TRUE(rig.RunUntil([&] { return rig.link.sent.size() > seen; }, 100));
    EXPECT_EQ(sim::Printable(sent()), sim::Printable(getVersion));
    rig.Deliver(ack);
    for (int i = 0; i < 5; ++i) rig.Deliver(parameters);
    silentFor(100);
    rig.Deliver(version);
    EXPECT_EQ(sim::Printable(sent()), sim::Printable(write(8)));
    rig.Deliver(ack);
    EXPECT_EQ(sim::Printable(sent()), sim::Printable(read(8)));
    rig.Deliver(holding(8));
    EXPECT_EQ(sim::Printable(sent()), sim::Printable(getParameters));
    rig.Deliver(parameters);
    rig.Run(20);
    EXPECT_EQ(controller.writeStates,
              (std::vector<TScriptState>{TScriptState::Started, TScriptState::Finished, TScriptState::Idle}));
    EXPECT_TRUE(std::equal(values.begin(), values.begin() + 16, controller.ConfirmedMirror().begin()));
    EXPECT_TRUE(gen2.engine().Line().Owed().empty());
}

// The requests of a write that failed are answered late, into the read that
// follows at once: the read's first block waits for a fence that proves
// them answered or lost, so a late answer (another block's) never passes for
// it; and the late answers count for the block they answer.
TEST(Gen2Script, AFailedTransfersLateReplyNeverReachesTheNextOne) {
    Gen2Line line;
    // The write's second block is only read (nothing to write in it); its
    // four requests are answered 6 s late, past the block's patience, and
    // the write fails.
    line.device.AddFault({Fault::Kind::Delay, 1, Gen2Persona::kReadBlock8, 6000, 1, 4});
    line.controller.ClearImage();
    const Memory changed = line.Changed(8);
    for (int a = 0; a < 8; ++a) line.controller.image.setShowingByte(a, changed[a]);
    TQV6v2& gen2 = line.gen2;
    gen2.OnScriptNotifyWrite = [&](TQVUniversal*, TScriptState state) {
        line.controller.writeStates.push_back(state);
        if (state != TScriptState::Failed) return;
        line.controller.ClearImage();
        gen2.SetLengthReading(16);
        gen2.ReadEEPROM();
    };
    gen2.SetLengthWriting(16);
    gen2.WriteEEPROM();
    ASSERT_TRUE(line.RunTransfer(line.controller.readStates, 60000));
    EXPECT_EQ(line.controller.writeStates,
              (std::vector<TScriptState>{TScriptState::Started, TScriptState::Failed, TScriptState::Idle}));
    EXPECT_EQ(line.errors, std::vector<std::string>{kNoAnswer});
    EXPECT_EQ(line.controller.readStates,
              (std::vector<TScriptState>{TScriptState::Started, TScriptState::Finished, TScriptState::Idle}));
    // Block 8 is known from the write's late answers.
    // The last block read once more before the proof.
    EXPECT_EQ(line.Blocks(Gen2Persona::kReadBlock8), (std::vector<int>{8, 8, 8, 8, 0, 0}));
    EXPECT_EQ(line.KnownBytesRight(16), 16);
    Memory expected = line.memory;
    std::copy(changed.begin(), changed.begin() + 8, expected.begin());
    EXPECT_TRUE(line.device.memory() == expected);
}

// The same after a read withdrawn while its block's reply is late: the read
// ends interrupted without a reason, and the late reply counts for its own
// block in the next read, which asks it no more.
TEST(Gen2Script, AWithdrawnReadsLateReplyNeverReachesTheNextOne) {
    Gen2Line line;
    line.device.AddFault({Fault::Kind::Delay, 2, Gen2Persona::kReadBlock8, 1500});
    TQV6v2& gen2 = line.gen2;
    gen2.StartMonitoring();  // keeps the connection between the reads
    const auto& states = line.Start(false, line.memory, 16);
    ASSERT_TRUE(line.rig.RunUntil([&] { return line.Blocks(Gen2Persona::kReadBlock8).size() == 2; }, 10000));
    gen2.CancelReadWrite();
    ASSERT_TRUE(line.rig.RunUntil([&] { return states.size() == 3; }, 10000));
    line.Start(false, line.memory, 16);
    ASSERT_TRUE(line.rig.RunUntil([&] { return states.size() == 6; }, 10000));
    EXPECT_EQ(states, (std::vector<TScriptState>{TScriptState::Started, TScriptState::Interrupted,
                                                 TScriptState::Idle, TScriptState::Started, TScriptState::Finished,
                                                 TScriptState::Idle}));
    EXPECT_TRUE(line.errors.empty());
    EXPECT_EQ(line.Blocks(Gen2Persona::kReadBlock8), (std::vector<int>{0, 8, 0, 0}));
    EXPECT_EQ(line.KnownBytesRight(16), 16);
}

// The device writes whole blocks of 8 bytes. A write whose last block
// cannot reach back over bytes with a value to write (a write of fewer than
// 8 bytes), or whose block holds a byte read from the device without a
// value to write, fails before it sends anything, and says why, naming the
// block (it once failed at once with no reason).
TEST(Gen2Script, WriteBlocksAreWholeOrTheWriteFails) {
    struct Case {
        const char* what;
        bool readCheck;
        int from, to;         // range of bytes with a value to write
        bool mirrorKnown;     // the device bytes were read before
        int hole;             // a byte of the range without value to write (-1: none)
        TScriptState result;
        std::vector<int> writes, reads;
        std::string address;  // the block the reason names, where it fails
    };
    const std::vector<Case> cases = {
        // The last block written is read back before the proof.
        {"20 bytes: the last block reaches back", false, 0, 20, false, -1, TScriptState::Finished, {0, 8, 12}, {12}, ""},
        {"5 bytes from address 0", false, 0, 5, false, -1, TScriptState::Failed, {}, {}, "0x0000"},
        {"1 byte from address 0", true, 0, 1, false, -1, TScriptState::Failed, {}, {}, "0x0000"},
        {"a read byte without value to write", false, 0, 16, true, 5, TScriptState::Failed, {}, {}, "0x0002"},
        {"nothing differs but a byte is unconfirmed", true, 0, 8, true, -1, TScriptState::Finished, {}, {0, 0}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Gen2Line line(c.readCheck);
        Memory values = line.memory;
        if (!c.mirrorKnown)
            for (int a = c.from; a < c.to; ++a) values[a] = static_cast<std::uint8_t>(a);
        if (c.mirrorKnown && c.hole >= 0) values[2] ^= 0xFF;  // something to write
        line.controller.ClearImage();
        if (c.mirrorKnown) {
            // Read once from the device; confirmed unless the read check wants two reads.
            for (int a = 0; a < 2048; ++a) line.controller.image.SetMirrorByte(a, line.memory[a], mrkRead);
        }
        for (int a = c.from; a < c.to; ++a)
            if (a != c.hole) line.controller.image.setShowingByte(a, values[a]);
        TQV6v2& gen2 = line.gen2;
        std::vector<std::string> said;
        gen2.OnError = [&](TQVUniversal* sender, int& severity, const std::string& key) {
            said.push_back(key);
            for (const std::string& arg : sender->ErrorArgs()) said.push_back(arg);
            severity = 0;
        };
        gen2.SetLengthWriting(c.to);
        gen2.WriteEEPROM();
        ASSERT_TRUE(line.RunTransfer(line.controller.writeStates));
        if (c.address.empty())
            EXPECT_TRUE(said.empty()) << testing::PrintToString(said);
        else
            EXPECT_EQ(said, (std::vector<std::string>{kGen2NotWholeKey, c.address}));
        EXPECT_EQ(line.controller.writeStates,
                  (std::vector<TScriptState>{TScriptState::Started, c.result, TScriptState::Idle}));
        EXPECT_EQ(line.Blocks(Gen2Persona::kWriteBlock8), c.writes);
        EXPECT_EQ(line.Blocks(Gen2Persona::kReadBlock8), c.reads);
        Memory expected = line.memory;
        if (c.result == TScriptState::Finished)
            for (int a = c.from; a < c.to; ++a) expected[a] = values[a];
        EXPECT_TRUE(line.device.memory() == expected);
    }
}

// A silent device gets Hello every 500 ms; after the eleventh time-out the
// attempt is reported failed, as ever, and now the connection ends there,
// with its reason: the requests are withdrawn, so that nothing (an
// unattended run included) waits for ever. No Hello reply opened the
// connection: there is nothing to reset.
TEST(Gen2Script, ASilentDeviceGetsElevenHellosAndTheConnectionFailsWithItsReason) {
    Gen2Line line;
    line.device.SetSilent(true);
    line.gen2.SetLengthReading(2048);
    line.gen2.ReadEEPROM();
    ASSERT_TRUE(line.rig.RunUntil([&] { return line.controller.connectNotes.size() >= 2; }, 10000));
    EXPECT_EQ(line.controller.connectNotes, (std::vector<TConnState>{TConnState::Connecting, TConnState::Idle}));
    EXPECT_EQ(test::Occurrences(line.device.BytesToDevice(), "\x01\x02\r"), 11);
    EXPECT_LE(line.rig.clock.Ticks() - 1000, Gen2ConnectBoundMs());
    EXPECT_EQ(line.errors, std::vector<std::string>{kNoAnswer});
    EXPECT_FALSE(line.gen2.AnyRequest());
    EXPECT_EQ(line.gen2.GetLengthReading(), 0);
    ASSERT_TRUE(line.rig.RunUntil([&] { return line.gen2.GetConnState() == TConnState::Idle; }, 5000));
    EXPECT_EQ(line.controller.connStates,
              (std::vector<TConnState>{TConnState::Connecting, TConnState::Resetting, TConnState::Idle}));
    EXPECT_EQ(test::CountFrames(line.device.BytesToDevice(), 0x06), 0);
    line.rig.Run(5000);
    EXPECT_EQ(test::CountFrames(line.device.BytesToDevice(), 0x01), 11) << "nothing starts again by itself";
    EXPECT_TRUE(line.controller.readStates.empty());
}

// A device that answers Hello and then nothing more: 500 ms after
// GetVersion the connection starts over from Hello (the device may have lost
// its session); when Hello goes unanswered to its patience, the connection
// fails with its reason, within its bound; the device is reset, as at the
// end of every connection that a Hello opened.
TEST(Gen2Script, AConnectionOpenedButNeverCompletedFailsWithItsReasonAndAReset) {
    Gen2Line line;
    line.device.AddFault({Fault::Kind::GoSilent, 1, Gen2Persona::kGetVersion});
    line.gen2.SetLengthReading(2048);
    line.gen2.ReadEEPROM();
    ASSERT_TRUE(line.rig.RunUntil([&] { return line.controller.connectNotes.size() >= 2; }, 60000));
    EXPECT_EQ(line.controller.connectNotes, (std::vector<TConnState>{TConnState::Connecting, TConnState::Idle}));
    EXPECT_LE(line.rig.clock.Ticks() - 1000, Gen2ConnectBoundMs());
    EXPECT_EQ(test::CountFrames(line.device.BytesToDevice(), 0x02), 1);
    EXPECT_EQ(test::CountFrames(line.device.BytesToDevice(), 0x01), 1 + 11);
    EXPECT_EQ(line.errors, std::vector<std::string>{kNoAnswer});
    ASSERT_TRUE(line.rig.RunUntil([&] { return line.gen2.GetConnState() == TConnState::Idle; }, 5000));
    EXPECT_EQ(test::CountFrames(line.device.BytesToDevice(), 0x06), 5);
    EXPECT_FALSE(line.gen2.AnyRequest());
}

// Withdrawn while opening the connection: idle again once the Hello waited
// for has timed out, without a reset.
TEST(Gen2Script, AConnectionWithdrawnWhileSilentEndsWithoutAReset) {
    Gen2Line line;
    line.device.SetSilent(true);
    line.gen2.SetLengthReading(2048);
    line.gen2.ReadEEPROM();
    ASSERT_TRUE(line.rig.RunUntil([&] { return test::CountFrames(line.device.BytesToDevice(), 0x01) == 3; }, 10000));
    line.gen2.StopRequests(true);
    EXPECT_TRUE(line.rig.RunUntil([&] { return line.gen2.GetConnState() == TConnState::Idle; }, 600));
    EXPECT_EQ(line.device.BytesToDevice().find('\x06'), std::string::npos);
    EXPECT_EQ(line.controller.connectNotes, std::vector<TConnState>{TConnState::Connecting});
    EXPECT_TRUE(line.failures.empty());
    EXPECT_TRUE(line.errors.empty());
}

// A reason no handler takes is shown by the engine in words, in the
// language when it has one, never as its key.
TEST(Gen2Script, AReasonNobodyTakesIsShownInWords) {
    test::LoadedLanguage english;
    english->SetLanguageByName("English");
    for (VOrvLanguage* language : {static_cast<VOrvLanguage*>(nullptr), &*english}) {
        SCOPED_TRACE(language ? "English" : "no language");
        Gen2Line line;
        line.gen2.SetLanguage(language);
        line.gen2.OnError = nullptr;
        line.device.AddFault({Fault::Kind::GoSilent, 5, Gen2Persona::kReadBlock8});
        line.controller.ClearImage();
        line.gen2.SetLengthReading(2048);
        line.gen2.ReadEEPROM();
        ASSERT_TRUE(line.RunTransfer(line.controller.readStates));
        ASSERT_TRUE(line.rig.RunUntil([&] { return !line.failures.empty(); }, 5000));
        EXPECT_EQ(line.failures.front(),
                  language ? "Error: The device stopped responding. Please check the cables and power supply."
                           : BuiltInText(U"Chyba: Zařízení přestalo komunikovat. Ověřte propojení a napájení."));
    }
}

// Without a language the failure is the built-in Czech; with one, the
// language's.
TEST(Gen2Script, DeadDeviceFailsTheReadAndReportsTheResetOnce) {
    test::LoadedLanguage english;
    english->SetLanguageByName("English");
    for (VOrvLanguage* language : {static_cast<VOrvLanguage*>(nullptr), &*english}) {
        SCOPED_TRACE(language ? "English" : "no language");
        Gen2Line line;
        line.gen2.SetLanguage(language);
        line.device.AddFault({Fault::Kind::GoSilent, 5, Gen2Persona::kReadBlock8});
        line.controller.ClearImage();
        line.gen2.SetLengthReading(2048);
        line.gen2.ReadEEPROM();
        ASSERT_TRUE(line.RunTransfer(line.controller.readStates));
        EXPECT_EQ(line.controller.readStates,
                  (std::vector<TScriptState>{TScriptState::Started, TScriptState::Failed, TScriptState::Idle}));
        // The silent block was asked four times, a second apart, without
        // answer: the read fails with its reason. The four blocks before it
        // were read but never proven: a read that fails leaves none of them
        // behind.
        EXPECT_EQ(line.Blocks(Gen2Persona::kReadBlock8), (std::vector<int>{0, 8, 16, 24, 32, 32, 32, 32}));
        EXPECT_EQ(test::CountFrames(line.device.BytesToDevice(), 0x03), 2) << "the connection and its proof";
        EXPECT_EQ(line.errors, std::vector<std::string>{kNoAnswer});
        EXPECT_EQ(line.controller.UnconfirmedCount(), 2048);
        // Then five resets without answer, and the failure shown once.
        ASSERT_TRUE(line.rig.RunUntil([&] { return !line.failures.empty(); }, 5000));
        line.rig.Run(300);
        EXPECT_EQ(line.failures, (std::vector<std::string>{language ? "Error: The device cannot be reset."
                                                                    : "Chyba: Zarizeni nelze vyresetovat."}));
        const std::string reset = sim::MakeFrame(std::string{static_cast<char>(0x06), static_cast<char>(kResetGuard[0]),
                                                             static_cast<char>(kResetGuard[1])});
        EXPECT_EQ(test::Occurrences(line.device.BytesToDevice(), reset), 5);
        EXPECT_EQ(line.gen2.GetConnState(), TConnState::Idle);
    }
}

// The device takes 16-bit addresses: a range that reaches past them (a read
// length may come from the device itself) must not wrap round and have the
// bytes of address 0 credited to address 0x10000.
TEST(Gen2Script, RangesPastSixteenBitAddressesFailInsteadOfWrapping) {
    for (const bool writing : {false, true}) {
        SCOPED_TRACE(writing ? "write" : "read");
        Gen2Line line;
        // Only the bytes above the 16-bit addresses are left to transfer.
        line.gen2.OnGetActionMask = [writing](int adr) -> std::uint8_t {
            return adr < 0x10000 ? 0 : writing ? 1 | 4 : 2;
        };
        constexpr std::int32_t kEnd = 0x10008;
        const auto& states = writing ? line.controller.writeStates : line.controller.readStates;
        if (writing) {
            line.gen2.SetLengthWriting(kEnd);
            line.gen2.WriteEEPROM();
        } else {
            line.gen2.SetLengthReading(kEnd);
            line.gen2.ReadEEPROM();
        }
        ASSERT_TRUE(line.RunTransfer(states));
        EXPECT_EQ(states, (std::vector<TScriptState>{TScriptState::Started, TScriptState::Failed,
                                                     TScriptState::Idle}));
        EXPECT_EQ(line.errors, std::vector<std::string>{kGen2PastAddressesKey});
        const std::string sent = line.device.BytesToDevice();
        EXPECT_EQ(test::CountFrames(sent, Gen2Persona::kReadBlock8), 0);
        EXPECT_EQ(test::CountFrames(sent, Gen2Persona::kWriteBlock8), 0);
    }
}

// ---- The cases that ended a transfer wrong, stalled a connection or cost a
// clean line, each as it was met.

// The device's first 25 replies come 3.6 s late, then on time: the repeated
// Hello, GetVersion and GetParameters never take an earlier request's answer
// for their own, and a read of 64 bytes ends with the device's bytes.
TEST(Gen2Script, RepliesLateWhileConnectingNeverFinishAReadWithAnotherBlocksBytes) {
    Gen2Line line;
    line.device.AddFault({Fault::Kind::Delay, 1, -1, 3600, 1, 25});
    const auto& states = line.Start(false, line.memory, 64);
    ASSERT_TRUE(line.RunTransfer(states, Gen2ConnectBoundMs() + Gen2TransferBoundMs(8)));
    EXPECT_EQ(line.controller.connectNotes, (std::vector<TConnState>{TConnState::Connecting, TConnState::Connected}));
    EXPECT_EQ(states, (std::vector<TScriptState>{TScriptState::Started, TScriptState::Finished, TScriptState::Idle}));
    EXPECT_EQ(line.KnownBytesRight(64), 64);
}

// A block reply and the fence's reply after it both lost: the lost fence
// reply is proven lost by a later one and poisons nothing; the read, and
// a read and a write after it on the same connection, end right at once.
TEST(Gen2Script, ALostFenceReplyNeverPoisonsTheKeptConnection) {
    Gen2Line line;
    line.gen2.StartMonitoring();  // keeps the connection between the transfers
    line.device.AddFault({Fault::Kind::Drop, 3, Gen2Persona::kReadBlock8, 0, 0, 1});
    line.device.AddFault({Fault::Kind::Drop, 2, Gen2Persona::kGetParameters, 0, 0, 1});
    const auto& reads = line.Start(false, line.memory, 64);
    ASSERT_TRUE(line.rig.RunUntil([&] { return Ended(reads); }, Gen2ConnectBoundMs() + Gen2TransferBoundMs(8)));
    EXPECT_EQ(reads, (std::vector<TScriptState>{TScriptState::Started, TScriptState::Finished, TScriptState::Idle}));
    EXPECT_EQ(line.KnownBytesRight(64), 64);
    // The device answers every request at once: no time-out is waited for.
    for (const bool writing : {false, true}) {
        SCOPED_TRACE(writing ? "a write after it" : "a read after it");
        const Memory changed = line.Changed(64);
        auto& states = writing ? line.controller.writeStates : line.controller.readStates;
        states.clear();
        const std::uint32_t start = line.rig.clock.Ticks();
        line.Start(writing, changed, 64);
        ASSERT_TRUE(line.rig.RunUntil([&] { return Ended(states); }, 60000));
        EXPECT_EQ(states,
                  (std::vector<TScriptState>{TScriptState::Started, TScriptState::Finished, TScriptState::Idle}));
        EXPECT_LT(line.rig.clock.Ticks() - start, 500u);
        if (writing) {
            EXPECT_TRUE(line.device.memory() == changed);
        }
        EXPECT_EQ(line.KnownBytesRight(64), 64);
    }
    EXPECT_TRUE(line.errors.empty());
}

// At least the tolerance of asking a block again three times, with a fence
// in the way: a block's reply lost three times over, and the reply of the
// fence before the next block three times over, and still the read
// completes, with every block confirmed after the losses. An erased device, whose blocks repeat, the same; and with 2 %
// of the replies lost at random, whole reads of an erased and a filled
// device, three each, all end right.
TEST(Gen2Script, LostRepliesAreToleratedAtLeastAsTheBlocksThreeRepetitions) {
    for (const bool erased : {false, true}) {
        SCOPED_TRACE(erased ? "erased" : "filled");
        Gen2Line line;
        if (erased) line.device.memory().fill(0xFF);
        line.memory = line.device.memory();
        line.device.AddFault({Fault::Kind::Drop, 3, Gen2Persona::kReadBlock8, 0, 1, 3});
        line.device.AddFault({Fault::Kind::Drop, 2, Gen2Persona::kGetParameters, 0, 1, 3});
        const auto& states = line.Start(false, line.memory, 64);
        ASSERT_TRUE(line.RunTransfer(states, 60000));
        EXPECT_EQ(states,
                  (std::vector<TScriptState>{TScriptState::Started, TScriptState::Finished, TScriptState::Idle}));
        EXPECT_EQ(line.KnownBytesRight(64), 64);
        // Block 16 asked four times; the losses have every block confirmed
        // from the start, each read at least twice.
        const std::vector<int> blocks = line.Blocks(Gen2Persona::kReadBlock8);
        ASSERT_GE(blocks.size(), 6u);
        EXPECT_EQ(std::vector<int>(blocks.begin(), blocks.begin() + 6), (std::vector<int>{0, 8, 16, 16, 16, 16}));
        for (const int b : Every8(64)) EXPECT_GE(std::count(blocks.begin() + 6, blocks.end(), b), 2) << b;
        EXPECT_TRUE(line.errors.empty());
    }
    for (const bool erased : {false, true}) {
        for (unsigned seed = 1; seed <= 3; ++seed) {
            SCOPED_TRACE(std::string(erased ? "erased" : "filled") + ", 2 % lost, seed " + std::to_string(seed));
            Gen2Line line;
            if (erased) line.device.memory().fill(0xFF);
            line.memory = line.device.memory();
            std::mt19937 random(seed);
            line.device.SetReplyFates([&](int) {
                sim::ReplyFate fate;
                fate.drop = std::uniform_int_distribution<int>(0, 99)(random) < 2;
                return fate;
            });
            const auto& states = line.Start(false, line.memory, 2048);
            ASSERT_TRUE(line.RunTransfer(states, 200000));
            EXPECT_EQ(states,
                      (std::vector<TScriptState>{TScriptState::Started, TScriptState::Finished, TScriptState::Idle}));
            EXPECT_EQ(line.KnownBytesRight(2048), 2048);
        }
    }
}

// Every fifth reply 2.1 s late, from the first: GetVersion's reply is the
// late one at each attempt. A late reply counts for its request, so the
// connection is made within its bound, and a read and a write on it end
// right.
TEST(Gen2Script, AConnectionWithEveryFifthReplyLateConnectsWithinItsBound) {
    Gen2Line line;
    line.gen2.StartMonitoring();
    line.device.AddFault({Fault::Kind::Delay, 2, -1, 2100, 5});
    ASSERT_TRUE(line.rig.RunUntil([&] { return line.controller.connectNotes.size() >= 2; }, 600000));
    EXPECT_EQ(line.controller.connectNotes, (std::vector<TConnState>{TConnState::Connecting, TConnState::Connected}));
    EXPECT_LE(line.rig.clock.Ticks() - 1000, Gen2ConnectBoundMs());
    for (const bool writing : {false, true}) {
        SCOPED_TRACE(writing ? "write" : "read");
        const Memory changed = line.Changed(256);
        const auto& states = line.Start(writing, changed, 256);
        ASSERT_TRUE(line.rig.RunUntil([&] { return Ended(states); }, Gen2TransferBoundMs(64)));
        EXPECT_EQ(states,
                  (std::vector<TScriptState>{TScriptState::Started, TScriptState::Finished, TScriptState::Idle}));
        if (writing) {
            EXPECT_TRUE(line.device.memory() == changed);
        }
        EXPECT_EQ(line.KnownBytesRight(256), 256);
    }
}

// The acknowledgement of block 0x18 comes twice, the copy right behind, and
// the write of block 0x20 never reaches the device: the copy is no
// acknowledgement of block 0x20, which is written again, and the write ends
// with every block written. A copy and a loss leave as many replies as
// requests, so no proof can see this pair: the timing rules refuse the copy,
// on a line whose rate the engine knows (the wire time) and on one that
// moves bytes at once (the hand-over). The refused copy puts the blocks
// written since the last proof in doubt: they are read back, not written
// again, and the one whose reading back shows other bytes, 0x20, is.
TEST(Gen2Script, ADoubledAcknowledgementNeverFinishesAWriteWithABlockUnwritten) {
    for (const bool paced : {false, true}) {
        SCOPED_TRACE(paced ? "at 19200 baud" : "at once");
        Gen2Line line(false, paced);
        line.device.AddFault({Fault::Kind::Double, 4, Gen2Persona::kWriteBlock8, 0, 0, 1});
        bool lost = false;
        line.device.SetRequestLoss([&](std::string_view request) {
            // WriteBlock8 at 0x0020: "0200" after the command byte.
            if (lost || request.substr(0, 5) != "\x05" "0200") return false;
            return lost = true;
        });
        const Memory changed = line.Changed(64);
        const auto& states = line.Start(true, changed, 64);
        ASSERT_TRUE(line.RunTransfer(states, Gen2TransferBoundMs(16)));
        EXPECT_TRUE(lost);
        EXPECT_EQ(states,
                  (std::vector<TScriptState>{TScriptState::Started, TScriptState::Finished, TScriptState::Idle}));
        EXPECT_TRUE(line.device.memory() == changed);
        EXPECT_EQ(line.Blocks(Gen2Persona::kWriteBlock8), (std::vector<int>{0, 8, 16, 24, 40, 48, 56, 32}));
        // The four blocks of the stretch in doubt, and 0x20 read back as it was.
        EXPECT_EQ(line.gen2.engine().Repeated(), 5u);
    }
}

// A write acknowledgement that answers no request puts the write in doubt:
// one of the acknowledgements taken since the last proof may have been
// another's. Nothing more is asked, not even the block asked now, until a
// fence proves the line; none of the blocks since the last proof counts.
// From there on every block counts only once a second exchange in a later
// stretch confirms it: the blocks written in the stretch in doubt are read
// back (their writing may have been done), a block read is read twice, and
// a block read back with other bytes is written again. The write finishes
// only on the last proof, with what the device holds.
TEST_F(Gen2ByHand, AnAcknowledgementThatAnswersNothingHasEveryBlockConfirmed) {
    controller.ClearImage();
    // Blocks 0 and 8 to write; block 16 has no value to write and is read.
    Memory values{};
    for (int a = 0; a < 16; ++a) values[a] = static_cast<std::uint8_t>(0xA0 + a);
    for (int a = 0; a < 16; ++a) controller.image.setShowingByte(a, values[a]);
    gen2.SetLengthWriting(24);
    gen2.WriteEEPROM();
    ASSERT_TRUE(ConnectByHand(rig));
    auto bytesAt = [&](int address) {
        return std::vector<std::uint8_t>(values.begin() + address, values.begin() + address + 8);
    };
    auto write = [&](int address) {
        std::vector<std::uint8_t> params = {static_cast<std::uint8_t>(address), 0};
        const std::vector<std::uint8_t> bytes = bytesAt(address);
        params.insert(params.end(), bytes.begin(), bytes.end());
        return test::Frame(Gen2Persona::kWriteBlock8, params);
    };
    auto read = [](int address) { return test::Frame(Gen2Persona::kReadBlock8, {static_cast<std::uint8_t>(address), 0}); };
    auto holding = [](const std::vector<std::uint8_t>& bytes) { return test::Frame(0x84, bytes); };
    const std::vector<std::uint8_t> bytes16(8, 0x5A);
    const std::string ack = test::Frame(0x85);
    const std::string getVersion = test::Frame(0x02);
    const std::string version = test::Frame(0x82, {0x02, 0xD3, 0xA0, 0x01, 0x02});
    ASSERT_TRUE(rig.RunUntil([&] { return rig.link.sent.ends_with(write(0)); }, 100));
    std::size_t seen = rig.link.sent.size();
    auto sent = [&] {
        const std::string out = rig.link.sent.substr(seen);
        seen = rig.link.sent.size();
        return out;
    };
    // Each reply 20 ms after the request before it.
    auto answer = [&](const std::string& reply, const std::string& next) {
        rig.Run(20);
        rig.Deliver(reply);
        EXPECT_EQ(sim::Printable(sent()), sim::Printable(next));
    };
    answer(ack, write(8));
    answer(ack, read(16));
    // An acknowledgement while none is owed: the fence goes at once.
    answer(ack, getVersion);
    answer(holding(bytes16), "");
    rig.Deliver(version);
    EXPECT_EQ(controller.UnconfirmedCount(), 2048) << "nothing counted";

    // From here the device answers truly, in order, with the memory it
    // holds, except that block 8 reads back as zeros once: its writing did
    // not take.
    std::map<int, std::vector<std::uint8_t>> device = {{0, bytesAt(0)}, {8, bytesAt(8)}, {16, bytes16}};
    std::map<int, int> writes;
    bool spoiled = false;
    std::vector<std::string> asked;
    const bool ended = rig.RunUntil(
        [&] {
            const std::string out = sent();
            for (std::size_t at = 0; at < out.size();) {
                const std::size_t end = out.find('\r', at);
                const std::string request = out.substr(at, end + 1 - at);
                at = end + 1;
                asked.push_back(sim::Printable(request));
                const std::uint8_t command = static_cast<std::uint8_t>(request[0]);
                const std::vector<std::uint8_t> params = DecodeParams(request);
                if (command == Gen2Persona::kWriteBlock8) {
                    ++writes[params[0]];
                    device[params[0]].assign(params.begin() + 2, params.end());
                    rig.Deliver(ack);
                } else if (command == Gen2Persona::kReadBlock8) {
                    std::vector<std::uint8_t> held = device[params[0]];
                    if (params[0] == 8 && !spoiled) held.assign(8, 0x00), spoiled = true;
                    rig.Deliver(holding(held));
                } else if (command == 0x02) {
                    rig.Deliver(version);
                } else {
                    rig.Deliver(test::Frame(static_cast<std::uint8_t>(command | 0x80), {0x04, 0x02}));
                }
            }
            return Ended(controller.writeStates);
        },
        20000);
    ASSERT_TRUE(ended);
    // The blocks written in doubt were read back first; block 8, read back
    // as zeros, was written once more; block 0 never again.
    EXPECT_EQ(asked.front(), sim::Printable(read(0)));
    EXPECT_EQ(writes, (std::map<int, int>{{8, 1}}));
    EXPECT_EQ(controller.writeStates,
              (std::vector<TScriptState>{TScriptState::Started, TScriptState::Finished, TScriptState::Idle}));
    const Memory mirror = controller.ConfirmedMirror();
    EXPECT_TRUE(std::equal(values.begin(), values.begin() + 16, mirror.begin()));
    EXPECT_EQ(mirror[16], 0x5A);
    EXPECT_TRUE(gen2.engine().Confirming());
}

// A clean read of an erased device costs what one of a filled device does:
// one exchange a block (two with the read check), and the last block read
// once more before the proof, no more.
TEST(Gen2Script, ACleanReadOfAnErasedDeviceCostsOneExchangeABlock) {
    for (const bool readCheck : {false, true}) {
        SCOPED_TRACE(readCheck ? "read check" : "single read");
        std::optional<std::uint32_t> filledMs;
        for (const bool erased : {false, true}) {
            SCOPED_TRACE(erased ? "erased" : "filled");
            Gen2Line line(readCheck, true);
            if (erased) line.device.memory().fill(0xFF);
            line.memory = line.device.memory();
            const auto& states = line.Start(false, line.memory, 2048);
            const std::optional<std::uint32_t> ms = line.TimedTransfer(states, 60000);
            ASSERT_TRUE(ms);
            EXPECT_EQ(line.KnownBytesRight(2048), 2048);
            // And the last block once more before the proof.
            EXPECT_EQ(line.Blocks(Gen2Persona::kReadBlock8).size(), readCheck ? 513u : 257u);
            EXPECT_TRUE(line.gen2.engine().Line().Owed().empty());
            // The connection's parameters, the fence that proves them and the
            // one that proves the read, of another kind.
            const auto& device = static_cast<Gen2Persona&>(line.device.persona());
            EXPECT_EQ(device.Count(Gen2Persona::kGetParameters), 2);
            EXPECT_EQ(device.Count(Gen2Persona::kGetVersion), 2);
            if (filledMs) {
                EXPECT_EQ(*ms, *filledMs);
            }
            filledMs = ms;
        }
    }
}

}  // namespace
}  // namespace qv
