// The 07/08-D3-02's phone list window as a user meets it: its caption whole
// on a window manager's bar in every language, also after a narrower stored
// placement.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QGuiApplication>

#include <string>

#include "settings/gui/phone_list_window.h"
#include "tests/core/gui/qt_app.h"
#include "tests/core/gui/text_fit.h"
#include "tests/program/program_harness.h"

QV_QT_APP("screen_1024x740.json");

namespace qv {
namespace {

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

// The phone list button of the input shown in row `row`, clicked in the
// main window; the phone list window once it shows.
TFormPhoneList* OpenPhoneList(ProgramHarness& program, int row = 0) {
    auto* button = program.Find<QAbstractButton>(("ButtonDinPhones" + std::to_string(row)).c_str());
    if (!button) return nullptr;
    button->click();
    TFormPhoneList& window = program.Windows().PhoneList();
    return test::RunLoopUntil([&] { return window.isVisible(); }) ? &window : nullptr;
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

}  // namespace
}  // namespace qv
