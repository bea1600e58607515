/*
 * Tests the text tokenizer on inputs such as option switches, name=value items and modem replies.
 * In ReadToken, the first character picks the form: a quoted string with doubled quotes and #code
 * pieces, a parenthesised group, or a plain run up to a separator. The cut flag says whether a
 * separator was consumed. The Cut wrappers take from the front of a string and the At forms
 * advance a position. Further helpers check prefixes, extract text between markers and match
 * wildcards and patterns.
 */
#include "core/tokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv {
namespace {

using namespace std::string_literals;

// Each case is one ReadToken call: text, start pos, separator set and cut flag in, then the
// expected token, position and flag.
struct ReadTokenCase {
    std::string text;
    std::size_t pos;
    const char* seps;
    bool cutIn;
    std::string token;
    std::size_t posAfter;
    bool cutAfter;
};

// With cut true, the separator after the token is consumed and cut reports whether there was one.
// With false, pos stops before it and cut comes back false. In the first case the comma is at 13,
// so pos ends at 14 or 13.
TEST(ReadToken, PlainGroupAndQuotedForms) {
    // #300 yields ',' because 300 mod 256 is 44. An unterminated string gives nothing, while an
    // unclosed group runs to the end with cut true.
    const std::vector<ReadTokenCase> cases = {
        // Quoted strings: doubled quotes, codes between pieces, the separator after.
        {R"("ab""c"#13#10,x)", 0, ",", true, "ab\"c\r\n", 14, true},
        {R"("ab""c"#13#10,x)", 0, ",", false, "ab\"c\r\n", 13, false},
        {R"("x"#65)", 0, ",", true, "xA", 6, false},
        {R"("x"#65,)", 0, ",", true, "xA", 7, true},
        {R"("a,b",c)", 0, ",", true, "a,b", 6, true},
        {"#300", 0, ",", true, ",", 4, false},  // codes are taken modulo 256
        {"#65#66", 0, ",", true, "AB", 6, false},
        // A character outside the form ends the token and stays.
        {R"("ab"x,)", 0, ",", true, "ab", 4, false},
        {R"("ab"#x)", 0, ",", true, "ab", 5, false},
        {"#65x", 0, ",", true, "A", 3, false},
        // Unterminated string, or a '#' without digits at the end: nothing.
        {R"("abc)", 0, ",", true, "", 4, false},
        {R"("ab"#)", 0, ",", true, "", 5, false},
        // Groups: no nesting, quotes plain, the separator after ')' only when cutting.
        {"(a,b),c", 0, ",", true, "a,b", 6, true},
        {"(a,b),c", 0, ",", false, "a,b", 5, false},
        {"(a,b)x", 0, ",", true, "a,b", 5, false},
        {"(a(b)c)", 0, ",", true, "a(b", 5, false},
        {"(a\"b", 0, ",", true, "a\"b", 4, true},
        // Plain tokens: only the first character decides.
        {R"(ab"c",d)", 0, ",", true, "ab\"c\"", 6, true},
        {"ab,c", 0, ",", false, "ab", 2, false},
        {",x", 0, ",", true, "", 1, true},
        {"abc", 0, ",", true, "abc", 3, false},
        {"x,ab;c", 2, ",;", true, "ab", 5, true},
        {"", 0, ",", true, "", 0, true},
        {"a", 5, ",", true, "", 5, true},
    };
    for (const auto& c : cases) {
        std::size_t pos = c.pos;
        bool cut = c.cutIn;
        EXPECT_EQ(ReadToken(pos, c.text, c.seps, cut), c.token) << c.text;
        EXPECT_EQ(pos, c.posAfter) << c.text;
        EXPECT_EQ(cut, c.cutAfter) << c.text;
    }
}

TEST(CutToken, CuttersKeepWhatFollows) {
    std::string s = "abc, def";
    // Each CutWord call drops one separator. The first stops at ',' and consumes it; the second
    // meets the blank and returns an empty word.
    EXPECT_EQ(CutWord(s), "abc");
    EXPECT_EQ(s, " def");
    EXPECT_EQ(CutWord(s), "");
    EXPECT_EQ(s, "def");

    s = "a,b";
    // With false, CutItem keeps the separator in S.
    EXPECT_EQ(CutItem(s, false, ","), "a");
    EXPECT_EQ(s, ",b");

    // XML path steps are cut at '/' or '\'.
    s = R"(root/a\b)";
    EXPECT_EQ(CutItemStr(s, true, "/\\"), "root");
    EXPECT_EQ(CutItemStr(s, true, "/\\"), "a");
    EXPECT_EQ(CutItemStr(s, true, "/\\"), "b");
    EXPECT_EQ(s, "");

    bool cut = true;
    s = R"("x y" z)";
    EXPECT_EQ(CutToken(s, cut, " "), "x y");
    EXPECT_TRUE(cut);
    EXPECT_EQ(s, "z");
    EXPECT_EQ(CutTokenStr(s, cut, " "), "z");
    EXPECT_FALSE(cut);  // ended by the text, not by a separator

    // Reading at a position leaves the text alone.
    const std::string text = "AT\tOK,ERR";
    std::size_t pos = 0;
    EXPECT_EQ(CutWordAt(pos, text), "AT");
    EXPECT_EQ(CutWordAt(pos, text), "OK");
    EXPECT_EQ(CutTokenAt(pos, text, ","), "ERR");
    EXPECT_EQ(pos, text.size());
}

// CutField returns the first non-empty field; with cut false, S is untouched.
TEST(CutField, SkipsEmptyFields) {
    struct Case {
        std::string s;
        bool cut;
        std::string field;
        std::string rest;
    };
    const std::vector<Case> cases = {
        {",,a,,b", true, "a", ",b"},
        {"a", true, "a", ""},
        {",,,", true, "", ""},
        {",,a,,b", false, "a", ",,a,,b"},
    };
    for (const auto& c : cases) {
        std::string s = c.s;
        EXPECT_EQ(CutField(s, ",", c.cut), c.field) << c.s;
        EXPECT_EQ(s, c.rest) << c.s;
    }
}

// valuePos is the 1-based position of the value inside the token, or 0 without '='. In name=value
// the '=' is the fifth character, so the value starts at 6; k= gives 3 though the value is empty.
// Blanks before the item and the separator after it are consumed.
TEST(CutAssignment, NamesValuesAndBrokenItems) {
    struct Case {
        std::string s;
        std::string token;
        std::size_t valuePos;
        std::string rest;
        bool broken = false;  // the item breaks the rules: S stays as it was
    };
    // Names take letters, digits, '_', brackets, ':' and bytes above 127. A '-' or '.' makes the
    // item broken, which gives an empty token and valuePos 0.
    const std::vector<Case> cases = {
        {"name=value rest", "name=value", 6, "rest"},
        {"  a=1,b=2", "a=1", 3, "b=2"},
        {"flag next", "flag", 0, "next"},
        {"k=", "k=", 3, ""},
        {"k=a\"b c", "k=a\"b", 3, "c"},  // a plain value takes any character
        {R"(k="a b""c"#13 x)", R"(k="a b""c"#13)", 3, "x"},
        {"k=#65#66,y", "k=#65#66", 3, "y"},
        {"k=(1, 2),z", "k=(1, 2)", 3, "z"},
        {"[sec]:key_1=5", "[sec]:key_1=5", 13, ""},
        {"\xE8\xED\x73lo=1", "\xE8\xED\x73lo=1", 7, ""},  // Windows-1250 letters
        // An empty item is no broken one: its separator goes.
        {",b=2", "", 0, "b=2"},
        {"", "", 0, ""},
        {R"(k="abc)", "", 0, R"(k="abc)", true},
        {"k=(abc", "", 0, "k=(abc", true},
        {R"(k="a"x)", "", 0, R"(k="a"x)", true},
        {"k=(a)#65", "", 0, "k=(a)#65", true},
        {"k=#", "", 0, "k=#", true},
        {"a-b=1", "", 0, "a-b=1", true},
        {"a.b", "", 0, "a.b", true},
    };
    for (const auto& c : cases) {
        std::string s = c.s;
        std::size_t valuePos = 99;
        bool broken = !c.broken;
        EXPECT_EQ(CutAssignmentEx(s, valuePos, " ,", broken), c.token) << c.s;
        EXPECT_EQ(valuePos, c.valuePos) << c.s;
        EXPECT_EQ(s, c.rest) << c.s;
        EXPECT_EQ(broken, c.broken) << c.s;
        s = c.s;
        // CutAssignment meets the same expectations, so its default separators act like " ,".
        EXPECT_EQ(CutAssignment(s, valuePos), c.token) << c.s;
    }

    // A separator ends a name even where it could be part of one.
    std::string s = "a=1;b;c=2";
    std::size_t valuePos = 0;
    EXPECT_EQ(CutAssignmentEx(s, valuePos, ";"), "a=1");
    EXPECT_EQ(CutAssignmentEx(s, valuePos, ";"), "b");
    EXPECT_EQ(CutAssignmentEx(s, valuePos, ";"), "c=2");
    EXPECT_EQ(s, "");
}

TEST(Characters, PositionsSetsAndZeroStrings) {
    // The result is 1-based, with 0 for absent: the last '/' in a/b/c is at index 3, reported as
    // 4.
    EXPECT_EQ(LastCharPos('/', "a/b/c"), 4u);
    EXPECT_EQ(LastCharPos('x', "a/b/c"), 0u);
    // CharInSet uses the set's full length, so '\0' can match. The Z form stops at the first zero
    // and accepts a null set, which matches nothing.
    EXPECT_TRUE(CharInSet('\0', "a\0"s));
    EXPECT_FALSE(CharInSetZ('\0', "abc"));
    EXPECT_FALSE(CharInSetZ('a', nullptr));
    EXPECT_TRUE(CharInSetZ('\xE8', "\xE8"));

    std::size_t pos = 1;
    // NextChar returns the character at pos and moves on; at the end it returns '\0' and pos
    // stays.
    EXPECT_EQ(NextChar(pos, "ab"), 'b');
    EXPECT_EQ(NextChar(pos, "ab"), '\0');
    EXPECT_EQ(pos, 2u);

    std::string s = " \t ,x ";
    // CutBlanks drops leading spaces and tabs only, while CutSpaces drops leading characters from
    // the set given.
    CutBlanks(s);
    EXPECT_EQ(s, ",x ");
    CutSpaces(s, ", ");
    EXPECT_EQ(s, "x ");

    const std::string z = "ab\0cd\0ef"s;
    pos = 0;
    // Each read runs to a zero byte and steps past it. Text without a closing zero reads nothing
    // and keeps pos.
    EXPECT_EQ(CutZString(pos, z), "ab");
    EXPECT_EQ(CutZString(pos, z), "cd");
    EXPECT_EQ(pos, 6u);
    EXPECT_EQ(CutZString(pos, z), "");  // no 0 after "ef"
    EXPECT_EQ(pos, 6u);
}

TEST(Prefixes, StartsWithAndCutPrefix) {
    EXPECT_FALSE(StartsWith("ab", "abc"));
    EXPECT_TRUE(StartsWith("abc", "ab"));
    EXPECT_TRUE(StartsWith("", ""));

    const std::string text = "at+csq: 17";
    std::size_t pos = 0;
    // StartsWithAt is case-sensitive and StartsWithTextAt ignores case. The last argument says
    // whether a match advances pos.
    EXPECT_FALSE(StartsWithAt(pos, text, "AT", true));
    EXPECT_TRUE(StartsWithTextAt(pos, text, "AT", false));
    EXPECT_EQ(pos, 0u);
    EXPECT_TRUE(StartsWithTextAt(pos, text, "AT", true));
    EXPECT_EQ(pos, 2u);
    EXPECT_TRUE(StartsWithAt(pos, text, "+csq:", true));
    EXPECT_EQ(pos, 7u);
    EXPECT_FALSE(StartsWithAt(pos, text, " 17 ", true));  // runs past the end
    EXPECT_EQ(pos, 7u);

    std::string s = "/PORT=COM2";
    EXPECT_FALSE(CutPrefix(s, "/WRITE="));
    // With false, CutPrefixIf only tests; CutPrefixP also cuts.
    EXPECT_TRUE(CutPrefixIf(s, "/PORT=", false));
    EXPECT_EQ(s, "/PORT=COM2");
    EXPECT_TRUE(CutPrefixP(s, "/PORT="));
    EXPECT_EQ(s, "COM2");
}

// The text must be exactly prefix, middle and suffix, with the two sharing no character. A single
// [ against [ and [ fails, and <a> against <a and a> fails because the a would be used twice.
TEST(Prefixes, ExtractBetweenNeverOverlaps) {
    struct Case {
        std::string text, prefix, suffix;
        bool ok;
        std::string middle;
    };
    const std::vector<Case> cases = {
        {"[x]", "[", "]", true, "x"},
        {"[]", "[", "]", true, ""},
        {"[", "[", "[", false, ""},
        {"[[", "[", "[", true, ""},
        {"<a>", "<a", "a>", false, ""},
        {"[x", "[", "]", false, ""},
        {"x]", "[", "]", false, ""},
    };
    for (const auto& c : cases) {
        bool error = !c.ok;
        EXPECT_EQ(ExtractBetweenEx(c.text, c.prefix, c.suffix, error), c.middle) << c.text;
        EXPECT_EQ(error, !c.ok) << c.text;
        EXPECT_EQ(ExtractBetweenStr(c.text, c.prefix, c.suffix), c.middle) << c.text;
    }
    EXPECT_EQ(ExtractBetween("[x]", "[", "]"), "x");

    // Case-insensitive forms: the text is compared in upper case, the middle keeps its case.
    bool error = false;
    // The Text form upper-cases only the text, so a lower-case prefix never matches; the Upper
    // form accepts one.
    EXPECT_EQ(ExtractBetweenText("+cops: \"Op\"\r", "+COPS: \"", "\"\r"), "Op");
    EXPECT_EQ(ExtractBetweenText("+cops: 0", "+cops: ", ""), "");  // prefix not upper case
    EXPECT_EQ(ExtractBetweenTextEx("+Cops: 0", "+COPS: ", "", error), "0");
    EXPECT_FALSE(error);
    EXPECT_EQ(ExtractBetweenTextUpper("+cops: 0", "+cops: ", "", error), "0");
    EXPECT_FALSE(error);
    EXPECT_EQ(ExtractBetweenTextUpper("+cop", "+cops", "", error), "");
    EXPECT_TRUE(error);

    std::size_t pos = 2;
    // pos starts at the prefix and ends just past it: '<' is at 2, so pos becomes 3. On error, pos
    // is not moved.
    EXPECT_EQ(ExtractBetweenAt(pos, "xx<ab>", "<", error, ">"), "ab");
    EXPECT_FALSE(error);
    EXPECT_EQ(pos, 3u);
    pos = 1;
    EXPECT_EQ(ExtractBetweenAt(pos, "a<>", "<>", error, ">"), "");  // suffix inside the prefix
    EXPECT_TRUE(error);
    EXPECT_EQ(pos, 1u);
}

// Matching is case-sensitive and must cover the whole text. A star may match nothing, as a*
// against a shows.
TEST(MatchWildcard, WholeTextWithCase) {
    struct Case {
        const char* pattern;
        std::string text;
        bool match;
    };
    const std::vector<Case> cases = {
        {"*.lng", "cz.lng", true},
        {"*.lng", "cz.LNG", false},
        {"a**", "a", false},  // a used-up text leaves only a single '*'
        {"a*", "a", true},
        {"**", "", false},
        {"*", "", true},
        {"", "", true},
        {"", "a", false},
        {"a?c", "abc", true},
        {"a?c", "ac", false},
        {"a**", "a**", true},  // equal texts match
        {"**", "*", true},
        {"*cyg_ser*", "/dev/cyg_ser0", true},
        {"VCP*", "xVCP0", false},
        {"FormMain.*ComboBypassStartDow1", "FormMain.Panel.ComboBypassStartDow1", true},
        // Many stars against a long text that does not match must still end.
        {"*a*a*a*a*a*a*a*a*a*a*a*a*b", std::string(300, 'a'), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchWildcard(c.pattern, c.text), c.match) << c.pattern << " / " << c.text;
}

// Returns 0 when the pattern matches at pos, moving pos past the text and patternPos past the
// pattern used. Otherwise both stay and the sign orders text against pattern. The cases show
// magnitude 2 for a mismatch before any wildcard and 1 after one, and 0xE1 compares above 'a'.
TEST(ComparePattern, OrderMagnitudeAndEnds) {
    struct Case {
        std::string text;
        std::size_t pos;
        std::string pattern;
        const char* terminators;
        int result;
        std::size_t posAfter;
        std::size_t patternPosAfter;
    };
    // A terminator in the pattern ends the match: in Form*.Caption=text the '=' stops it after 13
    // characters. A trailing '*' matches nothing and moves patternPos to 3.
    const std::vector<Case> cases = {
        {"ATI", 0, "AT", "", 0, 2, 2},  // the pattern matches a prefix of the text
        {"xxAB", 2, "AB", "", 0, 4, 2},
        {"ABC", 0, "ABD", "", -2, 0, 0},
        {"ABE", 0, "A?D", "", 1, 0, 0},
        {"AB", 0, "ABC", "", -2, 0, 0},
        {"AB", 0, "A?C", "", -1, 0, 0},
        {"\xE1", 0, "a", "", 2, 0, 0},  // by unsigned character code
        {"Name.Key", 0, "Name.*", "", 0, 8, 6},
        {"AxxB-", 0, "A*B", "", 0, 4, 3},
        {"AxxC", 0, "A*B", "", -1, 0, 0},
        {"FormX.Caption", 0, "Form*.Caption=text", "=", 0, 13, 13},
        {"AB", 0, "AB*", "", 0, 2, 3},
        {"", 0, "**", "", 0, 0, 2},
        {"A", 0, "", "", 0, 0, 0},
        // Many stars against a long text that does not match must still end.
        {std::string(300, 'a'), 0, "*a*a*a*a*a*a*a*a*a*a*a*a*b", "", -1, 0, 0},
        {std::string(300, 'a') + "b!", 0, "*a*a*a*a*a*a*a*a*a*a*a*a*b", "", 0, 301, 26},
    };
    for (const auto& c : cases) {
        std::size_t pos = c.pos, patternPos = 0;
        EXPECT_EQ(ComparePattern(pos, c.text, c.pattern, patternPos, c.terminators), c.result)
            << c.text << " / " << c.pattern;
        EXPECT_EQ(pos, c.posAfter) << c.text << " / " << c.pattern;
        EXPECT_EQ(patternPos, c.patternPosAfter) << c.text << " / " << c.pattern;
    }

    std::string s = "K1=rest";
    // CutPattern uses the same codes and cuts only on 0. 'r' (114) is above 'X' (88), so =rest
    // against =X gives 2 and S stays.
    EXPECT_EQ(CutPattern(s, "K?"), 0);
    EXPECT_EQ(s, "=rest");
    EXPECT_EQ(CutPattern(s, "=X"), 2);
    EXPECT_EQ(s, "=rest");
}

}  // namespace
}  // namespace qv
