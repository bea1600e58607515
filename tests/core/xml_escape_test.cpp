#include "core/xml_escape.h"

#include <random>

#include <gtest/gtest.h>

#include "tests/debug_alerts.h"

namespace qv {
namespace {

TEST(XmlEscape, EscapesMarkupAndControlBytes) {
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"a<b & \"c\"", "a&lt;b &amp; &quot;c&quot;"},
        {"\t", "&#009;"},
        {"\r\n", "&#013;&#010;"},
        {std::string("x\0y", 3), "x&#000;y"},
        {"\x1F>", "&#031;&gt;"},
        {"it's \xC4\x8D", "it's \xC4\x8D"},  // apostrophe and high bytes stay
    };
    for (const Case& c : cases) EXPECT_EQ(XmlEscape(c.in), c.out);
}

TEST(XmlEscape, UnescapesByFixedRules) {
    test::ExpectDebugAlerts alerts(4);  // each text that ends inside a reference
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"&AMP;&Lt;&#65;&#66x", "&<ABx"},
        {"&gt;&QUOT;", ">\""},
        {"&quoX;y", "?y"},            // a broken name swallows up to its ';'
        {"&apos;z", "?z"},
        {"&lambda b", "?"},           // ... to the end when there is none
        {"R&Q", "R?"},                // the text ends inside a reference
        {"x&", "x?"},
        {"&#65", "?"},
        {"AT&T, a & b, &nbsp;", "AT&T, a & b, &nbsp;"},
        {"ab&#0;cd", "ab"},           // a decoded 0 ends the text
        {"&#;cd", ""},
        {"&#x41;&#X6a;", "Aj"},
        {"&#x;z", ""},
        {"&#233;", "\xC3\xA9"},       // above ASCII: the character's UTF-8 form
        {"&#8364;!", "\xE2\x82\xAC!"},
        {"&#128512;", "\xF0\x9F\x98\x80"},
        {"&#55296;&#99999999999999999999;", "??"},  // a lone half, beyond Unicode
    };
    for (const Case& c : cases) EXPECT_EQ(XmlUnescape(c.in), c.out) << c.in;
}

TEST(XmlEscape, StateCarriesAMultiByteCharacterAcrossCalls) {
    const std::string text = "&#8364;x";
    size_t pos = 0;
    uint32_t state = 0;
    EXPECT_EQ(XmlUnescapeNext(text, pos, state), '\xE2');
    EXPECT_NE(state, 0u);
    EXPECT_EQ(XmlUnescapeNext(text, pos, state), '\x82');
    EXPECT_EQ(XmlUnescapeNext(text, pos, state), '\xAC');
    EXPECT_EQ(state, 0u);
    EXPECT_EQ(XmlUnescapeNext(text, pos, state), 'x');
    EXPECT_EQ(XmlUnescapeNext(text, pos, state), '\0');
    EXPECT_EQ(pos, text.size());
}

TEST(XmlEscape, EveryTextWithoutZeroSurvivesTheRoundTrip) {
    std::string all;
    for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
    EXPECT_EQ(XmlUnescape(XmlEscape(all)), all);

    std::mt19937 rng(11);
    for (int round = 0; round < 2000; ++round) {
        std::string bytes(rng() % 30, '\0');
        for (char& b : bytes) b = static_cast<char>(1 + rng() % 255);
        ASSERT_EQ(XmlUnescape(XmlEscape(bytes)), bytes);
        test::ExpectDebugAlerts rawBytes(test::kAnyDebugAlerts);
        XmlUnescape(bytes);  // any bytes decode without fault
    }
}

TEST(XmlEscape, WideTextsGoThroughUtf8) {
    EXPECT_EQ(WideToEscapedUtf8(u"<\u010D>"), "&lt;\xC4\x8D&gt;");
    EXPECT_EQ(EscapedUtf8ToWide("&lt;\xC4\x8D&gt;&#x20AC;"), u"<\u010D>\u20AC");
}

}  // namespace
}  // namespace qv
