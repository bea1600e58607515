// The user-selection binding on fake windows: opening by the button, ">>"
// and "<<", OK and every other way out, the window class replaced, the list
// found through its holder after the lists were compacted, and lifetimes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text_source.h"
#include "devices/qv6/user_list_form.h"
#include "tests/devices/qv6/user_table_rig.h"

namespace qv {
namespace {

using test::Fake;
using test::FakeButton;
using test::FakeUserListWindow;
using test::FakeWidget;
using test::NewWidget;
using test::TestAction;
using test::UserTableRig;

// An action whose editor is the user-selection window of another class.
class UsersAction : public TestAction, public IQV6UsersAction {
public:
    // The action keeps its list so it can address that list's snapshot by its own list index.
    UsersAction(VSetting* owner, VMostGlobalUserList* list) : TestAction(owner, list), list_(list) {}
    // The snapshot is saved and restored under this action's current list index, as looked up in
    // the list.
    void SaveUsersSnapshot() override { list_->SaveRefListSnapshot(list_->RefIndexOf(this)); }
    void RestoreUsersSnapshot() override { list_->RestoreRefListSnapshot(list_->RefIndexOf(this)); }
    bool IsActionClean() const override { return IsClean(); }
    // Counts calls, so a test can see that the window marked the action changed.
    void MarkActionChanged() override { ++marked; }
    // Becomes the caption of the action's window.
    std::string UsersHint() const override { return "SMS 1"; }
    // A negative index means the list has let the action go, so the action forgets the list.
    void SetRefIndex(int index) override {
        TestAction::SetRefIndex(index);
        if (index < 0) list_ = nullptr;
    }
    int marked = 0;

private:
    VMostGlobalUserList* list_;
};

struct FormRig : UserTableRig {
    std::shared_ptr<FakeWidget> button = NewWidget();
    VQV6UserList2Form* form = nullptr;

    explicit FormRig(int users) : UserTableRig(users) {
        VQV6UserList* subset = image.layout.notify;
        // Binds the form to the notify subset, which fills both of the first two roles; no action
        // is given. The glyphs are for the pressed and normal button.
        form = Users().MakeView<VQV6UserList2Form>(qv6uw::kWindowClass, subset, subset, nullptr,
                                                    Fake<FakeButton>(button), "GLYPH_USERS_P", "GLYPH_USERS_N");
    }
    VQV6UserList2Form* ActionForm(UsersAction& action, std::shared_ptr<FakeWidget> actionButton) {
        return Users().MakeView<VQV6UserList2Form>("TFormQV6actSMS", &action, &action, &action,
                                                  Fake<FakeButton>(actionButton), "GLYPH_KLIC_PRESSED",
                                                  "GLYPH_KLIC_NORMAL");
    }
    FakeUserListWindow& Window() { return host.Window(); }
    FakeWidget& W(const char* name) { return *Window().W(name); }
    std::vector<int> Members() { return image.layout.notify->Members(); }
    // The commit makes these members the state that leaving the window by any way but OK goes back
    // to.
    void SetMembers(std::vector<int> members) {
        image.layout.SetMembers(image.layout.notify, std::move(members));
        image.settings.RequestCommit();
    }
    // The user selects rows of the available table and presses ">>".
    void Select(std::vector<int> rows) {
        W(qv6uw::kVSTAvailable).SelectRows(rows);
        W(qv6uw::kBtnSelect).FireChange();
    }
};

TEST(UserListForm, SelectedUsersAndOkCommitTheSubsetAndTheButtonFollowsTheWindow) {
    FormRig rig(4);
    // A closed window shows the normal glyph.
    EXPECT_EQ(rig.button->glyph, "GLYPH_USERS_N");
    EXPECT_EQ(rig.button->hint, BuiltInText(U"Zasílat kopie STATUS"));

    rig.button->FireChange();
    ASSERT_TRUE(rig.host.current);
    EXPECT_TRUE(rig.Window().shown);
    EXPECT_TRUE(rig.Window().IsWindowClass(qv6uw::kWindowClass));
    EXPECT_EQ(rig.Window().GetBinding(), rig.form);
    // Focus went to the available table once.
    EXPECT_EQ(rig.Window().focusAvailable, 1);
    EXPECT_TRUE(rig.button->down);
    EXPECT_EQ(rig.button->background, VSetting::ColorRed);
    EXPECT_EQ(rig.button->glyph, "GLYPH_USERS_P");
    EXPECT_EQ(rig.W(qv6uw::kLabelMain).text, BuiltInText(U"Zasílat kopie STATUS"));
    EXPECT_EQ(rig.W(qv6uw::kVSTAvailable).tree.rows, 4);
    // Both arrows stay disabled until rows are selected in their table.
    EXPECT_FALSE(rig.W(qv6uw::kBtnSelect).enabled);
    EXPECT_FALSE(rig.W(qv6uw::kBtnUnselect).enabled);

    rig.Select({1, 3});
    EXPECT_TRUE(rig.W(qv6uw::kBtnSelect).enabled);
    // The members change as soon as ">>" is pressed, before OK.
    EXPECT_EQ(rig.Members(), (std::vector<int>{1, 3}));
    EXPECT_EQ(rig.W(qv6uw::kVSTSelected).tree.rows, 2);
    // Row 1 of the selected tree is user 3, shown by its name.
    EXPECT_EQ(rig.W(qv6uw::kVSTSelected).CellText({1, -1}, 0), "U3");
    // Nothing is committed until OK.
    EXPECT_FALSE(rig.Committed());

    // OK keeps and commits the members, hides the window, detaches the form and restores the
    // button.
    rig.Window().Ok();
    EXPECT_EQ(rig.Members(), (std::vector<int>{1, 3}));
    EXPECT_FALSE(rig.image.layout.notify->IsModified());
    EXPECT_FALSE(rig.Window().shown);
    EXPECT_FALSE(rig.form->IsAttached());
    EXPECT_EQ(rig.Window().GetBinding(), nullptr);
    EXPECT_FALSE(rig.button->down);
    EXPECT_EQ(rig.button->background, kButtonFace);
    EXPECT_EQ(rig.button->glyph, "GLYPH_USERS_N");
    // The window's controls are let go.
    EXPECT_EQ(rig.W(qv6uw::kVSTAvailable).boundTo, nullptr);
    EXPECT_EQ(rig.W(qv6uw::kBtnSelect).boundTo, nullptr);
}

TEST(UserListForm, EveryOtherWayOutLeavesTheListAsItWasAlsoAfterACellEdit) {
    FormRig rig(4);
    rig.SetMembers({2});
    struct Case {
        const char* name;
        bool editCell;
    };
    for (const Case c : {Case{"plain", false}, Case{"after a cell edit", true}}) {
        SCOPED_TRACE(c.name);
        rig.button->FireChange();
        rig.Select({0, 1});
        EXPECT_EQ(rig.Members(), (std::vector<int>{2, 0, 1}));
        if (c.editCell) {
            FakeWidget& table = rig.W(qv6uw::kVSTAvailable);
            // Edits the phone of user 3. Enter commits the edit, and Escape then only leaves the
            // editor.
            table.SelectRows({3});
            rig.W(qv6uw::kBtnEdit).FireChange();
            table.TypeInEditor("999");
            table.EditorKey(KeyEnter);
            table.EditorKey(KeyEscape);
            EXPECT_EQ(rig.User(3).Phone, "999");
            EXPECT_TRUE(rig.Committed());
        }
        // Closing restores the committed members and undoes the ">>". The committed phone edit
        // stays.
        rig.Window().Close();
        EXPECT_EQ(rig.Members(), (std::vector<int>{2}));
        EXPECT_FALSE(rig.image.layout.notify->IsModified());
        EXPECT_FALSE(rig.Users().IsModified());
    }
    // The cell edit itself stays.
    EXPECT_EQ(rig.User(3).Phone, "999");
}

TEST(UserListForm, SelectingAppendsAlsoDuplicatesAndStopsAtAFullList) {
    FormRig rig(3);
    rig.SetMembers({1});
    rig.button->FireChange();
    rig.Select({1});
    EXPECT_EQ(rig.Members(), (std::vector<int>{1, 1}));
    // A double click appends the user under the mouse.
    rig.W(qv6uw::kVSTAvailable).DblClick({2, -1}, 1);
    EXPECT_EQ(rig.Members(), (std::vector<int>{1, 1, 2}));
    // Row 7 has no user when there are 3 users, so nothing is added.
    rig.W(qv6uw::kVSTAvailable).DblClick({7, -1}, 1);
    EXPECT_EQ(rig.Members().size(), 3u);

    // The list is filled to 254 directly, one short of full.
    rig.Users().EditRefListUsers(rig.image.layout.notify->GetRefIndex()).assign(254, 0);
    rig.Select({0, 1, 2});
    // Only the first of the three selected users, user 0, still fits.
    EXPECT_EQ(rig.Members().size(), 255u);
    EXPECT_EQ(rig.Members().back(), 0);
    rig.W(qv6uw::kVSTAvailable).DblClick({1, -1});
    EXPECT_EQ(rig.Members().size(), 255u);
    rig.Window().Close();
}

TEST(UserListForm, UnselectRemovesOnlyTheSelectedOccurrences) {
    FormRig rig(3);
    rig.SetMembers({1, 2, 1, 0});
    rig.button->FireChange();
    FakeWidget& selected = rig.W(qv6uw::kVSTSelected);
    EXPECT_EQ(selected.tree.rows, 4);
    selected.SelectRows({2, 3});
    EXPECT_TRUE(rig.W(qv6uw::kBtnUnselect).enabled);
    rig.W(qv6uw::kBtnUnselect).FireChange();
    // The selected rows are removed by position, so the first occurrence of user 1 stays.
    EXPECT_EQ(rig.Members(), (std::vector<int>{1, 2}));
    EXPECT_EQ(selected.tree.rows, 2);
    EXPECT_FALSE(rig.W(qv6uw::kBtnUnselect).enabled);
    rig.Window().Ok();
    EXPECT_EQ(rig.Members(), (std::vector<int>{1, 2}));
}

TEST(UserListForm, TheSelectedTreeNamesUsersAndHintsWithTheCodeMasked) {
    FormRig rig(4);
    // A user with every field empty shows as "[U3]". A user with no name shows its phone in
    // parentheses.
    rig.Users().EditUsers()[3].Current = {};
    rig.Users().EditUsers()[2].Current.Name.clear();
    rig.Users().EditUsers()[1].Current.Prefix = "Hi";
    rig.Users().Changed(nullptr);
    rig.SetMembers({3, 2, 1});
    rig.button->FireChange();
    FakeWidget& selected = rig.W(qv6uw::kVSTSelected);
    EXPECT_EQ(selected.CellText({0, -1}, 0), "[U3]");
    EXPECT_EQ(selected.CellText({1, -1}, 0), "(102)");
    EXPECT_EQ(selected.CellText({2, -1}, 0), "U1");
    // The hint labels come from the available table's headers.
    rig.W(qv6uw::kVSTAvailable).tree.headers = {"Tel", "Name", "Code", "Prefix"};
    // A code shows as eight asterisks. The Prefix line appears only when the prefix is not empty.
    EXPECT_EQ(selected.Hint({1, -1}), "Tel: 102\r\nName: \r\nCode: ********");
    EXPECT_EQ(selected.Hint({2, -1}), "Tel: 101\r\nName: U1\r\nCode: ********\r\nPrefix: Hi");
    // An empty code shows empty, not masked.
    EXPECT_EQ(selected.Hint({0, -1}), "Tel: \r\nName: \r\nCode: ");
    rig.Window().Close();
}

TEST(UserListForm, AnActionsEditorIsReplacedByThePlainWindowAndBack) {
    FormRig rig(2);
    UsersAction& action = *rig.image.settings.Make<UsersAction>(&rig.Users());
    auto actionButton = NewWidget();
    VQV6UserList2Form* actionForm = rig.ActionForm(action, actionButton);
    EXPECT_EQ(actionButton->glyph, "GLYPH_KLIC_NORMAL");

    // Opening the action's form builds a window of the action's class, with the action's hint as
    // its caption.
    actionButton->FireChange();
    EXPECT_EQ(rig.host.made, 1);
    EXPECT_TRUE(rig.Window().IsWindowClass("TFormQV6actSMS"));
    EXPECT_EQ(rig.Window().caption, "SMS 1");
    EXPECT_EQ(actionButton->glyph, "GLYPH_KLIC_PRESSED");
    rig.Select({1});
    // Selecting marks the action changed.
    EXPECT_GT(action.marked, 0);
    rig.Window().Ok();
    EXPECT_EQ(action.Users(), (std::vector<int>{1}));
    EXPECT_EQ(actionButton->glyph, "GLYPH_KLIC_NORMAL");

    rig.button->FireChange();
    // Switching the class makes a new window, and reopening the same class reuses it.
    EXPECT_EQ(rig.host.made, 2);
    EXPECT_TRUE(rig.Window().IsWindowClass(qv6uw::kWindowClass));
    rig.Window().Close();
    rig.button->FireChange();
    EXPECT_EQ(rig.host.made, 2);  // reused
    rig.Window().Close();

    // Opened again while the plain window is open: it takes the window over.
    rig.button->FireChange();
    // The action's form takes over the open window: a new one is made and the plain form lets go
    // of it and its button.
    actionButton->FireChange();
    EXPECT_EQ(rig.host.made, 3);
    EXPECT_FALSE(rig.form->IsAttached());
    EXPECT_TRUE(actionForm->IsAttached());
    EXPECT_FALSE(rig.button->down);
    rig.Window().Close();
}

TEST(UserListForm, AnEditorOpenedAfterTheListsWereCompactedEditsItsOwnList) {
    FormRig rig(3);
    UsersAction& first = *rig.image.settings.Make<UsersAction>(&rig.Users());
    UsersAction& second = *rig.image.settings.Make<UsersAction>(&rig.Users());
    auto firstButton = NewWidget(), secondButton = NewWidget();
    rig.ActionForm(first, firstButton);
    rig.ActionForm(second, secondButton);
    second.SetUsers({2});
    rig.image.settings.RequestCommit();
    const int before = rig.Users().RefIndexOf(&second);
    // Releasing the first action's list and then laying out compacts the lists, so the second
    // action's index drops.
    first.Release();
    test::Bytes bytes;
    ASSERT_TRUE(rig.image.LayOut(bytes));
    ASSERT_LT(rig.Users().RefIndexOf(&second), before);

    secondButton->FireChange();
    rig.Select({0});
    rig.Window().Ok();
    // The second action's editor appends to its own list after the compaction, and the notify
    // subset stays empty.
    EXPECT_EQ(second.Users(), (std::vector<int>{2, 0}));
    EXPECT_EQ(rig.Members(), (std::vector<int>{}));
}

TEST(UserListForm, ABindingFreedWhileItsWindowIsOpenIsNeverReachedAgain) {
    FormRig rig(2);
    rig.button->FireChange();
    rig.Select({0});
    // Destroying the view while its window is open resets its button and clears the window's
    // binding. Closing afterwards reaches nothing of it.
    rig.Users().DestroyView(rig.form);
    EXPECT_EQ(rig.button->glyph, "GLYPH_USERS_N");
    EXPECT_EQ(rig.Window().GetBinding(), nullptr);
    rig.Window().Close();
    EXPECT_EQ(rig.button->boundTo, nullptr);
}

TEST(UserListForm, WithoutWindowsTheButtonDoesNothing) {
    FormRig rig(2);
    // With no window host, the button opens nothing. The host is put back before the rig is
    // destroyed.
    rig.Users().SetWindows(nullptr);
    rig.button->FireChange();
    EXPECT_FALSE(rig.form->IsAttached());
    EXPECT_FALSE(rig.button->down);
    rig.Users().SetWindows(&rig.windows);
}

// The list goes first (an unplug frees it before the actions): the action's
// binding is freed with it and the action never reaches it.
TEST(UserListForm, TheListFreedBeforeAnActionsBinding) {
    auto rig = std::make_unique<FormRig>(2);
    UsersAction& action = *rig->image.settings.Make<UsersAction>(&rig->Users());
    auto actionButton = NewWidget();
    rig->ActionForm(action, actionButton);
    actionButton->FireChange();
    EXPECT_TRUE(rig->host.IsVisible());
    // Destroying the rig frees the list before the action. The action's button ends unbound.
    rig.reset();
    EXPECT_EQ(actionButton->boundTo, nullptr);
}

}  // namespace
}  // namespace qv
