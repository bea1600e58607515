// The analogue input details window offscreen: Cancel puts back what the
// input held when the window took it, moving to another input rebinds,
// Enter and Escape anywhere act as OK and Cancel, the user-list buttons
// follow the input's selections, a hidden swap check is left alone, and the
// window outlives the settings it shows.
#include <QLayout>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include "core/text_source.h"
#include "settings/analogue_inputs.h"
#include "settings/byte_strings.h"
#include "settings/global_users.h"
#include "settings/gui/ana_in_window.h"
#include "settings/gui/user_list_window.h"
#include "settings/user_lists.h"
#include "tests/core/gui/qt_app.h"
#include "tests/settings/fake_services.h"

QV_QT_APP("screen_1024x740.json");

namespace qv {
namespace {

// Texts: name, states L, M, H, messages L->M, M->L, M->H, H->M. Flags:
// mention value, mention state, swap, sends L->M, M->L, M->H, H->M.
template <typename TLevel>
struct Values {
    std::array<VSVBA_ZeltString*, 8> texts{};
    std::array<VSettingBit*, 7> flags{};
    std::array<TLevel*, 4> levels{};

    void Make(VSettingTop& top) {
        for (auto& t : texts) t = top.Make<VSVBA_ZeltString>();
        for (auto& f : flags) f = top.Make<VSettingBit>();
        for (auto& l : levels) l = top.Make<TLevel>();
        for (size_t i = 0; i < levels.size(); ++i) levels[i]->LoadValue(static_cast<std::uint8_t>(VOneAnaInput::kDefaultLevels[i]));
    }
    std::array<int, 4> Committed() const {
        std::array<int, 4> out{};
        for (size_t i = 0; i < levels.size(); ++i) out[i] = levels[i]->GetCommittedValue();
        return out;
    }
};

// Two byte-variant inputs (the first with selections for L->M and H->M, the
// second with none) and one word-variant input, as a device module makes
// them. The root goes first, as when a module is unplugged.
struct Inputs {
    Inputs(test::FakeServices& services, TListWindows& windows, bool hideSwap = false)
        : top(std::make_unique<VSettingTop>(services)), elements(std::make_unique<TEepSettingList>(services)) {
        top->SetListWindows(&windows);
        users = top->Make<VGlobalUserList>();
        usersLM = top->Make<VUserList>(users, "EEPROM", "HintLM", "Users L->M %1", 0);
        usersHM = top->Make<VUserList>(users, "EEPROM", "HintHM", "Users H->M %1", 1);
        b1 = MakeB(0, v1, usersLM, usersHM);
        b1->SetHideSwap(hideSwap);
        b2 = MakeB(1, v2, nullptr, nullptr);
        vw.Make(*top);
        const auto& t = vw.texts;
        const auto& f = vw.flags;
        const auto& l = vw.levels;
        w = elements->Make<VOneAnaInputW>(2, nullptr, t[0], t[1], l[0], l[1], t[4], t[5], t[2], l[2], l[3], t[6], t[7],
                                          t[3], f[1], f[0], f[2], nullptr, f[3], f[4], f[5], f[6], nullptr,
                                          VOneAnaInput::TRange{"V", 0, 0, 100}, -1000, 1000, nullptr, 0, "ainW2");
        top->RequestCommit();
    }
    ~Inputs() { FreeRootFirst(); }

    VOneAnaInputB* MakeB(int index, Values<VSettingByte>& v, VUserList* lm, VUserList* hm) {
        v.Make(*top);
        const auto& t = v.texts;
        const auto& f = v.flags;
        const auto& l = v.levels;
        return elements->Make<VOneAnaInputB>(index, nullptr, t[0], t[1], l[0], l[1], t[4], t[5], t[2], l[2], l[3], t[6],
                                             t[7], t[3], f[1], f[0], f[2], nullptr, f[3], f[4], f[5], f[6], nullptr,
                                             VOneAnaInput::TRange{"%", 0, 0, 100}, nullptr, lm, nullptr, hm, nullptr,
                                             "ainB" + std::to_string(index));
    }
    void FreeRootFirst() {
        top.reset();
        elements.reset();
    }
    void FreeInputsFirst() {
        elements.reset();
        top.reset();
    }

    std::unique_ptr<VSettingTop> top;
    std::unique_ptr<TEepSettingList> elements;
    VGlobalUserList* users = nullptr;
    VUserList* usersLM = nullptr;
    VUserList* usersHM = nullptr;
    Values<VSettingByte> v1, v2;
    Values<VSettingWord> vw;
    VOneAnaInputB* b1 = nullptr;
    VOneAnaInputB* b2 = nullptr;
    VOneAnaInputW* w = nullptr;
};

void Press(QWidget* widget, Qt::Key key) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

std::string Text(const QLineEdit* edit) { return edit->text().toStdString(); }

class AnaInWindow : public ::testing::Test {
protected:
    AnaInWindow() {
        windows.FormAnaIn = &form;
        windows.FormUserList = &userForm;
        in = std::make_unique<Inputs>(services, windows);
        in->v1.texts[0]->LoadBytes("tank");
        in->v1.texts[4]->LoadBytes("rising");
        in->v2.texts[0]->LoadBytes("pump");
        in->top->RequestCommit();
    }
    // Typing in a control, then leaving it: the edit is committed.
    void Type(QLineEdit* edit, const char* text) {
        edit->setText(QString::fromUtf8(text));
        in->top->RequestCommit();
    }

    // The windows outlive the settings.
    test::FakeServices services;
    TListWindows windows;
    TFormAnaIn form{&windows};
    TFormUserList userForm{&windows, nullptr};
    std::unique_ptr<Inputs> in;
};

TEST_F(AnaInWindow, CancelPutsBackTheValuesTheWindowTookAndCommitsThem) {
    in->b1->DetailClick();
    ASSERT_TRUE(form.isVisible());
    EXPECT_EQ(form.windowTitle(), QString::fromUtf8("Analogový vstup 1"));
    EXPECT_EQ(Text(form.editName), "tank");
    EXPECT_EQ(form.memoLM->toPlainText(), "rising");
    EXPECT_FALSE(form.editLML->text().isEmpty());

    Type(form.editLML, "40");
    form.memoLM->setPlainText("edited");
    in->top->RequestCommit();
    ASSERT_NE(in->v1.levels[0]->GetCommittedValue(), 76);
    ASSERT_EQ(in->v1.texts[4]->GetCommittedValue(), "edited");

    form.BtnCancel->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.ShownInput(), nullptr);
    EXPECT_FALSE(in->b1->IsDialogBound());
    EXPECT_EQ(in->v1.Committed(), (std::array<int, 4>{76, 25, 178, 25}));
    EXPECT_EQ(in->v1.texts[4]->GetCommittedValue(), "rising");
    EXPECT_EQ(in->v1.texts[0]->GetCommittedValue(), "tank");
}

TEST_F(AnaInWindow, AnotherInputRebindsTheWindowAndTheFirstKeepsItsEdits) {
    in->b1->DetailClick();
    Type(form.editName, "tank 1");
    Type(form.editLMH, "20");
    const int edited = in->v1.levels[1]->GetCommittedValue();
    ASSERT_NE(edited, 25);

    in->b2->DetailClick();
    EXPECT_EQ(form.ShownInput(), in->b2);
    EXPECT_FALSE(in->b1->IsDialogBound());
    EXPECT_TRUE(in->b2->IsDialogBound());
    // Every bound control is usable again after the unbinding.
    for (QWidget* control : std::initializer_list<QWidget*>{
             form.editName, form.editStateL, form.editStateM, form.editStateH, form.memoLM, form.memoML, form.memoMH,
             form.memoHM, form.editLML, form.editLMH, form.editMHL, form.editMHH, form.checkCpl, form.checkSendSt,
             form.checkSendVa, form.checkEventLM, form.checkEventML, form.checkEventMH, form.checkEventHM}) {
        EXPECT_TRUE(!control->isHidden() && control->isEnabled()) << control->objectName().toStdString();
    }
    EXPECT_EQ(form.windowTitle(), QString::fromUtf8("Analogový vstup 2"));
    EXPECT_EQ(Text(form.editName), "pump");
    // Input 1 keeps its edits and hears the window no more.
    Type(form.editName, "pump 2");
    EXPECT_EQ(in->v1.texts[0]->GetCommittedValue(), "tank 1");
    EXPECT_EQ(in->v1.levels[1]->GetCommittedValue(), edited);
    EXPECT_EQ(in->v2.texts[0]->GetCommittedValue(), "pump 2");

    // The word variant rebinds the same controls.
    in->w->DetailClick();
    EXPECT_EQ(form.ShownInput(), in->w);
    EXPECT_FALSE(in->b2->IsDialogBound());
    Type(form.editName, "level");
    EXPECT_EQ(in->vw.texts[0]->GetCommittedValue(), "level");
    EXPECT_EQ(in->v2.texts[0]->GetCommittedValue(), "pump 2");
}

TEST_F(AnaInWindow, OpeningTheShownInputAgainKeepsTheFirstSnapshot) {
    in->b1->DetailClick();
    Type(form.editLML, "40");
    Type(form.editName, "renamed");
    const TAnaInSnapshot* first = in->b1->Snapshot();
    in->b1->DetailClick();
    EXPECT_EQ(in->b1->Snapshot(), first);
    form.BtnCancel->click();
    EXPECT_EQ(in->v1.levels[0]->GetCommittedValue(), 76);
    EXPECT_EQ(in->v1.texts[0]->GetCommittedValue(), "tank");
}

TEST_F(AnaInWindow, EnterAnywhereIsOkAndEscapeAnywhereIsCancel) {
    struct Case {
        const char* name;
        std::function<QWidget*(TFormAnaIn&)> control;
        Qt::Key key;
        bool kept;
    };
    const Case cases[] = {
        {"Enter in a memo", [](TFormAnaIn& f) -> QWidget* { return f.memoMH; }, Qt::Key_Return, true},
        {"keypad Enter in an edit", [](TFormAnaIn& f) -> QWidget* { return f.editStateM; }, Qt::Key_Enter, true},
        {"Enter on a check box", [](TFormAnaIn& f) -> QWidget* { return f.checkEventHM; }, Qt::Key_Return, true},
        {"Escape in a memo", [](TFormAnaIn& f) -> QWidget* { return f.memoMH; }, Qt::Key_Escape, false},
        {"Escape in an edit", [](TFormAnaIn& f) -> QWidget* { return f.editStateM; }, Qt::Key_Escape, false},
        {"Escape in the window", [](TFormAnaIn& f) -> QWidget* { return &f; }, Qt::Key_Escape, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        in->b1->DetailClick();
        ASSERT_TRUE(form.isVisible());
        // Typed but not yet committed: the key decides.
        form.memoMH->setPlainText("up high");
        form.editStateM->setText("middle");
        Press(c.control(form), c.key);
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(form.ShownInput(), nullptr);
        EXPECT_EQ(in->v1.texts[6]->GetCommittedValue(), c.kept ? "up high" : "");
        EXPECT_EQ(in->v1.texts[2]->GetCommittedValue(), c.kept ? "middle" : "");
        // Enter does not reach the memo as a new line.
        EXPECT_EQ(in->v1.texts[6]->GetBytes().find_first_of("\r\n"), std::string::npos);
        in->v1.texts[6]->LoadBytes("");
        in->v1.texts[2]->LoadBytes("");
        in->top->RequestCommit();
    }
}

TEST_F(AnaInWindow, UserListButtonsFollowTheSelectionsOfTheInputShown) {
    using Shown = std::array<bool, 4>;  // L->M, M->L, M->H, H->M
    const auto buttons = [this] {
        return Shown{!form.BtnUListLM->isHidden(), !form.BtnUListML->isHidden(), !form.BtnUListMH->isHidden(),
                     !form.BtnUListHM->isHidden()};
    };
    EXPECT_EQ(buttons(), (Shown{false, false, false, false}));
    in->b1->DetailClick();
    EXPECT_EQ(buttons(), (Shown{true, false, false, true}));

    // A button opens the user-list window on that selection.
    form.BtnUListHM->click();
    EXPECT_TRUE(userForm.isVisible());
    EXPECT_EQ(userForm.GetModel(), in->usersHM);
    form.BtnUListLM->click();
    EXPECT_EQ(userForm.GetModel(), in->usersLM);

    // Another input: the editors go (the user-list window lets the
    // selection go) and so do the buttons.
    in->w->DetailClick();
    EXPECT_EQ(buttons(), (Shown{false, false, false, false}));
    EXPECT_EQ(userForm.GetModel(), nullptr);
    in->b2->DetailClick();
    EXPECT_EQ(buttons(), (Shown{false, false, false, false}));
    in->b1->DetailClick();
    EXPECT_EQ(buttons(), (Shown{true, false, false, true}));
    form.close();
    EXPECT_EQ(buttons(), (Shown{false, false, false, false}));
}

TEST_F(AnaInWindow, AHiddenSwapCheckIsNeitherBoundNorRestored) {
    for (const bool hide : {false, true}) {
        SCOPED_TRACE(hide ? "hidden" : "shown");
        in.reset();
        in = std::make_unique<Inputs>(services, windows, hide);
        VSettingBit* swap = in->v1.flags[2];
        in->b1->DetailClick();
        EXPECT_EQ(form.checkCpl->isHidden(), hide);
        form.checkCpl->click();
        in->top->RequestCommit();
        EXPECT_EQ(swap->GetCommittedValue(), hide ? 0 : 1);
        EXPECT_EQ(in->b1->Snapshot()->SwapBound, !hide);

        // Changed meanwhile by other means: only a bound check restores it.
        swap->LoadValue(1);
        in->top->RequestCommit();
        form.BtnCancel->click();
        EXPECT_EQ(swap->GetCommittedValue(), hide ? 1 : 0);
    }
}

TEST_F(AnaInWindow, CheckHintsAndCaptionCarryTheInputNumber) {
    in->w->DetailClick();
    EXPECT_EQ(form.windowTitle(), QString::fromUtf8("Analogový vstup 3"));
    EXPECT_EQ(form.checkEventML->toolTip(), QString::fromUtf8("Analogový vstup 3: oznamovat přechod střední->nízká"));
    EXPECT_EQ(form.checkSendVa->toolTip(),
              QString::fromUtf8("Ve zprávě o stavu uvádět hodnotu analogového vstupu 3"));
    // The word levels keep their scale in the window: the raw range
    // -1000..1000 is 0..100 V, the hysteresis 0..2000 is 0..100 V.
    Type(form.editLML, "25");
    EXPECT_EQ(static_cast<std::int16_t>(in->vw.levels[0]->GetCommittedValue()), -500);
    Type(form.editLMH, "5");
    EXPECT_EQ(in->vw.levels[1]->GetCommittedValue(), 100);
}

// The settings go while the window shows an input: the root first (as a
// module is unplugged) or the inputs first. The window then shows nothing,
// and no click or key reaches the freed settings.
TEST_F(AnaInWindow, TheWindowOutlivesTheSettingsItShows) {
    for (const bool rootFirst : {true, false}) {
        SCOPED_TRACE(rootFirst ? "root first" : "inputs first");
        in = std::make_unique<Inputs>(services, windows);
        in->b1->DetailClick();
        form.BtnUListLM->click();
        ASSERT_EQ(userForm.GetModel(), in->usersLM);
        if (rootFirst) {
            in->FreeRootFirst();
        } else {
            in->FreeInputsFirst();
        }
        EXPECT_EQ(form.ShownInput(), nullptr);
        EXPECT_EQ(userForm.GetModel(), nullptr);
        EXPECT_TRUE(form.isVisible());
        EXPECT_TRUE(form.BtnUListLM->isHidden());

        form.editName->setText("gone");
        form.memoLM->setPlainText("gone");
        form.checkSendSt->click();
        form.BtnUListLM->click();
        Press(form.memoLM, Qt::Key_Escape);
        form.show();
        Press(form.editName, Qt::Key_Return);
        form.show();
        form.BtnCancel->click();
        form.show();
        form.BtnOK->click();
        EXPECT_FALSE(form.isVisible());
    }
}

TEST(AnaInWindowLife, DestroyingTheWindowReleasesItsInputAndClearsItsReference) {
    test::FakeServices services;
    TListWindows windows;
    auto form = std::make_unique<TFormAnaIn>(&windows);
    windows.FormAnaIn = form.get();
    form->layout()->activate();
    EXPECT_EQ(form->minimumSize(), form->maximumSize()) << "the window cannot be resized";
    Inputs in(services, windows);
    in.b1->DetailClick();
    ASSERT_TRUE(in.b1->IsDialogBound());
    form.reset();
    EXPECT_EQ(windows.FormAnaIn, nullptr);
    EXPECT_FALSE(in.b1->IsDialogBound());
    // Nothing to tell when the inputs go.
    in.b1->DetailClick();
}

}  // namespace
}  // namespace qv
