// The global user list as a setting: deleting users renumbers every
// reference, commit and revert, the views it owns and the holders it
// outlives or not, the rights table and the shared text rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text_source.h"
#include "devices/qv6/user_texts.h"
#include "tests/debug_alerts.h"
#include "tests/settings/fake_services.h"
#include "tests/devices/qv6/user_block_rig.h"

namespace qv {
namespace {

using test::UserBlockRig;

// Takes each user's current name in list order, for comparing the list after its commit or revert.
std::vector<std::string> Names(const VMostGlobalUserList& list) {
    std::vector<std::string> names;
    for (const TMostGlobalUser& u : list.Users()) names.push_back(u.Current.Name);
    return names;
}

// A case builds users U0, U1, ... up to `users`, gives the notify subset `subset` and a test
// action `action`, then deletes `deletions` in order. For OneOfFour, deleting user 1 turns the
// subset {0, 1, 3} into {0, 2} and the action's {3, 1} into {2}, and leaves U0, U2 and U3.
struct DeleteCase {
    const char* name;
    int users;
    std::vector<int> subset, action;
    // Deleted in this order, then the configuration committed (or reverted).
    std::vector<int> deletions;
    // True commits after the deletions; false reverts, and every list and name must come back as
    // it was.
    bool commit;
    std::vector<int> subsetAfter, actionAfter;
    std::vector<std::string> namesAfter;
};

// Lets googletest name a failing case by its name instead of dumping its bytes.
void PrintTo(const DeleteCase& c, std::ostream* out) { *out << c.name; }

class DeletingUsers : public ::testing::TestWithParam<DeleteCase> {};

TEST_P(DeletingUsers, RenumbersEveryReference) {
    const DeleteCase& c = GetParam();
    UserBlockRig rig(false);
    for (int u = 0; u < c.users; ++u) rig.layout.AddUser("U" + std::to_string(u), "", "", "");
    auto* action = rig.settings.Make<test::TestAction>(&rig.Users());
    rig.layout.SetMembers(rig.layout.notify, c.subset);
    action->SetUsers(c.action);
    // Commits the set-up, so the deletions are the only uncommitted change.
    rig.settings.RequestCommit();

    // Each deletion renumbers at once. In TwoSelectedHighestFirst, deleting 3 turns the action's
    // {4, 2} into {3, 2}, and deleting 1 then gives {2, 1}. The subset {0, 1, 2, 3, 4} ends as {0,
    // 1, 2}.
    for (const int u : c.deletions) rig.Users().DeleteUser(u);
    // The records stay, marked, until the commit; the references moved at once.
    EXPECT_EQ(rig.Users().UserCount(), c.users);
    for (const int u : c.deletions) EXPECT_TRUE(rig.Users().Users()[static_cast<std::size_t>(u)].Current.Deleted) << u;
    // The test expects the action to be told once per deletion.
    EXPECT_EQ(action->changes, static_cast<int>(c.deletions.size()));
    // Reports the change with no source before the configuration is committed or reverted.
    rig.Users().Changed(nullptr);
    if (c.commit) {
        rig.settings.RequestCommit();
    } else {
        rig.settings.RequestRevert();
    }
    EXPECT_EQ(rig.layout.notify->Members(), c.subsetAfter);
    EXPECT_EQ(action->Users(), c.actionAfter);
    EXPECT_EQ(Names(rig.Users()), c.namesAfter);
    // Either way, nothing is left modified afterwards.
    EXPECT_FALSE(rig.Users().IsModified());
}

const std::vector<DeleteCase> kDeleteCases = {
    {"OneOfFour", 4, {0, 1, 3}, {3, 1}, {1}, true, {0, 2}, {2}, {"U0", "U2", "U3"}},
    {"TwoSelectedHighestFirst", 5, {0, 1, 2, 3, 4}, {4, 2}, {3, 1}, true, {0, 1, 2}, {2, 1}, {"U0", "U2", "U4"}},
    {"AnsweredNo", 4, {0, 1, 3}, {3, 1}, {3, 1}, false, {0, 1, 3}, {3, 1}, {"U0", "U1", "U2", "U3"}},
};

// Each generated test takes the case's name as its suffix.
INSTANTIATE_TEST_SUITE_P(Users, DeletingUsers, ::testing::ValuesIn(kDeleteCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GlobalUserList, ARevertRemovesAUserAddedSinceTheLastCommit) {
    UserBlockRig rig(true);
    rig.layout.AddUser("A", "1", "", "4852");
    rig.settings.RequestCommit();
    // The image laid out from the committed state, kept to compare with after the revert.
    const auto laid = rig.Laid();

    // Escape after adding a user: the new user and the references to it go.
    rig.layout.AddUser("N1", "", "", "4852");
    // The subset takes the new user 1 and user 0, and user 0 is renamed through EditUsers. The
    // revert must undo all three, leaving the subset empty as it was at the commit.
    rig.layout.SetMembers(rig.layout.notify, {1, 0});
    rig.Users().EditUsers()[0].Current.Name = "changed";
    rig.settings.RequestRevert();
    EXPECT_EQ(Names(rig.Users()), std::vector<std::string>{"A"});
    EXPECT_TRUE(rig.layout.notify->Members().empty());
    EXPECT_EQ(rig.Laid(), laid);
}

TEST(GlobalUserList, IsModifiedFollowsEveryRightsBit) {
    UserBlockRig rig(true);
    rig.layout.AddUser("A", "", "", "");
    EXPECT_TRUE(rig.Users().IsModified());
    rig.settings.RequestCommit();
    EXPECT_FALSE(rig.Users().IsModified());
    // Clearing the kRightChange bit of right 2 in group 4 is enough to mark the list modified.
    rig.Users().EditUsers()[0].Current.Rights[4][2] &= static_cast<std::uint8_t>(~kRightChange);
    EXPECT_TRUE(rig.Users().IsModified());
    rig.Users().Changed(nullptr);
    rig.settings.RequestCommit();
    EXPECT_FALSE(rig.Users().IsModified());
    // A subset's list counts as the list's; an action's is the action's own.
    auto* action = rig.settings.Make<test::TestAction>(&rig.Users());
    action->SetUsers({0});
    EXPECT_FALSE(rig.Users().IsModified());
    EXPECT_TRUE(action->IsModified());
    rig.layout.SetMembers(rig.layout.canConfig, {0});
    EXPECT_TRUE(rig.Users().IsModified());
}

// A view counting what the list passes it.
class CountingView : public VSetting {
public:
    // Counts language changes per view, but refreshes into a counter shared by all views, so a
    // view left alive would show up as an extra refresh.
    CountingView(VSetting* owner, int* refreshes) : VSetting(owner), refreshes_(refreshes) {}
    bool LanguageChanged() override {
        ++languageChanges;
        return false;
    }
    void Refresh() override {
        ++*refreshes_;
        // Calls the base, so the view still refreshes as any other would.
        VSetting::Refresh();
    }
    int languageChanges = 0;

private:
    int* refreshes_;
};

TEST(GlobalUserList, OwnsItsViewsAndLetsItsHoldersGoFirst) {
    UserBlockRig rig(false);
    int refreshes = 0;
    auto* first = rig.Users().MakeView<CountingView>(&refreshes);
    auto* second = rig.Users().MakeView<CountingView>(&refreshes);
    // Each view made through MakeView hears exactly one language change.
    rig.settings.BroadcastLanguageChange();
    EXPECT_EQ(first->languageChanges, 1);
    EXPECT_EQ(second->languageChanges, 1);
    rig.Users().DestroyView(first);
    EXPECT_EQ(rig.Users().ViewCount(), 1);
    rig.Users().Changed(nullptr);
    rig.settings.Refresh();
    // One refresh, from the remaining view; the destroyed view would have made it two.
    EXPECT_EQ(refreshes, 1);

    // The list goes before its holders: they never reach it again.
    auto* action = rig.settings.Make<test::TestAction>(&rig.Users());
    VQV6UserList* notify = rig.layout.notify;
    // Destroying the list before its holders makes them let go: the subset loses its ref index,
    // its list and its members, and the action loses its index.
    rig.settings.Destroy(&rig.Users());
    EXPECT_EQ(notify->GetRefIndex(), -1);
    EXPECT_EQ(notify->GetGlobalList(), nullptr);
    EXPECT_EQ(action->Index(), -1);
    EXPECT_TRUE(notify->Members().empty());
    rig.settings.RequestCommit();
    // The layout forgets the destroyed block, so BuildLayout runs without it.
    rig.layout.users = nullptr;
    // Laid out without the block, the subsets still do nothing wrong.
    rig.image.BuildLayout(true, false);
}

TEST(GlobalUserList, AReleaseByAnotherOwnerOrAnIndexOutsideIsADeveloperDiagnostic) {
    UserBlockRig rig(false);
    rig.layout.AddUser("A", "", "", "");
    rig.layout.SetMembers(rig.layout.notify, {0});
    // Four developer diagnostics are expected over the calls below, while the checks between them
    // show the subset's members and owner unchanged.
    test::ExpectDebugAlerts alerts(4);
    EXPECT_FALSE(rig.Users().DeleteUser(-1));
    EXPECT_EQ(rig.layout.notify->Members(), std::vector<int>{0});
    // A release by an owner other than the subset leaves the subset as the owner.
    rig.Users().ReleaseRefList(rig.layout.notify->GetRefIndex(), nullptr);
    EXPECT_EQ(rig.Users().RefList(rig.layout.notify->GetRefIndex()).Owner, rig.layout.notify);
    rig.Users().CommitRefList(99);
    rig.Users().EditRefListUsers(-1).push_back(0);
    // Index 99 has no list, and reading it gives an empty one.
    EXPECT_TRUE(rig.Users().RefList(99).Users.empty());
}

TEST(UserRights, GroupsOfANewUserAndTheirCaptions) {
    TMostGlobalUser user;
    VMostGlobalUserList::InitUserRights(user);
    // The rights count the test expects in each group of a new user; group 3 has none, and every
    // right starts as 0xFF.
    const std::size_t sizes[] = {11, 8, 13, 0, 3};
    for (int g = 0; g < kRightsGroups; ++g) {
        EXPECT_EQ(user.Current.Rights[static_cast<std::size_t>(g)], std::vector<std::uint8_t>(sizes[g], 0xFF)) << g;
        // Committed starts equal to Current for each group.
        EXPECT_EQ(user.Committed.Rights[static_cast<std::size_t>(g)], user.Current.Rights[static_cast<std::size_t>(g)]);
    }
    // Captions come from the plugged device's "EEPROM" texts, with the Czech
    // ones as their defaults.
    test::FakeServices services;
    // The echo shows which section and key were asked for and which default was passed, so the
    // built-in default can be checked.
    services.suffixedText = [](const std::string& section, const std::string& key, const std::string& def) {
        return section + "/" + key + "=" + def;
    };
    EXPECT_EQ(UserRightsGroupCaption(services, 1), "EEPROM/UserRightsGroup_1=" + BuiltInText(U"Log. výstupy"));
    // Group 5 gets no caption.
    EXPECT_EQ(UserRightsGroupCaption(services, 5), "");
    // Item 10 of group 0 comes back as "11" rather than through the services.
    EXPECT_EQ(UserRightsItemCaption(services, 0, 10), "11");
    EXPECT_EQ(UserRightsItemCaption(services, 4, 2), "EEPROM/UserRightsOther_2=" + BuiltInText(U"Stav zařízení"));
    // Group 3 has no items, so its item 0 has no caption.
    EXPECT_EQ(UserRightsItemCaption(services, 3, 0), "");
}

TEST(UserTexts, FoldingAndLimits) {
    struct Case {
        std::u32string text;
        std::size_t max;
        bool fold;
        std::u32string out;
        bool changed;
    };
    // Folding turns accented letters into plain ones and ~ or { into ?, but keeps é, @, $, _ and
    // brackets. A limit of 4 cuts "abcdef" to "abcd". Text already within both rules comes back
    // unchanged.
    const Case cases[] = {
        {U"čau", 20, true, U"cau", true},
        {U"[x]", 20, true, U"[x]", false},
        {U"a~b{", 20, true, U"a?b?", true},
        {U"Žluťoučký", 20, false, U"Žluťoučký", false},
        {U"abcdef", 4, false, U"abcd", true},
        {U"abcdef", 6, true, U"abcdef", false},
        {U"é@$_", 20, true, U"é@$_", false},
    };
    for (const Case& c : cases) {
        const std::string text = BuiltInText(c.text);
        SCOPED_TRACE(text);
        // Starts as the opposite of the expected flag, so the test sees it set whichever way it
        // should end.
        bool changed = !c.changed;
        std::string out;
        LimitUserText(text, c.max, changed, out, c.fold);
        EXPECT_EQ(out, BuiltInText(c.out));
        EXPECT_EQ(changed, c.changed);
        // Where the limit cuts nothing, folding alone must give the same text.
        if (c.fold && c.max >= text.size()) EXPECT_EQ(FoldGsmText(text), out);
    }
}

}  // namespace
}  // namespace qv
