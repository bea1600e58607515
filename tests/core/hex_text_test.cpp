#include "core/hex_text.h"

#include <gtest/gtest.h>

#include <string>

namespace qv {
namespace {

using namespace std::string_literals;

std::string AllBytes() {
    std::string s;
    for (int b = 0; b < 256; ++b) s += static_cast<char>(b);
    return s;
}

TEST(HexText, DigitsBothWays) {
    const struct {
        char c;
        int value;
    } cases[] = {{'0', 0}, {'9', 9}, {'A', 10}, {'F', 15}, {'a', 10}, {'f', 15},
                 {'/', -1}, {':', -1}, {'@', -1}, {'G', -1}, {'`', -1}, {'g', -1}, {'\xC1', -1}};
    for (const auto& tc : cases) EXPECT_EQ(HexDigitValue(tc.c, -1), tc.value) << tc.c;

    EXPECT_EQ(HexDigitChar(-1), '?');
    EXPECT_EQ(HexDigitChar(16), '?');
    for (int v = 0; v < 16; ++v) {
        EXPECT_EQ(HexDigitValue(HexDigitChar(v), -1), v);
        EXPECT_FALSE(HexDigitChar(v) >= 'a' && HexDigitChar(v) <= 'f') << "digits are upper case";
    }
}

// Every byte survives each written form and its reader: the terminal mirrors
// its text line into the spaced form and reads it back.
TEST(HexText, EveryByteRoundTripsThroughHexForms) {
    const std::string all = AllBytes();
    EXPECT_EQ(BinToHex("\x00\x7F\x80\xFF"s), "007F80FF");
    EXPECT_EQ(BinToHexSpaced("AB"), "41 42 ");
    EXPECT_EQ(BinToHexSpaced(""), "");

    bool error = true;
    EXPECT_EQ(HexToBinEx(BinToHex(all), error), all);
    EXPECT_FALSE(error);
    EXPECT_EQ(HexTextToBin(BinToHexSpaced(all)), all);
}

TEST(HexText, HexToBinExMarksBadPairsAndGoesOn) {
    const struct {
        std::string text;
        std::string bytes;
        bool error;
    } cases[] = {
        {"", "", false},
        {"4A4", "\x4A", false},  // an odd last digit is ignored
        {"aBcD", "\xAB\xCD", false},
        {"G1", "\0"s, true},
        {"1G", "\0"s, true},
        {"zz41 2", "\0A\0"s, true},
    };
    for (const auto& tc : cases) {
        bool error = !tc.error;
        EXPECT_EQ(HexToBinEx(tc.text, error), tc.bytes) << tc.text;
        EXPECT_EQ(error, tc.error) << tc.text;
        EXPECT_EQ(HexToBin(tc.text), tc.bytes) << tc.text;
    }
}

TEST(HexText, HexTextToBinMixesDigitsAndLiterals) {
    const struct {
        std::string text;
        std::string bytes;
    } cases[] = {
        {"", ""},
        {"41 42 x", "\x41\x42\x78"},
        {"414", "\x41\x04"},
        {"hello", "\x68\x0E\x6C\x6C\x6F"},  // e is a digit
        {"\t4\r\n1 ", "\x04\x01"},          // a control character ends a lone digit
        {"4\xE9", "\x04\xE9"},              // bytes above 127 are characters
        {"A\x7F", "\x0A\x7F"},
    };
    for (const auto& tc : cases) EXPECT_EQ(HexTextToBin(tc.text), tc.bytes) << tc.text;
}

TEST(HexText, QuoteStringEx) {
    const struct {
        std::string text;
        bool escape;
        std::string quoted;
    } cases[] = {
        {"", false, ""},
        {"ab", false, "\"ab\""},
        {"a\"b", false, "\"a\"\"b\""},
        {"a\r\nb", false, "\"a\"#13#10\"b\""},
        {"\r", false, "#13"},
        {"a\tb\x01", false, "\"ab\""},  // other controls are dropped
        {"a\tb\x01", true, "\"a\"#9\"b\"#1"},
        {"\x00\x1F"s, true, "#0#31"},
        {"\xE9\x80 ", false, "\"\xE9\x80 \""},  // everything from the blank up is printable
    };
    for (const auto& tc : cases) EXPECT_EQ(QuoteStringEx(tc.text, tc.escape), tc.quoted) << tc.text;
    EXPECT_EQ(QuoteString("a\tb"), "\"ab\"");
}

TEST(HexText, UnquoteString) {
    const struct {
        std::string quoted;
        std::string text;
    } cases[] = {
        {"", ""},
        {"\"ab\"", "ab"},
        {"\"a\"\"b\"", "a\"b"},
        {"#65#66", "AB"},
        {"\"a\"#13#10\"b\"", "a\r\nb"},
        {"#1A", "\x14"},       // hexadecimal letters count 10-15 in the decimal code
        {"#200x", "\xC8x"},    // a third digit ends the code
        {"#999", "\xE7"},      // low 8 bits
        {"#0\"a\"", "\0a"s},
        {"\"x", "x"},          // unterminated
        {"Yes", "Yes"},        // literal text
        {"Yes\"no\"", "Yes"},  // a literal run ends at a quote
        {"\"Ano\" ;note", "Ano"},
        {"\"a\"x\"b\"", "a"},
        {"#", ""},
        {"#x\"a\"", ""},
        {"#6x", "\x06"},
    };
    for (const auto& tc : cases) EXPECT_EQ(UnquoteString(tc.quoted), tc.text) << tc.quoted;
}

// Language files keep their texts quoted: what is written must read back.
TEST(HexText, QuotedFormRoundTrips) {
    std::string printable;
    for (int b = 32; b < 256; ++b) printable += static_cast<char>(b);
    const std::string texts[] = {
        printable, "\r\n" + printable + "\n\r", "\"\"", "a\"\r\"b", "#13", "12\r34\n\"5\"",
    };
    for (const std::string& t : texts) EXPECT_EQ(UnquoteString(QuoteString(t)), t) << t;

    // With controls escaped every byte comes back, in any order.
    std::string all = AllBytes();
    EXPECT_EQ(UnquoteString(QuoteStringEx(all, true)), all);
    std::string reversed(all.rbegin(), all.rend());
    EXPECT_EQ(UnquoteString(QuoteStringEx(reversed, true)), reversed);
    const std::string mixed = "\x01" "1\x02\x03" "A\x1F" "f\r9";
    EXPECT_EQ(UnquoteString(QuoteStringEx(mixed, true)), mixed);
}

TEST(HexText, TrimControls) {
    const struct {
        std::string text;
        std::string trimmed;
    } cases[] = {
        {"", ""},
        {" \t \r\n", ""},
        {" \t a b \r\n", "a b"},
        {"\x01\x1F x\x00"s, "x"},
        {"\xA0x\xA0", "\xA0x\xA0"},  // the no-break space is no control
    };
    for (const auto& tc : cases) EXPECT_EQ(TrimControls(tc.text), tc.trimmed) << tc.text;
}

}  // namespace
}  // namespace qv
