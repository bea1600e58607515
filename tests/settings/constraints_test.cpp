/*
 * Tests the setting constraints in two ways. Pure helpers (threshold clamping, diacritic folding,
 * prefix successor) are checked against tables. Constraint objects are attached to byte, word and
 * string settings inside a VSettingTop whose services are fakes, and driven through load, commit
 * and refresh. The usual order is: load values, Commit so they count as clean, attach constraints
 * and simulated edits, then Cycle and read the values back. Edited settings are the ones
 * constraints leave alone, so which side gives way depends on what was committed. Warnings and
 * text lookups land in the fake services for checking.
 */
#include "settings/constraints.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "settings/byte_strings.h"
#include "tests/settings/fake_services.h"
#include "tests/settings/string_edit.h"
#include "tests/test_util.h"

namespace qv {
namespace {

using namespace std::string_literals;
using Strings = std::vector<VSettingVarByteArray*>;
using Texts = std::vector<std::string>;

class Constraints : public ::testing::Test {
protected:
    // The fake services are pointed back at the top they serve. top is already built here because
    // members are constructed in declaration order.
    Constraints() { services.settings = &top; }

    // Settles the graph as a tick after a load does and makes it clean.
    void Commit() { top.RequestCommit(); }
    // One refresh cycle (reverts clean values first, then the passes).
    void Cycle() {
        top.MarkDirty();
        top.Refresh();
    }

    // Commit settles the whole graph, so every setting made earlier in the test becomes clean too,
    // not just this one. Passing clean=false leaves this byte freshly loaded, which constraints
    // treat as not clean.
    VSettingByte* Byte(std::uint8_t v, bool clean = true) {
        auto* b = top.Make<VSettingByte>();
        b->LoadValue(v);
        if (clean) {
            Commit();
        }
        return b;
    }

    // Must stay declared before top, since top is initialised from it.
    test::FakeServices services;
    VSettingTop top{services};
};

using test::StringEdit;

// Simulates the user typing into a byte: it writes the view value and reports the change through
// Changed. The owning byte then counts as edited, so only the plain limits still apply to it.
class ByteEdit : public VSettingByteDependant {
public:
    using VSettingByteDependant::VSettingByteDependant;
    void UserSets(std::uint8_t v) {
        ViewValue = v;
        Changed(this);
    }
};

// --- Analogue thresholds ----------------------------------------------------

TEST(AnaThresholds, Rules) {
    using T = TAnaThreshold;
    // l1/h1 and l2/h2 are the two levels with their hystereses. clean is the state of the value
    // being constrained, partnerClean that of the values it is checked against, and min/max is the
    // level range.
    struct Case {
        T which;
        int l1, h1, l2, h2;
        bool clean, partnerClean;
        int min, max;
        int result;
    };
    // First row worked through: level 1 must sit below level 2 minus both hystereses with a gap of
    // one, 105 - 10 - 10 - 1 = 84. The second row mirrors this: 100 + 10 + 10 + 1 = 121. For the
    // word ranges, -150 is lifted to -100 + 10 = -90, and 1200 is cut to 1000 - 10 = 990.
    const Case cases[] = {
        // Level 1 gives way to level 2 minus both hystereses, and level 2,
        // run first, rises above level 1 instead.
        {T::Level1, 100, 10, 105, 10, true, true, 0, 255, 84},
        {T::Level2, 100, 10, 105, 10, true, true, 0, 255, 121},
        // Plain limits hold even while the value is edited.
        {T::Level1, 255, 0, 255, 0, false, false, 0, 255, 254},
        {T::Level2, 0, 0, 0, 0, false, false, 0, 255, 1},
        {T::Hyst1, 0, 200, 0, 0, false, false, 0, 255, 127},
        {T::Hyst2, 0, 0, 0, 128, false, false, 0, 255, 127},
        // Against the partner, only while clean.
        {T::Level1, 5, 10, 200, 10, true, false, 0, 255, 10},
        {T::Level1, 250, 10, 255, 0, true, false, 0, 255, 244},
        {T::Level1, 5, 10, 200, 10, false, true, 0, 255, 5},
        {T::Hyst1, 5, 10, 200, 10, true, false, 0, 255, 5},
        {T::Hyst1, 250, 10, 255, 0, true, false, 0, 255, 4},
        {T::Level2, 0, 0, 5, 10, true, false, 0, 255, 10},
        {T::Level2, 0, 0, 250, 10, true, false, 0, 255, 245},
        {T::Hyst2, 0, 0, 5, 10, true, false, 0, 255, 4},
        {T::Hyst2, 0, 0, 250, 10, true, false, 0, 255, 5},
        {T::Hyst2, 0, 0, 0, 10, true, false, 0, 255, 0},  // never below 0
        // Against the other threshold, only when both are clean.
        {T::Hyst1, 50, 10, 20, 10, true, true, 0, 255, 9},
        {T::Hyst1, 100, 10, 105, 10, true, true, 0, 255, 10},
        {T::Hyst2, 200, 50, 230, 20, true, true, 0, 255, 4},
        {T::Level2, 100, 10, 105, 10, true, false, 0, 255, 105},
        // Word ranges, levels signed.
        {T::Level1, -150, 10, 500, 10, true, false, -100, 1000, -90},
        {T::Level2, -150, 10, 1200, 10, true, false, -100, 1000, 990},
        {T::Hyst1, -200, 10, 500, 10, true, false, -100, 1000, 0},  // a level below the range
    };
    for (const Case& c : cases) {
        // The failure message prints the inputs so a failing table row can be identified.
        EXPECT_EQ(ConstrainAnaThreshold(c.which, c.l1, c.h1, c.l2, c.h2, c.clean, c.partnerClean, c.min, c.max),
                  c.result)
            << static_cast<int>(c.which) << " " << c.l1 << " " << c.h1 << " " << c.l2 << " " << c.h2;
    }
}

TEST_F(Constraints, ByteThresholdsOfAnInputSettle) {
    VSettingByte* l1 = Byte(100);
    VSettingByte* h1 = Byte(10);
    VSettingByte* l2 = Byte(105);
    VSettingByte* h2 = Byte(10);
    // Each of the four values gets a constraint that sees the other three, so the pair of
    // thresholds is kept consistent from whichever value is refreshed.
    l1->MakeDependant<VSB_ConstraintAnaInputLMLevel>(h1, l2, h2);
    h1->MakeDependant<VSB_ConstraintAnaInputLMHyst>(l1, l2, h2);
    l2->MakeDependant<VSB_ConstraintAnaInputMHLevel>(l1, h1, h2);
    h2->MakeDependant<VSB_ConstraintAnaInputMHHyst>(l1, h1, l2);
    Cycle();
    EXPECT_EQ(l1->GetValue(), 84);
    // After settling, the upper band (l1 plus its hysteresis) stays strictly below the lower edge
    // of level 2.
    EXPECT_LT(l1->GetValue() + h1->GetValue(), l2->GetValue() - h2->GetValue());

    // A level edited to 255 is held at 254 even mid-edit.
    auto* edit = l1->MakeDependant<ByteEdit>();
    // The edit makes l1 not clean, so only the plain byte limit (254 for a level) is applied.
    edit->UserSets(255);
    Cycle();
    EXPECT_EQ(l1->GetValue(), 254);
}

TEST_F(Constraints, WordThresholdsReadLevelsAsSigned) {
    auto word = [&](std::uint16_t v) {
        auto* w = top.Make<VSettingWord>();
        w->LoadValue(v);
        return w;
    };
    // Word levels are stored unsigned; 0xFFF6 read as a 16-bit signed value is -10.
    VSettingWord* l1 = word(0xFFF6);  // -10
    VSettingWord* h1 = word(5);
    VSettingWord* l2 = word(2000);    // above the maximum: counts as negative
    VSettingWord* h2 = word(5);
    // Committing before the constraints exist makes all four values clean, so every partner rule
    // is active.
    Commit();
    l1->MakeDependant<VSW_ConstraintAnaInputLMLevel>(h1, l2, h2, -100, 1000);
    h1->MakeDependant<VSW_ConstraintAnaInputLMHyst>(l1, l2, h2, -100, 1000);
    l2->MakeDependant<VSW_ConstraintAnaInputMHLevel>(l1, h1, h2, -100, 1000);
    h2->MakeDependant<VSW_ConstraintAnaInputMHHyst>(l1, h1, l2, -100, 1000);
    Cycle();
    // Reinterprets the stored 16-bit pattern as signed, the way the constraints read levels.
    const auto level = [](VSettingWord* w) { return static_cast<std::int16_t>(w->GetValue()); };
    EXPECT_GE(level(l1), -100);
    EXPECT_GT(level(l2) - h2->GetValue(), level(l1) + h1->GetValue());
    EXPECT_LE(level(l2), 1000);
}

// --- Byte constraints -------------------------------------------------------

TEST_F(Constraints, ByteRules) {
    // Mask: always.
    VSettingByte* masked = Byte(0xF0, false);
    // The result fits value = (value & ~mask) | (bits & mask): 0xF0 & 0xC3 = 0xC0, 0x05 & 0x3C =
    // 0x04, giving 0xC4.
    masked->MakeDependant<VSettingByteMask>(0x3C, 0x05);
    Cycle();
    EXPECT_EQ(masked->GetValue(), 0xC4);

    // Different values: the clean byte moves on, wrapping within the range.
    struct DifCase {
        int guarded, other, low, high;
        bool otherClean;
        int result;
    };
    // The guarded byte never moves; a clean equal partner steps to the next value in range, so 31
    // in 0..31 wraps to 0. A one-value range (7..7) or an inverted one (9..3) leaves the partner
    // as it is, and so does a partner that is not clean.
    for (const DifCase& c : {DifCase{31, 31, 0, 31, true, 0}, DifCase{5, 5, 0, 31, true, 6},
                             DifCase{5, 5, 0, 31, false, 5}, DifCase{5, 6, 0, 31, true, 6},
                             DifCase{40, 40, 10, 19, true, 11}, DifCase{2, 2, 10, 19, true, 13},
                             DifCase{7, 7, 7, 7, true, 7}, DifCase{7, 7, 9, 3, true, 7}}) {
        VSettingByte* g = Byte(static_cast<std::uint8_t>(c.guarded));
        VSettingByte* o = Byte(static_cast<std::uint8_t>(c.other), c.otherClean);
        // The constraint hangs on g but lists both bytes; the low and high bounds give the range
        // values may move within.
        g->MakeDependant<VSB_ConstraintDifVals>(std::vector<VSettingByte*>{g, o}, c.low, c.high);
        Cycle();
        EXPECT_EQ(o->GetValue(), c.result) << c.guarded << " " << c.low << ".." << c.high;
        EXPECT_EQ(g->GetValue(), c.guarded);
    }

    // Ordered pair.
    struct OrderCase {
        int guarded, other;
        bool ge, isSigned, otherClean;
        int result;
    };
    // When the partner is clean and the ordering is broken, it takes the guarded value. For
    // example, with ge false and unsigned, 246 is above 5, so the partner becomes 0x05; read as
    // signed, -10 is already below 5 and stays 0xF6.
    for (const OrderCase& c : {OrderCase{0xFB, 0xF6, true, true, true, 0xFB},   // -5 >= -10
                               OrderCase{0xFB, 0xF6, true, false, true, 0xFB},  // 251 > 246
                               OrderCase{0x05, 0xF6, true, true, true, 0x05},   // -10 raised to 5
                               OrderCase{0x05, 0xF6, false, false, true, 0x05},
                               OrderCase{0x05, 0xF6, false, true, true, 0xF6},
                               OrderCase{0x05, 0xF6, false, false, false, 0xF6}}) {
        VSettingByte* g = Byte(static_cast<std::uint8_t>(c.guarded));
        VSettingByte* o = Byte(static_cast<std::uint8_t>(c.other), c.otherClean);
        g->MakeDependant<VSB_ConstraintLEGE>(o, c.ge, c.isSigned);
        Cycle();
        EXPECT_EQ(o->GetValue(), c.result) << c.guarded << " " << c.other;
    }
}

TEST_F(Constraints, BitsFollowEmptyStrings) {
    VSettingByte* flags = Byte(0xFF);
    auto* phone = top.Make<VSVBA_TelNumPDU>();
    auto* text = top.Make<VSVBA_ZeltString>();
    auto* phoneEdit = phone->MakeDependant<StringEdit>();
    // Both strings are empty, so the masked bits are forced to the given value: 0xFF & ~0x06 =
    // 0xF9, then | 0x02 = 0xFB.
    flags->MakeDependant<VSB_ConstraintNStr2Bit>(0x06, 0x02, Strings{phone, text}, true);
    Commit();
    Cycle();
    EXPECT_EQ(flags->GetValue(), 0xFB);
    EXPECT_GT(phoneEdit->editable, 0);  // the masked bits are set
    EXPECT_EQ(phoneEdit->readOnly, 0);

    // This byte has the masked bits clear, and that turns the phone string's edit read-only.
    auto* off = Byte(0x00);
    off->MakeDependant<VSB_ConstraintNStr2Bit>(0x06, 0x00, Strings{phone}, true);
    Cycle();
    EXPECT_GT(phoneEdit->readOnly, 0);

    // One string with a number keeps the bits as they are.
    VSettingByte* kept = Byte(0xFF);
    kept->MakeDependant<VSB_ConstraintNStr2Bit>(0x06, 0x00, Strings{phone, text}, false);
    // Loaded after the constraint and then committed, so the cycle below sees one non-empty
    // string.
    text->LoadBytes("x");
    Commit();
    Cycle();
    EXPECT_EQ(kept->GetValue(), 0xFF);
}

// --- String constraints -----------------------------------------------------

TEST(Folding, AgreesWithUnicodeDecomposition) {
    // Every letter of the code page that decomposes into an ASCII letter
    // folds to it; the rest are listed by hand.
    const std::string script =
        "import unicodedata\n"
        "for b in range(0x80, 0x100):\n"
        "    try: c = bytes([b]).decode('cp1250')\n"
        "    except UnicodeDecodeError: continue\n"
        "    d = unicodedata.normalize('NFKD', c)\n"
        "    if c.isalpha() and d[0].isascii(): print(b, ord(d[0]))\n";
    // Runs the system python3 to list each Windows-1250 byte from 0x80 up that is alphabetic and
    // whose NFKD decomposition starts with an ASCII character, one "byte base" pair per line. Each
    // listed byte must fold to that base.
    const std::string out = test::RunTool("/usr/bin/python3 -c \"" + script + "\"");
    std::istringstream lines(out);
    int byte = 0, base = 0, count = 0;
    while (lines >> byte >> base) {
        EXPECT_EQ(FoldDiacritics(static_cast<char>(byte)), static_cast<char>(base)) << byte;
        ++count;
    }
    // Guards against the tool failing silently and printing nothing, which would let the loop pass
    // with no checks.
    EXPECT_GT(count, 60);
    struct Case {
        unsigned char c;
        char folded;
    };
    // Letters without a decomposition, and signs.
    for (const Case& c : {Case{0xA3, 'L'}, Case{0xB3, 'l'}, Case{0xD0, 'D'}, Case{0xF0, 'd'}, Case{0xDF, 'B'},
                          Case{0xA0, ' '}, Case{0xB5, 'u'}, Case{0x80, 'E'}, Case{0x96, '-'}, Case{0xD7, 'x'}, Case{0x84, '\''}, Case{0x81, '*'}}) {
        EXPECT_EQ(FoldDiacritics(static_cast<char>(c.c)), c.folded) << int{c.c};
    }
    // Every byte folds into ASCII, and ASCII bytes fold to themselves.
    for (int c = 0; c < 0x100; ++c) {
        const char folded = FoldDiacritics(static_cast<char>(c));
        EXPECT_LT(static_cast<unsigned char>(folded), 0x80) << c;
        if (c < 0x80) {
            EXPECT_EQ(folded, static_cast<char>(c));
        }
    }
}

TEST(Folding, PrefixSuccessor) {
    for (const auto& [c, next] : std::vector<std::pair<char, char>>{
             {'9', 'A'}, {'Z', 'A'}, {'z', 'a'}, {'0', '1'}, {'A', 'B'}, {' ', '!'}, {'\xFF', '\0'}}) {
        // Digits continue into capitals, and letters wrap within their own case; '\xFF' wraps to
        // the zero byte.
        EXPECT_EQ(PrefixSuccessor(c), next) << c;
    }
}

TEST_F(Constraints, CharacterRules) {
    struct Case {
        const char* name;
        std::function<void(VSettingVarByteArray*)> add;
        std::string text;
        std::string result;
    };
    // Windows-1250: č E8, Ř D8, ž 9E.
    const Case cases[] = {
        {"digits only",
         [](VSettingVarByteArray* s) { s->MakeDependant<VSVBA_ConstraintSubChars>("0123456789", "", false); },
         "a1b2\xE8" "3", "123"},
        {"no 0 byte, folded",
         [](VSettingVarByteArray* s) { s->MakeDependant<VSVBA_ConstraintSubChars>("", "\0"s, true); },
         "\xE8" "au\0\xD8" "e\x9E"s, "cauRez"},
        {"forbidden characters kept unfolded",
         [](VSettingVarByteArray* s) { s->MakeDependant<VSVBA_ConstraintSubChars>("", " ;", false); }, "a b;\xE8",
         "ab\xE8"},
        {"one character after folding", [](VSettingVarByteArray* s) { s->MakeDependant<VSVBA_ConstraintSubChar>('c'); },
         "\xE8" "acx\xC8", "axC"},
        {"substrings in any case, until none is left",
         [](VSettingVarByteArray* s) { s->MakeDependant<VSVBA_ConstraintSubstrIC>(Texts{"ab", "", "XY"}); },
         "aAbBxxyYzab", "z"},
        {"substrings, nothing found",
         [](VSettingVarByteArray* s) { s->MakeDependant<VSVBA_ConstraintSubstrIC>(Texts{"ab"}); }, "a-b", "a-b"},
    };
    // Table notes: the "s" literals keep embedded zero bytes, which a plain C string would cut
    // off. SubChar('c') drops only characters folding to lowercase c, so the capital C from 0xC8
    // survives. SubstrIC keeps removing matches ignoring case until none remain, so "aAbBxxyYzab"
    // ends as "z".
    for (const Case& c : cases) {
        // Length-prefixed: a zero-terminated text refuses a 0 byte itself.
        auto* s = top.Make<VSVBA_HaskString>();
        c.add(s);
        s->LoadBytes(c.text);
        Cycle();
        EXPECT_EQ(s->GetBytes(), c.result) << c.name;
    }
}

// A station name the device sends in SMS messages loses its diacritics; the
// user who typed them hears so once, when the edit is left, not at every
// key, and not for a text a file gave.
TEST_F(Constraints, AFoldedTextTellsTheUserOnceAtTheCommit) {
    auto* name = top.Make<VSVBA_ZeltString>();
    name->MakeDependant<VSVBA_ConstraintSubChars>("", std::string(1, '\0'), true);
    auto* edit = name->MakeDependant<StringEdit>();
    {
        // Loading and committing under TQuiet is how a file load looks: the text is folded but the
        // user is not told.
        VSettingTop::TQuiet quiet(&top);
        name->LoadBytes("\x8E" "abov\xF8" "esky");  // Žabovřesky, from a file
        Commit();
    }
    EXPECT_EQ(name->GetBytes(), "Zabovresky");
    Cycle();
    EXPECT_TRUE(services.warnings.empty());

    // A user edit is folded on the next cycle, but the warning waits for the commit that ends the
    // edit.
    edit->UserSets("Kotelna \xE8. 2");  // č
    Cycle();
    EXPECT_EQ(name->GetBytes(), "Kotelna c. 2");
    EXPECT_TRUE(services.warnings.empty());
    Commit();
    // Exactly one warning is expected at that commit, and it quotes the folded text.
    ASSERT_EQ(services.warnings.size(), 1u);
    EXPECT_NE(services.warnings[0].find("Kotelna c. 2"), std::string::npos) << services.warnings[0];
    // A second commit and an edit with nothing to fold add no further warning.
    Commit();
    edit->UserSets("Kotelna 3");
    Commit();
    EXPECT_EQ(services.warnings.size(), 1u);
}

TEST_F(Constraints, PrefixRules) {
    struct Case {
        std::string s, o;
        bool sClean;
        std::string s2, o2;
    };
    // The guarded string gives way while clean, else the other one.
    for (const Case& c : {Case{"AB", "ABC", true, "AC", "ABC"}, Case{"AB", "ABC", false, "AB", "ACC"},
                          Case{"AB", "AX", true, "AB", "AX"}, Case{"", "A", true, "", "A"},
                          Case{"A9", "A9", true, "AA", "A9"}}) {
        auto* s = top.Make<VSVBA_HaskString>();
        auto* o = top.Make<VSVBA_HaskString>();
        s->LoadBytes(c.s);
        o->LoadBytes(c.o);
        Commit();
        s->MakeDependant<VSVBA_ConstraintDifPref>(o);
        // Setting the same text through a StringEdit makes s edited without changing it, so o has
        // to give way instead.
        if (!c.sClean) s->MakeDependant<StringEdit>()->UserSets(c.s);
        Cycle();
        EXPECT_EQ(s->GetBytes(), c.s2) << c.s << " " << c.o;
        EXPECT_EQ(o->GetBytes(), c.o2) << c.s << " " << c.o;
    }

    // Within a set: clean others give way.
    auto* a = top.Make<VSVBA_HaskString>();
    auto* b = top.Make<VSVBA_HaskString>();
    auto* c = top.Make<VSVBA_HaskString>();
    auto* d = top.Make<VSVBA_HaskString>();
    a->LoadBytes("AT");
    b->LoadBytes("ATD");
    c->LoadBytes("A");
    d->LoadBytes("ATZ");
    Commit();
    // a is edited; b and c are clean and give way: "ATD" becomes "AUD" and "A" becomes "B". d,
    // being edited, keeps "ATZ" even though "AT" is its prefix.
    a->MakeDependant<VSVBA_ConstraintDifPrefX>(Strings{a, b, c, d});
    d->MakeDependant<StringEdit>()->UserSets("ATZ");
    Cycle();
    EXPECT_EQ(a->GetBytes(), "AT");
    EXPECT_EQ(b->GetBytes(), "AUD");
    EXPECT_EQ(c->GetBytes(), "B");
    EXPECT_EQ(d->GetBytes(), "ATZ");  // being edited
}

// Compares every ordered pair, so duplicate values fail as well; empty strings are ignored.
bool PrefixFree(const std::vector<VSettingVarByteArray*>& set) {
    for (size_t i = 0; i < set.size(); ++i) {
        for (size_t j = 0; j < set.size(); ++j) {
            const std::string& a = set[i]->GetBytes();
            const std::string& b = set[j]->GetBytes();
            if (i != j && !a.empty() && !b.empty() && b.compare(0, a.size(), a) == 0) return false;
        }
    }
    return true;
}

TEST_F(Constraints, NoPrefixWithinAWholeSet) {
    struct Case {
        std::vector<std::string> loaded;
        int edited;  // the string the user then changes (-1: none, nothing committed)
        std::string edit;
        bool ignoreCase;
        std::vector<std::string> result;
    };
    const Case cases[] = {
        {{"OUT1", "OUT2", "OUT3"}, 0, "OUT2", false, {"OUT2", "OUT4", "OUT3"}},
        {{"OUT", "X"}, 1, "OUT2", false, {"OUU", "OUT2"}},
        {{"A", "B", ""}, 1, "A", false, {"B", "A", ""}},
        {{"9", "1"}, 1, "9", false, {"09", "9"}},
        {{"z", "a"}, 1, "Z", true, {"0z", "Z"}},
        {{"a", "b"}, 1, "A", false, {"a", "A"}},
        // Loaded strings are all the user's: only cleaned.
        {{"ab\x01", "\xE8" "x", "ab"}, -1, "", false, {"ab", "cx", "ab"}},
    };
    for (const Case& c : cases) {
        // Each case gets its own root so constraints from earlier rows cannot act on it; only the
        // fake services are shared.
        VSettingTop root{services};
        std::vector<VSettingVarByteArray*> set;
        for (const std::string& t : c.loaded) {
            auto* s = root.Make<VSVBA_HaskString>();
            s->LoadBytes(t);
            set.push_back(s);
        }
        // The all-pairs constraint is a setting of its own under root rather than a dependant of
        // one string.
        root.Make<VSVBA_ConstraintDifPrefAll>(set, c.ignoreCase);
        // With edited = -1 nothing is committed, so every string keeps its loaded, user-owned
        // value and is only cleaned of control bytes and diacritics.
        if (c.edited >= 0) {
            root.RequestCommit();
            set[static_cast<size_t>(c.edited)]->MakeDependant<StringEdit>()->UserSets(c.edit);
        }
        root.Refresh();
        std::vector<std::string> got;
        for (auto* s : set) got.push_back(s->GetBytes());
        EXPECT_EQ(got, c.result) << c.loaded[0];
    }
}

TEST_F(Constraints, PrefixRulesOverRandomSetsSettle) {
    // The fixed seed makes the 300 rounds repeat identically between runs.
    std::mt19937 random(7);
    const std::string alphabet = "09AZaz";
    auto text = [&] {
        std::string t;
        // The loop runs n+1 times for n in 0..3, so each text has 1 to 4 characters. They are
        // drawn from the edges of the digit and letter runs, where PrefixSuccessor wraps.
        for (int n = static_cast<int>(random() % 4); n >= 0; --n) t += alphabet[random() % alphabet.size()];
        return t;
    };
    for (int round = 0; round < 300; ++round) {
        VSettingTop root{services};
        std::vector<VSettingVarByteArray*> set;
        for (int i = 0; i < 8; ++i) {
            auto* s = root.Make<VSVBA_HaskString>();
            s->LoadBytes(text());
            set.push_back(s);
        }
        root.Make<VSVBA_ConstraintDifPrefAll>(set, random() % 2 == 0);
        // Two constraints of their own push two of the strings as well.
        set[0]->MakeDependant<VSVBA_ConstraintDifPref>(set[1]);
        set[1]->MakeDependant<VSVBA_ConstraintDifPref>(set[0]);
        root.RequestCommit();
        const size_t edited = random() % set.size();
        // The edit copies a random member, possibly itself, and may extend it. This forces a
        // duplicate or a prefix conflict that the clean strings must resolve.
        set[edited]->MakeDependant<StringEdit>()->UserSets(set[random() % set.size()]->GetBytes() +
                                                           (random() % 2 ? "" : text()));
        root.Refresh();
        EXPECT_TRUE(PrefixFree(set)) << round;
    }
}

TEST_F(Constraints, EqualValuesWarnOncePerCycle) {
    auto* a = top.Make<VSVBA_ZeltString>();
    auto* b = top.Make<VSVBA_ZeltString>();
    auto* c = top.Make<VSVBA_ZeltString>();
    a->MakeDependant<VSVBA_ConstraintDifValsWarn>(Strings{a, b, c}, "Texts", "SameValues");
    a->LoadBytes("1");
    b->LoadBytes("1");
    c->LoadBytes("1");
    Commit();
    // Values loaded before the first commit count as changed, so the equal values warn then.
    EXPECT_EQ(services.warnings.size(), 2u);  // loaded values count as changed
    services.warnings.clear();
    // With everything clean, nothing is re-checked and nothing warns.
    Cycle();
    EXPECT_TRUE(services.warnings.empty());  // all clean

    // A constraint that keeps the passes going does not repeat the warning.
    VSettingByte* busy = Byte(0);
    busy->MakeDependant<VSettingByteMask>(1, 1);
    busy->MakeDependant<VSettingByteMask>(1, 0);
    services.warnings.clear();
    b->MakeDependant<StringEdit>()->UserSets("1");
    c->MakeDependant<StringEdit>()->UserSets("1");
    services.lookups.clear();
    Cycle();
    // The same two warnings as at load time are expected, not a pair for every pass the busy byte
    // forces.
    ASSERT_EQ(services.warnings.size(), 2u);
    EXPECT_EQ(services.warnings[0], BuiltInText(U"Stejné hodnoty nedávají smysl"));
    ASSERT_FALSE(services.lookups.empty());
    // The lookup key is the two constructor arguments joined with a slash.
    EXPECT_EQ(services.lookups[0], "Texts/SameValues");
    // The warning leaves the equal values unchanged.
    EXPECT_EQ(a->GetBytes(), "1");
}

TEST_F(Constraints, ConstraintsThatPushEachOtherStopAtTheBound) {
    // Two masks that disagree never settle: the cycle ends all the same.
    VSettingByte* b = Byte(0);
    int passes = 0;
    // A constraint that only counts how often the refresh asks it to apply itself.
    struct Counter : VSetting {
        int* n;
        Counter(VSetting* owner, int* count) : VSetting(owner), n(count) {}
        bool ApplyConstraint() override {
            ++*n;
            return false;
        }
    };
    b->MakeDependant<VSettingByteMask>(1, 1);
    b->MakeDependant<VSettingByteMask>(1, 0);
    top.Make<Counter>(&passes);
    Cycle();
    // The number of calls is tied to the number of registered settings plus ten, so the cycle
    // stops at a fixed bound although the masks never agree.
    EXPECT_EQ(passes, top.RegisteredCount() + 10);
}

}  // namespace
}  // namespace qv
