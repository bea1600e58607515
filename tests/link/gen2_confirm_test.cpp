// The rule that counts a generation-2 transfer's blocks, on its own: no
// engine, line or clock. A small driver plays the engine's part (it asks
// the blocks the rule plans, hands it the replies a device gives and proves
// each stretch, sure or in doubt), and the tests read what the rule makes of
// given readings: which blocks it confirms and when, what it asks, when the
// transfer has stalled or fails, and why.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "link/frame.h"
#include "link/gen2_confirm.h"

namespace qv {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t kReadReply = 0x84;
constexpr std::uint8_t kFenceReply = 0x83;

TGen2Reply ReadReply(const Bytes& bytes) {
    TGen2Reply reply;
    reply.frame = BuildFrame(CommandPayload(kReadReply, bytes));
    reply.code = kReadReply;
    reply.bytes = bytes;
    reply.whole = true;
    return reply;
}

Bytes Block(std::uint8_t first, bool alike = false) {
    Bytes b(8);
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(alike ? first : first + 17 * i);
    return b;
}

// What a proof's line showed: nothing, or a reply more than asked.
const TGen2LineFacts kSure{};
const TGen2LineFacts kCopySeen{true, true, false, true, false};

// The engine's part, for a transfer of `blocks` blocks of 8 bytes from
// address 0: asks what the rule plans, one exchange every 20 ms, and gives
// it the replies of a device whose blocks hold `memory` (read) or take what
// is written, as `answer` and `keeps` say.
struct Driver {
    Driver(bool writing, std::vector<Bytes> memory, std::vector<Bytes> wanted = {})
        : writing(writing), memory(std::move(memory)), wanted(std::move(wanted)) {
        rule.Start(writing, false, now);
    }

    // A fault before the first block: from here on every block is confirmed.
    void StartConfirming() {
        rule.Prove(kCopySeen, kFenceReply, now);
        EXPECT_TRUE(rule.Confirming());
    }

    std::int32_t Total() const { return static_cast<std::int32_t>(memory.size()) * 8; }

    // The bytes the device answers for the block at `start`, the `n`th time
    // it is read.
    Bytes Answer(std::int32_t start, int n) {
        const Bytes held = memory[static_cast<std::size_t>(start / 8)];
        return answer ? answer(start, n, held) : held;
    }

    // Plans and asks one stretch, its check read, and proves it (sure, or
    // in doubt); false where nothing was left to ask.
    bool Stretch(const TGen2LineFacts& line = kSure) {
        if (rule.NeedsPlan()) {
            const auto walk = [&] {
                TGen2Walked next;
                if (walked >= memory.size()) return next;
                next.kind = TGen2Walked::TKind::Block;
                next.start = static_cast<std::int32_t>(8 * walked);
                next.length = 8;
                next.write = writing;
                if (writing) next.bytes = wanted[walked];
                ++walked;
                return next;
            };
            EXPECT_TRUE(rule.PlanStretch(walk, Total(), now));
            if (rule.PlanEmpty()) return !rule.AllConfirmed(Total());
        }
        while (const TGen2Work* w = rule.NextPlanned()) {
            const std::int32_t start = w->start;
            const bool write = w->mustWrite;
            const Bytes wrote = w->wrote;
            if (write) {
                EXPECT_TRUE(rule.MayWrite(start, wrote));
                rule.CountWrite(start, wrote);
                ++writes[start];
            }
            rule.Asked(write);
            rule.CountAsked();
            asked.push_back(start);
            now += 20;
            if (write) {
                if (!keeps || !keeps(start, writes[start])) memory[static_cast<std::size_t>(start / 8)] = wrote;
                rule.Take(rule.Written(start, wrote));
                continue;
            }
            readsAsked.push_back(start);
            TGen2Reply reply = ReadReply(Answer(start, ++reads[start]));
            // A reply passed over as a copy of the last block's: the block
            // is asked again, and that answer counts as the rule says.
            if (rule.PassOver(start, reply)) {
                passedOver.push_back(start);
                now += 1000;
                reply = ReadReply(Answer(start, ++reads[start]));
            }
            rule.Take(rule.Read(start, reply, 8, false, now));
        }
        if (!rule.CheckPending()) {
            if (const TGen2Known* known = rule.CheckBlock()) {
                const TGen2Known check = *known;
                rule.CheckAsked(check.bytes);
                now += 20;
                rule.CheckAnswered(check.start, ReadReply(Answer(check.start, ++reads[check.start])), now);
            }
        }
        now += 20;
        verdict = rule.Prove(line, kFenceReply, now);
        for (const TGen2Confirmed& c : verdict.confirmed) confirmedAt[c.start] = reads[c.start];
        return true;
    }

    // Stretches until nothing is left, the transfer fails or `most` ran.
    void Run(int most = 200) {
        for (int i = 0; i < most && !verdict.fail && verdict.refusedAt < 0 && Stretch(); ++i) {
        }
    }

    TGen2Met met;
    TGen2Doubts doubts;
    TGen2Confirm rule{met, doubts};
    std::uint32_t now = 1000;
    bool writing;
    std::vector<Bytes> memory;
    std::vector<Bytes> wanted;
    std::size_t walked = 0;
    std::function<Bytes(std::int32_t start, int n, const Bytes& held)> answer;
    // Whether the block at `start` keeps its old bytes through its `n`th
    // write.
    std::function<bool(std::int32_t start, int n)> keeps;
    std::vector<std::int32_t> asked;
    std::vector<std::int32_t> readsAsked;  // the block reads among them
    std::vector<std::int32_t> passedOver;
    std::map<std::int32_t, int> reads, writes;
    // The readings a block had had (check reads among them) when it was
    // confirmed.
    std::map<std::int32_t, int> confirmedAt;
    TGen2Verdict verdict;
};

std::vector<Bytes> Distinct(int blocks) {
    std::vector<Bytes> memory;
    for (int b = 0; b < blocks; ++b) memory.push_back(Block(static_cast<std::uint8_t>(3 + 29 * b)));
    return memory;
}

std::vector<Bytes> Erased(int blocks) { return std::vector<Bytes>(static_cast<std::size_t>(blocks), Block(0xFF, true)); }

// Two readings that agree confirm a block, unless a copy of a block read
// shortly before either could have given both (a memory of alike blocks):
// then only the readings that agree after two such ones do, the fourth.
// With that number lowered to one, an erased block counted at its third
// reading, though a neighbour's copy could have given all three.
TEST(Gen2Confirm, ReadingsAgreeOnlyWhereNoCopyCouldHaveGivenBoth) {
    struct Case {
        const char* memory;
        std::vector<Bytes> bytes;
        int readings;  // the block exchanges that confirm each block
    };
    const Case cases[] = {
        {"blocks that all differ", Distinct(6), 2},
        {"an erased memory", Erased(6), 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.memory);
        Driver d(false, c.bytes);
        d.StartConfirming();
        d.Run();
        EXPECT_EQ(d.rule.ConfirmedBlocks(), c.bytes.size());
        EXPECT_TRUE(d.rule.AllConfirmed(d.Total()));
        // (The first block read has no block read before it whose copy
        // could have stood in: two readings confirm it.)
        for (const auto& [start, readings] : d.confirmedAt) {
            const int asked = static_cast<int>(std::count(d.asked.begin(), d.asked.end(), start));
            EXPECT_EQ(asked, start == d.asked.front() ? 2 : c.readings) << "block " << start;
        }
        // Every block confirmed is reported as read.
        for (std::size_t b = 0; b < c.bytes.size(); ++b) EXPECT_TRUE(d.confirmedAt.count(static_cast<int>(8 * b)));
    }
}

// A block written is confirmed by reading it back as written: by one
// reading where no block read shortly before could have given those bytes;
// where one could (its neighbour holds them), as a block read is, by
// readings that agree after kGen2AgreeInstead such ones. Counting one
// reading there would confirm a block whose reading back was its
// neighbour's reply.
TEST(Gen2Confirm, AWrittenBlockCountsOnceNoCopyCouldHaveGivenItsReadingBack) {
    struct Case {
        const char* what;
        std::vector<Bytes> wanted;
        int readBacks;
    };
    const Case cases[] = {
        {"each block written other bytes", Distinct(4), 1},
        {"every block written the same bytes", std::vector<Bytes>(4, Block(0x5A)), 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Driver d(true, Erased(4), c.wanted);
        d.StartConfirming();
        d.Run();
        ASSERT_EQ(d.rule.ConfirmedBlocks(), 4u);
        for (int start = 0; start < 32; start += 8) {
            EXPECT_EQ(d.writes[start], 1) << "block " << start;
            // Its readings back, as the block exchanges asked them (the
            // first exchange wrote it; the first block read back has none
            // read before it).
            const int exchanges = static_cast<int>(std::count(d.asked.begin(), d.asked.end(), start));
            EXPECT_EQ(exchanges - 1, start == d.readsAsked.front() ? 1 : c.readBacks) << "block " << start;
        }
    }
}

// A device that acknowledges a block's writes and keeps its old bytes there:
// the third reading back that shows them fails the write, the block sent no
// more than three times, and the reason names the device (every reading
// showed the same old bytes). Where the readings back differ from each
// other, the data is not confirmed. The write bound: a block refused twice
// may be sent six times in all, never a seventh.
TEST(Gen2Confirm, ABlockTheDeviceDoesNotKeepFailsAfterItsThirdRefusal) {
    for (const bool alike : {true, false}) {
        SCOPED_TRACE(alike ? "the old bytes every time" : "other bytes every time");
        Driver d(true, Erased(3), Distinct(3));
        d.keeps = [](std::int32_t start, int) { return start == 8; };
        if (!alike) d.answer = [](std::int32_t start, int n, const Bytes& held) {
            return start == 8 ? Block(static_cast<std::uint8_t>(n)) : held;
        };
        d.StartConfirming();
        d.Run();
        EXPECT_EQ(d.verdict.refusedAt, 8);
        EXPECT_EQ(d.writes[8], kGen2WriteRefusals);
        EXPECT_STREQ(d.rule.RefusedKey(8), alike ? kGen2NotKeptKey : kGen2UnconfirmedKey);
    }
    // Two refusals: six sends of the block's bytes at most, whatever asks.
    Driver d(true, Erased(3), Distinct(3));
    d.keeps = [](std::int32_t start, int n) { return start == 8 && n <= 2; };
    d.StartConfirming();
    while (d.writes[8] < 2 || d.rule.WorkOf(8)->mustWrite == false) d.Stretch();
    int sends = d.writes[8];
    while (d.rule.MayWrite(8, Distinct(3)[1])) {
        d.rule.CountWrite(8, Distinct(3)[1]);
        ++sends;
    }
    EXPECT_EQ(sends, 6);
    EXPECT_STREQ(d.rule.WritesKey(8, kGen2NoAnswerKey), kGen2UnconfirmedKey);
}

// A reply that repeats the bytes of the block read just before is passed
// over as a copy of its reply, and the block asked again. Where another
// block holds the bytes its next answer brings too, that answer tells
// nothing of the block (it may be another's): it is no reading of it.
// Once: from then on the block's replies count, so that a block that truly
// answers its neighbour's bytes (a device that keeps them) is read, not
// passed over for ever.
TEST(Gen2Confirm, AnAnswerAfterACopyPassedOverTellsNothingOnce) {
    std::vector<Bytes> memory = Distinct(3);
    Driver d(false, memory);
    Bytes last;  // what the device answered last
    d.answer = [&](std::int32_t start, int n, const Bytes& held) {
        // Block 8's second and third answers repeat the block read before.
        const Bytes given = start == 8 && (n == 2 || n == 3) ? last : held;
        last = given;
        return given;
    };
    d.StartConfirming();
    d.Stretch();
    ASSERT_TRUE(d.passedOver.empty());
    d.Stretch();
    ASSERT_EQ(d.passedOver, std::vector<std::int32_t>{8});
    const TGen2Work* w = d.rule.WorkOf(8);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->reading.has_value());
    EXPECT_EQ(*w->reading, memory[1]) << "the answer that told nothing is no reading";
    EXPECT_TRUE(w->toldNothing);
    d.Run();
    EXPECT_EQ(d.rule.ConfirmedBlocks(), 3u);
    EXPECT_EQ(d.passedOver, std::vector<std::int32_t>{8}) << "passed over once";
}

// Confirming, the second exchanges go to the blocks first asked longest ago
// (the head of a read, which its length comes from, before the rest), and
// within a stretch in the opposite order of the first exchanges: so a
// block's second reading never follows the same block as its first, whose
// reply a copy could have given it both times.
TEST(Gen2Confirm, SecondExchangesGoOldestFirstAfterAnotherBlockThanTheFirst) {
    Driver d(false, Distinct(40));
    d.StartConfirming();
    std::map<std::int32_t, std::vector<std::int32_t>> before;  // the block read before each reading
    std::int32_t last = -1;
    std::vector<std::int32_t> confirmedOrder;
    for (int i = 0; i < 100; ++i) {
        const std::size_t from = d.asked.size();
        if (!d.Stretch()) break;
        for (std::size_t k = from; k < d.asked.size(); ++k) {
            before[d.asked[k]].push_back(last);
            last = d.asked[k];
        }
        for (const TGen2Confirmed& c : d.verdict.confirmed) confirmedOrder.push_back(c.start);
    }
    ASSERT_EQ(confirmedOrder.size(), 40u);
    // Oldest first: blocks are confirmed in the order they were first asked.
    EXPECT_TRUE(std::is_sorted(confirmedOrder.begin(), confirmedOrder.end()))
        << testing::PrintToString(confirmedOrder);
    for (const auto& [block, preds] : before) {
        ASSERT_EQ(preds.size(), 2u) << "block " << block;
        EXPECT_NE(preds[0], preds[1]) << "block " << block << " read twice after the same block";
    }
}

// While blocks wait for their second exchange, the walk is asked for new
// ones only as far as they leave room: a read learns its length from its
// first blocks before it goes far. Taking new blocks whatever waited once
// ran a read through copies to the memory's end, past its length.
TEST(Gen2Confirm, NewBlocksAreTakenOnlyAsFarAsTheBlocksWaitingLeaveRoom) {
    Driver d(false, Distinct(64));
    d.StartConfirming();
    // A sure stretch reads a stretch's worth of blocks once; two in doubt
    // after it halve the next.
    d.Stretch();
    EXPECT_EQ(d.walked, static_cast<std::size_t>(kGen2SpanMax));
    d.Stretch(kCopySeen);
    d.Stretch(kCopySeen);
    // Now more blocks wait for their second exchange than the next stretch
    // holds: it asks no block for the first time.
    std::set<std::int32_t> told;
    for (std::int32_t start = 0; start < d.Total(); start += 8)
        if (const TGen2Work* w = d.rule.WorkOf(start); w && w->Told()) told.insert(start);
    const std::size_t walked = d.walked;
    const std::size_t from = d.asked.size();
    d.Stretch();
    EXPECT_EQ(d.walked, walked);
    for (std::size_t k = from; k < d.asked.size(); ++k) EXPECT_TRUE(told.count(d.asked[k])) << "block " << d.asked[k];
    d.Run();
    EXPECT_EQ(d.rule.ConfirmedBlocks(), 64u);
}

// What starts confirming: a fault before the first block of a transfer
// (a reply more than asked: a copy and a loss that cancel out may follow
// unseen) does; replies of an earlier connection that come late alone do
// not.
TEST(Gen2Confirm, AFaultBeforeTheFirstBlockStartsConfirming) {
    struct Case {
        const char* what;
        TGen2LineFacts line;
        bool confirming;
    };
    const Case cases[] = {
        {"a copy", kCopySeen, true},
        {"a damaged frame", {false, false, true, true, false}, true},
        {"late replies of an earlier connection", {false, true, false, true, false}, false},
        {"nothing", kSure, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TGen2Met met;
        TGen2Doubts doubts;
        TGen2Confirm rule(met, doubts);
        rule.Start(false, true, 0);
        const TGen2Verdict verdict = rule.Prove(c.line, kFenceReply, 10);
        EXPECT_EQ(rule.Confirming(), c.confirming);
        EXPECT_EQ(verdict.fail, nullptr);
        EXPECT_EQ(rule.OpenProof(), c.line.unsure || c.line.strays) << "proven only by a sure proof";
    }
}

// The stall rule, confirming: a transfer whose proofs hold but bring no
// block nearer (a cell whose readings never agree) has stalled once the
// stall time has passed since the last block it confirmed; one whose
// readings still agree, each bringing its block nearer, has not, however
// long it takes; proofs in doubt stall it only once its stretches are as
// short as they get.
TEST(Gen2Confirm, AStretchThatBringsNoBlockNearerStallsTheTransferAtTheStallTime) {
    struct Case {
        const char* what;
        std::vector<Bytes> memory;
        bool noisy;  // block 8 answers other bytes every time
        bool stalls;
    };
    const Case cases[] = {
        {"a failing cell", Distinct(2), true, true},
        {"an erased memory, slowly", Erased(2), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Driver d(false, c.memory);
        if (c.noisy) d.answer = [](std::int32_t start, int n, const Bytes& held) {
            return start == 8 ? Block(static_cast<std::uint8_t>(40 * n)) : held;
        };
        d.StartConfirming();
        bool stalled = false;
        for (int i = 0; i < 12 && !stalled && d.Stretch(); ++i) {
            // A slow line: each stretch takes 6 s.
            d.now += 6000;
            // Two sure proofs that brought no block nearer, stated here: a
            // table that read the rule's own constant would follow any
            // change of it.
            const bool due = d.now - d.rule.LastProgress() >= Gen2StallMs() && d.met.sterile >= 2;
            stalled = d.rule.Stalled(d.now);
            // As soon as both the time and the sure proofs that told
            // nothing are there.
            EXPECT_EQ(stalled, due) << "at " << d.now;
        }
        EXPECT_EQ(stalled, c.stalls);
        if (c.stalls) {
            EXPECT_STREQ(Gen2StallKey(d.met, d.doubts, kGen2NoAnswerKey), kGen2UnconfirmedKey);
        } else {
            EXPECT_EQ(d.rule.ConfirmedBlocks(), 2u);
        }
    }
    // Proofs in doubt: not before the stretches hold a single block.
    Driver d(false, Distinct(8));
    d.StartConfirming();
    d.Stretch(kCopySeen);
    d.now += 20000;
    EXPECT_FALSE(d.rule.Stalled(d.now)) << "one proof in doubt, stretches still long";
}

}  // namespace
}  // namespace qv
