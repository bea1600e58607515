// The user-list window offscreen: moving users between the trees, copy and
// paste of selection lines, the owner notification, moving between
// selections without the close-attach chain running twice, the queued start
// of an edit, and the window outliving the settings.
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

#include "core/gui/qt_text.h"
#include "core/message_box.h"
#include "settings/byte_strings.h"
#include "settings/channel_groups.h"
#include "settings/global_users.h"
#include "settings/gui/control_adapters.h"
#include "settings/gui/global_user_list_window.h"
#include "settings/gui/user_list_window.h"
#include "settings/user_lists.h"
#include "tests/core/gui/qt_app.h"
#include "tests/settings/fake_services.h"
#include "tests/settings/list_graph.h"

QV_QT_APP("screen_1024x740.json");

namespace qv {
namespace {

using Entries = std::vector<std::uint8_t>;

// Records each message text in shown, in call order, and answers IDOK without showing anything, so
// a test can check what the window would have told the user.
struct FakeMessages : IMessageBox {
    int MessageBox(const std::string& text, unsigned) override {
        shown.push_back(text);
        return IDOK;
    }
    std::vector<std::string> shown;
};

// Each test starts with five users, the lh editor attached and shown in the form, and the hl
// editor made but left detached. The form is registered in windows before ShowEditor runs, and the
// first test checks that the form then shows lh with all five users.
class UserListWindow : public ::testing::Test {
protected:
    UserListWindow() {
        graph = std::make_unique<test::ListGraph>(services);
        graph->top.SetListWindows(&windows);
        windows.FormUserList = &form;
        // User u is named "user<u>" with phone 100+u, so user 2 is "user2" with phone "102".
        for (int u = 0; u < 5; ++u) {
            graph->users->AddNewUser();
            graph->users->SetCurrentText(u, ufName, "user" + std::to_string(u));
            graph->users->SetCurrentText(u, ufPhone, std::to_string(100 + u));
        }
        lhEditor = graph->lh->MakeEditor();
        hlEditor = graph->hl->MakeEditor();
        lhEditor->Attach(true);
        // The owner callback appends each notification; showing appends true, so lhHeard is
        // already {true} when a test begins.
        lhEditor->ShowEditor([this](bool taken) { lhHeard.push_back(taken); });
    }
    // Selects whole rows of the selection tree by position, not by user index, so the same user
    // can be picked at two rows when it is listed twice.
    void SelectInVST2(const std::vector<int>& rows) {
        form.VST2->clearSelection();
        for (int r : rows) {
            form.VST2->selectionModel()->select(form.VST2->model()->index(r, 0),
                                                QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
    std::string Clipboard() const { return FromQString(QApplication::clipboard()->text()); }

    // Outlives the settings: a going binding closes the window, whose owner
    // hears it.
    std::vector<bool> lhHeard;
    test::FakeServices services;
    TListWindows windows;
    FakeMessages messages;
    TFormUserList form{&windows, &messages};
    // Declared after form and windows, so it is destroyed before them and the window has to cope
    // with its settings going first, as the last test also forces with graph.reset().
    std::unique_ptr<test::ListGraph> graph;
    VUserList2VTV* lhEditor = nullptr;
    VUserList2VTV* hlEditor = nullptr;
};

TEST_F(UserListWindow, ButtonsMoveUsersBetweenTheTrees) {
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.GetModel(), graph->lh);
    EXPECT_EQ(form.VST->model()->rowCount(), 5);
    EXPECT_EQ(form.VST->model()->index(2, 0).data().toString(), "user2");

    // Adding all twice appends the five users twice, duplicates kept: row 6 of the selection tree
    // is entry 1, user1, whose phone column reads "101".
    form.BtnAddAll->click();
    form.BtnAddAll->click();
    EXPECT_EQ(graph->lh->Entries(), (Entries{0, 1, 2, 3, 4, 0, 1, 2, 3, 4}));
    EXPECT_EQ(form.VST2->model()->rowCount(), 10);
    EXPECT_EQ(form.VST2->model()->index(6, 1).data().toString(), "101");

    form.BtnRemAll->click();
    EXPECT_EQ(graph->lh->Entries(), Entries{});
    // Rows 1 and 3 of {0, 1, 2, 3, 4} are users 1 and 3, leaving {0, 2, 4}.
    form.BtnAddAll->click();
    SelectInVST2({1, 3});
    form.BtnRemSel->click();
    EXPECT_EQ(graph->lh->Entries(), (Entries{0, 2, 4}));

    // Users 1 and 3 picked in the users tree are appended after the existing entries, not merged
    // into them.
    form.VST->selectionModel()->select(form.VST->model()->index(1, 0), QItemSelectionModel::Select);
    form.VST->selectionModel()->select(form.VST->model()->index(3, 0), QItemSelectionModel::Select);
    form.BtnAddSel->click();
    EXPECT_EQ(graph->lh->Entries(), (Entries{0, 2, 4, 1, 3}));

    form.BtnAdd->click();
    EXPECT_EQ(graph->users->UserCount(), 6);
    EXPECT_EQ(form.VST->model()->rowCount(), 6);
}

TEST_F(UserListWindow, CopyAndPasteExchangeLinesOfExistingUsers) {
    form.BtnAddAll->click();
    SelectInVST2({1, 3});
    ASSERT_TRUE(form.BtnCopy->isEnabled());
    // Each selected row becomes one CRLF-ended line of tab-separated fields, name and phone first.
    form.BtnCopy->click();
    EXPECT_EQ(Clipboard(), "user1\t101\t\t4852\r\nuser3\t103\t\t4852\r\n");

    // Into the other selection; a line naming nobody is ignored, LF-only
    // lines and a last line without an end count.
    hlEditor->Attach(true);
    // Of the three lines only user1 and user3 name existing users, so hl gets {1, 3}, no user is
    // created and no message is shown.
    QApplication::clipboard()->setText("user1\t101\t\t4852\nnobody\t1\t\t4852\nuser3\t103\t\t4852");
    form.BtnPaste->click();
    EXPECT_EQ(graph->hl->Entries(), (Entries{1, 3}));
    EXPECT_EQ(graph->users->UserCount(), 5);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(UserListWindow, CopyAndPasteWithoutASelectionOnlyShowTheError) {
    // Closing drops the form's model; a paste then only reports the error once, and neither the
    // selection nor the clipboard changes.
    form.close();
    ASSERT_EQ(form.GetModel(), nullptr);
    QApplication::clipboard()->setText("user1\t101\t\t4852\r\n");
    form.BtnPaste->click();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(ToQString(messages.shown[0]), QString::fromUtf8("Tenhle formulář neměl být vůbec vidět, model=nil."));
    EXPECT_EQ(graph->lh->Entries(), Entries{});
    EXPECT_EQ(Clipboard(), "user1\t101\t\t4852\r\n");
}

TEST_F(UserListWindow, ClosingAndMovingOnTellTheOwnerAndTheBindingOnce) {
    EXPECT_EQ(lhHeard, (std::vector<bool>{true}));
    EXPECT_TRUE(lhEditor->IsAttached());

    // Another selection: the first binding lets go, its owner pops up.
    hlEditor->EditClick();
    EXPECT_EQ(form.GetModel(), graph->hl);
    EXPECT_FALSE(lhEditor->IsAttached());
    EXPECT_TRUE(hlEditor->IsAttached());
    // The first owner hears false exactly once when hl takes the window; a second false would mean
    // the close-attach chain ran twice.
    EXPECT_EQ(lhHeard, (std::vector<bool>{true, false}));
    EXPECT_TRUE(form.isVisible());

    // Escape in the selection tree closes the whole window, which detaches hl and leaves the users
    // tree empty.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(form.VST2, &escape);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.GetModel(), nullptr);
    EXPECT_FALSE(hlEditor->IsAttached());
    EXPECT_EQ(form.VST->model()->rowCount(), 0);
}

TEST_F(UserListWindow, TheRowButtonIsDownWhileTheWindowShowsItsList) {
    form.close();
    VSVBA_ZeltString* name = graph->top.Make<VSVBA_ZeltString>();
    TEepSettingList elements(services);
    // A digital input whose two user lists are lh and hl; each of its bound row buttons is down
    // only while the form shows that button's list.
    auto* input = elements.Make<VOneDigInput>(
        0, nullptr, nullptr, nullptr, name, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
        std::array<VSettingBit2Check*, 8>{}, std::array<std::uint8_t, 3>{1, 2, 4},
        std::array<VSettingBit2TComboIndex*, 8>{}, "din0", graph->lh, graph->hl, nullptr, nullptr, nullptr, nullptr);
    QToolButton lhButton, hlButton;
    VOneDigInput::TRow row;
    row.UsersLH = ButtonOf(&lhButton);
    row.UsersHL = ButtonOf(&hlButton);
    input->BindControls(std::move(row));
    EXPECT_FALSE(lhButton.isChecked());

    lhButton.click();
    EXPECT_TRUE(lhButton.isChecked());
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.GetModel(), graph->lh);

    // Switching to hl raises the lh button without closing the window.
    hlButton.click();
    EXPECT_FALSE(lhButton.isChecked());
    EXPECT_TRUE(hlButton.isChecked());
    EXPECT_EQ(form.GetModel(), graph->hl);

    form.BtnOk->click();
    EXPECT_FALSE(hlButton.isChecked());
    EXPECT_FALSE(form.isVisible());
    // The buttons are declared after elements and so are destroyed before the input; binding an
    // empty row first leaves the input without pointers to them.
    input->BindControls({});
}

TEST_F(UserListWindow, EditingStartsWhenTheQueuedCallRuns) {
    // Queues the start of an edit at row 2, column 1 of the users tree; no editor opens until the
    // event loop runs.
    form.PostEdit(2, 1);
    auto editing = [this] {
        for (const QLineEdit* edit : form.VST->findChildren<QLineEdit*>()) {
            if (edit->isVisible()) return true;
        }
        return false;
    };
    EXPECT_FALSE(editing());
    ASSERT_TRUE(test::RunLoopUntil(editing));
    EXPECT_EQ(form.VST->currentIndex().row(), 2);
    EXPECT_EQ(form.VST->currentIndex().column(), 1);
    EXPECT_TRUE(form.BtnEdit->isEnabled());
}

// Frees the settings while the window shows lh with a selected row; the form then has no model and
// no rows, and its buttons and close run against nothing.
TEST_F(UserListWindow, TheWindowShowsNothingOnceTheSettingsAreFreed) {
    form.BtnAddAll->click();
    SelectInVST2({0});
    graph.reset();
    EXPECT_EQ(form.GetModel(), nullptr);
    EXPECT_EQ(form.VST->model()->rowCount(), 0);
    form.BtnAddAll->click();
    form.BtnRemAll->click();
    form.BtnAdd->click();
    form.close();
}

// Destroying the window sets its own entry in TListWindows back to null.
TEST(UserListWindowInstance, ClearsItsOwnEntryWhenItGoes) {
    TListWindows windows;
    auto form = std::make_unique<TFormUserList>(&windows, nullptr);
    windows.FormUserList = form.get();
    form.reset();
    EXPECT_EQ(windows.FormUserList, nullptr);
}

// The owner hears true after SetOwner on the already shown window and false when Escape hides it;
// the clicks on Rem, RemAll and Paste add nothing to what it hears.
TEST(GlobalUserListWindow, HasAnOwnerAndClosesButOtherwiseDoesLittle) {
    TListWindows windows;
    auto form = std::make_unique<TFormGlobalUserList>(&windows);
    windows.FormGlobalUserList = form.get();
    std::vector<bool> heard;
    form->show();
    form->SetOwner([&heard](bool taken) { heard.push_back(taken); });
    EXPECT_FALSE(form->EditPhone->isEnabled());
    form->BtnAdd->click();
    EXPECT_TRUE(form->EditPhone->isEnabled());
    for (QPushButton* inert : {form->BtnRem, form->BtnRemAll, form->BtnPaste}) inert->click();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(form->VST, &escape);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));
    form.reset();
    EXPECT_EQ(windows.FormGlobalUserList, nullptr);
}

}  // namespace
}  // namespace qv
