#include "core/phone_chars.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "tests/test_util.h"

namespace qv {
namespace {

// The GSM 7-bit default alphabet by code; U+FFFF stands for the escape to the
// extension table, which is no character.
const std::u32string kGsmAlphabet =
    U"@£$¥èéùìòÇ\nØø\rÅåΔ_ΦΓΛΩΠΨΣΘΞ\uFFFFÆæßÉ !\"#¤%&'()*+,-./0123456789:;<=>?"
    U"¡ABCDEFGHIJKLMNOPQRSTUVWXYZÄÖÑÜ§¿abcdefghijklmnopqrstuvwxyzäöñüà";

int GsmCodeOf(char32_t ch) {
    const std::size_t at = kGsmAlphabet.find(ch);
    return at == std::u32string::npos ? -1 : static_cast<int>(at);
}

// What python3 knows of every Windows-1250 byte: its code point (-1 when the
// byte has none), its Unicode category and the first character of its
// canonical decomposition; and the bytes of the letters that SMS texts carry
// as code points.
struct Cp1250Facts {
    std::array<int, 256> codePoint{};
    std::array<std::string, 256> category;
    std::array<int, 256> base{};
    std::set<int> unicodeBytes;
    std::map<int, int> byteOf;  // code point -> byte
};

const Cp1250Facts& Facts() {
    static const Cp1250Facts facts = [] {
        test::TempDir dir;
        test::WriteFile(dir / "facts.py", R"PY(
import unicodedata
for b in range(256):
    try:
        ch = bytes([b]).decode('cp1250')
    except UnicodeDecodeError:
        print(b, -1, 'none', -1)
        continue
    print(b, ord(ch), unicodedata.category(ch), ord(unicodedata.normalize('NFD', ch)[0]))
print('U', *'ŠŤŽšťž°ąÁÂÄČÉĘĚÍÎĎĐŃŇÓŘŮÚÝßŕáâăäĺçčéęëěíîďđńňóôö÷řůúűüýţ˙'.encode('cp1250'))
)PY");
        int status = -1;
        std::istringstream out(test::RunTool("/usr/bin/python3 " + (dir / "facts.py").string(), &status));
        Cp1250Facts f;
        for (int b = 0; b < 256; ++b) {
            int index = -1;
            out >> index >> f.codePoint[b] >> f.category[b] >> f.base[b];
            if (index != b) ADD_FAILURE() << "python3 gave no facts for byte " << b << " (status " << status << ")";
            if (f.codePoint[b] >= 0) f.byteOf[f.codePoint[b]] = b;
        }
        std::string tag;
        out >> tag;
        for (int b; out >> b;) f.unicodeBytes.insert(b);
        if (tag != "U" || f.unicodeBytes.size() != 57) ADD_FAILURE() << "python3 gave no list of the 57 letters";
        return f;
    }();
    return facts;
}

TEST(PhoneChars, GsmAlphabetHas128Codes) { ASSERT_EQ(kGsmAlphabet.size(), 128u); }

// Every byte of the Windows-1250 to GSM table, derived from what the byte is:
// ASCII takes its GSM code, accented letters fold to their base letter, signs
// take the ASCII code of a similar character.
TEST(PhoneChars, Cp1250ToGsmCoversEveryByte) {
    const Cp1250Facts& f = Facts();
    // Letters the devices expect on codes of their own, although GSM has
    // other letters there (£ for Ł, ù for ů, Ø for í).
    const std::map<int, int> letterCodes = {
        {U'é', 0x05}, {U'í', 0x0B}, {U'ů', 0x06}, {U'ž', 0x1E}, {U'ß', 0x1E}, {U'Ł', 0x01}};
    // Letters without a canonical decomposition.
    const std::map<int, char> bases = {{U'ł', 'l'}, {U'Đ', 'D'}, {U'đ', 'd'}, {U'µ', 'u'}};
    // Signs above ASCII: the ASCII character whose code they take; 0 for none.
    const std::map<int, char> signs = {
        {U'€', 'E'},  {U'‚', ','},  {U'„', '"'},  {U'…', '_'},  {U'†', '+'},   {U'‡', '+'},  {U'‰', '%'},
        {U'‹', '<'},  {U'‘', '\''}, {U'’', '\''}, {U'“', '"'},  {U'”', '"'},   {U'•', '*'},  {U'–', '-'},
        {U'—', '-'},  {U'™', '"'},  {U'›', '>'},  {0xA0, ' '},  {U'ˇ', '`'},   {U'˘', '`'},  {U'¤', '*'},
        {U'¦', '/'},  {U'§', 'S'},  {U'¨', '`'},  {U'©', 'C'},  {U'«', '<'},   {U'¬', '-'},  {0xAD, '-'},
        {U'®', 'R'},  {U'°', 0},    {U'±', 0},    {U'˛', 0},    {U'´', '\''},  {U'·', '.'},  {U'¸', ','},
        {U'»', '>'},  {U'˝', '`'},  {U'×', 'x'},  {U'÷', '-'},  {U'˙', '\''},  {U'¶', 0},
    };
    for (int b = 0; b < 256; ++b) {
        const int cp = f.codePoint[b];
        const std::string& cat = f.category[b];
        int expected = -1;
        if (cp < 0) {
            expected = -1;
        } else if (cp < 0x20 || cp == 0x7F) {
            expected = cp == '\n' ? 0x0A : cp == '\r' ? 0x0D : -1;
        } else if (cp < 0x7F) {
            expected = cp == '`' ? 0x60 : GsmCodeOf(static_cast<char32_t>(cp));
        } else if (cat == "Lu" || cat == "Ll") {
            if (letterCodes.count(cp)) {
                expected = letterCodes.at(cp);
            } else {
                const int base = bases.count(cp) ? bases.at(cp) : f.base[b];
                ASSERT_LT(base, 0x80) << "letter without an ASCII base, byte " << b;
                expected = GsmCodeOf(static_cast<char32_t>(base));
            }
        } else {
            ASSERT_TRUE(signs.count(cp)) << "sign not covered, byte " << b;
            expected = signs.at(cp) == 0 ? -1 : signs.at(cp);
        }
        EXPECT_EQ(AnsiToGsmChar(static_cast<char>(b)), expected) << "byte " << b;
        EXPECT_EQ(Cp1250ToGsmTable[static_cast<std::size_t>(b)], expected < 0 ? 0xFF : expected) << "byte " << b;
    }
}

// Every code of the GSM to Windows-1250 table: the same character where the
// code page has it, apart from the letters the devices use differently.
TEST(PhoneChars, GsmToCp1250CoversEveryCode) {
    const Cp1250Facts& f = Facts();
    const std::map<int, int> folded = {{0x01, 0xA3}, {0x06, 0xF9}, {0x0B, 0xED}, {0x1E, 0x9E}, {0x60, '`'}};
    const std::set<int> without = {0x1F, 0x24, 0x5B, 0x5C, 0x5E, 0x5F, 0x7B, 0x7C, 0x7E};
    for (int g = 0; g < 128; ++g) {
        int expected = 0;
        if (folded.count(g)) {
            expected = folded.at(g);
        } else if (!without.count(g)) {
            const auto it = f.byteOf.find(static_cast<int>(kGsmAlphabet[static_cast<std::size_t>(g)]));
            if (it != f.byteOf.end()) expected = it->second;
        }
        EXPECT_EQ(GsmToCp1250Table[static_cast<std::size_t>(g)], expected) << "code " << g;
        EXPECT_EQ(static_cast<unsigned char>(UnicodeToCp1250(g)), expected == 0 ? '?' : expected) << "code " << g;
    }
}

TEST(PhoneChars, SmsCharacterCodes) {
    const Cp1250Facts& f = Facts();
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        const int gsm = AnsiToGsmChar(c);
        const bool own = f.unicodeBytes.count(b) > 0;
        EXPECT_EQ(Cp1250ToUnicode(c), own ? f.codePoint[b] : gsm < 0 ? '?' : gsm) << "byte " << b;

        // Back again: the character itself, or the folded one the SMS shows.
        const unsigned char back = static_cast<unsigned char>(UnicodeToCp1250(Cp1250ToUnicode(c)));
        const bool alnum = (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
        if (own || alnum) {
            EXPECT_EQ(back, b) << "byte " << b;
        } else {
            const int shown = gsm < 0 ? 0 : GsmToCp1250Table[static_cast<std::size_t>(gsm)];
            EXPECT_EQ(back, shown == 0 ? '?' : shown) << "byte " << b;
        }
    }
    EXPECT_EQ(static_cast<unsigned char>(UnicodeToCp1250(Cp1250ToUnicode('\xA3'))), 0xA3);  // Ł
    EXPECT_EQ(UnicodeToCp1250(Cp1250ToUnicode('\x80')), 'E');                               // euro sign
    EXPECT_EQ(Cp1250ToUnicode('\x8A'), 352);
    EXPECT_EQ(Cp1250ToUnicode('\xFF'), 729);

    // Codes above 127 are code points: only the 57 letters (and ñ, as ń) have a byte.
    for (int code = 128; code <= 0x10100; ++code) {
        int expected = '?';
        if (code == 0xF1) {
            expected = 0xF1;
        } else if (const auto it = f.byteOf.find(code); it != f.byteOf.end() && f.unicodeBytes.count(it->second)) {
            expected = it->second;
        }
        ASSERT_EQ(static_cast<unsigned char>(UnicodeToCp1250(code)), expected) << "code " << code;
    }
    EXPECT_EQ(UnicodeToCp1250(0x144), '\xF1');
    EXPECT_EQ(Cp1250ToUnicode('\xF1'), 0x144);
    EXPECT_EQ(UnicodeToCp1250(-1), '?');
    EXPECT_EQ(UnicodeToCp1250(INT_MIN), '?');
}

TEST(PhoneChars, SemiOctets) {
    for (int v = 0; v < 256; ++v) {
        const char c = SemiOctetToChar(static_cast<std::uint8_t>(v));
        EXPECT_EQ(c, v < 15 ? SemiOctetDigits[static_cast<std::size_t>(v)] : '?') << v;
        if (v < 15) {
            EXPECT_EQ(CharToSemiOctet(c, 99), v) << v;
        }
    }
    EXPECT_EQ(SemiOctetDigits, "0123456789*#+BD?");

    const std::map<char, int> values = {{'*', 10}, {'#', 11}, {'+', 12}, {'p', 12}, {'P', 12}, {'c', 12},
                                        {'C', 12}, {'b', 13}, {'B', 13}, {'d', 14}, {'D', 14}};
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        int expected = 99;
        if (c >= '0' && c <= '9') expected = c - '0';
        if (values.count(c)) expected = values.at(c);
        EXPECT_EQ(CharToSemiOctet(c, 99), expected) << "byte " << b;
    }
}

TEST(PhoneChars, FormatPhoneWithType) {
    const struct {
        std::string number;
        int type;
        std::string text;
    } cases[] = {
        {"123", 145, "+123"},   {"+123", 145, "+123"},     {"12 3", 129, "\"12 3\""}, {"123", 161, "123,161"},
        {" 123\t", 129, "123"}, {"123", 0, "123"},         {"", 145, ""},             {" \t", 161, ""},
        {"1,2", 145, "\"+1,2\""}, {"1 2", 161, "\"1 2\",161"}, {"+420", 129, "+420"},
        // A quote never ends the command's string early.
        {"12\";D", 129, "\"12\\22;D\""}, {"1\"\\2", 145, "\"+1\\22\\5C2\""},
    };
    for (const auto& tc : cases)
        EXPECT_EQ(FormatPhoneWithType(tc.number, static_cast<std::uint8_t>(tc.type)), tc.text) << tc.number;
}

TEST(PhoneChars, ParsePhoneWithType) {
    const struct {
        std::string text;
        std::string number;
        int type;
        bool ok;
    } cases[] = {
        {"", "", 0, true},
        {"\"+1 2\",145", "1 2", 145, true},
        {"123,129", "123", 129, true},
        {"123,161", "123", 161, true},
        {"+123", "123", 145, true},
        {" +123 ,0", "123", 0, true},  // an explicit type replaces the one of "+"
        {"\"+420123\"", "420123", 145, true},
        {"\"123\" rest", "123", 129, true},  // text after the closing quote is ignored
        {"\"12,3\",161", "12,3", 161, true},
        {"123,300", "123", 129, false},
        {"+123,-1", "123", 145, false},
        {"123,", "123", 129, false},
        {"123,x", "123", 129, false},
        {"123,99999999999", "123", 129, false},
        {"\"123", "", 129, false},
        {"\"\",129", "", 129, false},
        {"997,12a", "997", 129, false},  // the type is read strictly
        {"997,+12", "997", 129, false},
        {"997,012", "997", 12, true},
        {"++1", "1", 145, true},  // every leading "+" goes
        {"\"+ +1\"", "1", 145, true},
    };
    for (const auto& tc : cases) {
        std::string number = "old";
        std::uint8_t type = 7;
        EXPECT_EQ(ParsePhoneWithType(tc.text, number, type), tc.ok) << tc.text;
        if (!tc.ok && tc.number.empty()) continue;  // what a malformed quote leaves is no result
        EXPECT_EQ(number, tc.number) << tc.text;
        EXPECT_EQ(type, tc.type) << tc.text;
    }

    // A number parsed and formatted again is the same however it was reported.
    for (const char* reported : {"+420603000111", "\"+420603000111\",145", "420603000111,145"}) {
        std::string number;
        std::uint8_t type = 0;
        ASSERT_TRUE(ParsePhoneWithType(reported, number, type)) << reported;
        EXPECT_EQ(FormatPhoneWithType(number, type), "+420603000111") << reported;
    }
}

TEST(PhoneChars, ParsedNumbersSurviveFormatting) {
    // What ParsePhoneWithType gives, formatted and parsed again, is the same
    // number and type; only type 0 ("none given") comes back as 129.
    for (const char* text : {"++1", "+ +1,145", "1 2,7", "\"+1,2\",161", "+\"1", "1,0", "\"a\tb\",200",
                             "#31#*21,129", "+\x01" "5", "\"1\\222\\5C\"", "1\"\\2"}) {
        std::string number, again;
        std::uint8_t type = 0, againType = 0;
        ASSERT_TRUE(ParsePhoneWithType(text, number, type)) << text;
        ASSERT_TRUE(ParsePhoneWithType(FormatPhoneWithType(number, type), again, againType)) << text;
        EXPECT_EQ(again, number) << text;
        EXPECT_EQ(againType, type == 0 ? 129 : type) << text;
    }
}

}  // namespace
}  // namespace qv
