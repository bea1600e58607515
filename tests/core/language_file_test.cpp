/*
 * Checks the line-level helpers behind language files: joining continuation lines that end in "+",
 * decoding stored values, matching key patterns with "*" and "?", finding keys in prepared lines
 * by section, overlaying one line list on another, and pre-reading one raw value from a file on
 * disk. Most tests loop over a table of inputs and expected outputs and tag each failure with its
 * input. The Find test must call Prepare on the same lines before any Find.
 */
#include "core/language_file.h"

#include "core/hex_text.h"
#include "core/ini_overlay.h"

#include <gtest/gtest.h>

#include "tests/test_util.h"

namespace qv {
namespace {

TLanguageLines Lines(std::initializer_list<const char*> lines) { return TLanguageLines(lines.begin(), lines.end()); }

TEST(LanguageText, ContinuationLinesJoinOnlyQuotedAndCodedPieces) {
    const struct {
        TLanguageLines in;
        TLanguageLines out;
    } cases[] = {
        {Lines({"A=\"ab\"+", "  \"cd\"  "}), Lines({"A=\"abcd\""})},
        {Lines({"A=\"ab\"+", "#13#10\"cd\""}), Lines({"A=\"ab\"#13#10\"cd\""})},
        {Lines({"A=#65+", "\"B\""}), Lines({"A=#65\"B\""})},
        // Chains join from the bottom up.
        {Lines({"A=\"a\"+", "\"b\"+", "\"c\""}), Lines({"A=\"abc\""})},
        // Nothing to join: an empty next line, a plain word, a lone "+", no next line.
        {Lines({"A=\"ab\"+", "", "\"cd\""}), Lines({"A=\"ab\"+", "", "\"cd\""})},
        {Lines({"A=\"ab\"+", "cd"}), Lines({"A=\"ab\"+", "cd"})},
        {Lines({"A=x+", "\"cd\""}), Lines({"A=x+", "\"cd\""})},
        {Lines({"+", "\"cd\""}), Lines({"+", "\"cd\""})},
        {Lines({"A=\"ab\"+"}), Lines({"A=\"ab\"+"})},
        // Pieces reduced to nothing, and blanks at the ends of joined lines.
        {Lines({"\"+", "  \"cd\"  "}), Lines({"cd\""})},
        {Lines({"\"+", "\""}), Lines({"\"+", "\""})},
        {Lines({"A=#1+", "x \"+", "\""}), Lines({"A=#1+", "x "})},
        {Lines({"A=\"a\"+", "\"b \"+", "\""}), Lines({"A=\"ab"})},
        {Lines({"A=\"a\"+", "  \"b\"+  ", "\t#13+\t", "\"c\"", "x"}), Lines({"A=\"ab\"#13\"c\"", "x"})},
    };
    // JoinContinuationLines works in place, so each case joins a copy.
    for (const auto& c : cases) {
        TLanguageLines lines = c.in;
        JoinContinuationLines(lines);
        EXPECT_EQ(lines, c.out) << c.in.front();
    }
}

// A file within the size and line bounds may still chain every line to the
// next; joining it must not copy the growing line over and over.
TEST(LanguageText, LongContinuationChainJoinsIntoOneLine) {
    // One million one-letter pieces. If each join copied the accumulated line, the work would grow
    // with the square of this count, so the run time of this test exposes that.
    constexpr size_t kPieces = 1000000;
    TLanguageLines lines{"A=\"x\"+"};
    lines.insert(lines.end(), kPieces, "\"a\"+");
    lines.emplace_back("#13");
    JoinContinuationLines(lines);
    ASSERT_EQ(lines.size(), 1u);
    // Worked form: the closing quote of each piece and the opening quote of the next drop out. The
    // head A="x is followed by all 1000000 a's, one closing quote and the trailing #13. The
    // expression writes those a's as 999999 plus one.
    EXPECT_EQ(lines[0], "A=\"x" + std::string(kPieces - 1, 'a') + "a\"#13");
}

TEST(LanguageText, ValuesDecodeQuotedPiecesAndCodesAndStopAtTheFirstStrayCharacter) {
    const struct {
        const char* stored;
        std::string text;
    } cases[] = {
        {"Yes", "Yes"},
        {"Yes ;no remark", "Yes ;no remark"},  // literal text runs on
        {"\"Ano\" ;remark", "Ano"},
        {"\"a\"\"b\"", "a\"b"},
        {"\"a\"#13#10\"b\"", "a\r\nb"},
        {"#65#66", "AB"},
        {"#1A", std::string(1, '\x14')},  // hexadecimal letters count as digits of the decimal code
        {"#300", ","},                    // the low 8 bits
        {"#65x", "A"},
        {"\"x", "x"},
        {"", ""},
    };
    // Values stored in language files go through the same UnquoteString as hex text. For example,
    // "#300" gives "," because 300 minus 256 is 44, the code of a comma.
    for (const auto& c : cases) EXPECT_EQ(UnquoteString(c.stored), c.text) << c.stored;
}

TEST(LanguageText, KeyPatternsMatchTheWholeKeyAndGiveWhatTheFinalStarMatched) {
    const struct {
        const char* pattern;
        const char* key;
        bool match;
        const char* rest;
    } cases[] = {
        {"ComboBypassSt*Dow?_*", "ComboBypassStartDow1_3", true, "3"},
        {"ComboBypassSt*Dow?_*", "ComboBypassStopDow4_Hint", true, "Hint"},
        {"ComboBypassSt*Dow*_Hint", "ComboBypassStartDow1_Hint", true, ""},
        {"ComboBypassSt*Dow*_Hint", "ComboBypassStartDow1_3", false, ""},
        {"a*b", "axb", true, ""},
        {"a*b", "axbxb", false, ""},  // "*" takes the shortest run: the pattern covers "axb" only
        {"a?", "a", false, ""},
        {"a*", "a", true, ""},
        {"*", "", true, ""},
        {"a**", "a", true, ""},
        {"abc", "abcd", false, ""},
    };
    for (const auto& c : cases) {
        // Seeded with a non-empty value, so a match that failed to set rest would show "unset"
        // instead of passing as empty.
        std::string_view rest = "unset";
        EXPECT_EQ(MatchKeyPattern(c.pattern, c.key, rest), c.match) << c.pattern << " " << c.key;
        if (c.match) {
            EXPECT_EQ(rest, c.rest) << c.pattern << " " << c.key;
        }
    }
    // Many stars cannot make matching slow.
    std::string_view rest;
    // Twelve stars, then a final "b", against 200 a's. A matcher that retried every star at every
    // position would face a combinatorial number of splits here. The key has no "b", so the answer
    // is no match.
    EXPECT_FALSE(MatchKeyPattern("*a*a*a*a*a*a*a*a*a*a*a*a*b", std::string(200, 'a'), rest));
}

TEST(LanguageText, FindTakesTheLongestMatchingSectionAndPrefersExactKeys) {
    TLanguageLines lines = Lines({
        "Before=never found",
        "[]",
        "Anywhere=\"empty section\"",
        "[FormMain]",
        "Caption=\"main\"",
        "Item*=\"pattern\"",
        "Item2=\"exact\"",
        "Only=\"main only\"",
        "[FormMain.19D382]",
        "Caption=\"device\"",
        "[FormMa]",
        "Short=\"prefix without separator\"",
        "[TReport]",
        "A=\"report\"",
        "[TReport.19D382]",
        "A=\"device report\"",
        " [Spaced] ",
        "Key=\"trimmed header\"",
        "NoValue",
        "\"Quoted=not a key\"",
    });
    // Prepare builds the index once. Find is then given the same vector alongside the prepared
    // index.
    TPreparedLines prepared;
    prepared.Prepare(lines);
    const struct {
        const char* section;
        const char* key;
        const char* value;  // nullptr: not found
    } cases[] = {
        {"FormMain", "Caption", "\"main\""},
        {"FormMain.19D382", "Caption", "\"device\""},
        {"FormMain.19D382", "Only", "\"main only\""},
        {"FormMain_Test", "Caption", "\"main\""},
        {"FormMain", "Item2", "\"exact\""},
        {"FormMain", "Item7", "\"pattern\""},
        {"FormMain", "Short", nullptr},
        {"FormMain", "Anywhere", "\"empty section\""},
        {"TReport.19D382.02.00", "A", "\"device report\""},
        {"TReport.01DA01", "A", "\"report\""},
        {"Spaced", "Key", "\"trimmed header\""},
        {"Spaced", "NoValue", nullptr},
        {"Spaced", "\"Quoted", nullptr},
        {"Nowhere", "Before", nullptr},
        {"FormMa", "Caption", nullptr},
    };
    for (const auto& c : cases) {
        // Per the cases, a section falls back to the longest header that equals it or is its
        // prefix followed by "." or "_". So "FormMain.19D382" uses its own header and then
        // [FormMain], while [FormMa] never serves "FormMain". "[]" answers every section, and
        // lines before the first header are never found.
        const auto found = prepared.Find(lines, c.section, c.key);
        EXPECT_EQ(found.Found, c.value != nullptr) << c.section << " " << c.key;
        if (found.Found && c.value) {
            EXPECT_EQ(found.Value, c.value) << c.section << " " << c.key;
        }
    }
}

TEST(LanguageText, OverlayOverwritesOrOnlyAddsAndAppendsNewSections) {
    const TLanguageLines target = Lines({"[A]", "X=1", "Y=2", "", "[B]", "Z=3"});
    const TLanguageLines source = Lines({"ignored=0", "[A]", "X=9", "W=8", "", "[C]", "V=7"});

    TLanguageLines over = target;
    // With overwrite, X takes the source value, the new W goes to the front of [A], and the
    // unknown [C] is appended after a blank line. "ignored=0" stands before any header and is
    // dropped.
    EXPECT_TRUE(IniOverlay(over, source, true));
    EXPECT_EQ(over, Lines({"[A]", "W=8", "X=9", "Y=2", "", "[B]", "Z=3", "", "[C]", "V=7"}));

    TLanguageLines add = target;
    EXPECT_TRUE(IniOverlay(add, source, false));
    EXPECT_EQ(add, Lines({"[A]", "X=1", "Y=2", "W=8", "", "[B]", "Z=3", "", "[C]", "V=7"}));

    // Nothing new: no change reported.
    EXPECT_FALSE(IniOverlay(over, source, true));
}

TEST(LanguageText, TheIdentifierPreReadNeedsCrLfLineStarts) {
    test::TempDir dir;
    const struct {
        std::string bytes;
        const char* value;
    } cases[] = {
        {"[General]\r\nLanguageId=0x0405\r\n", "0x0405"},
        {"\xEF\xBB\xBF[General]\r\nLanguageId=\"0x0405\"\r\n", "0x0405"},
        {"[General]\r\nLanguageId=\"0x0405\" ;remark\r\n", "0x0405\" ;remark"},
        {"[Texts]\r\nLanguageId=1\r\n[General]\r\nName=x\r\n[Other]\r\nLanguageId=7", "7"},
        {"[General]\nLanguageId=0x0405\n", ""},
        {"[General]\r\n LanguageId=0x0405\r\n", ""},
        {"", ""},
        {"[General]\r\nLanguageId=" + std::string(300, '1') + "\r\n", nullptr},
    };
    for (const auto& c : cases) {
        test::WriteFile(dir / "x.lng", c.bytes);
        // Per the cases, the key counts only at the start of a line after CRLF with no indent, so
        // LF-only files and indented keys give an empty result. A UTF-8 byte order mark is
        // tolerated. The key is found after [General] even past later headers. An opening quote is
        // removed, but a closing one only when it ends the value. A missing file gives an empty
        // string.
        const std::string value = ReadIniValueRaw((dir / "x.lng").string(), "General", "LanguageId");
        if (c.value) {
            EXPECT_EQ(value, c.value) << c.bytes;
        } else {
            EXPECT_GE(value.size(), 200u);  // long enough for the caller to refuse it
        }
    }
    EXPECT_EQ(ReadIniValueRaw((dir / "missing.lng").string(), "General", "LanguageId"), "");
}

}  // namespace
}  // namespace qv
