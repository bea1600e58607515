// The action lists in the configuration file, checked with xmllint and
// xmlstarlet: what is written, what a hand-made file loads, and save, load,
// save giving the same document.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text_source.h"
#include "tests/debug_alerts.h"
#include "tests/devices/qv6/actions_image.h"
#include "tests/test_util.h"

namespace qv {
namespace {

using test::ActionsShape;
using test::AddAction;
using test::UsersImage;

// Wraps the path in single quotes so the shell keeps a path with spaces as one word in the xmllint
// and xmlstarlet commands.
std::string Quote(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

// Runs xmlstarlet in text mode (-T) and prints the XPath's value (-v), so text comes back
// unescaped. A non-zero exit fails the test with the XPath as the message, but the output is still
// returned so the caller's comparison reports too.
std::string Select(const std::filesystem::path& file, const std::string& xpath) {
    int status = -1;
    const std::string out = test::RunTool("xmlstarlet sel -T -t -v \"" + xpath + "\" " + Quote(file), &status);
    EXPECT_EQ(status, 0) << xpath;
    return out;
}

// The static_cast takes it as given that every action in these lists is a VActionWithUsers;
// nothing checks it.
const VActionWithUsers& ActionOf(const VActionList* list, int n) {
    return *static_cast<const VActionWithUsers*>(list->ActionAt(n));
}

// The list ids 0x10, 0x1000 and 0xFF02 appear in the XPaths as decimal 16, 4096 and 65282.
TEST(ActionXml, SavedFileHoldsTheListsAndLoadsToTheSameDocument) {
    test::TempDir dir;
    UsersImage image(ActionsShape({0x10, 0x1000, 0xFF02}));
    image.layout.AddUser(BuiltInText(U"Jiří"), "+420602", "", "1");
    image.layout.AddUser("Eva", "777", "", "");
    const auto& lists = image.layout.lists;
    AddAction(lists[0], akSMS, BuiltInText(U"Požár & <kouř> [DIN1 NAME]"), {1, 0});
    AddAction(lists[0], akDTMF, "12,#", {1});
    // An SMS with empty text and no users. With the one above, count(//SMS) is 2, and event 4096
    // has no User children.
    AddAction(lists[1], akSMS, "", {});
    lists[2]->SetEnabled(false);
    lists[2]->Changed(nullptr);
    image.settings.RequestCommit();
    const auto file = dir / "actions.xml";
    test::WriteFile(file, image.SaveXml());

    int status = -1;
    // --noout only parses the file, so status 0 means it is well-formed; 2>&1 folds the
    // diagnostics into the captured output.
    test::RunTool("xmllint --noout " + Quote(file) + " 2>&1", &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(Select(file, "count(//SMS)"), "2");
    EXPECT_EQ(Select(file, "count(//DTMF)"), "1");
    EXPECT_EQ(Select(file, "//Event[@id='16']/@Enabled"), "1");
    EXPECT_EQ(Select(file, "//Event[@id='65282']/@Enabled"), "0");
    // The text holds '&', '<' and '>', so a match here means the file escaped them and a parser
    // restores them.
    EXPECT_EQ(Select(file, "//Event[@id='16']/SMS/Text"), "Požár & <kouř> [DIN1 NAME]");
    EXPECT_EQ(Select(file, "//Event[@id='16']/SMS/User[1]/@id") + Select(file, "//Event[@id='16']/SMS/User[2]/@id"),
              "10");
    EXPECT_EQ(Select(file, "//Event[@id='16']/SMS/User[2]/@x-name"), "Jiří");
    // *[2] is the second child of event 16, so the DTMF action must follow the SMS: the file keeps
    // the order of actions.
    EXPECT_EQ(Select(file, "//Event[@id='16']/*[2]/Tones"), "12,#");
    EXPECT_EQ(Select(file, "count(//Event[@id='4096']/SMS/User)"), "0");

    UsersImage loaded(ActionsShape({0x10, 0x1000, 0xFF02}));
    ASSERT_TRUE(loaded.LoadXml(test::ReadFile(file)));
    const auto& got = loaded.layout.lists;
    ASSERT_EQ(got[0]->ActionCount(), 2);
    EXPECT_EQ(ActionOf(got[0], 0).Text(), ActionOf(lists[0], 0).Text());
    EXPECT_EQ(ActionOf(got[0], 0).Users(), (std::vector<int>{1, 0}));
    EXPECT_EQ(ActionOf(got[0], 1).Kind(), akDTMF);
    EXPECT_FALSE(got[2]->IsEnabled());
    // What was loaded is committed.
    EXPECT_EQ(got[0]->Committed(), got[0]->Current());
    // Both images are laid out as device bytes; equal bytes mean the load rebuilt the same
    // configuration, not just similar objects.
    test::Bytes a, b;
    ASSERT_TRUE(image.LayOut(a));
    ASSERT_TRUE(loaded.LayOut(b));
    EXPECT_EQ(b, a);
    const auto again = dir / "again.xml";
    test::WriteFile(again, loaded.SaveXml());
    // Compares the canonical forms (--c14n), so save, load, save must give the same document,
    // ignoring how attributes and empty elements are spelled.
    EXPECT_EQ(test::RunTool("xmllint --c14n " + Quote(file)), test::RunTool("xmllint --c14n " + Quote(again)));
}

// The file uses lower- and upper-case element names (sms, text, dtmf, TONES), an unknown element
// (Other), a user id past the two users, Enabled="yes", and 300 tones.
TEST(ActionXml, AHandMadeFileLoadsWhatItCan) {
    const std::string file = R"(<?xml version="1.0" encoding="UTF-8"?>
<EEPROMmap><configuration>
<UserList><User name="A"/><User name="B"/></UserList>
<Events>
  <Event id="1"><sms><User id="1"/><User id="7"/><text>low case</text></sms><Other/><dtmf><TONES>1a</TONES></dtmf></Event>
  <Event id="2" Enabled="0"/>
  <Event id="3" Enabled="yes"><DTMF><Tones>)" + std::string(300, '5') + R"(</Tones></DTMF></Event>
</Events>
</configuration></EEPROMmap>
)";
    // The list ids 1, 2 and 3 match the Event ids in the file.
    UsersImage image(ActionsShape({1, 2, 3}));
    // Bring something to replace.
    AddAction(image.layout.lists[0], akDTMF, "9");
    image.settings.RequestCommit();
    {
        // A user id naming no user is skipped with a diagnostic.
        test::ExpectDebugAlerts alerts(1);
        // The load still reports success although one user id is dropped.
        ASSERT_TRUE(image.LoadXml(file));
    }
    const auto& lists = image.layout.lists;
    // "Enabled" absent, or anything but "0": enabled.
    EXPECT_TRUE(lists[0]->IsEnabled());
    EXPECT_FALSE(lists[1]->IsEnabled());
    EXPECT_TRUE(lists[2]->IsEnabled());
    // Two actions, not three: the unknown element "Other" makes none.
    ASSERT_EQ(lists[0]->ActionCount(), 2);
    EXPECT_EQ(ActionOf(lists[0], 0).Kind(), akSMS);
    EXPECT_EQ(ActionOf(lists[0], 0).Text(), "low case");
    // Only id 1 (user "B") stays; id 7 names no user and is the one skipped.
    EXPECT_EQ(ActionOf(lists[0], 0).Users(), std::vector<int>{1});
    EXPECT_EQ(ActionOf(lists[0], 1).Text(), "1a");
    // The owned count equals the two loaded actions, so the "9" action added before the load is
    // not kept alongside them.
    EXPECT_EQ(lists[0]->OwnedCount(), 2);
    // What an action string holds.
    EXPECT_EQ(ActionOf(lists[2], 0).Text(), std::string(kMaxActionText, '5'));
    // An event with Enabled="0" and no children gives an empty list.
    EXPECT_EQ(lists[1]->ActionCount(), 0);
}

}  // namespace
}  // namespace qv
