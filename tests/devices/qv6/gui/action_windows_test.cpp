// The action list window, the choosers and the action editors offscreen:
// their controls, the modal choosers, adding an SMS action with a macro and
// a DTMF action whose tones play, and the windows in each built-in language.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controls/sound_queue.h"
#include "core/gui/form_translation.h"
#include "core/gui/qt_text.h"
#include "core/language_data.h"
#include "devices/qv6/action_list_form.h"
#include "devices/qv6/dtmf_wave.h"
#include "devices/qv6/gui/action_editors.h"
#include "devices/qv6/gui/action_list_window.h"
#include "devices/qv6/gui/qv6_glyphs.h"
#include "devices/qv6/gui/qv6_window_texts.h"
#include "settings/gui/control_adapters.h"
#include "tests/app/scripted_boxes.h"
#include "tests/controls/gui/edit_test_util.h"
#include "tests/devices/qv6/actions_image.h"
#include "tests/devices/qv6/fake_qv6_windows.h"
#include "tests/platform/recording_sound_output.h"

// All tests run in one application, set up from the named screen file in the classic look.
QV_QT_APP("screen_1024x740.json", true, qv::test::Look::Classic);

namespace qv {
namespace {

using test::PressKey;

// Keys typed into a widget, whatever has the focus.
void TypeInto(QWidget* widget, const QString& text) {
    // Only digits and letters map onto keys. A digit goes onto Key_0 plus its value, so '4' gives
    // Key_0 + 4. A letter is lowercased first and goes onto Key_A plus its offset, so 'c' gives
    // Key_A + 2. The callers type only digits and lowercase letters.
    for (const QChar c : text) {
        const int key = c.isDigit() ? Qt::Key_0 + (c.unicode() - u'0') : Qt::Key_A + (c.toLower().unicode() - u'a');
        PressKey(key, QString(c), Qt::NoModifier, widget);
    }
}

// Runs `act` once `ready` holds, from inside whatever modal loop runs then.
void WhenReady(std::function<bool()> ready, std::function<void()> act) {
    // A timer without a parent ticks every 5 ms in whichever event loop runs, including a modal
    // dialog's exec loop, so it reaches a window that opened after the call.
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, ready, act] {
        if (!ready()) return;
        // Stopped before `act`, so a modal loop that `act` itself starts cannot fire it again;
        // deleteLater frees the timer once control is back in the event loop.
        timer->stop();
        timer->deleteLater();
        act();
    });
    timer->start();
}

// Compares pixels at the glyph's size in one format, so a different storage format does not count
// as a difference; a null icon never matches.
bool SameImage(const QIcon& icon, const QPixmap& glyph) {
    return !icon.isNull() && icon.pixmap(glyph.size()).toImage().convertToFormat(QImage::Format_ARGB32) ==
                                 glyph.toImage().convertToFormat(QImage::Format_ARGB32);
}

// Members are built in declaration order: the sound, host, boxes, list window and choosers exist
// before `windows` takes them. `image` is emplaced after `windows` and is destroyed before it.
struct WindowsRig {
    // The windows outlive the settings, whose bindings let them go.
    std::vector<std::shared_ptr<const TWaveData>> plays;
    // Each wave the sound plays is recorded into `plays`.
    VOrvDXSound sound{std::make_unique<test::RecordingSoundOutput>(plays), [] { return true; }};
    TQV6UserListWindows host;
    test::ScriptedBoxes boxes;
    TFormActionList window;
    test::FakeChooser kinds, macros;
    TQV6Windows windows{&host, &boxes, &window, &kinds, &macros, &sound};
    std::optional<test::UsersImage> image;
    QToolButton button;

    WindowsRig() {
        // Registers the SMS and DTMF editors, so the host can make windows of their classes.
        RegisterActionEditors(host);
        image.emplace(test::ActionsShape({0x1001}));
        image->Users().SetWindows(&windows);
        // Users U0 to U2 get the numbers 100 to 102, and the commit makes them the committed state
        // that actions then refer to.
        for (int u = 0; u < 3; ++u) image->layout.AddUser("U" + std::to_string(u), std::to_string(100 + u), "", "1");
        image->settings.RequestCommit();
        // Binds the first action list to a form dependant that drives the list window from
        // `button`.
        image->layout.lists[0]->MakeDependant<VActionList2Form>(ButtonOf(&button, QV6Glyphs()));
    }
    VActionList* List() { return image->layout.lists[0]; }
    // The host's current window, whichever class it was last obtained for.
    TFormQV6UserList* Editor() { return host.Window(); }
    bool EditorOpen() { return Editor() && Editor()->isVisible(); }
    // Adds an action of the kind through the window; `inside` plays the
    // user in its editor and must close it.
    void Add(int kind, std::function<void(TFormQV6UserList&)> inside) {
        // The kind chooser answers `kind` once; after that it answers -1.
        kinds.answers = {kind};
        // Scheduled before the click, because the click runs the editor modally and does not
        // return until `inside` closes it.
        WhenReady([this] { return EditorOpen(); }, [this, inside] { inside(*Editor()); });
        window.BtnAdd->click();
    }
};

TEST(ActionWindows, HaveTheirNamedControls) {
    TFormActionList list;
    EXPECT_EQ(list.objectName(), "FormActionList");
    for (const char* name : {"LabelMain", "CheckEnabled", "VSTActions", "BtnAdd", "BtnRem", "BBtnMoveUp",
                             "BBtnMoveDown", "BBtnDetails", "BtnOk", "BtnCancel"})
        EXPECT_NE(list.findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_EQ(list.LabelMain->text(), Czech("Seznam akcí"));
    EXPECT_EQ(list.CheckEnabled->text(), Czech("Provádět tento seznam"));
    EXPECT_EQ(list.BBtnDetails->text(), "Upravit");
    // Several actions can be selected at once.
    EXPECT_EQ(list.VSTActions->selectionMode(), QAbstractItemView::ExtendedSelection);

    TQV6UserListWindows host;
    RegisterActionEditors(host);
    auto* sms = dynamic_cast<TFormQV6actSMS*>(host.Obtain(qv6ae::kSmsClass));
    ASSERT_NE(sms, nullptr);
    EXPECT_EQ(sms->objectName(), "FormQV6actSMS");
    EXPECT_TRUE(sms->IsWindowClass("TFormQV6actSMS"));
    EXPECT_FALSE(sms->IsWindowClass(qv6uw::kWindowClass));
    EXPECT_EQ(sms->BBtnMacro->text(), Czech("Vložit makro..."));
    EXPECT_NE(sms->findChild<QWidget*>("VSTAvailable"), nullptr);
    auto* dtmf = dynamic_cast<TFormQV6actDTMF*>(host.Obtain(qv6ae::kDtmfClass));
    ASSERT_NE(dtmf, nullptr);
    EXPECT_EQ(dtmf->objectName(), "FormQV6actDTMF");
    EXPECT_EQ(dtmf->LabelMain->text(), Czech("Tóny"));
    EXPECT_EQ(dtmf->LabelExplain->text(),
              Czech("Povolené znaky: 0,1,2,3,4,5,6,7,8,9,A,B,C,D,*,#  ; pro pauzu použijte znak ,"));
    EXPECT_EQ(dtmf->BBtnPlay->text(), Czech("Přehrát"));
    // The play button stays disabled until an action binds the window.
    EXPECT_FALSE(dtmf->BBtnPlay->isEnabled()) << "until an action binds it";
    for (const char* name : {"Memo2", "BBtnPlay", "LabelExplain", "VSTSelected", "BtnOK"})
        EXPECT_NE(dtmf->findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
}

TEST(ActionWindows, TheChoosersAnswerTheRowChosenOrCancelled) {
    TFormChooseActionKind kinds;
    EXPECT_EQ(kinds.objectName(), "FormChooseActionKind");
    struct Case {
        const char* name;
        std::function<void(TFormChooser&)> act;
        int answer;
    };
    const std::vector<Case> cases = {
        {"OK on the first row, focused at start", [](TFormChooser& c) { c.BtnOk->click(); }, 0},
        {"the second row chosen",
         [](TFormChooser& c) {
             c.VirtualStringTree1->setCurrentItem(c.VirtualStringTree1->topLevelItem(1));
             c.BtnOk->click();
         },
         1},
        {"a double click",
         [](TFormChooser& c) {
             c.VirtualStringTree1->setCurrentItem(c.VirtualStringTree1->topLevelItem(0));
             emit c.VirtualStringTree1->itemDoubleClicked(c.VirtualStringTree1->topLevelItem(0), 0);
         },
         0},
        {"Storno", [](TFormChooser& c) { c.BtnCancel->click(); }, -1},
        {"Escape", [](TFormChooser& c) { PressKey(Qt::Key_Escape, QString(), Qt::NoModifier, &c); }, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool modal = false;
        // A zero-delay shot fires inside Execute's modal loop, where it checks that the chooser is
        // shown modally before acting on it.
        QTimer::singleShot(0, [&] {
            modal = kinds.isModal() && kinds.isVisible();
            EXPECT_EQ(kinds.VirtualStringTree1->topLevelItem(0)->text(0), Czech("Standardní SMS"));
            EXPECT_EQ(kinds.VirtualStringTree1->topLevelItem(1)->text(0), Czech("DTMF (tónové) volání"));
            EXPECT_TRUE(kinds.BtnOk->isEnabled());
            c.act(kinds);
        });
        // Execute returns the chosen row, or -1 for Storno and for Escape.
        EXPECT_EQ(kinds.Execute(), c.answer);
        EXPECT_TRUE(modal);
    }

    TFormChooseMacro macros;
    QTimer::singleShot(0, [&] {
        ASSERT_EQ(macros.VirtualStringTree1->topLevelItemCount(), 6);
        EXPECT_EQ(macros.VirtualStringTree1->topLevelItem(0)->text(0), Czech("Jméno log. vstupu"));
        EXPECT_EQ(macros.VirtualStringTree1->topLevelItem(5)->text(0), Czech("Jméno stanice"));
        macros.VirtualStringTree1->setCurrentItem(macros.VirtualStringTree1->topLevelItem(3));
        macros.BtnOk->click();
    });
    // Row 3 is chosen, so Execute answers 3.
    EXPECT_EQ(macros.Execute(), 3);
}

TEST(ActionWindows, AnSmsActionGetsAMacroItsUsersAndTheListIsAccepted) {
    WindowsRig rig;
    // Clicking the bound button opens the list window, shows the pressed glyph and leaves the
    // button checked.
    rig.button.click();
    ASSERT_TRUE(rig.window.isVisible());
    EXPECT_EQ(rig.window.LabelMain->text(), " Seznam 1 ");
    EXPECT_TRUE(SameImage(rig.button.icon(), QV6Glyph("GLYPH_KLIC_PRESSED")));
    EXPECT_TRUE(rig.button.isChecked());

    // The macro chooser answers row 3, which the test expects to insert "[DOUT1 VALUE]".
    rig.macros.answers = {3};
    bool seen = false;
    rig.Add(0, [&](TFormQV6UserList& editor) {
        auto& sms = dynamic_cast<TFormQV6actSMS&>(editor);
        seen = sms.isModal();
        EXPECT_EQ(sms.windowTitle(), Czech("Zaslat uživatelům"));
        EXPECT_EQ(sms.LabelMain->text(), "SMS text:");
        EXPECT_TRUE(sms.Memo1->isEnabled());
        TypeInto(sms.Memo1, "abc");
        sms.BBtnMacro->click();
        EXPECT_EQ(sms.Memo1->toPlainText(), "abc[DOUT1 VALUE]");
        // The channel digit is left selected: "abc[DOUT" is 8 characters, so selection starts at 8
        // and holds "1".
        EXPECT_EQ(sms.Memo1->textCursor().selectionStart(), 8);
        EXPECT_EQ(sms.Memo1->textCursor().selectedText(), "1");
        // The channel digit overtyped.
        TypeInto(sms.Memo1, "4");
        EXPECT_EQ(sms.Memo1->toPlainText(), "abc[DOUT4 VALUE]");
        // Row 2 of the available users is U2, so the action's users become {2}.
        sms.VSTAvailable->selectionModel()->select(sms.VSTAvailable->model()->index(2, 0),
                                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
        sms.BtnSelect->click();
        sms.BtnOK->click();
    });
    EXPECT_TRUE(seen);
    EXPECT_FALSE(rig.EditorOpen());
    ASSERT_EQ(rig.List()->ActionCount(), 1);
    const auto* action = static_cast<const VActionWithUsers*>(rig.List()->ActionAt(0));
    EXPECT_EQ(action->Text(), "abc[DOUT4 VALUE]");
    EXPECT_EQ(action->Users(), std::vector<int>{2});
    EXPECT_EQ(rig.window.VSTActions->model()->rowCount(), 1);
    EXPECT_EQ(rig.window.VSTActions->model()->index(0, 0).data().toString(),
              Czech("SMS pro 1 uživatelů: abc[DOUT4 VALUE]"));
    EXPECT_TRUE(rig.window.BBtnDetails->isEnabled());

    // OK commits the action's text, closes the window and puts the button back to its normal
    // glyph, unchecked.
    rig.window.BtnOk->click();
    EXPECT_FALSE(rig.window.isVisible());
    EXPECT_EQ(action->CommittedText(), "abc[DOUT4 VALUE]");
    EXPECT_TRUE(SameImage(rig.button.icon(), QV6Glyph("GLYPH_KLIC_NORMAL")));
    EXPECT_FALSE(rig.button.isChecked());
}

TEST(ActionWindows, TheTonesFieldTakes29CharactersThatPlay) {
    WindowsRig rig;
    rig.button.click();
    bool played = false;
    rig.Add(1, [&](TFormQV6UserList& editor) {
        auto& dtmf = dynamic_cast<TFormQV6actDTMF&>(editor);
        EXPECT_TRUE(dtmf.BBtnPlay->isEnabled());
        // Forty digits are typed, and the field keeps only the first 29.
        TypeInto(dtmf.Memo2, "1234567890123456789012345678901234567890");
        EXPECT_EQ(dtmf.Memo2->toPlainText(), "12345678901234567890123456789");
        dtmf.BBtnPlay->click();
        played = rig.plays.size() == 1;
        dtmf.BtnOK->click();
    });
    EXPECT_TRUE(played);
    ASSERT_EQ(rig.plays.size(), 1u);
    // The test expects the played wave to be 32 blocks of kDtmfBlockFrames.
    EXPECT_EQ(rig.plays[0]->Frames(), std::size_t{32} * kDtmfBlockFrames);
    ASSERT_EQ(rig.List()->ActionCount(), 1);
    EXPECT_EQ(static_cast<const VActionWithUsers*>(rig.List()->ActionAt(0))->Text(), "12345678901234567890123456789");
    auto* dtmf = dynamic_cast<TFormQV6actDTMF*>(rig.Editor());
    ASSERT_NE(dtmf, nullptr);
    // Once OK lets the action go, the play button is disabled again.
    EXPECT_FALSE(dtmf->BBtnPlay->isEnabled());
    // Storno drops the new action.
    rig.window.BtnCancel->click();
    EXPECT_EQ(rig.List()->ActionCount(), 0);
    EXPECT_FALSE(rig.window.isVisible());
}

// The windows in each built-in language, with a list shown and its editors
// open.
TEST(ActionWindows, EachBuiltInLanguageTranslatesThem) {
    VOrvLanguageGui language;
    // Both text tables feed the language before it is marked loaded.
    SetUpMainLanguage(language, {QV6WindowTexts(), QV6ActionWindowTexts()});
    language.Loaded();
    struct Case {
        const char* name;  // Windows-1250
        const char* title;
        const char* play;
        const char* kind;
        const char* smsHint;
        const char* dtmfHint;
        const char* dtmfDesc;
    };
    for (const Case c :
         {Case{"\xC8" "esky", "Seznam akcí", "Přehrát", "Standardní SMS", "Zaslat uživatelům", "Volat uživatelům",
               "DTMF (tónové) volání"},
          Case{"Deutsch", "Aktionsliste", "Abspielen", "Standard-SMS", "An die Benutzer senden",
               "Die Benutzer anrufen", "DTMF-Anruf (Tonwahl)"},
          Case{"English", "Action list", "Play", "Standard SMS", "Send to the users", "Call the users",
               "DTMF (tone) call"}}) {
        SCOPED_TRACE(c.title);
        language.SetLanguageByName(c.name);
        WindowsRig rig;
        // Action texts are looked up through the chosen language, so the editors' titles follow
        // it.
        rig.image->services.plainText = [&](const std::string& section, const std::string& key,
                                            const std::string& def) { return language.GetText(section, key, def); };
        test::AddAction(rig.List(), akSMS, "Alarm [DIN1 NAME]", {0, 1});
        test::AddAction(rig.List(), akDTMF, "12,#", {2});
        // Committed, so the two actions are part of the state the windows show.
        rig.image->settings.RequestCommit();
        TFormChooseActionKind kinds;
        language.TranslateForms(&rig.window);
        language.TranslateForms(&kinds);
        EXPECT_EQ(rig.window.windowTitle(), Czech(c.title));
        rig.button.click();
        // The list window opens from the button and is waited on until it is visible.
        ASSERT_TRUE(test::RunLoopUntil([&] { return rig.window.isVisible(); }));
        rig.window.VSTActions->resizeColumnToContents(0);
        for (const int row : {0, 1}) {
            // Details opens the selected action's editor modally, so the checks are scheduled
            // first. `row` is copied into the stored lambda. Each pass closes the editor so the
            // click returns.
            WhenReady([&] { return rig.EditorOpen(); },
                      [&, row] {
                          TFormQV6UserList& editor = *rig.Editor();
                          if (auto* dtmf = dynamic_cast<TFormQV6actDTMF*>(&editor))
                              EXPECT_EQ(dtmf->BBtnPlay->text(), Czech(c.play));
                          // The action's texts stay when the new window is translated.
                          EXPECT_EQ(editor.windowTitle(), Czech(row == 0 ? c.smsHint : c.dtmfHint));
                          if (row == 1) EXPECT_EQ(editor.LabelMain->text(), Czech(c.dtmfDesc));
                          editor.close();
                      });
            rig.window.VSTActions->setCurrentIndex(rig.window.VSTActions->model()->index(row, 0));
            rig.window.BBtnDetails->click();
        }
        // The translated kind chooser's first row is checked, then the chooser is rejected, which
        // ends its Execute.
        QTimer::singleShot(0, [&] {
            EXPECT_EQ(kinds.VirtualStringTree1->topLevelItem(0)->text(0), Czech(c.kind));
            kinds.reject();
        });
        kinds.Execute();
        // Closes the list window before the rig of this language is destroyed.
        rig.window.close();
    }
}

}  // namespace
}  // namespace qv
