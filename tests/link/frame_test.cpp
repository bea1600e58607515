/*
 * Tests the framing layer of a byte protocol whose frames are a command byte, parameter bytes
 * written as two hexadecimal digits each (low digit first), a checksum byte and a carriage return.
 * The helper Frame builds frames through CommandPayload and BuildFrame, and most tests decode
 * those frames back through the readers for parameters, numbers, generations, versions, sums and
 * error texts. CutFrame, which splits a byte stream at carriage returns and judges each checksum,
 * is tested alone and then inside a distributor node fed one byte at a time. Every test is
 * table-driven, and SCOPED_TRACE or the case text names the failing row.
 */
#include "link/frame.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/codepage.h"
#include "link/distributor.h"
#include "platform/clock.h"

namespace qv {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Reference builder for the tests: the payload from CommandPayload, framed by BuildFrame. For
// GetProtocol with no parameters this gives "\x07\x08\x0D", since the checksum is 1 + 0x07 = 0x08.
std::string Frame(std::uint8_t command, Bytes params) {
    return BuildFrame(CommandPayload(command, params));
}

// The expected bytes are spelled out by hand, so a change in digit order, digit case or checksum
// shows up as a mismatch here.
TEST(Frame, KnownFramesOnTheLine) {
    struct Case {
        const char* what;
        std::string built;
        std::string expected;
    };
    const Case cases[] = {
        {"GetProtocol", Frame(qvcmd::GetProtocol, {}), std::string("\x07\x08\x0D", 3)},
        // 1 + 0x0E + '1' + '0' = 0x70
        {"BeginMode writing", Frame(qvcmd::BeginMode, {0x01}), std::string("\x0E" "10" "\x70\x0D", 5)},
        // 16-bit 0x0131 is sent low byte first, each byte low digit first
        {"word parameter", Frame(qvcmd::ReadBlock, {0x31, 0x01}),
         std::string("\x05" "1310") + char(1 + 0x05 + '1' + '3' + '1' + '0') + "\x0D"},
        {"upper-case digits", Frame(qvcmd::GetSum, {0xAB, 0xF0}),
         std::string("\x08" "BA0F") + char(1 + 0x08 + 'B' + 'A' + '0' + 'F') + "\x0D"},
        // 1 + 0x0C = 0x0D must not look like the frame end
        {"checksum 0x0D sent as 0x0C", BuildFrame("\x0C"), std::string("\x0C\x0C\x0D", 3)},
    };
    for (const auto& c : cases) EXPECT_EQ(c.built, c.expected) << c.what;
}

// Covers every first byte and every seventeenth second byte. The checksum is 1 plus the payload
// bytes, wrapped to 8 bits. For example, b = 0x0C with c = 0 gives a raw sum of 0x0D, which must
// come out as 0x0C so it can't be taken for the frame end.
TEST(Frame, ChecksumWrapsAndNeverEndsTheFrame) {
    for (int b = 0; b < 256; ++b) {
        for (int c = 0; c < 256; c += 17) {
            const std::string payload{char(b), char(c)};
            const std::uint8_t sum = FrameChecksum(payload);
            const std::uint8_t raw = static_cast<std::uint8_t>(1 + b + c);
            EXPECT_EQ(sum, raw == 0x0D ? 0x0C : raw);
        }
    }
}

// DecodeParams pairs the digits after the command byte, low digit first: "12" gives 0x21. A lone
// last digit yields no byte. A character that isn't a hex digit counts as 0, so "G1" gives 0x10.
TEST(Frame, DecodeParams) {
    struct Case {
        const char* what;
        std::string frame;
        Bytes expected;
    };
    const Case cases[] = {
        {"round trip", Frame(0x85, {0x00, 0x7F, 0x80, 0xFF, 0x3C}), {0x00, 0x7F, 0x80, 0xFF, 0x3C}},
        {"lower-case digits", std::string("\x85" "b1f0" "xx", 7), {0x1B, 0x0F}},
        {"one digit only: no parameter byte", std::string("\x87" "3" "x\x0D", 4), {}},
        {"trailing odd digit ignored", std::string("\x87" "123" "x\x0D", 6), {0x21}},
        {"no digit counts as 0", std::string("\x87" "G1" "x\x0D", 5), {0x10}},
        {"too short for a frame", std::string("\x87\x0D", 2), {}},
        {"empty", std::string(), {}},
    };
    for (const auto& c : cases) EXPECT_EQ(DecodeParams(c.frame), c.expected) << c.what;

    // The fixed seed makes a failing round repeat. Lengths run from 0 to 39, so the empty
    // parameter list is also covered.
    std::mt19937 rng(7);
    for (int round = 0; round < 200; ++round) {
        Bytes params(rng() % 40);
        for (auto& b : params) b = static_cast<std::uint8_t>(rng());
        EXPECT_EQ(DecodeParams(Frame(0x05, params)), params);
    }
}

// The version reply is 1 command byte, 10 digits, the checksum and the carriage return, 13 bytes
// in all. A frame must carry the code, reach minLength and be at least kMinFrame long.
TEST(Frame, RepliesAreKnownByCodeAndLength) {
    struct Case {
        const char* what;
        std::string frame;
        std::uint8_t code;
        std::size_t minLength;
        bool expected;
    };
    const std::string version = Frame(0x82, {0x82, 0xD3, 0x30, 0x05, 0x01});  // 13 bytes
    const Case cases[] = {
        {"the reply", version, 0x82, 13, true},
        {"one byte short of its minimum", version.substr(0, 12), 0x82, 13, false},
        {"another code", version, 0x83, 3, false},
        {"a carriage return and one byte are no frame", std::string("\x8F\x0D", 2), 0x8F, kMinFrame, false},
        {"the shortest frame", std::string("\x8F\x10\x0D", 3), 0x8F, kMinFrame, true},
        {"no minimum below the shortest frame", std::string("\x8F\x0D", 2), 0x8F, 1, false},
        {"no frame at all", std::string(), 0x00, 0, false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsFrame(c.frame, c.code, c.minLength), c.expected) << c.what;
    // FrameByte gives 0 for an index past the end, so callers can probe without checking the size
    // first.
    EXPECT_TRUE(IsReply(version, qvcmd::GetVersion, 13));
    EXPECT_EQ(ReplyTo(qvcmd::EndExchange), 0x8F);
    EXPECT_EQ(FrameByte(version, 1), '2');
    EXPECT_EQ(FrameByte(version, version.size()), 0);
}

// Each case is read twice. The lenient reader counts a bad or missing digit as 0: "13" read for
// four digits gives 0x31. The checked reader returns nullopt instead.
TEST(Frame, NumbersStandLowDigitFirst) {
    struct Case {
        const char* what;
        std::string frame;
        std::size_t pos, count;
        std::uint32_t lenient;                 // a bad digit counts 0
        std::optional<std::uint32_t> checked;  // a bad digit spoils the number
    };
    const Case cases[] = {
        {"16-bit 0x0131", std::string("\x84" "1310" "x\x0D", 7), 1, 4, 0x0131, 0x0131},
        {"lower-case digits", std::string("\x84" "dcba" "x\x0D", 7), 1, 4, 0xABCD, 0xABCD},
        {"a digit that is none", std::string("\x84" "1G10" "x\x0D", 7), 1, 4, 0x0101, std::nullopt},
        {"past the end", std::string("\x84" "13", 3), 1, 4, 0x31, std::nullopt},
        // the checksum and the carriage return are no digits of the number
        {"into the frame end", std::string("\x84" "10" "7\x0D", 5), 3, 4, 0x7, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DigitsLowFirst(c.frame, c.pos, c.count), c.lenient) << c.what;
        EXPECT_EQ(CheckedDigitsLowFirst(c.frame, c.pos, c.count), c.checked) << c.what;
    }
}

// ParamAt reads parameter byte i from the two digits after the command byte, low digit first, so
// "10" is 0x01. A bad or absent second digit gives nullopt.
TEST(Frame, ParametersAsTheyStandOnTheLine) {
    struct Case {
        std::string digits;
        std::optional<std::uint8_t> value;
    };
    const Case cases[] = {
        {"10", 0x01}, {"01", 0x10}, {"00", 0x00}, {"a0", 0x0A}, {"1x", std::nullopt}, {"1", std::nullopt},
    };
    for (const auto& c : cases) {
        const std::string frame = "\x85" + c.digits + "x\x0D";
        EXPECT_EQ(ParamAt(frame, 0), c.value) << c.digits;
    }
    // AreaIs looks at parameter byte 0, and ParamAt(block, 1) reads the byte after it.
    const std::string block = Frame(0x85, {qvareaMonitoring, 0x10, 0x00});
    EXPECT_TRUE(AreaIs(block, qvareaMonitoring));
    EXPECT_FALSE(AreaIs(block, qvareaConfig));
    EXPECT_EQ(ParamAt(block, 1), 0x10);
}

// The generation is two digits read low first, so "21" is 0x12. Each bad digit adds -256 whatever
// its place: "3G" gives 3 - 256 = -253 and "GG" gives -512. Any damage therefore leaves the result
// negative.
TEST(Frame, GenerationAndIdentificationReplies) {
    struct Generation {
        std::string digits;  // low digit first
        std::int32_t generation;
    };
    const Generation generations[] = {
        {"30", 3}, {"40", 4}, {"21", 0x12},
        // a damaged digit makes the generation negative
        {"3G", 3 - 16 * 16}, {"G0", -256}, {"GG", -256 - 256},
    };
    for (const auto& g : generations)
        EXPECT_EQ(ProtocolGeneration("\x87" + g.digits + "x\x0D"), g.generation) << g.digits;

    // Parameter bytes 0x82, 0xD3, 0x30 form the id low byte first, 0x30D382. Bytes 0x05, 0x01 form
    // version 0x0105.
    const TDeviceVersion device = DecodeVersionReply(Frame(0x82, {0x82, 0xD3, 0x30, 0x05, 0x01}));
    EXPECT_EQ(device.id, 0x30D382u);
    EXPECT_EQ(device.version, 0x0105);
    // A digit that is none counts 0.
    std::string damaged = Frame(0x82, {0x82, 0xD3, 0x30, 0x05, 0x01});
    // Index 2 holds the high digit of the first byte 0x82, which is written "28". With 'Z' there
    // the byte reads 0x02, so the id becomes 0x30D302.
    damaged[2] = 'Z';
    EXPECT_EQ(DecodeVersionReply(damaged).id, 0x30D302u);
}

TEST(Frame, SumRepliesCompareTheirDigitsBackwards) {
    // Area 1, start 0, length 0x0100, sum 0x12AB: the sum's digits "BA21".
    const std::string reply = Frame(0x88, {0x01, 0x00, 0x00, 0x00, 0x01, 0xAB, 0x12});
    // With 2-byte addresses the sum starts after the command byte and 2 × (1 area + 2 start + 2
    // length) digits, at position 11. The value 0x12AB is stored as AB 12, each byte low digit
    // first, giving "BA21".
    ASSERT_EQ(reply.substr(SumDigitsPos(2), 4), "BA21");
    struct Case {
        const char* what;
        std::string frame;
        std::string sum;
        bool match;
    };
    std::string lower = reply;
    lower[SumDigitsPos(2)] = 'b';
    const Case cases[] = {
        {"equal", reply, "12AB", true},
        {"another sum", reply, "12AC", false},
        {"digits read forwards", reply, "BA21", false},
        {"lower-case digits are not the device's", lower, "12AB", false},
        {"no checksum after the digits", reply.substr(0, SumDigitsPos(2) + 5), "12AB", false},
        {"no sum known", reply, "XXXX", false},
    };
    // SumDigitsMatch compares the four digits read backwards with an upper-case four-digit sum.
    // Lower-case digits, a non-hex expected sum and a frame cut short all fail the match.
    for (const auto& c : cases) EXPECT_EQ(SumDigitsMatch(c.frame, SumDigitsPos(2), c.sum), c.match) << c.what;
    // Addresses of four bytes put the sum further on.
    EXPECT_EQ(SumDigitsPos(4), 19u);
    EXPECT_EQ(Hex4(0x12AB), "12AB");
    // Only the low 16 bits are shown, so 0x10ACD gives "0ACD".
    EXPECT_EQ(Hex4(0x10ACD), "0ACD");
    EXPECT_EQ(Hex2(0x1F), "1F");
}

TEST(Frame, LittleEndianParameters) {
    Bytes params;
    AppendLittleEndian(params, 0x0131, 2);
    AppendLittleEndian(params, 0x12345678, 4);
    EXPECT_EQ(params, (Bytes{0x31, 0x01, 0x78, 0x56, 0x34, 0x12}));
    EXPECT_EQ(ReadLittleEndian(params, 0, 2), 0x0131u);
    EXPECT_EQ(ReadLittleEndian(params, 2, 4), 0x12345678u);
    // Bytes 3 to 6 are needed but only 6 bytes exist, so the read fails rather than reading a
    // partial value. A start past the end fails even with width 0.
    EXPECT_EQ(ReadLittleEndian(params, 3, 4), std::nullopt);
    EXPECT_EQ(ReadLittleEndian(params, 7, 0), std::nullopt);

    // The layout: three zero bytes, the 16-bit address low byte first, the length, a zero, 0x40,
    // then the two guard bytes.
    EXPECT_EQ(CommitBlockParams(0x0123, 20),
              (Bytes{0, 0, 0, 0x23, 0x01, 20, 0, 0x40, kCommitGuard[0], kCommitGuard[1]}));
}

// Each reply's text: the built-in Czech without a language; with one, the
// language's text of the reply's key, the figures put in its place.
TEST(Frame, ErrorReplyTexts) {
    // The expected texts with diacritics are encoded in code page 1250, so they match the bytes
    // ErrorReplyText returns.
    auto cp = [](const char32_t* text) { return EncodeCodePage(CodePage::Cp1250, text); };
    struct Case {
        int generation;
        std::string frame;
        std::string czech;
        const char* key;
        std::string figures;
    };
    // The generation picks the code table. A known code takes its address from the last two
    // parameter bytes, low byte first. Otherwise the text falls back to "Neznama chyba" followed
    // by the frame's digits exactly as sent.
    const Case cases[] = {
        {3, Frame(0x90, {0x09, 0x05, 0x00, 0x34, 0x12}), "Nelze zapisovat na adresu 1234" + cp(U" v paměti EEPROM"),
         "QVuni_CannotWriteEeprom", "1234"},
        // too few parameter bytes for the address: the raw digits
        {3, Frame(0x90, {0x09, 0x05, 0x00, 0x34}), "Neznama chyba 90500043", "QVuni_UnknownError", "90500043"},
        {3, Frame(0x90, {0x05, 0x01}), "Neznama chyba 5010", "QVuni_UnknownError", "5010"},
        // a generation-4 code means nothing to generation 3
        {3, Frame(0x90, {0x11, 0x06}), "Neznama chyba 1160", "QVuni_UnknownError", "1160"},
        {4, Frame(0x90, {0x0E, 0x01}), cp(U"Zařízení není v konfiguračním režimu (chyba 0E01)"), "QVuni_NotConfigMode",
         "0E01"},
        {4, Frame(0x90, {0x04, 0x05, 0x00, 0xCD, 0x0A}),
         "Nelze zapisovat na adresu 0ACD" + cp(U" v paměti EEPROM (chyba 090500)"), "QVuni_CannotWriteEeprom4", "0ACD"},
        {4, Frame(0x90, {0x04, 0x05, 0x00, 0xCD}), "Neznama chyba 405000DC", "QVuni_UnknownError", "405000DC"},
        {4, Frame(0x90, {0x11, 0x06}), cp(U"Je vyžadována autentizace (chyba 1106)"), "QVuni_AuthRequired", "1106"},
        {4, Frame(0x90, {0x11}), "Neznama chyba 11", "QVuni_UnknownError", "11"},
        {4, std::string("\x90\x0D", 2), "Neznama chyba ", "QVuni_UnknownError", ""},
        // a device's digits that look like a placeholder stay as sent
        {4, std::string("\x90" "%1%%\x00\x0D", 7), std::string("Neznama chyba %1%%", 18), "QVuni_UnknownError",
         "%1%%"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame);
        EXPECT_EQ(ErrorReplyText(c.frame, c.generation), c.czech);
        std::string asked;
        // The stub records the key it was asked for and returns a template with %1. This makes
        // visible which figures were put in place of the placeholder.
        const TTextLookup language = [&](const std::string& key, const std::string&) {
            asked = key;
            return "<" + key + ": %1>";
        };
        EXPECT_EQ(ErrorReplyText(c.frame, c.generation, language), "<" + std::string(c.key) + ": " + c.figures + ">");
        EXPECT_EQ(asked, c.key);
        // The default a language lacking the key falls back to is the Czech.
        EXPECT_EQ(ErrorReplyText(c.frame, c.generation, [](const std::string&, const std::string& d) { return d; }),
                  c.czech);
    }
}

// CutFrame cuts at the first carriage return. "failed" carries a checksum verdict only for a piece
// long enough to hold one. With lineClear set, leading carriage returns stay with the frame that
// follows, and a lone one waits for more.
TEST(Frame, CutFrame) {
    struct Case {
        const char* what;
        std::string buffer;
        bool lineClear;
        std::int32_t length;  // 0: nothing to cut yet
        int failed;           // -1: flag left alone
    };
    const std::string good = Frame(0x87, {0x03});
    std::string bad = good;
    // Flipping the lowest bit of the checksum byte makes it wrong, but it can never become 0x0D,
    // because the correct checksum itself is never 0x0D.
    bad[bad.size() - 2] ^= 1;
    const Case cases[] = {
        {"good frame and more", good + "\x82", false, int(good.size()), 0},
        {"wrong checksum", bad, false, int(bad.size()), 1},
        {"no frame end yet", good.substr(0, good.size() - 1), false, 0, -1},
        {"carriage return only", "\x0D" + good, false, 1, -1},
        {"one byte and carriage return", "\x07\x0D", false, 2, -1},
        {"checksum substituted", BuildFrame("\x0C"), false, 3, 0},
        {"line clear then frame", std::string("\x0D\x07\x08\x0D", 4), true, 4, 0},
        {"two line clears then frame", std::string("\x0D\x0D\x07\x08\x0D", 5), true, 5, 0},
        {"sent frame without line clear", std::string("\x07\x08\x0D", 3), true, 3, 0},
        {"lone line clear waits", std::string("\x0D", 1), true, 0, -1},
        {"line clear, bad sum", std::string("\x0D\x07\x09\x0D", 4), true, 4, 1},
    };
    for (const auto& c : cases) {
        const auto cut = CutFrame(c.buffer, c.lineClear);
        if (c.length == 0) {
            EXPECT_FALSE(cut) << c.what;
            continue;
        }
        ASSERT_TRUE(cut) << c.what;
        EXPECT_EQ(cut->length, c.length) << c.what;
        if (c.failed < 0)
            EXPECT_FALSE(cut->failed) << c.what;
        else
            EXPECT_EQ(cut->failed, std::optional<bool>(c.failed == 1)) << c.what;
    }
}

// A consumer node that cuts frames in both directions sees each frame as one
// piece, good ones unprocessed and damaged ones already marked processed.
TEST(Frame, NodeCutsFramesFromTheStream) {
    // The fake clock keeps time-based sending fixed, so the split line clear below behaves the
    // same on every run.
    FakeClock clock(1000);
    ScopedClock use(clock);
    VOrvTopDistributor top("top");
    VOrvDistributor node("QVUni_Distributor");
    node.SetDistributor(&top);
    node.OnAdvancedRecvDecode = [](VOrvGeneralDistributor* n, TDistributorChannel ch, std::uint32_t) {
        CutReceivedFrame(*n, ch);
    };
    node.OnAdvancedSendDecode = [](VOrvGeneralDistributor* n, TDistributorChannel ch, std::uint32_t) {
        CutSentFrame(*n, ch);
    };
    std::vector<std::pair<std::string, bool>> received, sent;
    node.OnAdvancedRecvPoll = [&](VOrvGeneralDistributor*, TDistributorChannel, std::uint32_t,
                                  std::string_view data, bool& processed) {
        received.emplace_back(std::string(data), processed);
        // The receive poll marks each piece processed. The expected list shows that a damaged
        // frame arrives already marked, while good ones arrive unmarked.
        processed = true;
    };
    node.OnAdvancedSendPoll = [&](VOrvGeneralDistributor*, TDistributorChannel, std::uint32_t,
                                  std::string_view data, bool& processed) {
        sent.emplace_back(std::string(data), processed);
    };

    const std::string reply = Frame(0x87, {0x03});
    std::string damaged = Frame(0x82, {1, 2, 3});
    damaged[damaged.size() - 2] ^= 0x40;
    const std::string stream = reply + damaged + reply;
    // Feeding single bytes shows that the cut frames don't depend on how the stream arrives in
    // pieces.
    for (const char c : stream) top.ReceiveData(nullptr, std::string_view(&c, 1));
    EXPECT_EQ(received, (std::vector<std::pair<std::string, bool>>{
                            {reply, false}, {damaged, true}, {reply, false}}));

    // The line clear goes out on its own and waits; the frame completes it.
    node.SendComDataNodeTime("\x0D");
    EXPECT_TRUE(sent.empty());
    // The waiting carriage return is sent together with this frame as one piece, which is exactly
    // the line-clear-then-frame case cut above.
    node.SendComDataNodeTime(Frame(qvcmd::GetProtocol, {}));
    EXPECT_EQ(sent, (std::vector<std::pair<std::string, bool>>{{std::string("\x0D\x07\x08\x0D", 4), false}}));
    top.DeleteChannel(nullptr);
}

}  // namespace
}  // namespace qv
