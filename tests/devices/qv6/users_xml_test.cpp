// The users and the subsets in the configuration file, checked with
// xmllint and xmlstarlet: what is written, what a hand-made file loads,
// and save, load, save giving the same document.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text_source.h"
#include "tests/debug_alerts.h"
#include "tests/devices/qv6/user_block_rig.h"
#include "tests/test_util.h"

namespace qv {
namespace {

using test::UserBlockRig;

std::string Quote(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

std::string Select(const std::filesystem::path& file, const std::string& xpath) {
    int status = -1;
    const std::string out = test::RunTool("xmlstarlet sel -T -t -v " + std::string("\"") + xpath + "\" " + Quote(file), &status);
    EXPECT_EQ(status, 0) << xpath;
    return out;
}

void FillThreeUsers(test::Qv6TestLayout& l) {
    l.AddUser(BuiltInText(U"Jiří Čermák"), "+420602111222", "Sklad:", "1234");
    l.AddUser("", "777", "", "");
    l.AddUser("Eva & <Ann>", "", "\"p\"", "99");
    l.users->EditUsers()[1].Current.Rights[0][3] = 0x01;
    l.SetMembers(l.notify, {2, 0});
}

TEST(UsersXml, SavedFileHoldsTheUsersTheirRightsAndTheSubsetsInOrder) {
    test::TempDir dir;
    UserBlockRig rig(true);
    FillThreeUsers(rig.layout);
    rig.settings.RequestCommit();
    const auto file = dir / "users.xml";
    test::WriteFile(file, rig.SaveXml());

    int status = -1;
    test::RunTool("xmllint --noout " + Quote(file) + " 2>&1", &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(Select(file, "count(//UserList/User)"), "3");
    EXPECT_EQ(Select(file, "//UserList/User[1]/@name"), "Jiří Čermák");
    EXPECT_EQ(Select(file, "//UserList/User[3]/@name"), "Eva & <Ann>");
    EXPECT_EQ(Select(file, "//UserList/User[3]/@code"), "99");
    EXPECT_EQ(Select(file, "//UserList/User[2]/@id"), "1");
    // Four groups of rights; the analogue outputs have no items.
    EXPECT_EQ(Select(file, "count(//UserList/User[2]/rights)"), "4");
    EXPECT_EQ(Select(file, "//UserList/User[2]/rights[@group='0']"), "FF,FF,FF,01,FF,FF,FF,FF,FF,FF,FF");
    EXPECT_EQ(Select(file, "//UserList/User[2]/rights[4]/@group"), "4");
    EXPECT_EQ(Select(file, "//UsersNotify/User[1]/@id") + Select(file, "//UsersNotify/User[2]/@id"), "20");
    EXPECT_EQ(Select(file, "//UsersNotify/User[1]/@x-name"), "Eva & <Ann>");
    EXPECT_EQ(Select(file, "count(//UsersCanConfig/User)"), "0");

    // Loaded by a fresh configuration, and saved again: the same document.
    UserBlockRig loaded(true);
    ASSERT_TRUE(loaded.LoadXml(test::ReadFile(file)));
    EXPECT_EQ(loaded.layout.notify->Members(), std::vector<int>({2, 0}));
    EXPECT_EQ(loaded.Users().Users()[1].Current.Rights, rig.Users().Users()[1].Current.Rights);
    EXPECT_EQ(loaded.Laid(), rig.Laid());
    const auto again = dir / "again.xml";
    test::WriteFile(again, loaded.SaveXml());
    EXPECT_EQ(test::RunTool("xmllint --c14n " + Quote(file)), test::RunTool("xmllint --c14n " + Quote(again)));
}

TEST(UsersXml, AHandMadeFileLoadsWhatItCanAndSkipsTheRest) {
    const std::string file = R"(<?xml version="1.0" encoding="UTF-8"?>
<EEPROMmap><configuration>
<UserList>
  <user id="9" name="A"><RIGHTS group="0">1,2,300,4</RIGHTS><rights group="5">00</rights><rights>00</rights></user>
  <User name="B" phone="+420"/>
  <USER name="C"><Rights group="4">0,x</Rights></USER>
  <Other name="not a user"/>
  <User name="D"/><User name="E"/>
</UserList>
<UsersNotify><User id="7"/><user id="4"/><User id="x"/><User id="1"/></UsersNotify>
<UsersCanConfig/>
</configuration></EEPROMmap>)";
    UserBlockRig rig(true);
    rig.layout.AddUser("old", "", "", "");
    rig.layout.SetMembers(rig.layout.canConfig, {0});
    rig.settings.RequestCommit();
    {
        // Ids 7 and x name no user of five.
        test::ExpectDebugAlerts alerts(2);
        ASSERT_TRUE(rig.LoadXml(file));
    }
    const auto& users = rig.Users().Users();
    ASSERT_EQ(users.size(), 5u);
    EXPECT_EQ(users[0].Current.Name, "A");
    EXPECT_EQ(users[1].Current.Phone, "+420");
    EXPECT_EQ(users[1].Current.Code, "");
    std::vector<std::uint8_t> group0(11, 0xFF);
    group0[0] = 1;
    group0[1] = 2;
    group0[2] = 4;
    EXPECT_EQ(users[0].Current.Rights[0], group0);
    EXPECT_EQ(users[0].Current.Rights[4], std::vector<std::uint8_t>(3, 0xFF));
    EXPECT_EQ(users[2].Current.Rights[4], std::vector<std::uint8_t>({0x00, 0xFF, 0xFF}));
    EXPECT_EQ(rig.layout.notify->Members(), std::vector<int>({4, 1}));
    EXPECT_TRUE(rig.layout.canConfig->Members().empty());
    EXPECT_FALSE(rig.Users().IsModified());
}

// A file's phone is taken whole or not at all: written as people write it,
// it loads as its digits; one with a character no number has, or more
// digits than a number keeps, is not loaded (the user has no number) and is
// named among the values the file could not give. The device never gets it
// cut: the user's record holds an empty phone.
TEST(UsersXml, AFilesPhoneLoadsWholeOrIsNamedAndNeverCut) {
    const struct {
        const char* phone;
        const char* loaded;
        bool named;
    } cases[] = {
        {"602 12a 456", "", true},
        {"123456789012345678901", "", true},
        {"+420 (0)602 123 456", "+420602123456", false},
        {"(0)602-123-456", "0602123456", false},
        {"", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.phone);
        UserBlockRig rig(false, 0x0100);
        rig.settings.TakeRefusedValues();
        ASSERT_TRUE(rig.LoadXml(std::string(R"(<?xml version="1.0" encoding="UTF-8"?>
<EEPROMmap><configuration><UserList><User name="Jan" phone=")") + c.phone +
                                R"("/></UserList></configuration></EEPROMmap>)"));
        ASSERT_EQ(rig.Users().Users().size(), 1u);
        EXPECT_EQ(rig.Users().Users()[0].Current.Phone, c.loaded);
        const std::vector<VSettingTop::TRefusedValue> refused = rig.settings.TakeRefusedValues();
        if (c.named) {
            ASSERT_EQ(refused.size(), 1u);
            EXPECT_EQ(refused[0].Text, c.phone);
            EXPECT_EQ(refused[0].Where, "UserList/User/phone");
        } else {
            EXPECT_TRUE(refused.empty());
        }
        const test::Bytes block = rig.Block();
        ASSERT_GE(block.size(), 11u);
        if (!c.named) continue;
        // The user record at 0x0104: phone, prefix, code, name.
        const test::Bytes record = {0x00, 0x00, 0x00, 0x03, 'J', 'a', 'n'};
        EXPECT_EQ(test::Bytes(block.begin() + 2, block.begin() + 4), test::Bytes({0x01, 0x00})) << "one user";
        EXPECT_EQ(test::Bytes(block.begin() + 4, block.begin() + 11), record);
    }
}

TEST(UsersXml, UsersReadFromAQv6Version2DeviceHaveNoRights) {
    test::TempDir dir;
    UserBlockRig written(false, 0x0100);
    written.layout.AddUser("Jan", "+420", "", "");
    written.layout.SetMembers(written.layout.notify, {0});
    const auto bytes = written.Laid();

    UserBlockRig read(false, 0x0100);
    read.layout.AddUser("from a file", "", "", "");
    read.settings.RequestCommit();
    ASSERT_EQ(read.Interpret(bytes), static_cast<int>(bytes.size()));
    const auto file = dir / "read.xml";
    test::WriteFile(file, read.SaveXml());
    EXPECT_EQ(Select(file, "count(//UserList/User)"), "1");
    EXPECT_EQ(Select(file, "count(//rights)"), "0");
    EXPECT_EQ(Select(file, "//UsersNotify/User/@x-name"), "Jan");
}

}  // namespace
}  // namespace qv
