// The action list binding on fake windows: the buttons' glyphs, adding,
// removing and moving actions, OK and Storno, another list taking the
// window, the action editors with their text, users and tones, and a list
// freed while the window shows it.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controls/sound_queue.h"
#include "core/text_source.h"
#include "devices/qv6/action_list_form.h"
#include "devices/qv6/dtmf_wave.h"
#include "tests/app/scripted_boxes.h"
#include "tests/debug_alerts.h"
#include "tests/devices/qv6/actions_image.h"
#include "tests/devices/qv6/fake_qv6_windows.h"
#include "tests/platform/recording_sound_output.h"

namespace qv {
namespace {

using test::Fake;
using test::FakeButton;
using test::FakeWidget;
using test::NewWidget;

// Builds an action image with one list per id and the given number of users. Each list gets a
// VActionList2Form bound to its own fake button, so buttons[i], forms[i] and List(i) belong
// together. image is declared after the windows, so it is destroyed first and its bindings release
// the windows while they still exist.
struct FormRig {
    // The windows outlive the settings, whose bindings let them go.
    std::vector<std::shared_ptr<const TWaveData>> plays;
    // plays is declared before sound, so it exists when the recording output is given it. Each
    // played wave is appended to it.
    VOrvDXSound sound{std::make_unique<test::RecordingSoundOutput>(plays), [] { return true; }};
    test::FakeUserListWindows editors;
    test::ScriptedBoxes boxes;
    test::FakeActionListWindow window;
    test::FakeChooser kinds, macros;
    TQV6Windows windows{&editors, &boxes, &window, &kinds, &macros, &sound};
    // Held in an optional so that a test can free the lists while the window still shows one.
    std::optional<test::UsersImage> image;
    std::vector<std::shared_ptr<FakeWidget>> buttons;
    std::vector<VActionList2Form*> forms;

    // Users are named "U0", "U1" and so on, with numbers from "100". The image is given the
    // windows before any user or form is made, and it is committed before the forms are attached.
    explicit FormRig(std::vector<std::uint16_t> ids = {1, 2}, int users = 3) {
        image.emplace(test::ActionsShape(ids));
        image->Users().SetWindows(&windows);
        for (int u = 0; u < users; ++u) image->layout.AddUser("U" + std::to_string(u), std::to_string(100 + u), "", "1");
        image->settings.RequestCommit();
        for (VActionList* list : image->layout.lists) {
            buttons.push_back(NewWidget());
            forms.push_back(list->MakeDependant<VActionList2Form>(Fake<FakeButton>(buttons.back())));
        }
    }
    VActionList* List(int i) { return image->layout.lists[static_cast<std::size_t>(i)]; }
    FakeWidget& W(const char* name) { return *window.W(name); }
    FakeWidget& Tree() { return W(qv6al::kVSTActions); }
    FakeWidget& Editor(const char* name) { return *editors.Window().W(name); }
    // Firing a list's button shows the window bound to that list's form.
    void Open(int list) { buttons[static_cast<std::size_t>(list)]->FireChange(); }
    // Adds an action of the kind through the window; its editor opens.
    VAction* Add(int kind) {
        // The kind chooser answers with this index: 0 gives an SMS and 1 a DTMF call. The result
        // is the action the window has bound after the add, or null when the window has no
        // binding.
        kinds.answers = {kind};
        W(qv6al::kBtnAdd).FireChange();
        return window.GetBinding() ? window.GetBinding()->GetBoundAction() : nullptr;
    }
    std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        // Each row is read from column 0 of the top-level node {r, -1}.
        for (int r = 0; r < Tree().tree.rows; ++r) rows.push_back(Tree().CellText({r, -1}, 0));
        return rows;
    }
    std::vector<int> SelectedRows() {
        std::vector<int> rows;
        for (int r = 0; r < Tree().tree.rows; ++r)
            if (Tree().IsSelected({r, -1})) rows.push_back(r);
        return rows;
    }
    // Actions named by their texts, committed.
    void Fill(int list, std::vector<std::string> texts) {
        // The actions are committed, so Storno returns to them.
        for (const std::string& t : texts) test::AddAction(List(list), akSMS, t);
        image->settings.RequestCommit();
    }
    std::vector<std::string> Texts(int list) {
        std::vector<std::string> texts;
        for (int i = 0; i < List(list)->ActionCount(); ++i)
            texts.push_back(static_cast<VActionWithUsers*>(List(list)->ActionAt(i))->Text());
        return texts;
    }
};

// The glyph reads empty with no enabled actions and pressed with a red background while the window
// is open. After OK with an action it reads normal. Disabling the list makes it empty again, even
// though the action remains.
TEST(ActionListForm, TheGlyphTellsEmptyWithActionsAndOpen) {
    FormRig rig;
    FakeWidget& button = *rig.buttons[0];
    EXPECT_EQ(button.glyph, "GLYPH_KLIC_EMPTY");
    EXPECT_EQ(button.hint, "Seznam 1");
    EXPECT_EQ(rig.forms[0]->GetGlyphState(), algEmpty);

    rig.Open(0);
    EXPECT_TRUE(rig.window.shown);
    EXPECT_EQ(rig.window.GetBinding(), rig.forms[0]);
    EXPECT_EQ(button.glyph, "GLYPH_KLIC_PRESSED");
    EXPECT_TRUE(button.down);
    EXPECT_EQ(button.background, VSetting::ColorRed);
    EXPECT_EQ(rig.W(qv6al::kLabelMain).text, " Seznam 1 ");
    EXPECT_EQ(rig.W(qv6al::kCheckEnabled).state, ICheckControl::Checked);
    EXPECT_FALSE(rig.W(qv6al::kBBtnDetails).enabled);

    // Added, edited (its editor window opens) and accepted.
    VAction* sms = rig.Add(0);
    ASSERT_NE(sms, nullptr);
    EXPECT_EQ(sms->Kind(), akSMS);
    EXPECT_EQ(rig.kinds.runs, 1);
    ASSERT_TRUE(rig.editors.current);
    EXPECT_TRUE(rig.editors.Window().shown);
    EXPECT_EQ(rig.editors.Window().ClassName(), "TFormQV6actSMS");
    EXPECT_EQ(rig.editors.Window().caption, BuiltInText(U"Zaslat uživatelům"));
    rig.editors.Window().Ok();
    EXPECT_EQ(rig.Rows(), std::vector<std::string>{BuiltInText(U"SMS pro 0 uživatelů: ")});
    rig.window.Ok();
    EXPECT_FALSE(rig.window.shown);
    EXPECT_EQ(rig.window.GetBinding(), nullptr);
    EXPECT_EQ(button.glyph, "GLYPH_KLIC_NORMAL");
    EXPECT_FALSE(button.down);
    EXPECT_EQ(button.background, kButtonFace);
    // OK on the list window commits it, so the committed actions equal the current ones.
    EXPECT_EQ(rig.List(0)->Committed(), rig.List(0)->Current());

    // Switched off: empty again, though the action stays.
    rig.Open(0);
    rig.W(qv6al::kCheckEnabled).Click(ICheckControl::Unchecked);
    EXPECT_FALSE(rig.List(0)->IsEnabled());
    rig.window.Ok();
    EXPECT_EQ(button.glyph, "GLYPH_KLIC_EMPTY");
    EXPECT_EQ(rig.List(0)->ActionCount(), 1);
    EXPECT_EQ(rig.List(0)->GetCommittedFlags(), 0);
}

// Each run of adjacent selected rows moves one place, past the unselected row beside it, and a run
// at the edge stays. For example, {2,3} up gives the order 0,2,3,1,4 with selection {1,2}.
// Order[i] is the old row now at index i, and focus follows its row. With {1,3} up, focused row 2
// ends at index 3. With all rows selected nothing moves and Moved is false.
TEST(ActionListForm, MovesRunsOfSelectedRowsByOnePlace) {
    struct Case {
        std::vector<int> selected;
        int focused;
        bool up;
        std::vector<int> order;
        std::vector<int> selectedAfter;
        int focusedAfter;
    };
    const Case cases[] = {
        {{2, 3}, 3, true, {0, 2, 3, 1, 4}, {1, 2}, 2},
        {{0, 3}, 0, true, {0, 1, 3, 2, 4}, {0, 2}, 0},
        {{0, 1, 2, 3, 4}, 1, true, {0, 1, 2, 3, 4}, {0, 1, 2, 3, 4}, 1},
        {{1, 3}, 2, true, {1, 0, 3, 2, 4}, {0, 2}, 3},
        {{1, 2}, 2, false, {0, 3, 1, 2, 4}, {2, 3}, 3},
        {{0, 4}, 4, false, {1, 0, 2, 3, 4}, {1, 4}, 4},
        {{3}, 4, false, {0, 1, 2, 4, 3}, {4}, 3},
    };
    for (const Case& c : cases) {
        std::vector<bool> selected(5, false);
        for (const int r : c.selected) selected[static_cast<std::size_t>(r)] = true;
        const TRunMove move = MoveRuns(selected, c.focused, c.up);
        EXPECT_EQ(move.Order, c.order);
        std::vector<int> after;
        for (int r = 0; r < 5; ++r)
            if (move.Selected[static_cast<std::size_t>(r)]) after.push_back(r);
        EXPECT_EQ(after, c.selectedAfter);
        EXPECT_EQ(move.Focused, c.focusedAfter);
        EXPECT_EQ(move.Moved, c.order != std::vector<int>({0, 1, 2, 3, 4}));
    }

    // In the window: the actions move in the current list, the committed
    // one keeps its order until the commit.
    FormRig rig({1}, 1);
    rig.Fill(0, {"A0", "A1", "A2", "A3", "A4"});
    rig.Open(0);
    rig.Tree().SelectRows({2, 3});
    EXPECT_TRUE(rig.W(qv6al::kBBtnMoveUp).enabled);
    EXPECT_TRUE(rig.W(qv6al::kBBtnMoveDown).enabled);
    rig.W(qv6al::kBBtnMoveUp).FireChange();
    EXPECT_EQ(rig.Texts(0), (std::vector<std::string>{"A0", "A2", "A3", "A1", "A4"}));
    EXPECT_EQ(rig.SelectedRows(), (std::vector<int>{1, 2}));
    EXPECT_EQ(rig.Rows()[1], BuiltInText(U"SMS pro 0 uživatelů: A2"));
    rig.Tree().SelectRows({0, 3});
    rig.W(qv6al::kBBtnMoveUp).FireChange();
    EXPECT_EQ(rig.Texts(0), (std::vector<std::string>{"A0", "A2", "A1", "A3", "A4"}));
    EXPECT_EQ(rig.SelectedRows(), (std::vector<int>{0, 2}));
    rig.Tree().SelectRows({0, 1});
    // The run {0,1} touches the top, so Move up is disabled.
    EXPECT_FALSE(rig.W(qv6al::kBBtnMoveUp).enabled);
    rig.window.Cancel();
    EXPECT_EQ(rig.Texts(0), (std::vector<std::string>{"A0", "A1", "A2", "A3", "A4"}));
}

TEST(ActionListForm, StornoBringsBackWhatWasRemovedAndDropsWhatWasAdded) {
    FormRig rig({1}, 1);
    rig.Fill(0, {"A0", "A1", "A2"});
    rig.Open(0);

    // An added action removed again: freed at once.
    VAction* added = rig.Add(1);
    ASSERT_NE(added, nullptr);
    // Closed after Add has returned, the editor leaves the new action in the list, which now owns
    // four.
    rig.editors.Window().Close();
    EXPECT_EQ(rig.List(0)->OwnedCount(), 4);
    rig.Tree().SelectRows({3});
    // The uncommitted action is freed at once when removed, so three are owned again.
    rig.W(qv6al::kBtnRem).FireChange();
    EXPECT_EQ(rig.List(0)->OwnedCount(), 3);
    EXPECT_EQ(rig.Tree().tree.rows, 3);

    // A committed one removed: it stays for Storno.
    rig.Tree().SelectRows({1});
    // A committed action removed is still owned, three in all, so Storno can bring it back.
    rig.W(qv6al::kBtnRem).FireChange();
    EXPECT_EQ(rig.Texts(0), (std::vector<std::string>{"A0", "A2"}));
    EXPECT_EQ(rig.List(0)->OwnedCount(), 3);
    rig.window.Cancel();
    EXPECT_EQ(rig.Texts(0), (std::vector<std::string>{"A0", "A1", "A2"}));
    EXPECT_EQ(rig.List(0)->OwnedCount(), 3);
    EXPECT_EQ(rig.List(0)->Current().size(), 3u);
    EXPECT_EQ(rig.forms[0]->GetBoundAction(), nullptr);
    EXPECT_EQ(rig.buttons[0]->glyph, "GLYPH_KLIC_NORMAL");

    // Removed and accepted: gone.
    rig.Open(0);
    rig.Tree().SelectRows({0, 2});
    // Removing rows 0 and 2 and accepting leaves A1 as the only owned action.
    rig.W(qv6al::kBtnRem).FireChange();
    rig.window.Ok();
    EXPECT_EQ(rig.Texts(0), std::vector<std::string>{"A1"});
    EXPECT_EQ(rig.List(0)->OwnedCount(), 1);
}

// A new action whose first editor is left other than by OK (Storno, Escape
// or the close box all close it so) was never added: the list, its rows,
// the row in focus and the bytes laid out are as before. OK keeps it; Storno in the editor of an action already
// there keeps that one.
TEST(ActionListForm, CancelInANewActionsEditorAddsNothing) {
    // Runs over an empty list and a list of two, each with an SMS and a DTMF call.
    for (const std::vector<std::string>& texts : {std::vector<std::string>{}, std::vector<std::string>{"A0", "A1"}}) {
        for (const int kind : {0, 1}) {
            SCOPED_TRACE(std::string(kind == 0 ? "SMS" : "DTMF call") + (texts.empty() ? ", an empty list" : ""));
            const int n = static_cast<int>(texts.size());
            FormRig rig({1}, 1);
            rig.Fill(0, texts);
            std::vector<std::uint8_t> before;
            ASSERT_TRUE(rig.image->LayOut(before));
            // What the memory counter shows: the layout as it stands, uncommitted.
            const auto used = [&rig] {
                rig.image->image.BuildLayout(true, false);
                return rig.image->image.GetConfigLength();
            };
            rig.Open(0);
            if (n > 0) rig.Tree().SelectRows({0});
            VAction* const focused = rig.forms[0]->GetBoundAction();

            // The editor is closed during its own modal run, as Storno, Escape or the close box
            // do.
            rig.editors.whileModal = [](test::FakeUserListWindow& editor) { editor.Close(); };
            rig.Add(kind);
            EXPECT_EQ(rig.editors.Window().modalRuns, 1);
            EXPECT_EQ(rig.Texts(0), texts);
            EXPECT_EQ(rig.List(0)->OwnedCount(), n);
            EXPECT_EQ(rig.Tree().tree.rows, n);
            // Focus stays on row 0, or on {-1, -1} when there are no rows.
            EXPECT_EQ(rig.Tree().tree.focused, (TTreeNode{n > 0 ? 0 : -1, -1}));
            EXPECT_EQ(rig.SelectedRows(), n > 0 ? std::vector<int>{0} : std::vector<int>{});
            EXPECT_EQ(rig.forms[0]->GetBoundAction(), focused);
            EXPECT_EQ(used(), static_cast<int>(before.size()));
            std::vector<std::uint8_t> after;
            ASSERT_TRUE(rig.image->LayOut(after));
            EXPECT_EQ(after, before);
            rig.window.Ok();
            EXPECT_EQ(rig.Texts(0), texts);
            ASSERT_TRUE(rig.image->LayOut(after));
            EXPECT_EQ(after, before);

            // Accepted, even unedited: added.
            rig.Open(0);
            // Accepting the new action's editor keeps the action, even with nothing edited.
            rig.editors.whileModal = [](test::FakeUserListWindow& editor) { editor.Ok(); };
            VAction* added = rig.Add(kind);
            ASSERT_NE(added, nullptr);
            EXPECT_EQ(rig.List(0)->ActionCount(), n + 1);

            // Its editor opened again and cancelled: it stays.
            rig.editors.whileModal = [](test::FakeUserListWindow& editor) { editor.Close(); };
            // Reopening the editor of the action just added and closing it keeps the action at
            // index n.
            rig.W(qv6al::kBBtnDetails).FireChange();
            EXPECT_EQ(rig.List(0)->ActionCount(), n + 1);
            EXPECT_EQ(rig.List(0)->ActionAt(n), added);
            rig.window.Ok();
            EXPECT_EQ(rig.List(0)->Committed().size(), static_cast<std::size_t>(n + 1));
        }
    }
}

// Opening list 1 while list 0 is shown commits list 0 and releases its button. The window is then
// shown a second time, bound to list 1. Storno there leaves list 0 and its DTMF action as they
// are.
TEST(ActionListForm, AnotherListTakesTheWindowAndTheFirstKeepsItsEdits) {
    FormRig rig;
    rig.Open(0);
    VAction* dtmf = rig.Add(1);
    ASSERT_NE(dtmf, nullptr);
    rig.editors.Window().Close();
    EXPECT_TRUE(rig.buttons[0]->down);

    rig.Open(1);
    EXPECT_EQ(rig.window.GetBinding(), rig.forms[1]);
    EXPECT_EQ(rig.window.shows, 2);
    EXPECT_EQ(rig.W(qv6al::kLabelMain).text, " Seznam 2 ");
    EXPECT_FALSE(rig.forms[0]->IsShown());
    EXPECT_EQ(rig.forms[0]->GetBoundAction(), nullptr);
    // The first list committed itself, and its buttons came up.
    EXPECT_EQ(rig.List(0)->Committed(), rig.List(0)->Current());
    EXPECT_FALSE(rig.buttons[0]->down);
    EXPECT_EQ(rig.buttons[0]->glyph, "GLYPH_KLIC_NORMAL");
    EXPECT_TRUE(rig.buttons[1]->down);
    EXPECT_EQ(rig.buttons[1]->glyph, "GLYPH_KLIC_PRESSED");
    EXPECT_EQ(rig.Tree().tree.rows, 0);

    // Storno on the second list leaves the first as it is.
    rig.window.Cancel();
    EXPECT_EQ(rig.List(0)->ActionCount(), 1);
    EXPECT_EQ(rig.List(0)->ActionAt(0), dtmf);
    EXPECT_FALSE(rig.buttons[1]->down);
    EXPECT_EQ(rig.buttons[1]->glyph, "GLYPH_KLIC_EMPTY");

    // A second button of the first list follows the first one.
    const auto second = NewWidget();
    rig.forms[0]->SetSecondButton(Fake<FakeButton>(second));
    EXPECT_EQ(second->glyph, "GLYPH_KLIC_NORMAL");
    rig.forms[0]->SetEnabled(false);
    EXPECT_FALSE(second->enabled);
    EXPECT_FALSE(rig.buttons[0]->enabled);
    rig.forms[0]->SetEnabled(true);
    second->FireChange();
    EXPECT_TRUE(second->down);
    EXPECT_TRUE(rig.buttons[0]->down);
    EXPECT_EQ(rig.buttons[0]->glyph, "GLYPH_KLIC_PRESSED");
}

// Typed text is stored with its diacritics dropped. Users picked as rows {2,0} are stored as
// {0,2}. The editor's OK leaves the committed text empty until the list itself is accepted.
// Reopening and closing restores the text and users. The third modal run comes from the double
// click.
TEST(ActionListForm, TheSmsEditorEditsTheTextAndUsersUntilTheListIsAccepted) {
    FormRig rig;
    rig.Open(0);
    auto* sms = static_cast<VActionWithUsers*>(rig.Add(0));
    ASSERT_NE(sms, nullptr);
    FakeWidget& memo = rig.Editor(qv6ae::kMemo1);
    EXPECT_TRUE(memo.enabled);
    EXPECT_EQ(rig.Editor(qv6uw::kLabelMain).text, "SMS text:");
    memo.Type(BuiltInText(U"Kouř v hale"));
    EXPECT_EQ(sms->Text(), "Kour v hale");
    EXPECT_EQ(memo.color, VSetting::ColorRed);
    rig.Editor(qv6uw::kVSTAvailable).SelectRows({2, 0});
    rig.Editor(qv6uw::kBtnSelect).FireChange();
    EXPECT_EQ(sms->Users(), (std::vector<int>{0, 2}));
    // OK commits the configuration, but not the list an editor is open on.
    rig.editors.Window().Ok();
    EXPECT_EQ(sms->Text(), "Kour v hale");
    EXPECT_EQ(sms->CommittedText(), "");
    EXPECT_FALSE(memo.enabled);
    EXPECT_EQ(rig.Rows()[0], BuiltInText(U"SMS pro 2 uživatelů: Kour v hale"));

    // Opened again by "Upravit" and left with Storno: as before it opened.
    rig.W(qv6al::kBBtnDetails).FireChange();
    EXPECT_TRUE(rig.editors.Window().shown);
    EXPECT_EQ(memo.text, "Kour v hale");
    memo.Type("Jiny text");
    rig.Editor(qv6uw::kVSTSelected).SelectRows({0});
    rig.Editor(qv6uw::kBtnUnselect).FireChange();
    rig.editors.Window().Close();
    EXPECT_EQ(sms->Text(), "Kour v hale");
    EXPECT_EQ(sms->Users(), (std::vector<int>{0, 2}));

    rig.window.Ok();
    EXPECT_EQ(sms->CommittedText(), "Kour v hale");
    EXPECT_FALSE(sms->IsModified());
    // The double click opens it too.
    rig.Open(0);
    rig.Tree().DblClick({0, -1});
    EXPECT_TRUE(rig.editors.Window().shown);
    EXPECT_EQ(rig.editors.Window().modalRuns, 3);
    rig.editors.Window().Close();
}

// "1p2x" is stored as "1,2". Play records one wave of six blocks and registers "AudioLoop1". After
// the editor's OK, Play is disabled and firing it adds no wave.
TEST(ActionListForm, TheDtmfEditorPlaysTheStoredTones) {
    FormRig rig;
    rig.Open(0);
    auto* dtmf = static_cast<VActionDTMF*>(rig.Add(1));
    ASSERT_NE(dtmf, nullptr);
    EXPECT_EQ(rig.editors.Window().ClassName(), "TFormQV6actDTMF");
    FakeWidget& play = rig.Editor(qv6ae::kBBtnPlay);
    EXPECT_TRUE(play.enabled);
    rig.Editor(qv6ae::kMemo2).Type("1p2x");
    EXPECT_EQ(dtmf->Text(), "1,2");
    play.FireChange();
    ASSERT_EQ(rig.plays.size(), 1u);
    EXPECT_EQ(rig.plays[0]->Frames(), 6u * kDtmfBlockFrames);
    ASSERT_NE(rig.sound.Sound("AudioLoop1"), nullptr);
    rig.editors.Window().Ok();
    EXPECT_FALSE(play.enabled);
    play.FireChange();
    EXPECT_EQ(rig.plays.size(), 1u);
}

TEST(ActionListForm, MacrosSelectTheirChannelDigit) {
    struct Case {
        int row;
        int caret;
        TMacroSelection selection;
    };
    // Start counts from the caret. For example, the channel digit at index 5 of "[DOUT1 VALUE]"
    // with the caret at 3 selects {3+5, 1}. The rows of 4 and 5 give a length of 0.
    for (const Case c : {Case{3, 3, {8, 1}}, Case{0, 0, {4, 1}}, Case{2, 10, {15, 1}}, Case{4, 2, {10, 0}},
                         Case{5, 0, {9, 0}}}) {
        const TMacroSelection s = MacroSelection(c.caret, QV6Macros[static_cast<std::size_t>(c.row)]);
        EXPECT_EQ(s.Start, c.selection.Start) << c.row;
        EXPECT_EQ(s.Length, c.selection.Length) << c.row;
    }
    EXPECT_EQ(QV6Macros[3].Text, "[DOUT1 VALUE]");
    EXPECT_EQ(QV6Macros[3].Text.substr(5, 1), "1");
}

// With no list shown, each of the four handlers raises one debug alert, and none runs the chooser
// or changes the actions.
TEST(ActionListForm, HandlersOfAListNotShownChangeNothing) {
    FormRig rig;
    rig.Fill(0, {"A"});
    {
        test::ExpectDebugAlerts alerts(4);
        rig.forms[0]->AddClick();
        rig.forms[0]->RemoveClick();
        rig.forms[0]->MoveUpClick();
        rig.forms[0]->MoveDownClick();
    }
    EXPECT_EQ(rig.kinds.runs, 0);
    EXPECT_EQ(rig.Texts(0), std::vector<std::string>{"A"});

    // A cancelled choice adds nothing.
    rig.Open(0);
    // An answer of -1 from the chooser adds no action and opens no editor.
    rig.kinds.answers = {-1};
    rig.W(qv6al::kBtnAdd).FireChange();
    EXPECT_EQ(rig.List(0)->ActionCount(), 1);
    EXPECT_FALSE(rig.editors.current);
}

// Freeing the image while list 0 is shown with an uncommitted action unbinds and hides the window.
// It also releases and unbinds the button and the window's widgets.
TEST(ActionListForm, AListFreedWhileShownLetsTheWindowGoUncommitted) {
    FormRig rig;
    rig.Open(0);
    rig.Add(0);
    rig.editors.Window().Close();
    ASSERT_TRUE(rig.window.shown);
    rig.image.reset();
    EXPECT_EQ(rig.window.GetBinding(), nullptr);
    EXPECT_EQ(rig.window.GetList(), nullptr);
    EXPECT_FALSE(rig.window.shown);
    EXPECT_FALSE(rig.buttons[0]->down);
    EXPECT_EQ(rig.buttons[0]->boundTo, nullptr);
    EXPECT_EQ(rig.W(qv6al::kVSTActions).boundTo, nullptr);
    EXPECT_EQ(rig.W(qv6al::kBBtnDetails).boundTo, nullptr);
}

}  // namespace
}  // namespace qv
