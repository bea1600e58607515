// The analogue input window on fake controls: an input at its defaults,
// adding and removing states and points, the transition's edits and its
// action list buttons, the kind, leaving an input and an input freed while
// shown.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/format_settings.h"
#include "core/text_source.h"
#include "devices/qv6/action_list_form.h"
#include "devices/qv6/ain7_form.h"
#include "tests/app/scripted_boxes.h"
#include "tests/debug_alerts.h"
#include "tests/devices/qv6/actions_image.h"
#include "tests/devices/qv6/ain7_image.h"
#include "tests/devices/qv6/fake_ain7_window.h"
#include "tests/devices/qv6/fake_qv6_windows.h"

namespace qv {
namespace {

using test::Fake;
using test::FakeButton;
using test::FakeWidget;
using test::NewWidget;

// Stands for the user typing: the change handler reads the widget's text, so the text must be set
// first.
void Type(FakeWidget& widget, const std::string& text) {
    widget.text = text;
    widget.FireChange();
}

// Members are destroyed in reverse order, so ain and users, declared after the windows, go first
// and let the windows go.
struct WindowRig {
    // The windows outlive the settings, whose bindings let them go.
    test::ScriptedBoxes boxes;
    test::FakeAnaIn7Window window{&boxes};
    test::FakeUserListWindows editors;
    test::FakeActionListWindow lists;
    test::FakeChooser kinds, macros;
    TQV6Windows windows{&editors, &boxes, &lists, &kinds, &macros, nullptr, &window};
    std::optional<test::UsersImage> users;
    // Input 0's six action list forms, one per list 0x8000 to 0x8500.
    // TheFocusedTransitionOwnsTheListButtons shows that transition t opens lists[2t] for up and
    // lists[2t+1] for down, which covers three transitions.
    std::array<VActionList2Form*, 6> forms{};
    std::optional<test::Ain7Image> ain;
    std::vector<std::shared_ptr<FakeWidget>> details;
    ScopedFormatSettings keepFormat;

    WindowRig() {
        // Every expected number text ("0,00", "1,5", "327,66") uses ',' as the decimal separator.
        FormatSettings().DecimalSeparator = ',';
        users.emplace(test::ActionsShape({0x8000, 0x8100, 0x8200, 0x8300, 0x8400, 0x8500}));
        users->Users().SetWindows(&windows);
        for (std::size_t i = 0; i < forms.size(); ++i) {
            forms[i] = users->layout.lists[i]->MakeDependant<VActionList2Form>(nullptr);
        }
        // Two inputs; only input 0 gets the list bindings.
        ain.emplace(2, forms);
        ain->tables->SetWindows(&windows);
        for (int i = 0; i < 2; ++i) {
            details.push_back(NewWidget());
            // Only the details button is bound. Firing its change opens the input, as Open does.
            Input(i).record->BindFrameControls(nullptr, nullptr, nullptr, nullptr, nullptr,
                                               Fake<FakeButton>(details.back()));
        }
        // Commits the built values and refreshes, so the controls start from the committed state.
        ain->settings.RequestCommit();
        ain->settings.Refresh();
    }
    test::Ain7Image::Input& Input(int i) { return ain->inputs[static_cast<std::size_t>(i)]; }
    void Open(int i) { details[static_cast<std::size_t>(i)]->FireChange(); }
    FakeWidget& W(const char* name) { return window[name]; }
    FakeWidget& LevStat() { return W(qv7ai::kVSTLevStat); }
    FakeWidget& Linear() { return W(qv7ai::kVSTLinear); }
    // Rows alternate state, transition, state, so transition t is row 2t+1 and state s is row 2s.
    void Focus(int row) { LevStat().SelectNode({row, -1}); }
    // Reads column 0 of each row: state names, or the text of a transition row.
    std::vector<std::string> LevStatRows() {
        std::vector<std::string> rows;
        for (int r = 0; r < LevStat().tree.rows; ++r) rows.push_back(LevStat().CellText({r, -1}, 0));
        return rows;
    }
};

// An input starts with one state and no transition. The tree has one row, showing a gray
// placeholder for the empty name, and the linear table has two points.
TEST(Ain7Window, AnInputAtItsDefaults) {
    WindowRig rig;
    rig.Open(0);
    EXPECT_TRUE(rig.window.shown);
    EXPECT_EQ(rig.Input(0).record, rig.window.ShownInput());
    EXPECT_TRUE(rig.details[0]->down);
    EXPECT_EQ("GLYPH_KLIC_PRESSED", rig.details[0]->glyph);

    EXPECT_EQ(std::vector<std::string>{BuiltInText(U"(prázdné jméno)")}, rig.LevStatRows());
    EXPECT_EQ(clGrayText, rig.LevStat().CellColor({0, -1}, 0));
    FakeWidget& linear = rig.Linear();
    ASSERT_EQ(2, linear.tree.rows);
    EXPECT_EQ("0,00", linear.CellText({0, -1}, qv7ai::lcRaw));
    EXPECT_EQ("10,00", linear.CellText({1, -1}, qv7ai::lcRaw));
    EXPECT_EQ("V", linear.tree.headers[qv7ai::lcUnit]);
    for (int row : {0, 1}) {
        // The raw values of the two end points are gray and can't be edited; their user values
        // can.
        EXPECT_FALSE(linear.tree.events.OnEditing({row, -1}, qv7ai::lcRaw));
        EXPECT_TRUE(linear.tree.events.OnEditing({row, -1}, qv7ai::lcUser));
        EXPECT_EQ(clGrayText, linear.CellColor({row, -1}, qv7ai::lcRaw));
    }
    // A state row: the transition controls are off.
    EXPECT_TRUE(rig.W(qv7ai::kEditStateName1).enabled);
    EXPECT_FALSE(rig.W(qv7ai::kEditLevel).enabled);
    EXPECT_FALSE(rig.W(qv7ai::kAInActionUp).enabled);
    // Naming the state.
    Type(rig.W(qv7ai::kEditStateName1), "cold");
    EXPECT_EQ(std::vector<std::string>{"cold"}, rig.ain->tables->Names(0));
    EXPECT_EQ(std::vector<std::string>{"cold"}, rig.LevStatRows());
}

TEST(Ain7Window, StatesAndPointsAreAddedAndRemoved) {
    WindowRig rig;
    rig.Input(0).format->LoadValue(2);
    rig.ain->settings.RequestCommit();
    rig.ain->settings.Refresh();
    rig.Open(0);
    // Three adds take one state to four. That gives 4 states and 3 transitions, 7 rows, and four
    // is the most, so Add is disabled.
    for (int i = 0; i < 3; ++i) rig.W(qv7ai::kSBtnLevelAdd).FireChange();
    EXPECT_EQ(7, rig.LevStat().tree.rows);
    EXPECT_FALSE(rig.W(qv7ai::kSBtnLevelAdd).enabled);
    const std::string kuku = BuiltInText(U"kuku!");
    // The first state keeps its empty name; each added state gets the same default name.
    EXPECT_EQ((std::vector<std::string>{"", kuku, kuku, kuku}), rig.ain->tables->Names(0));
    EXPECT_EQ(4, rig.Input(0).count->GetValue());
    rig.Focus(5);
    EXPECT_EQ("327,66", rig.W(qv7ai::kEditLevel).text);
    EXPECT_EQ("0,01", rig.W(qv7ai::kEditHyst).text);
    EXPECT_EQ(BuiltInText(U" ... přechod ... "), rig.LevStatRows()[5]);
    // A fourth state is not added.
    rig.window.SBtnLevelAddClick();
    EXPECT_EQ(4u, rig.ain->tables->Names(0).size());
    // Removing drops the last state and transition; the focus stays in the tree.
    rig.Focus(6);
    rig.W(qv7ai::kSBtnLevelRem).FireChange();
    EXPECT_EQ(5, rig.LevStat().tree.rows);
    EXPECT_EQ(2u, rig.ain->tables->Transitions(0).size());
    EXPECT_EQ(3, rig.Input(0).count->GetValue());
    EXPECT_EQ(4, rig.LevStat().tree.focused.Row);

    // Points: added after the last one; removed before the last one.
    rig.W(qv7ai::kSBtnLinearAdd).FireChange();
    ASSERT_EQ(3, rig.Linear().tree.rows);
    EXPECT_TRUE(rig.Linear().tree.events.OnEditing({1, -1}, qv7ai::lcRaw));
    rig.window.LinearNewText(1, qv7ai::lcRaw, "5");
    // The user value "1,5" is stored as 150, in hundredths.
    rig.window.LinearNewText(1, qv7ai::lcUser, "1,5");
    EXPECT_EQ((TAinPoint{0x0000, 150}), rig.ain->tables->Points(0)[1]);  // 5 V: 32767,5 rounds up
    // The last point is changed in the tables directly, so the check below can show that remove
    // takes the middle point and keeps the last.
    rig.ain->tables->Points(0).back() = {0x7FFF, 900};
    rig.W(qv7ai::kSBtnLinearRem).FireChange();
    EXPECT_EQ((std::vector<TAinPoint>{kAinLowPoint, {0x7FFF, 900}}), rig.ain->tables->Points(0));
}

// At the defaults there is one state and there are two points, so neither can be removed. Each
// press shows one error box, which the script answers with OK, and the model stays as it was.
TEST(Ain7Window, RemovingWhatCannotGoAsksNothingAndChangesNothing) {
    WindowRig rig;
    rig.Open(0);
    const test::Ain7Model before = rig.ain->Model();
    rig.boxes.Expect("", IDOK);
    rig.W(qv7ai::kSBtnLevelRem).FireChange();
    rig.boxes.Expect("", IDOK);
    rig.W(qv7ai::kSBtnLinearRem).FireChange();
    EXPECT_EQ(before, rig.ain->Model());
    ASSERT_EQ(2u, rig.boxes.texts.size());
    EXPECT_EQ(BuiltInText(U"Kéž ti ruka upadne!"), rig.boxes.texts[0]);
    EXPECT_EQ(MB_OK | MB_ICONERROR, rig.boxes.flags[0]);
}

TEST(Ain7Window, DelaysTakeTheLogTimeCodeOrStay) {
    WindowRig rig;
    rig.Open(0);
    rig.W(qv7ai::kSBtnLevelAdd).FireChange();
    // After one add, row 1 is transition 0: the delay edits are on and the state name edit is off.
    rig.Focus(1);
    EXPECT_TRUE(rig.W("EditDelayUp1").enabled);
    EXPECT_FALSE(rig.W(qv7ai::kEditStateName1).enabled);
    // The three delay edits combine into one DelayUp code. An edit that doesn't read as a number
    // ("ab") leaves the code as it was, and DelayDown is untouched.
    Type(rig.W("EditDelayUp1"), "0");
    Type(rig.W("EditDelayUp2"), "1");
    Type(rig.W("EditDelayUp3"), "30");
    EXPECT_EQ(0x3840, rig.ain->tables->Transitions(0)[0].DelayUp);
    Type(rig.W("EditDelayUp3"), "ab");
    EXPECT_EQ(0x3840, rig.ain->tables->Transitions(0)[0].DelayUp);
    EXPECT_EQ(16, rig.ain->tables->Transitions(0)[0].DelayDown);
    // Level and hysteresis in user units; what does not read stays.
    Type(rig.W(qv7ai::kEditLevel), "-12");
    Type(rig.W(qv7ai::kEditHyst), "x");
    // -12 is stored as 16-bit two's complement: 65536 - 12 = 65524 = 0xFFF4. "x" leaves the
    // hysteresis at 1.
    EXPECT_EQ(0xFFF4, rig.ain->tables->Transitions(0)[0].Level);
    EXPECT_EQ(1, rig.ain->tables->Transitions(0)[0].Hyst);
}

TEST(Ain7Window, TheFocusedTransitionOwnsTheListButtons) {
    WindowRig rig;
    rig.Open(0);
    // Two adds give three states, so row 3 is transition 1.
    rig.W(qv7ai::kSBtnLevelAdd).FireChange();
    rig.W(qv7ai::kSBtnLevelAdd).FireChange();
    rig.Focus(3);
    FakeWidget& up = rig.W(qv7ai::kAInActionUp);
    EXPECT_EQ("GLYPH_KLIC_EMPTY", up.glyph);
    EXPECT_TRUE(up.enabled);
    up.FireChange();
    EXPECT_TRUE(rig.lists.shown);
    EXPECT_EQ(rig.users->layout.lists[2], rig.lists.GetList());
    rig.W(qv7ai::kAInActionDown).FireChange();
    EXPECT_EQ(rig.users->layout.lists[3], rig.lists.GetList());
    // Transition 0 takes the buttons over: its lists open.
    rig.lists.Ok();
    rig.Focus(1);
    up.FireChange();
    EXPECT_EQ(rig.users->layout.lists[0], rig.lists.GetList());
    // A state row: no list button.
    rig.lists.Ok();
    rig.Focus(2);
    EXPECT_FALSE(up.enabled);
    // An unchanged show count proves that firing the disabled button opened nothing.
    const int shows = rig.lists.shows;
    up.FireChange();
    EXPECT_EQ(shows, rig.lists.shows);
}

TEST(Ain7Window, TheKindChangesTheTextsNotTheValues) {
    WindowRig rig;
    rig.Open(0);
    const std::vector<TAinPoint> points = rig.ain->tables->Points(0);
    FakeWidget& combo = rig.W(qv7ai::kComboAinKind);
    EXPECT_EQ(0, combo.index);
    // Kind 1 turns volts into mA. The same stored points are shown again as "20,0", and only the
    // kind byte changes.
    combo.index = 1;
    combo.FireChange();
    EXPECT_EQ("mA", rig.Linear().tree.headers[qv7ai::lcUnit]);
    EXPECT_EQ("20,0", rig.Linear().CellText({1, -1}, qv7ai::lcRaw));
    EXPECT_EQ(points, rig.ain->tables->Points(0));
    EXPECT_EQ(1, rig.Input(0).kind->GetValue());
    // The postfix heads its column.
    Type(rig.W(qv7ai::kAInTemplPost), "kPa");
    EXPECT_EQ("kPa", rig.Linear().tree.headers[qv7ai::lcPostfix]);
    EXPECT_EQ("kPa", rig.Linear().CellText({0, -1}, qv7ai::lcPostfix));
}

TEST(Ain7Window, AnUnknownKindShowsNoRawTexts) {
    WindowRig rig;
    // Kind 7 is one the window doesn't know. Opening raises an alert, no raw texts or unit are
    // shown, an edit of a raw value is ignored, and the kind stays 7.
    rig.Input(0).kind->LoadValue(7);
    rig.ain->settings.RequestCommit();
    rig.ain->settings.Refresh();
    {
        test::ExpectDebugAlerts alert(test::kAnyDebugAlerts);
        rig.Open(0);
    }
    EXPECT_EQ(-1, rig.window.ShownKind());
    EXPECT_EQ("", rig.Linear().tree.headers[qv7ai::lcUnit]);
    EXPECT_EQ("", rig.Linear().CellText({1, -1}, qv7ai::lcRaw));
    rig.window.LinearNewText(1, qv7ai::lcRaw, "3");
    EXPECT_EQ(kAinHighPoint, rig.ain->tables->Points(0)[1]);
    EXPECT_EQ(7, rig.Input(0).kind->GetValue());
}

TEST(Ain7Window, LeavingAnInputCommitsAndAFreedInputIsLetGo) {
    WindowRig rig;
    rig.Open(0);
    Type(rig.W(qv7ai::kAInTemplPost), "kPa");
    // Opening input 1 after the refresh is what commits input 0's postfix; the check reads the
    // committed value, not the current one.
    rig.ain->settings.Refresh();
    rig.Open(1);
    rig.ain->settings.Refresh();
    EXPECT_EQ("kPa", rig.Input(0).postfix->GetCommittedValue());
    EXPECT_FALSE(rig.details[0]->down);
    EXPECT_EQ("GLYPH_KLIC_NORMAL", rig.details[0]->glyph);
    EXPECT_TRUE(rig.details[1]->down);
    // The postfix edit now shows input 1's.
    EXPECT_EQ("", rig.W(qv7ai::kAInTemplPost).text);
    // Closing detaches.
    rig.W(qv7ai::kBtnClose).FireChange();
    EXPECT_FALSE(rig.window.shown);
    EXPECT_EQ(nullptr, rig.window.ShownInput());
    EXPECT_FALSE(rig.details[1]->down);
    // Freed while shown (an unplug): the window lets it go and hides.
    rig.Open(1);
    // Freeing the image frees the records while input 1 is shown; the window must detach before it
    // hides.
    rig.ain.reset();
    EXPECT_EQ(nullptr, rig.window.ShownInput());
    EXPECT_FALSE(rig.window.shown);
}

}  // namespace
}  // namespace qv
