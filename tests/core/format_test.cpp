/*
 * Pins down the message formatter. FormatMsg fills %N placeholders of a template from a list of
 * TMsgArg values, with optional pad characters, a width and a ':'-separated argument number.
 * RenderMsgArg turns one argument of any kind into text. The cases fix how broken templates
 * degrade, that widths are capped at kMaxMsgWidth, and that decimals follow the global
 * FormatSettings separator, not the C locale.
 */
#include "core/format.h"

#include "core/format_settings.h"

#include <clocale>
#include <string>
#include <vector>

#include <gtest/gtest.h>


namespace qv {
namespace {

// The virtual destructor makes this type polymorphic; a pointer to it renders as its class name in
// brackets.
struct TFooObject {
    virtual ~TFooObject() = default;
};

struct MsgCase {
    const char* templ;
    std::vector<TMsgArg> args;
    std::string expected;
};

TEST(FormatMsg, PlaceholdersPaddingAndOddTemplates) {
    // The count of pad characters before a width picks the placement. None or one pads on the
    // left, two pad on the right, three centre the text. For example, "%---6:1" with "ab" needs 4
    // pad characters: 2 '-' go left and 2 blanks go right.
    const std::vector<MsgCase> cases = {
        {"%1 of %2", {3, "COM4"}, "3 of COM4"},
        {"%2 %1", {"a", "b"}, "b a"},
        {"%5:1", {"ab"}, "   ab"},
        {"%  5:1", {"ab"}, "ab   "},
        {"%   7:1", {"ab"}, "  ab   "},
        {"%---6:1", {"ab"}, "--ab  "},
        {"%---7:1", {"ab"}, "--ab   "},  // the right side of a centred text is always blanks
        {"%----5:1|", {"ab"}, "|"},      // four pad characters insert nothing
        {"%----1|", {"ab"}, "ab|"},      // ... unless there is no width
        {"%05:1", {42}, "00042"},
        {"%2:1", {"abcd"}, "abcd"},      // never cut
        {"% 1", {"ab"}, "ab"},
        {"%-1", {"ab"}, "ab"},
        {"%(1)0", {5}, "50"},
        {"%10", {5}, ""},                // argument 10
        {"%(-8:2)|", {"a", "b"}, "-------b|"},
        {"100%%", {}, "100%"},
        {"50%.", {}, "50."},
        {"100%", {}, "100%"},
        {"abc %--", {"x"}, "abc "},
        {"%1:", {"x"}, "x:"},
        {"%1:x", {"x"}, "x:x"},
        {"a%-xb", {"x"}, "axb"},         // no number: argument 0, and the 'x' stays
        {"a%--\xF0" "1b", {"x"}, "a\xF0" "1b"},  // only digits are digits
        {"[%0:1]", {"x"}, "[x]"},         // a run of '0' and no width
        {"%3|%0", {"a", "b"}, "|"},
        {"%()", {"a"}, ")"},
        {"%(x", {"a"}, "x"},
        {"%(1", {"a"}, ""},
        {"%(1x", {"a"}, "x"},
        {"%(1:)", {"a"}, ":)"},
        {"%(", {"a"}, ""},
        {"%--8:1|", {1.5}, "     1.5|"},  // floats pad themselves to the right edge
        {"%99999999999999999999", {"a"}, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatMsg(c.templ, c.args), c.expected) << c.templ;
}

TEST(FormatMsg, WidthsFromATemplateAreBounded) {
    // A template comes from a language file: a width asks for no more than
    // kMaxMsgWidth characters, however many digits it has.
    const std::string widest(kMaxMsgWidth, ' ');
    // The cap is kMaxMsgWidth, which these cases make 255. Width 255 matches the clipped huge
    // widths, and 254 gives 252 blanks plus "ab". "%---1000:1" centres "ab" in 255: 126 '-' left
    // and 127 blanks right.
    const struct {
        const char* templ;
        std::string expected;
    } cases[] = {
        {"%2147483647:1", widest.substr(2) + "ab"},
        {"%99999999999999999999:1", widest.substr(2) + "ab"},
        {"%  300:1|", "ab" + widest.substr(2) + "|"},
        {"%---1000:1|", std::string(126, '-') + "ab" + widest.substr(128) + "|"},
        {"%255:1", widest.substr(2) + "ab"},
        {"%254:1", widest.substr(3) + "ab"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatMsg(c.templ, {"ab"}), c.expected) << c.templ;
    // A float is capped too and stays right-aligned: "1.5" takes 3 of the 255 characters.
    EXPECT_EQ(FormatMsg("%5000:1", {1.5}), widest.substr(3) + "1.5");
}

TEST(RenderMsgArg, EveryKind) {
    // The guard restores the process-wide settings that this test changes to a comma separator.
    ScopedFormatSettings guard;
    FormatSettings().DecimalSeparator = ',';
    TFooObject foo;
    const TFooObject* no_foo = nullptr;
    const struct {
        TMsgArg arg;
        int width;
        std::string expected;
    } cases[] = {
        {-7, 0, "-7"},
        {9000000000LL, 0, "9000000000"},
        {18446744073709551615ULL, 0, "18446744073709551615"},
        {static_cast<unsigned char>(200), 0, "200"},
        {true, 0, "True"},
        {false, 0, "False"},
        {'x', 0, "x"},
        {U'\u010C', 0, "\xC8"},
        {U"\u010Cau \U0001F600", 0, "\xC8" "au ?"},
        {std::string("text"), 5, "text"},
        {1.5, 0, "1,5"},
        {1.5, 6, "   1,5"},
        {0.1 + 0.2, 0, "0,3"},
        {1.0 / 3, 0, "0,333333333333333"},
        {-250.0, 0, "-250"},
        {1e20, 0, "1e+20"},
        {reinterpret_cast<const void*>(0x1234AB), 0, ":001234AB"},
        {nullptr, 0, ":00000000"},
        {TMsgArg::Interface(reinterpret_cast<const void*>(0xBEEF)), 0, "I0000BEEF"},
        {&foo, 0, "(TFooObject)"},
        {no_foo, 0, "(nil)"},
        {TMsgArg::Class(typeid(TFooObject)), 0, "TFooObject"},
        {TMsgArg::Currency(12345), 0, "1,2345"},
        {TMsgArg::Currency(-15000), 0, "-1,5"},
        {TMsgArg::Currency(20000), 0, "2"},
    };
    for (const auto& c : cases) EXPECT_EQ(RenderMsgArg(c.arg, c.width), c.expected) << c.expected;
}

TEST(RenderMsgArg, IgnoresTheProcessLocale) {
    ScopedFormatSettings guard;
    FormatSettings().DecimalSeparator = '.';
    // setlocale's returned text may be overwritten by the next call, so the name is copied first.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    // A failed call leaves the locale unchanged, so stopping here needs no restore.
    ASSERT_NE(std::setlocale(LC_NUMERIC, "cs_CZ.UTF-8"), nullptr);
    const std::string text = RenderMsgArg(2.5, 0);
    // The locale is restored before the check, so a failed expectation cannot leave the comma
    // locale behind for later tests.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(text, "2.5");
}

}  // namespace
}  // namespace qv
