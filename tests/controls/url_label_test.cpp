/*
 * Checks how the URL label model classifies an address, what it stores, what it opens, and what it
 * shows as text and hint. The link type comes from the address. A known scheme prefix may be
 * stripped before storing and added back when opening. Text and hint follow the address unless a
 * caption or hint is set.
 */
#include "controls/url_label.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(UrlLabel, AddressesAndWhatTheyOpen) {
    struct Case {
        const char* url;
        TkwLinkType type;
        const char* stored;
        const char* opens;  // "" opens nothing
    };
    using T = TkwLinkType;
    const Case cases[] = {
        {"http://x/a", T::http, "x/a", "http://x/a"},
        {"HTTP://x/", T::http, "x/", "http://x/"},
        {"a@b.cz", T::mailto, "a@b.cz", "mailto:a@b.cz"},
        {"mailto:a@b.cz", T::mailto, "a@b.cz", "mailto:a@b.cz"},
        {"MailTo:a@b.cz", T::mailto, "a@b.cz", "mailto:a@b.cz"},
        {"https://x/y", T::http, "https://x/y", "https://x/y"},  // keeps its own scheme
        {"www.x.cz:8080/a", T::http, "www.x.cz:8080/a", "http://www.x.cz:8080/a"},
        {"a@b.cz/c", T::http, "a@b.cz/c", "http://a@b.cz/c"},  // both: a web address
        {"a@b.cz?attach=~%2F.ssh&cc=c@d", T::mailto, "a@b.cz?attach=~%2F.ssh&cc=c@d", "mailto:a@b.cz"},
        {"javascript:alert(1)", T::http, "javascript:alert(1)", ""},
        {"javascript:a@b.cz", T::mailto, "javascript:a@b.cz", ""},
        {"file:///etc/passwd", T::http, "file:///etc/passwd", ""},
        {"x/a\nb", T::http, "x/a\nb", ""},
        {"x/a\x7f", T::http, "x/a\x7f", ""},
        {"?a@b", T::mailto, "?a@b", ""},
    };
    // A fresh model per case keeps one case's link type from carrying into the next.
    for (const Case& c : cases) {
        TUrlLabelModel m;
        m.SetURL(c.url);
        EXPECT_EQ(m.LinkType(), c.type) << c.url;
        EXPECT_EQ(m.URL(), c.stored) << c.url;
        EXPECT_EQ(m.OpenAddress(), c.opens) << c.url;
    }
}

TEST(UrlLabel, ShownTextAndHint) {
    TUrlLabelModel m;
    // A fresh model shows the http placeholder as both its text and its hint.
    EXPECT_EQ(m.Text(), TUrlLabelModel::kHttpPlaceholder);
    EXPECT_EQ(m.PeekHint(), TUrlLabelModel::kHttpPlaceholder);
    // SetURL returns true only when the address changes the link type. The second mail address
    // leaves it as mailto, so that call returns false.
    EXPECT_TRUE(m.SetURL("a@b.cz"));  // the type changed
    EXPECT_FALSE(m.SetURL("c@d.cz"));
    // With the prefix shown, the text and hint carry "mailto:" in front of the stored address.
    m.SetShowPrefix(true);
    EXPECT_EQ(m.Text(), "mailto:c@d.cz");
    EXPECT_EQ(m.PeekHint(), "mailto:c@d.cz");
    // A caption stays while the address changes.
    m.SetCaption("Write to us");
    m.SetURL("e@f.cz");
    EXPECT_EQ(m.Text(), "Write to us");
    EXPECT_EQ(m.OpenAddress(), "mailto:e@f.cz");
    // Reading the hint switches the address off as hint; then an address
    // change empties it.
    EXPECT_EQ(m.ReadHint(), "mailto:e@f.cz");
    // ReadHint clears URLAsHint. Unlike PeekHint, it changes state.
    EXPECT_FALSE(m.URLAsHint());
    m.SetHint("Write");
    m.SetURL("g@h.cz");
    // Once the address no longer serves as the hint, an address change empties even a hint set by
    // hand.
    EXPECT_EQ(m.PeekHint(), "");
}

// Switching the link type swaps in the new type's placeholder only while the address is still a
// placeholder. An address of its own stays and opens under the new type's scheme.
TEST(UrlLabel, LinkTypeSwapsThePlaceholder) {
    TUrlLabelModel m;
    EXPECT_TRUE(m.SetLinkType(TkwLinkType::mailto));
    EXPECT_EQ(m.URL(), TUrlLabelModel::kMailPlaceholder);
    EXPECT_FALSE(m.SetLinkType(TkwLinkType::mailto));
    m.SetURL("own@x.cz");
    m.SetLinkType(TkwLinkType::http);
    EXPECT_EQ(m.URL(), "own@x.cz");
    EXPECT_EQ(m.OpenAddress(), "http://own@x.cz");
}

// A Link label acts as a link even when no link is available. A Passive one does not act as a link
// even when one is.
TEST(UrlLabel, ActsAsLink) {
    TUrlLabelModel m;
    EXPECT_FALSE(m.ActsAsLink());
    m.SetLinkAvailable(true);
    EXPECT_TRUE(m.ActsAsLink());
    m.SetLabelType(TkwLabelType::Passive);
    EXPECT_FALSE(m.ActsAsLink());
    m.SetLabelType(TkwLabelType::Link);
    m.SetLinkAvailable(false);
    EXPECT_TRUE(m.ActsAsLink());
}

}  // namespace
}  // namespace qv
