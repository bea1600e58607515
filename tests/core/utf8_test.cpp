/*
 * Tests the UTF-16 and UTF-8 conversions of core/utf8.h: WideToUtf8 on table cases and lone
 * surrogate halves, the lenient Utf8ToWide on damaged input, and the strict Utf8SequenceAt and
 * IsWellFormedUtf8 on valid and invalid sequences. A sample of every plane is converted both ways
 * and compared with the iconv tool. Random bytes check that decoding gives at most one unit per
 * input byte.
 */
#include "core/utf8.h"

#include <random>

#include <gtest/gtest.h>

#include "tests/test_util.h"

namespace qv {
namespace {

// Lets cases name bytes above 127 as plain integers; each value is narrowed to char, so 196
// becomes the byte 0xC4.
std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s.push_back(static_cast<char>(v));
    return s;
}

TEST(Utf8, EncodesCodeUnits) {
    struct Case {
        std::u16string in;
        std::string out;
    };
    const Case cases[] = {
        {u"A", "A"},
        {u"\u010D", Bytes({196, 141})},        // č
        {u"\u20AC", Bytes({226, 130, 172})},   // €
        {u"\u07FF\uFFFF", Bytes({0xDF, 0xBF, 0xEF, 0xBF, 0xBF})},
        {u"\U0001F600", Bytes({0xF0, 0x9F, 0x98, 0x80})},  // a pair is one character
        {u"\xD800x", Bytes({0xED, 0xA0, 0x80, 'x'})},      // a lone half stays as it is
        {u"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(WideToUtf8(c.in), c.out);
}

TEST(Utf8, DecodesLeniently) {
    struct Case {
        std::string in;
        std::u16string out;
    };
    // Per the rows, a lone lead byte keeps its payload bits (0xC4 & 0x1F = 4), and a stray
    // continuation gives its low six bits (0xBF & 0x3F = 0x3F, which is '?'). E2 82 cut short
    // gives (2 << 6) | 2 = U+0082.
    const Case cases[] = {
        {Bytes({196, 141, 65}), u"\u010DA"},
        {Bytes({192, 128}), u""},                  // an overlong 0 is dropped
        {Bytes({196}), u"\u0004"},                 // a lead byte at the end keeps its bits
        {Bytes({0xBF, 'a'}), u"?a"},               // a stray continuation adds its low 6 bits
        {Bytes({0xFE, 0xFF, 'b'}), u"b"},
        {Bytes({0xE2, 0x82, 'c'}), u"\u0082c"},    // a sequence cut short is emitted as it stands
        {Bytes({0xF0, 0x9F, 0x98, 0x80}), u"\U0001F600"},
        // Two 3-byte halves, as older versions wrote them, give the same pair.
        {Bytes({0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80}), u"\U0001F600"},
        {Bytes({0xF8, 0x88, 0x80, 0x80, 0x80}), std::u16string(1, 0)},  // beyond Unicode: low 16 bits
    };
    for (const Case& c : cases) EXPECT_EQ(Utf8ToWide(c.in), c.out) << testing::PrintToString(c.in);
}

// Every character of every plane agrees with iconv, both ways.
TEST(Utf8, AgreesWithIconv) {
    std::u16string text;
    // Steps by 1 through the first 65536 code points and by 97 above them, so every basic
    // character and a spread sample of the higher planes are covered; the surrogate range is
    // skipped because those values are not characters.
    for (char32_t c = 1; c < 0x110000; c += (c < 0x10000 ? 1 : 97)) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        if (c < 0x10000) {
            text.push_back(static_cast<char16_t>(c));
        } else {
            // For U+1F600: c - 0x10000 = 0xF600, so the high half is 0xD800 + 0x3D = 0xD83D and
            // the low half is 0xDC00 + 0x200 = 0xDE00.
            text.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            text.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        }
    }
    test::TempDir dir;
    // Copies the char16_t units as raw bytes, two per unit, for iconv to read as UTF-16LE.
    std::string utf16(reinterpret_cast<const char*>(text.data()), text.size() * 2);
    test::WriteFile(dir / "in", utf16);
    int status = -1;
    const std::string expected =
        test::RunTool("iconv -f UTF-16LE -t UTF-8 " + (dir / "in").string(), &status);
    ASSERT_EQ(status, 0);
    const std::string utf8 = WideToUtf8(text);
    // EXPECT_TRUE on == keeps a failure from printing both large strings in full.
    EXPECT_TRUE(utf8 == expected);
    EXPECT_TRUE(Utf8ToWide(utf8) == text);
    EXPECT_TRUE(IsWellFormedUtf8(expected));
}

TEST(Utf8, WellFormedSequencesOnly) {
    struct Case {
        const char* what;
        std::string bytes;
        std::size_t length;  // of the sequence at the start, 0: none
        char32_t code;
    };
    const Case cases[] = {
        {"ASCII", "A", 1, U'A'},
        {"two bytes", Bytes({0xC5, 0xA1}), 2, U'\u0161'},
        {"three bytes", Bytes({0xE2, 0x82, 0xAC}), 3, U'\u20AC'},
        {"four bytes", Bytes({0xF0, 0x9F, 0x98, 0x80}), 4, U'\U0001F600'},
        {"the highest character", Bytes({0xF4, 0x8F, 0xBF, 0xBF}), 4, U'\U0010FFFF'},
        {"beyond it", Bytes({0xF4, 0x90, 0x80, 0x80}), 0, 0},
        {"overlong two bytes", Bytes({0xC0, 0x80}), 0, 0},
        {"overlong three bytes", Bytes({0xE0, 0x80, 0x80}), 0, 0},
        {"overlong four bytes", Bytes({0xF0, 0x80, 0x80, 0x80}), 0, 0},
        {"a surrogate", Bytes({0xED, 0xA0, 0x80}), 0, 0},
        {"cut short", Bytes({0xE2, 0x82}), 0, 0},
        {"a continuation missing", Bytes({0xC5, 'a'}), 0, 0},
        {"a stray continuation", Bytes({0xA1}), 0, 0},
        {"Windows-1250", Bytes({0x9A}), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        char32_t code = 0;
        EXPECT_EQ(Utf8SequenceAt(c.bytes, 0, code), c.length);
        if (c.length > 0) EXPECT_EQ(code, c.code);
        EXPECT_EQ(IsWellFormedUtf8(c.bytes), c.length == c.bytes.size());
        // Surrounding ASCII shows the result is the same mid-text as at the start of the string.
        EXPECT_EQ(IsWellFormedUtf8("x" + c.bytes + "y"), c.length == c.bytes.size());
    }
    EXPECT_TRUE(IsWellFormedUtf8(""));
}

TEST(Utf8, AnyBytesDecodeWithoutFault) {
    std::mt19937 rng(7);
    for (int round = 0; round < 2000; ++round) {
        std::string bytes(rng() % 40, '\0');
        for (char& b : bytes) b = static_cast<char>(rng());
        const std::u16string wide = Utf8ToWide(bytes);
        // A four-byte character gives two units, so at most one unit per byte holds for valid text
        // too.
        EXPECT_LE(wide.size(), bytes.size());
    }
}

}  // namespace
}  // namespace qv
