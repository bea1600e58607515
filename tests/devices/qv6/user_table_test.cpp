// The user table on fake controls: adding, the cell rules and the in-place
// editor, moving blocks of rows with their references, deleting with the
// question, and the rights tree.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/themes.h"
#include "core/text_source.h"
#include "settings/list_texts.h"
#include "tests/devices/qv6/user_table_rig.h"

namespace qv {
namespace {

using test::Fake;
using test::FakeButton;
using test::FakeTree;
using test::TestAction;
using test::UserTableRig;

// The cell colour when no rule marks the cell is clNone, named black here.
constexpr TColor kBlack = clNone;
constexpr TColor kRed = VSetting::ColorRed;
constexpr TColor kBlue = VSetting::ColorBlue;

// Each press of the add button appends one user named N plus its index, with the services' default
// code, an empty phone and every rights byte 0xFF, in as many bytes as each group has items.
TEST(UserTable, AddedUsersAreNamedByTheirIndexWithTheDefaultCodeAndAllRights) {
    UserTableRig rig(0, true);
    rig.image.services.defaultUserCode = "7319";
    // Three presses with no user before give indices 0, 1 and 2, so the names N0, N1 and N2.
    for (int i = 0; i < 3; ++i) rig.add->FireChange();
    EXPECT_EQ(rig.Names(), (std::vector<std::string>{"N0", "N1", "N2"}));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rig.User(i).Code, "7319");
        EXPECT_EQ(rig.User(i).Phone, "");
        // Loops over every rights group; each group's vector has the length given by
        // UserRightsGroup for that group.
        for (int g = 0; g < kRightsGroups; ++g) {
            EXPECT_EQ(rig.User(i).Rights[static_cast<std::size_t>(g)],
                      std::vector<std::uint8_t>(static_cast<std::size_t>(UserRightsGroup[static_cast<std::size_t>(g)].Items), 0xFF));
        }
    }
    // Adding also refreshes the table, so the row count follows the users.
    EXPECT_EQ(rig.table->tree.rows, 3);
    // The last one is the only selected and the focused row, its phone edited.
    EXPECT_EQ(rig.table->tree.selected, (std::vector<TTreeNode>{{2, -1}}));
    EXPECT_EQ(rig.table->tree.focused, (TTreeNode{2, -1}));
    EXPECT_TRUE(rig.table->tree.editing);
    EXPECT_EQ(rig.table->tree.editColumn, utcPhone);
}

// The Insert key acts as the add button; Delete asks first and adds nothing when answered no.
TEST(UserTable, InsertAddsAUserAndEditsItsPhoneDeleteAsksFirst) {
    UserTableRig rig(2);
    // With two users, the new one gets index 2, hence the name N2.
    EXPECT_TRUE(rig.table->TreeKey(KeyInsert));
    EXPECT_EQ(rig.Names(), (std::vector<std::string>{"U0", "U1", "N2"}));
    EXPECT_TRUE(rig.table->tree.editing);
    EXPECT_EQ(rig.table->tree.editNode, (TTreeNode{2, -1}));
    EXPECT_EQ(rig.table->tree.editColumn, utcPhone);
    // The phone editor accepts up to 120 characters.
    EXPECT_EQ(rig.table->tree.edit.MaxLength, 120);
    // Ends the phone edit, so the Delete key below reaches the table rather than the editor.
    rig.table->EndTreeEdit();

    rig.table->SelectRows({0});
    // One selected row, so the question uses the key for a single user; answered no, nothing is
    // deleted.
    rig.boxes.Expect("ReallyDeleteUsers_1", IDNO);
    // Each text comes back as its key in braces, so the question's text depends on the key chosen.
    rig.image.services.plainText = [](const std::string&, const std::string& key, const std::string&) {
        return "{" + key + "}";
    };
    EXPECT_TRUE(rig.table->TreeKey(KeyDelete));
    EXPECT_EQ(rig.Names(), (std::vector<std::string>{"U0", "U1", "N2"}));
}

// A stored code shows as eight stars in the cell, whatever its length (the code 1234 has four
// characters), and an empty code shows empty; the editor gets the code itself.
TEST(UserTable, ACodeShowsMaskedAndIsEditedInTheClear) {
    UserTableRig rig(2);
    // User 1's code is cleared straight in the list, with no Changed call, so the cell reads the
    // list as it is.
    rig.Users().EditUsers()[1].Current.Code.clear();
    EXPECT_EQ(rig.table->CellText({0, -1}, utcCode), "********");
    EXPECT_EQ(rig.table->CellText({1, -1}, utcCode), "");
    EXPECT_EQ(rig.table->CellText({0, -1}, utcName), "U0");
    EXPECT_EQ(rig.table->CellText({0, -1}, utcPhone), "100");
    rig.table->SelectRows({0});
    rig.view->GetTable()->SetFocused({0, -1}, utcCode);
    // The edit button opens the editor on the focused cell, set here to the code column.
    rig.edit->FireChange();
    ASSERT_TRUE(rig.table->tree.editing);
    EXPECT_EQ(rig.table->tree.editText, "1234");
    // The code editor accepts up to 20 characters.
    EXPECT_EQ(rig.table->tree.edit.MaxLength, 20);
}

// One typing case: what is typed into a column, what the user then holds, and the two colours
// expected.
struct CellCase {
    const char* name;
    int column;
    std::string typed;
    std::string stored;
    TColor editor;  // the editor's colour while it holds the text
    TColor cell;    // the cell's colour with what was stored
};
// gtest prints a case by its name alone.
void PrintTo(const CellCase& c, std::ostream* out) { *out << c.name; }

class UserCells : public ::testing::TestWithParam<CellCase> {};

// Each case opens the editor on user 0's cell in its column, types the text, and checks both what
// was stored and the colours.
TEST_P(UserCells, TypingStoresWhatTheDeviceKeepsAndColoursTheEditor) {
    const CellCase& c = GetParam();
    UserTableRig rig(1);
    rig.view->GetTable()->SetFocused({0, -1}, c.column);
    rig.table->SelectRows({0});
    rig.view->EditFocused();
    ASSERT_TRUE(rig.table->tree.editing);
    // Typing alone, with no Enter, already stores the text in the user, as the check of stored
    // below shows.
    rig.table->TypeInEditor(c.typed);
    EXPECT_EQ(rig.table->tree.editColor, c.editor);
    const TMostUserFields& user = rig.User(0);
    // Indexed by the column, so this order must match utcPhone, utcName, utcCode and utcPrefix as
    // 0, 1, 2 and 3.
    const std::string stored[] = {user.Phone, user.Name, user.Code, user.Prefix};
    EXPECT_EQ(stored[c.column], c.stored);
    EXPECT_EQ(rig.table->CellColor({0, -1}, c.column), c.cell);
}

// Phone traces: "(0)602-123" loses its brackets and dash to give 0602123, blue because it differs
// from what was typed; "602 x 1" and a 21-digit text are refused, the editor is red and U0's phone
// 100 stays; "123C4" is kept as 123p4; an empty phone is stored but red in the editor and the
// cell. A 300-character name keeps 254, a 25-character code keeps 20, and letters with accents
// lose them, each with a red editor.
INSTANTIATE_TEST_SUITE_P(
    Table, UserCells,
    ::testing::Values(
        // Blanks and separators are no part of a number; the editor is blue
        // while the stored form differs from what is typed.
        CellCase{"phone with blanks", utcPhone, "+420 777", "+420777", kBlue, kBlack},
        CellCase{"phone with a leading bracket", utcPhone, "(0)602-123", "0602123", kBlue, kBlack},
        // A text that stands for no number leaves the phone stored before.
        CellCase{"phone with a letter", utcPhone, "602 x 1", "100", kRed, kBlack},
        CellCase{"phone of 21 digits", utcPhone, "123456789012345678901", "100", kRed, kBlack},
        CellCase{"plain phone", utcPhone, "602", "602", kBlack, kBlack},
        CellCase{"phone with a letter the codec maps", utcPhone, "123C4", "123p4", kBlue, kBlack},
        CellCase{"empty phone", utcPhone, "", "", kRed, kRed},
        CellCase{"long name", utcName, std::string(300, 'a'), std::string(254, 'a'), kRed, kBlack},
        CellCase{"name", utcName, "Jan", "Jan", kBlack, kBlack},
        CellCase{"code outside the GSM alphabet", utcCode, BuiltInText(U"čau"), "cau", kRed, kBlack},
        CellCase{"code with brackets", utcCode, "[x]", "[x]", kBlack, kBlack},
        CellCase{"long code", utcCode, std::string(25, '1'), std::string(20, '1'), kRed, kBlack},
        CellCase{"prefix folded", utcPrefix, BuiltInText(U"Dobrý den"), "Dobry den", kRed, kBlack}),
    [](const ::testing::TestParamInfo<CellCase>& info) { return "case" + std::to_string(info.index); });

// Colours come from the values held, even ones set straight in the list rather than typed: a name
// longer than allowed is red.
TEST(UserTable, ANameLoadedTooLongShowsRed) {
    UserTableRig rig(2);
    rig.Users().EditUsers()[0].Current.Name = std::string(300, 'x');
    rig.Users().EditUsers()[1].Current.Phone.clear();
    EXPECT_EQ(rig.table->CellColor({0, -1}, utcName), kRed);
    EXPECT_EQ(rig.table->CellColor({1, -1}, utcName), kBlack);
    // An empty phone is one the device cannot call.
    EXPECT_EQ(rig.table->CellColor({1, -1}, utcPhone), kRed);
    EXPECT_EQ(rig.table->CellColor({0, -1}, utcPhone), kBlack);
}

// Enter on the phone commits it and moves the editor to the name; Tab moves on through code and
// prefix; Enter on the prefix closes the editor and gives the focus back.
TEST(UserTable, EnterAndTabCommitAndMoveOnEscapeRevertsTheEdit) {
    UserTableRig rig(2);
    // Selecting row 1 alone makes it the focused row, and EditFocused opens its phone cell, the
    // first column.
    rig.table->SelectRows({1});
    rig.view->EditFocused();
    rig.table->TypeInEditor("777");
    // Typing stores at once but does not commit; Enter does.
    EXPECT_FALSE(rig.Committed());
    EXPECT_TRUE(rig.table->EditorKey(KeyEnter));
    EXPECT_TRUE(rig.Committed());
    EXPECT_EQ(rig.User(1).Phone, "777");
    // On to the name, then code and prefix; the prefix hands the focus back.
    EXPECT_EQ(rig.table->tree.editColumn, utcName);
    EXPECT_TRUE(rig.table->EditorKey(KeyTab));
    EXPECT_EQ(rig.table->tree.editColumn, utcCode);
    EXPECT_TRUE(rig.table->EditorKey(KeyTab));
    EXPECT_EQ(rig.table->tree.editColumn, utcPrefix);
    // focusTaken counts how often the editor handed the focus back, so closing after the prefix
    // adds exactly one.
    const int focusBefore = rig.table->tree.focusTaken;
    EXPECT_TRUE(rig.table->EditorKey(KeyEnter));
    EXPECT_FALSE(rig.table->tree.editing);
    EXPECT_EQ(rig.table->tree.focusTaken, focusBefore + 1);

    rig.view->GetTable()->SetFocused({1, -1}, utcName);
    rig.view->EditFocused();
    // The typed name is in the user before Escape, and Escape puts back the committed U1, leaving
    // nothing to commit.
    rig.table->TypeInEditor("Petr");
    EXPECT_EQ(rig.User(1).Name, "Petr");
    EXPECT_TRUE(rig.table->EditorKey(KeyEscape));
    EXPECT_FALSE(rig.table->tree.editing);
    EXPECT_EQ(rig.User(1).Name, "U1");
    EXPECT_TRUE(rig.Committed());
}

// A phone typed as people type it through the table to the saved file: the
// digits whole, or, for a text that stands for no number, the editor stays
// open and red on Enter and Tab, the user hears why once, and the number
// stored before is what the file holds.
TEST(UserTable, TypedPhonesReachTheFileWholeOrNotAtAll) {
    const struct {
        const char* typed;
        const char* saved;
        bool refused;
    } cases[] = {
        {"+420 602 123 456", "+420602123456", false},
        {"602-123-456", "602123456", false},
        {"(0)602 123 456", "0602123456", false},
        {"+420 602 12x 456", "101", true},
        {"602/123/456!", "101", true},
    };
    // Each case builds a new rig, so warnings start empty and user 1's stored phone is 101.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        UserTableRig rig(2, true);
        rig.table->SelectRows({1});
        rig.view->EditFocused();
        // Typed into user 1's phone, the first column opened by EditFocused.
        rig.table->TypeInEditor(c.typed);
        EXPECT_TRUE(rig.table->EditorKey(KeyEnter));
        EXPECT_TRUE(rig.table->EditorKey(KeyTab));
        std::vector<std::string> told;
        // A refused phone warns once, with the text built from the typed number, even though both
        // Enter and Tab were pressed on it.
        if (c.refused) told.push_back(PhoneNotStoredText(rig.Users(), c.typed));
        EXPECT_EQ(rig.image.services.warnings, told);
        EXPECT_EQ(rig.table->tree.editing, true);
        // An accepted phone lets Enter and Tab move the editor on to the code; a refused one keeps
        // it on the phone.
        EXPECT_EQ(rig.table->tree.editColumn, c.refused ? utcPhone : utcCode);
        if (c.refused) {
            EXPECT_EQ(rig.table->tree.editColor, kRed);
            // Left some other way, the number stored before stays; the user
            // was told already.
            rig.table->EndTreeEdit();
            EXPECT_EQ(rig.image.services.warnings.size(), 1u);
        }
        // Only an accepted phone is required to leave the list committed.
        EXPECT_TRUE(rig.Committed() || c.refused);
        // The saved XML holds the typed number without separators, or 101 for a refused one.
        const std::string file = rig.image.SaveXml();
        EXPECT_NE(file.find(std::string("phone=\"") + c.saved + "\""), std::string::npos) << file;
    }
}

// One move case: the direction, the rows selected, the names in order afterwards and the rows
// selected afterwards.
struct MoveCase {
    const char* name;
    bool up;
    std::vector<int> selected;
    std::vector<std::string> order;
    std::vector<int> selectedAfter;
};
void PrintTo(const MoveCase& c, std::ostream* out) { *out << c.name; }

class MovingUsers : public ::testing::TestWithParam<MoveCase> {};

// Five users are referenced from the notify subset and from an action; after a move every
// reference and every user's rights must still belong to the same person.
TEST_P(MovingUsers, BlocksMoveWithTheirReferencesAndRights) {
    const MoveCase& c = GetParam();
    UserTableRig rig(5, true);
    // Each user's rights tell who it is.
    for (int i = 0; i < 5; ++i) rig.Users().EditUsers()[static_cast<std::size_t>(i)].Current.Rights[0][0] = static_cast<std::uint8_t>(i);
    rig.Users().Changed(nullptr);
    TestAction& action = *rig.image.settings.Make<TestAction>(&rig.Users());
    rig.image.layout.SetMembers(rig.image.layout.notify, {1, 0, 4});
    action.SetUsers({3, 2, 1});
    // Commits the setup, so the final Committed check sees only what the move left behind.
    rig.image.settings.RequestCommit();

    rig.table->SelectRows(c.selected);
    (c.up ? rig.up : rig.down)->FireChange();

    EXPECT_EQ(rig.Names(), c.order);
    std::vector<int> selected;
    for (const TTreeNode n : rig.table->tree.selected) selected.push_back(n.Row);
    // Sorted so that the order of the selection list does not matter.
    std::sort(selected.begin(), selected.end());
    EXPECT_EQ(selected, c.selectedAfter);
    // Every reference still names the same person, rights included.
    const auto who = [&rig](const std::vector<int>& entries) {
        std::vector<std::string> names;
        for (const int e : entries) names.push_back(rig.User(e).Name);
        return names;
    };
    // The indices in the references change with the move, but the names they lead to do not.
    EXPECT_EQ(who(rig.image.layout.notify->Members()), (std::vector<std::string>{"U1", "U0", "U4"}));
    EXPECT_EQ(who(action.Users()), (std::vector<std::string>{"U3", "U2", "U1"}));
    for (int i = 0; i < 5; ++i) EXPECT_EQ("U" + std::to_string(rig.User(i).Rights[0][0]), rig.User(i).Name);
    EXPECT_TRUE(rig.Committed());
}

INSTANTIATE_TEST_SUITE_P(
    Table, MovingUsers,
    ::testing::Values(MoveCase{"two up", true, {2, 3}, {"U0", "U2", "U3", "U1", "U4"}, {1, 2}},
                      MoveCase{"the top row stays", true, {0, 3}, {"U0", "U1", "U3", "U2", "U4"}, {0, 2}},
                      MoveCase{"two down", false, {1, 2}, {"U0", "U3", "U1", "U2", "U4"}, {2, 3}},
                      MoveCase{"the bottom row stays", false, {1, 4}, {"U0", "U2", "U1", "U3", "U4"}, {2, 4}},
                      MoveCase{"two blocks up", true, {1, 3, 4}, {"U1", "U0", "U3", "U4", "U2"}, {0, 2, 3}}),
    [](const ::testing::TestParamInfo<MoveCase>& info) { return "case" + std::to_string(info.index); });

// Delete is on for any selection, edit only for exactly one row; in these cases up is on when a
// selected row has an unselected row above it, and down likewise below, so {0, 1} cannot go up but
// {0, 2} can.
TEST(UserTable, MoveButtonsFollowTheSelection) {
    UserTableRig rig(3);
    struct Case {
        std::vector<int> selected;
        bool del, edit, up, down;
    };
    for (const Case& c : {Case{{}, false, false, false, false}, Case{{0}, true, true, false, true},
                          Case{{0, 1}, true, false, false, true}, Case{{2}, true, true, true, false},
                          Case{{0, 2}, true, false, true, true}}) {
        // Each case replaces the selection on the same three-user rig.
        rig.table->SelectRows(c.selected);
        EXPECT_EQ(rig.del->enabled, c.del);
        EXPECT_EQ(rig.edit->enabled, c.edit);
        EXPECT_EQ(rig.up->enabled, c.up);
        EXPECT_EQ(rig.down->enabled, c.down);
    }
}

// Deleting users 1 and 3 answered no leaves users and every reference as they were; answered yes,
// the notify list {0, 1, 3} keeps only U0 and the action's {3, 1} becomes empty.
TEST(UserTable, DeleteNoBringsUsersAndEveryReferenceBackYesCommits) {
    UserTableRig rig(4);
    TestAction& action = *rig.image.settings.Make<TestAction>(&rig.Users());
    rig.image.layout.SetMembers(rig.image.layout.notify, {0, 1, 3});
    action.SetUsers({3, 1});
    rig.image.settings.RequestCommit();
    // Texts come back as their keys in braces, so the question's text shows which key was chosen.
    rig.image.services.plainText = [](const std::string&, const std::string& key, const std::string&) {
        return "{" + key + "}";
    };

    rig.table->SelectRows({1, 3});
    // Two rows selected, so the key for two users is asked.
    rig.boxes.Expect("ReallyDeleteUsers_2", IDNO);
    rig.del->FireChange();
    EXPECT_EQ(rig.Names(), (std::vector<std::string>{"U0", "U1", "U2", "U3"}));
    EXPECT_EQ(rig.image.layout.notify->Members(), (std::vector<int>{0, 1, 3}));
    EXPECT_EQ(action.Users(), (std::vector<int>{3, 1}));
    EXPECT_TRUE(rig.Committed());

    rig.table->SelectRows({1, 3});
    rig.boxes.Expect("ReallyDeleteUsers_2", IDYES);
    rig.del->FireChange();
    EXPECT_EQ(rig.Names(), (std::vector<std::string>{"U0", "U2"}));
    // U0 keeps index 0, since both deleted users stood after it.
    EXPECT_EQ(rig.image.layout.notify->Members(), (std::vector<int>{0}));
    EXPECT_EQ(action.Users(), (std::vector<int>{}));
    EXPECT_EQ(rig.table->tree.rows, 2);
    EXPECT_TRUE(rig.Committed());
    // The question is a yes/no box with the question icon.
    EXPECT_EQ(rig.boxes.flags.back(), MB_YESNO | MB_ICONQUESTION);
}

// The key follows the count: one row uses ReallyDeleteUsers_1, two use ReallyDeleteUsers_2, and
// any other count uses ReallyDeleteUsers with %1 set to the count, so five rows give "{all 5}".
TEST(UserTable, TheDeletionQuestionTakesTheLanguagesTextForTheCount) {
    UserTableRig rig(6);
    // A language with texts for one and two users only.
    rig.image.services.plainText = [](const std::string& section, const std::string& key, const std::string& def) {
        if (section != "Texts") return def;
        if (key == "ReallyDeleteUsers_1") return std::string("{one}");
        if (key == "ReallyDeleteUsers_2") return std::string("{both}");
        if (key == "ReallyDeleteUsers") return std::string("{all %1}");
        return def;
    };
    struct Case {
        std::vector<int> rows;
        const char* key;
    };
    // Every question is answered no, so all six users are still there after the loop.
    for (const Case& c : {Case{{0}, "one"}, Case{{0, 1}, "both"}, Case{{0, 1, 2, 3, 4}, "all 5"}}) {
        rig.table->SelectRows(c.rows);
        rig.boxes.Expect(c.key, IDNO);
        rig.del->FireChange();
    }
    EXPECT_EQ(rig.Names().size(), 6u);
    // Without a language: the plain text with the count.
    rig.image.services.plainText = nullptr;
    rig.table->SelectRows({0, 1, 2, 3, 4});
    rig.boxes.Expect("", IDNO);
    rig.del->FireChange();
    EXPECT_EQ(rig.boxes.texts.back(), BuiltInText(U"Skutečně chcete smazat všech 5 vybraných uživatelů?"));
}

// No box is expected here, and the list keeps both users.
TEST(UserTable, NothingSelectedDeletesNothingAndAsksNothing) {
    UserTableRig rig(2);
    rig.table->SelectRows({});
    rig.del->FireChange();
    EXPECT_EQ(rig.Names().size(), 2u);
}

// The rights tree is filled only while exactly one row is selected; then it shows that user's five
// groups with 11, 8, 13, 0 and 3 items and selects the first group.
TEST(RightsTree, ShowsTheFocusedUsersGroupsOnlyForOneSelectedRow) {
    UserTableRig rig(3, true);
    rig.table->SelectRows({0, 1});
    // Two rows selected leave the tree empty.
    EXPECT_EQ(rig.rights->tree.rows, 0);
    rig.table->SelectRows({1});
    ASSERT_EQ(rig.rights->tree.rows, 5);
    EXPECT_EQ(rig.rights->tree.children, (std::vector<int>{11, 8, 13, 0, 3}));
    EXPECT_EQ(rig.rights->tree.selected, (std::vector<TTreeNode>{{0, -1}}));
    EXPECT_EQ(rig.rights->CellText({4, -1}, 0), BuiltInText(U"Další oprávnění"));
    EXPECT_EQ(rig.rights->CellText({4, 2}, 0), BuiltInText(U"Stav zařízení"));
    // Item 10 of group 0 is labelled 11, numbering from one; column 1 has no text for it.
    EXPECT_EQ(rig.rights->CellText({0, 10}, 0), "11");
    EXPECT_EQ(rig.rights->CellText({0, 10}, 1), "");
    // The analogue outputs have no items and no pictures.
    EXPECT_EQ(rig.rights->CellImage({3, -1}, 1), -1);
    EXPECT_EQ(rig.rights->CellImage({3, -1}, 2), -1);
    // Column 0 of an item holds text only, no picture.
    EXPECT_EQ(rig.rights->CellImage({0, 0}, 0), -1);
}

// The group or item, the read and the change column.
TEST(RightsTree, HasTheReadAndChangeColumns) {
    UserTableRig rig(1, true);
    EXPECT_EQ(rig.rights->tree.headers,
              (std::vector<std::string>{BuiltInText(U"Oprávnění"), BuiltInText(U"Čtení"), BuiltInText(U"Změna")}));
}

// Group 4 has three items; the read column is bit 0 and the change column bit 1 of each item's
// byte.
TEST(RightsTree, AClickOnAGroupSetsOrClearsTheBitInEveryItem) {
    UserTableRig rig(2, true);
    // Keeps the themed pictures on for this test.
    TScopedThemes themes(true);
    rig.table->SelectRows({1});
    const auto rights = [&rig] { return rig.User(1).Rights[4]; };
    const TTreeNode other{4, -1};
    EXPECT_EQ(rig.rights->CellImage(other, kRightsReadColumn), kRightsPictureAll);

    // All items have the read bit, so a click on the group clears it in each: 0xFF becomes 0xFE.
    rig.rights->ClickCell(other, kRightsReadColumn);
    EXPECT_EQ(rights(), (std::vector<std::uint8_t>{0xFE, 0xFE, 0xFE}));
    EXPECT_EQ(rig.rights->CellImage(other, kRightsReadColumn), kRightsPictureNone);
    EXPECT_EQ(rig.rights->CellImage(other, kRightsChangeColumn), kRightsPictureAll);
    EXPECT_FALSE(rig.Committed());

    // A click on one item sets only its own bit, which leaves the group mixed.
    rig.rights->ClickCell({4, 1}, kRightsReadColumn);
    EXPECT_EQ(rights(), (std::vector<std::uint8_t>{0xFE, 0xFF, 0xFE}));
    EXPECT_EQ(rig.rights->CellImage(other, kRightsReadColumn), kRightsPictureMixed);
    EXPECT_EQ(rig.rights->CellImage({4, 1}, kRightsReadColumn), kRightsPictureAll);
    EXPECT_EQ(rig.rights->CellImage({4, 0}, kRightsReadColumn), kRightsPictureNone);

    // Mixed: set in all; then a second click clears all again.
    rig.rights->ClickCell(other, kRightsReadColumn);
    EXPECT_EQ(rights(), (std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF}));
    // The change column clears bit 1 in every item: 0xFF becomes 0xFD.
    rig.rights->ClickCell(other, kRightsChangeColumn);
    EXPECT_EQ(rights(), (std::vector<std::uint8_t>{0xFD, 0xFD, 0xFD}));
    // The other user keeps its rights; the change is committed with the next
    // commit.
    EXPECT_EQ(rig.User(0).Rights[4], (std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF}));
    rig.image.settings.RequestCommit();
    EXPECT_TRUE(rig.Committed());
}

// Without themes the pictures come from other indices: group 0 with every bit set, item 3 of group
// 1 with 0xFC (read and change bits clear), and group 1's change column.
TEST(RightsTree, PicturesWithoutThemes) {
    UserTableRig rig(1, true);
    TScopedThemes themes(false);
    rig.table->SelectRows({0});
    // Set straight in the list after selecting; the pictures are read from the list when asked.
    rig.Users().EditUsers()[0].Current.Rights[1][3] = 0xFC;
    EXPECT_EQ(rig.rights->CellImage({0, -1}, kRightsReadColumn), 25);
    EXPECT_EQ(rig.rights->CellImage({1, 3}, kRightsReadColumn), 24);
    EXPECT_EQ(rig.rights->CellImage({1, -1}, kRightsChangeColumn), 26);
}

// The check boxes show and switch the bit of the node selected in the rights tree, for a group
// across all its items.
TEST(RightsTree, TheCheckBoxesShowAndSwitchTheFocusedNodesRight) {
    UserTableRig rig(1, true);
    auto read = test::NewWidget(), change = test::NewWidget();
    // Binding again with the two check boxes replaces the earlier rights binding of the rig.
    rig.view->BindRights(Fake<FakeTree>(rig.rights), Fake<test::FakeCheck>(read), Fake<test::FakeCheck>(change));
    rig.table->SelectRows({0});
    // Only item 0 lacks the read bit, so the group's read box is grayed while every change bit is
    // set.
    rig.Users().EditUsers()[0].Current.Rights[4][0] = 0xFE;
    rig.rights->SelectNode({4, -1});
    EXPECT_EQ(read->state, ICheckControl::Grayed);
    EXPECT_EQ(change->state, ICheckControl::Checked);
    // Checking the group's read box sets bit 0 in every item.
    read->Click(ICheckControl::Checked);
    EXPECT_EQ(rig.User(0).Rights[4], (std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF}));
    rig.rights->SelectNode({4, 2});
    // Unchecking change on item 2 clears bit 1 of that item only.
    change->Click(ICheckControl::Unchecked);
    EXPECT_EQ(rig.User(0).Rights[4], (std::vector<std::uint8_t>{0xFF, 0xFF, 0xFD}));
    // A group without items has nothing to switch.
    rig.rights->SelectNode({3, -1});
    EXPECT_FALSE(read->enabled);
}

// Binding another tree moves the rows there and empties the tree bound before.
TEST(RightsTree, ABoundRightsTreeLetGoKeepsNoRows) {
    UserTableRig rig(1, true);
    rig.table->SelectRows({0});
    EXPECT_EQ(rig.rights->tree.rows, 5);
    auto other = test::NewWidget();
    rig.view->BindRights(Fake<FakeTree>(other));
    EXPECT_EQ(rig.rights->tree.rows, 0);
    EXPECT_EQ(other->tree.rows, 5);
}

}  // namespace
}  // namespace qv
