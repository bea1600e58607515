// The model of a generation-2 line: which request a reply answers, what it
// proves lost, which copies it refuses, what may be sent and which fence
// proves what.
#include "link/gen2_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/comm_port.h"
#include "link/frame.h"
#include "tests/platform/pty_pair.h"

namespace qv {
namespace {

std::string Request(std::uint8_t command, std::vector<std::uint8_t> params = {}) {
    return BuildFrame(CommandPayload(command, params));
}
std::string ReadOf(int address) {
    return Request(0x04, {static_cast<std::uint8_t>(address), static_cast<std::uint8_t>(address >> 8)});
}
std::string WriteOf(int address, std::uint8_t value) {
    std::vector<std::uint8_t> p = {static_cast<std::uint8_t>(address), static_cast<std::uint8_t>(address >> 8)};
    p.insert(p.end(), 8, value);
    return Request(0x05, p);
}
const std::string kHello = Request(0x01);
const std::string kVersion = Request(0x02);
const std::string kParameters = Request(0x03);
std::string ReadReply(std::uint8_t value) { return Request(0x84, std::vector<std::uint8_t>(8, value)); }
const std::string kWriteReply = Request(0x85);
const std::string kParametersReply = Request(0x83, {0x04, 0x02});
const std::string kHelloReply = Request(0x81);

// The requests still owed, by their frames.
std::vector<std::string> Owed(const TGen2Line& line) {
    std::vector<std::string> out;
    for (const TGen2Request& r : line.Owed()) out.push_back(r.frame);
    return out;
}

// Each sent in its own hand-over, one ms apart (times in microseconds), on
// a line of unknown rate.
void SendAll(TGen2Line& line, const std::vector<std::string>& frames, std::uint32_t& now) {
    for (const std::string& f : frames) {
        line.Sent(f, now);
        now += 1000;
        line.EndHandOver();
    }
}

TEST(Gen2Line, AReplyAnswersTheEarliestOwedRequestOfItsKindAndProvesTheOnesBeforeItLost) {
    struct Case {
        const char* what;
        std::vector<std::string> sent;
        std::string reply;
        std::string answers;  // empty: none
        int lost;
        std::vector<std::string> left;
    };
    const Case cases[] = {
        {"the only request", {ReadOf(0)}, ReadReply(1), ReadOf(0), 0, {}},
        {"the block before the fence", {ReadOf(0), kParameters}, ReadReply(1), ReadOf(0), 0, {kParameters}},
        {"the fence proves the block lost", {ReadOf(0), kParameters}, kParametersReply, kParameters, 1, {}},
        {"the earliest of two asking the same", {ReadOf(8), kParameters, ReadOf(8)}, ReadReply(1), ReadOf(8), 0,
         {kParameters, ReadOf(8)}},
        {"a later kind proves everything before", {kHello, kVersion, kParameters, WriteOf(0, 1)}, kWriteReply,
         WriteOf(0, 1), 3, {}},
        {"the earliest fence of two", {ReadOf(0), kParameters, ReadOf(0), kParameters}, kParametersReply, kParameters,
         1, {ReadOf(0), kParameters}},
        {"a reply of a kind not owed", {ReadOf(0), kParameters}, kHelloReply, "", 0, {ReadOf(0), kParameters}},
        {"a read reply while only a write is owed", {WriteOf(0, 1)}, ReadReply(1), "", 0, {WriteOf(0, 1)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TGen2Line line;
        std::uint32_t now = 1000000;
        SendAll(line, c.sent, now);
        const TGen2Answer answer = line.Take(c.reply, now + 500000, line.HandOver());
        EXPECT_EQ(answer.request ? answer.request->frame : "", c.answers);
        EXPECT_EQ(answer.lost, c.lost);
        EXPECT_EQ(Owed(line), c.left);
        EXPECT_EQ(line.Unsure(), c.answers.empty());
    }
}

// A reply doubled right behind its original is refused for the request sent
// next: it came with the bytes during whose reading that request went out,
// or sooner than the request and its reply take on the line. The clock the
// times are read from may put two readings one step closer than the
// moments they stand for: a reply is refused only when it came sooner by
// more than that, so no true reply is taken for a copy. A refused reply
// leaves the line unsure, unless it was on the line before the first
// request since the last proof went out (below).
TEST(Gen2Line, ACopyRightBehindItsOriginalAnswersNoRequestSentSince) {
    struct Case {
        const char* what;
        std::uint32_t rate;     // 0: unknown
        bool sameHandOver;      // the reply came with the bytes being read when the request went out
        std::uint32_t afterUs;  // since the request, as the clock reads it
        std::uint32_t stepUs;   // the clock's step
        bool answers;
    };
    // A block read and its reply: 7 + 19 bytes of 10 bits, 13 541 us at 19200.
    const Case cases[] = {
        {"the same hand-over, at once", 0, true, 0, 1, false},
        {"the same hand-over, whatever the time", 19200, true, 40000, 1, false},
        {"a later hand-over at once, rate unknown", 0, false, 0, 1, true},
        {"sooner than the wire time", 19200, false, 12000, 1, false},
        {"more than a step before the wire time", 19200, false, 13539, 1, false},
        {"just at the wire time", 19200, false, 13541, 1, true},
        {"a coarse clock may read 13.7 ms as 12 ms", 19200, false, 12000, 4000, true},
        {"sooner than a coarse clock's step can explain", 19200, false, 9000, 4000, false},
        {"at 9600 the wire time is twice as long", 9600, false, 26000, 1, false},
        {"later", 19200, false, 1000000, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TGen2Line line;
        line.SetRate(c.rate);
        line.SetClockStep(c.stepUs);
        // A block asked before it in the stretch, and answered.
        line.Sent(ReadOf(0), 4000000);
        line.EndHandOver();
        ASSERT_TRUE(line.Take(ReadReply(0x10), 4900000, line.HandOver()).request);
        line.Sent(ReadOf(8), 5000000);
        if (!c.sameHandOver) line.EndHandOver();
        const TGen2Answer answer = line.Take(ReadReply(0x11), 5000000 + c.afterUs, line.HandOver());
        EXPECT_EQ(answer.request.has_value(), c.answers);
        EXPECT_EQ(line.Owed().size(), c.answers ? 0u : 1u);
        EXPECT_EQ(line.Unsure(), !c.answers);
    }
}

TEST(Gen2Line, WireTimesOfTheRequestsAndTheirShortestReplies) {
    TGen2Line line;
    EXPECT_EQ(line.WireUs(ReadOf(0)), 0u);  // rate unknown
    line.SetRate(19200);
    EXPECT_EQ(line.WireUs(ReadOf(0)), 13541u);      // 7 + 19 bytes
    EXPECT_EQ(line.WireUs(WriteOf(0, 1)), 13541u);  // 23 + 3 bytes
    EXPECT_EQ(line.WireUs(kVersion), 8333u);        // 3 + 13 bytes
    EXPECT_EQ(line.WireUs(kHello), 3125u);          // 3 + 3 bytes
    line.SetRate(9600, 11);                         // with a parity bit
    EXPECT_EQ(line.WireUs(ReadOf(0)), 29791u);
}

// Credits count once a fence's reply proves them, unless the line was
// unsure meanwhile: a reply answered nothing, of whatever kind (a reply
// credited past an owed request of another kind leaves that one's reply
// answering nothing), or a frame was damaged. A proof starts anew.
TEST(Gen2Line, WhatAnswersNothingLeavesTheLineUnsureUntilTheNextProof) {
    struct Case {
        const char* what;
        std::vector<std::string> sent;
        std::vector<std::string> replies;  // "damaged" for a frame dropped as damaged
        bool unsure;
    };
    const std::string kDamaged = "damaged";
    const Case cases[] = {
        {"a clean stretch", {ReadOf(0), ReadOf(8)}, {ReadReply(1), ReadReply(2)}, false},
        {"one block asked twice and answered twice", {ReadOf(0), ReadOf(0)}, {ReadReply(1), ReadReply(1)}, false},
        {"a reply more than asked", {ReadOf(0), ReadOf(8)}, {ReadReply(1), ReadReply(1), ReadReply(2)}, true},
        {"an acknowledgement more", {WriteOf(0, 1), WriteOf(8, 2)}, {kWriteReply, kWriteReply, kWriteReply}, true},
        {"a block credited past an owed fence, whose reply then answers nothing", {ReadOf(0), kParameters, ReadOf(8)},
         {ReadReply(1), ReadReply(2), kParametersReply}, true},
        {"a damaged frame", {ReadOf(0)}, {kDamaged, ReadReply(1)}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TGen2Line line;
        std::uint32_t now = 0;
        SendAll(line, c.sent, now);
        for (const std::string& r : c.replies) {
            if (r == kDamaged)
                line.Damaged();
            else
                line.Take(r, now += 1000, line.HandOver());
        }
        EXPECT_EQ(line.Unsure(), c.unsure);
        EXPECT_FALSE(line.Quiet());
        line.Proved();
        EXPECT_FALSE(line.Unsure());
    }
}

// The fence that proves the line is of a kind not owed, and not of the kind
// of the fence before while another can be had.
TEST(Gen2Line, AFenceOfTheLineIsOfAKindNotOwedAndNotTheLastOnesWherePossible) {
    TGen2Line line;
    std::uint32_t now = 0;
    EXPECT_EQ(line.Fence().command, 0x03);
    EXPECT_EQ(line.Fence(0x03).command, 0x02);
    SendAll(line, {kVersion}, now);
    EXPECT_EQ(line.Fence(0x03).command, 0x01);
    SendAll(line, {kHello}, now);
    EXPECT_EQ(line.Fence(0x03).command, 0x03) << "the fence before's kind when no other is free";
    SendAll(line, {kParameters}, now);
    const TGen2Line::TFence fence = line.Fence(0x03);
    EXPECT_FALSE(fence.proves) << "every kind owed";
}

// A reply that answers nothing and was on the line before anything sent
// since the last proof could be answered (nothing sent yet, or the first
// request went out while the bytes it came with were read) is a copy from
// before the proof: the device answers in order, so it can be no reply that
// a credit proven there missed. It leaves the line sure. Once a request of
// the stretch could have been answered, such a reply leaves it unsure.
TEST(Gen2Line, ACopyFromBeforeTheLastProofLeavesTheLineSure) {
    struct Case {
        const char* what;
        bool sentFirst;       // a request goes out before the copy comes
        bool laterHandOver;   // the copy comes in a later hand-over than that request
        bool unsure;
    };
    const Case cases[] = {
        {"nothing sent since the proof", false, false, false},
        {"with the bytes read when the first request went out", true, false, false},
        {"after the first request could be answered", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TGen2Line line;
        std::uint32_t now = 0;
        SendAll(line, {kParameters}, now);
        ASSERT_TRUE(line.Take(kParametersReply, now += 1000, line.HandOver()).request);
        line.Proved();
        EXPECT_TRUE(line.Quiet());
        if (c.sentFirst) line.Sent(ReadOf(0), now += 1000);
        if (c.laterHandOver) line.EndHandOver();
        EXPECT_FALSE(line.Take(kParametersReply, now += 1000, line.HandOver()).request);
        EXPECT_EQ(line.Unsure(), c.unsure);
        EXPECT_EQ(line.Quiet(), !c.sentFirst);
    }
}

// A request proven lost is counted until the next proof: a copy of its kind
// may have taken its place unseen.
TEST(Gen2Line, ARequestProvenLostIsCountedUntilTheNextProof) {
    TGen2Line line;
    std::uint32_t now = 0;
    SendAll(line, {ReadOf(0), ReadOf(0), kParameters}, now);
    EXPECT_TRUE(line.Take(ReadReply(1), now += 1000, line.HandOver()).request);
    EXPECT_FALSE(line.Lost());
    EXPECT_EQ(line.Take(kParametersReply, now += 1000, line.HandOver()).lost, 1);
    EXPECT_TRUE(line.Lost());
    EXPECT_FALSE(line.Unsure());
    EXPECT_FALSE(line.Quiet());
    line.Proved();
    EXPECT_FALSE(line.Lost());
}

// A new connection owes nothing: a late reply to an earlier one answers
// nothing.
TEST(Gen2Line, ANewConnectionOwesNothing) {
    TGen2Line line;
    std::uint32_t now = 0;
    SendAll(line, {ReadOf(0), kParameters}, now);
    line.NewConnection(0, 1000000);
    EXPECT_TRUE(line.Owed().empty());
    EXPECT_TRUE(line.Quiet());
    SendAll(line, {kHello}, now);
    EXPECT_FALSE(line.Take(ReadReply(1), now += 1000, line.HandOver()).request);
    EXPECT_TRUE(line.Unsure());
}

// A request an earlier connection left owed may still be answered, late,
// for as long as a reply counts: its reply is then late, no copy. Where a
// request of its kind of the new connection took the first reply of that
// kind (perhaps the old one's), the old one stands in for the new one from
// then on: the new one's own reply, coming after, is late too, counted from
// the new request, not from the old one. Counted from the old one, it was
// taken for a copy and put the line under suspicion of doubling replies.
TEST(Gen2Line, AnEarlierConnectionsRequestStandsInForTheNewOneOfItsKindThatTookItsReply) {
    constexpr std::uint32_t kKeepUs = 30000000;
    TGen2Line line;
    std::uint32_t now = 0;
    SendAll(line, {ReadOf(0)}, now);
    line.NewConnection(now, kKeepUs);
    now = 29000000;
    SendAll(line, {ReadOf(8)}, now);
    ASSERT_TRUE(line.Take(ReadReply(1), now += 100000, line.HandOver()).request) << "taken for the new request's";
    line.EndHandOver();
    // The new request's own reply, 2 s later: 31 s after the old request,
    // 2 s after the new one.
    const TGen2Answer own = line.Take(ReadReply(2), now += 2000000, line.HandOver());
    EXPECT_FALSE(own.request);
    EXPECT_TRUE(own.stray);
    EXPECT_TRUE(own.late) << "a late reply, no copy";
    EXPECT_FALSE(line.Stray());
    // The old request stood in once: one more reply of its kind is a copy.
    line.EndHandOver();
    const TGen2Answer copy = line.Take(ReadReply(2), now += 100000, line.HandOver());
    EXPECT_FALSE(copy.late);
    EXPECT_TRUE(line.Stray());
}

TEST(Gen2Line, NeverTwoOwedRequestsOfOneKindAskingDifferentThings) {
    TGen2Line line;
    std::uint32_t now = 0;
    EXPECT_TRUE(line.MaySend(ReadOf(0)));
    SendAll(line, {ReadOf(0)}, now);
    EXPECT_TRUE(line.MaySend(ReadOf(0))) << "the same block again";
    EXPECT_FALSE(line.MaySend(ReadOf(8))) << "another block";
    EXPECT_TRUE(line.MaySend(WriteOf(8, 1))) << "another kind";
    EXPECT_TRUE(line.MaySend(kParameters));
    SendAll(line, {WriteOf(8, 1)}, now);
    EXPECT_FALSE(line.MaySend(WriteOf(8, 2))) << "the same block with other bytes";
    line.Take(kWriteReply, now + 100, line.HandOver());
    EXPECT_TRUE(line.MaySend(ReadOf(8))) << "the write's reply proved the read lost";
}

TEST(Gen2Line, AFenceIsOfAKindWhoseReplyProvesEveryRequestThatKeepsTheNextBack) {
    struct Case {
        const char* what;
        std::vector<std::string> sent;
        std::uint8_t fence;
        bool proves;
    };
    const Case cases[] = {
        {"nothing of a fence kind owed", {ReadOf(0)}, 0x03, true},
        {"GetParameters owed after the block", {ReadOf(0), kParameters}, 0x03, true},
        {"GetParameters owed before the block", {kParameters, ReadOf(0)}, 0x02, true},
        {"GetParameters and GetVersion before it", {kParameters, kVersion, ReadOf(0)}, 0x01, true},
        {"one of them after the last copy", {kParameters, ReadOf(0), kVersion, ReadOf(0), kHello}, 0x01, true},
        {"every fence kind owed before: the one owed latest", {kHello, kParameters, kVersion, ReadOf(0)}, 0x02,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TGen2Line line;
        std::uint32_t now = 0;
        SendAll(line, c.sent, now);
        const TGen2Line::TFence fence = line.FenceFor(ReadOf(8));
        EXPECT_EQ(fence.command, c.fence);
        EXPECT_EQ(fence.proves, c.proves);
        if (!c.proves) continue;
        // Its reply, credited as the line credits it, leaves nothing that
        // keeps the next block back.
        SendAll(line, {Request(fence.command)}, now);
        std::vector<std::uint8_t> params;
        if (fence.command == 0x02) params.assign(5, 0);  // identification and version
        const std::string reply = Request(static_cast<std::uint8_t>(fence.command | 0x80), params);
        ASSERT_TRUE(line.Take(reply, now + 100, line.HandOver()).request);
        EXPECT_TRUE(line.MaySend(ReadOf(8)));
    }
}

// A reply of the length its kind has and only digits between its command
// byte and its checksum; a block reply cut short and joined to the next
// frame (here a fence's reply) can fit in length and checksum, never in its
// digits.
TEST(Gen2Line, RepliesOfTheLengthAndDigitsTheirKindHas) {
    EXPECT_TRUE(TGen2Line::ReplyFits(ReadReply(1)));
    EXPECT_FALSE(TGen2Line::ReplyFits(Request(0x84, std::vector<std::uint8_t>(7, 1))));
    EXPECT_TRUE(TGen2Line::ReplyFits(kWriteReply));
    EXPECT_FALSE(TGen2Line::ReplyFits(Request(0x85, {1})));
    EXPECT_TRUE(TGen2Line::ReplyFits(Request(0x82, std::vector<std::uint8_t>(5, 0))));
    EXPECT_FALSE(TGen2Line::ReplyFits(Request(0x82, std::vector<std::uint8_t>(4, 0)) + "0"));  // 12 bytes
    EXPECT_TRUE(TGen2Line::ReplyFits(kParametersReply));
    EXPECT_TRUE(TGen2Line::ReplyFits(kHelloReply));
    EXPECT_TRUE(TGen2Line::ReplyFits(Request(0x86)));
    EXPECT_FALSE(TGen2Line::ReplyFits(kHello)) << "a request is no reply";
    EXPECT_FALSE(TGen2Line::ReplyFits(Request(0x8C, {1, 2}))) << "not a generation-2 reply";
    // The first 12 bytes of a block reply and a fence's 7, with a checksum
    // that fits.
    const std::string cut = ReadReply(0x3A).substr(0, 12);
    const std::string joined = BuildFrame(cut + kParametersReply.substr(0, kParametersReply.size() - 2));
    ASSERT_EQ(joined.size(), ReadReply(0).size());
    EXPECT_FALSE(TGen2Line::ReplyFits(joined));
    for (const char bad : {'G', ' ', '\x84', '\0'}) {
        std::string digit = ReadReply(0x11).substr(0, 17);
        digit[5] = bad;
        EXPECT_FALSE(TGen2Line::ReplyFits(BuildFrame(digit))) << static_cast<int>(bad);
    }
}

// The rate is the serial port's; a pseudo-terminal moves bytes at once,
// whatever it is set to, and a link that is no serial port tells none.
TEST(Gen2Line, TheLineRateIsTheSerialPortsButNoneOnAPseudoTerminal) {
    EXPECT_EQ(LineRateOf(nullptr).bitsPerSecond, 0u);
    TVRQComm32 port;
    port.SetAutoReconnect(false);
    port.SetCommPort("/dev/no-such-port");
    port.SetBaudRate(TBaudRate::___9600);
    port.SetParity(TParity::Even);
    EXPECT_EQ(LineRateOf(&port).bitsPerSecond, 9600u);
    EXPECT_EQ(LineRateOf(&port).bitsPerByte, 11u);
    test::PtyPair pty;
    port.SetCommPort(pty.SlavePath());
    EXPECT_EQ(LineRateOf(&port).bitsPerSecond, 0u);
}

}  // namespace
}  // namespace qv
