// The 07/08-D3-02's phone list window as a user meets it: its caption whole
// on a window manager's bar in every language, also after a narrower stored
// placement; the keyboard in its list as it opens, so that Escape closes it
// and a digit starts a number; and the Settings opened from the main window
// while it shows come over it and take the keys.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTreeWidget>

#include <string>

#include "app/gui/options_window.h"
#include "settings/gui/phone_list_window.h"
#include "settings/gui/window_owner.h"
#include "tests/core/gui/qt_app.h"
#include "tests/core/gui/text_fit.h"
#include "tests/program/keyboard.h"
#include "tests/program/program_harness.h"

QV_QT_APP("screen_1024x740.json");

namespace qv {
namespace {

using test::Press;
using test::ProgramHarness;

// As the program names itself on the window manager's bars.
class ProgramName {
public:
    ProgramName() : before_(QGuiApplication::applicationDisplayName()) {
        QGuiApplication::setApplicationDisplayName("QV Init");
    }
    ~ProgramName() { QGuiApplication::setApplicationDisplayName(before_); }

private:
    QString before_;
};

// The user works in the main window (clicks in it).
void ActivateMain(ProgramHarness& program) {
    program.Main().activateWindow();
    ASSERT_TRUE(test::RunLoopUntil([&] { return QApplication::activeWindow() == &program.Main(); }));
}

// The phone list button of the input shown in row `row`, clicked in the
// main window; the phone list window once it shows.
TFormPhoneList* OpenPhoneList(ProgramHarness& program, int row = 0) {
    auto* button = program.Find<QAbstractButton>(("ButtonDinPhones" + std::to_string(row)).c_str());
    if (!button) return nullptr;
    button->click();
    TFormPhoneList& window = program.Windows().PhoneList();
    return test::RunLoopUntil([&] { return window.isVisible(); }) ? &window : nullptr;
}

// The keyboard is in the window's list.
bool KeysGoToTheList(const TFormPhoneList& window) {
    return test::RunLoopUntil([&] {
        return QApplication::activeWindow() == &window && QApplication::focusWidget() == window.ListView1;
    });
}

TEST(PhoneListWindow, ShowsItsCaptionWholeInEveryLanguage) {
    const ProgramName name;
    struct Case {
        std::string language;
        const char* caption;
    };
    const Case cases[] = {
        {test::BuiltInLanguageNames()[0], "Seznam pro digitální vstup 1"},
        {"English", "Phone numbers for digital input 1"},
        {"Deutsch", "Rufnummern für den Digitaleingang 1"},
    };
    ProgramHarness program;
    // A placement stored as narrow as the window may be.
    program.info->WriteInteger("Options\\Forms\\FormPhoneList", "WindowState", 1);
    program.info->WriteInteger("Options\\Forms\\FormPhoneList", "Width", 356);
    program.info->WriteInteger("Options\\Forms\\FormPhoneList", "Height", 240);
    ASSERT_TRUE(program.Start());
    ASSERT_EQ(program.Windows().PhoneList().width(), 356) << "the stored placement";
    ASSERT_TRUE(program.CreateNew(0x08D302));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        program.ChooseLanguage(c.language);
        TFormPhoneList* window = OpenPhoneList(program);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_GE(window->width(), test::TitleBarNeeds(window));
        EXPECT_EQ(window->minimumSize(), QSize(356, 240));
        window->close();
        ASSERT_TRUE(test::RunLoopUntil([&] { return !window->isVisible(); }));
    }
    // A change of the language while it shows.
    program.ChooseLanguage(test::BuiltInLanguageNames()[0]);
    TFormPhoneList* window = OpenPhoneList(program);
    ASSERT_NE(window, nullptr);
    window->resize(356, 240);
    program.ChooseLanguage("Deutsch");
    EXPECT_EQ(window->windowTitle(), QString::fromUtf8("Rufnummern für den Digitaleingang 1"));
    EXPECT_GE(window->width(), test::TitleBarNeeds(window));
}

// Opened from the main window, and opened again for another input while it
// shows and the user works in the main window: the keys go to its list.
// Escape closes it; a digit starts a new number with that digit.
TEST(PhoneListWindow, OpensWithTheKeyboardInItsList) {
    for (const std::string& language : {test::BuiltInLanguageNames()[0], std::string("English")}) {
        SCOPED_TRACE(language);
        ProgramHarness program;
        ASSERT_TRUE(program.Start());
        program.ChooseLanguage(language);
        ASSERT_TRUE(program.CreateNew(0x08D302));
        ActivateMain(program);
        TFormPhoneList* window = OpenPhoneList(program);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(KeysGoToTheList(*window));
        Press(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_TRUE(test::RunLoopUntil([&] { return !window->isVisible(); })) << "Escape closes it";

        ASSERT_EQ(OpenPhoneList(program), window);
        ASSERT_TRUE(KeysGoToTheList(*window));
        ActivateMain(program);
        ASSERT_EQ(OpenPhoneList(program, 1), window);
        EXPECT_EQ(window->windowTitle().right(2), QString(" 2"));
        EXPECT_TRUE(KeysGoToTheList(*window)) << "opened again over the main window";
        test::TypeKeys("5");
        EXPECT_TRUE(window->EditPhone->hasFocus());
        EXPECT_EQ(window->EditPhone->text(), QString("5"));
        ASSERT_EQ(window->ListView1->topLevelItemCount(), 1);
        EXPECT_EQ(window->ListView1->topLevelItem(0)->text(0), QString("5"));
        window->close();
    }
}

// The Settings opened from the main window's menu while the phone list shows
// stand over the main window as the phone list does, and the phone list
// stays over the main window only: a window manager puts the window shown
// last (the Settings) above it. They are active and take the keys.
TEST(PhoneListWindow, SettingsOpenedWhileItShowsComeOverIt) {
    for (const std::string& language : {test::BuiltInLanguageNames()[0], std::string("English")}) {
        SCOPED_TRACE(language);
        ProgramHarness program;
        program.info->WriteString("Options\\Stations", "Pump", "0;;+420602123456");
        ASSERT_TRUE(program.Start());
        program.ChooseLanguage(language);
        ASSERT_TRUE(program.CreateNew(0x08D302));
        TFormPhoneList* list = OpenPhoneList(program);
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(KeysGoToTheList(*list));

        ActivateMain(program);
        auto* settings = program.Main().findChild<QAction*>("ItemNastaveni");
        ASSERT_NE(settings, nullptr);
        settings->trigger();
        TFormOptions& options = program.Windows().Options();
        ASSERT_TRUE(test::RunLoopUntil([&] { return options.isVisible(); }));
        EXPECT_TRUE(list->isVisible()) << "the phone list stays open";
        EXPECT_EQ(OwnerOf(list), &program.Main());
        EXPECT_EQ(OwnerOf(&options), &program.Main());
        EXPECT_FALSE(list->windowFlags() & Qt::WindowStaysOnTopHint) << "over every window, the Settings too";
        EXPECT_TRUE(test::RunLoopUntil([&] { return QApplication::activeWindow() == &options; }));

        // The station's number typed there goes there.
        options.EditPhoneNumber->setFocus();
        ASSERT_TRUE(test::RunLoopUntil([&] { return options.EditPhoneNumber->hasFocus(); }));
        options.EditPhoneNumber->selectAll();
        test::TypeKeys("777");
        EXPECT_EQ(options.EditPhoneNumber->text(), QString("777"));
        EXPECT_EQ(list->ListView1->topLevelItemCount(), 0) << "no key reached the phone list";

        // Chosen again while they show, after a click in the phone list.
        list->activateWindow();
        ASSERT_TRUE(KeysGoToTheList(*list));
        ActivateMain(program);
        settings->trigger();
        EXPECT_TRUE(test::RunLoopUntil([&] { return QApplication::activeWindow() == &options; }));
        options.BtnCancel->click();
        list->close();
    }
}

}  // namespace
}  // namespace qv
