// No caption, tab, table heading or drop-down item of any window of the
// program is cut, in any of the three languages.
#include <gtest/gtest.h>

#include <string>

#include "tests/core/gui/qt_app.h"
#include "tests/core/gui/text_fit.h"
#include "tests/program/program_harness.h"

QV_QT_APP("screen_1024x740.json");

namespace qv {
namespace {

using test::ProgramHarness;

TEST(Program, NoWindowShowsACutText) {
    ProgramHarness program;
    ASSERT_TRUE(program.Start());
    for (const std::string& name : test::BuiltInLanguageNames()) {
        SCOPED_TRACE(name);
        program.ChooseLanguage(name);
        EXPECT_EQ(test::SettledCutReport(&program.Main()), "");
        for (QWidget* window : program.OtherWindows()) {
            program.ShowWindow(window);
            EXPECT_EQ(test::SettledCutReport(window), "");
            program.HideWindow(window);
        }
        for (const std::string& editor : ProgramHarness::Qv6EditorClasses()) {
            QWidget* window = program.Qv6UserListWindow(editor);
            ASSERT_NE(window, nullptr) << editor;
            program.ShowWindow(window);
            EXPECT_EQ(test::SettledCutReport(window), "");
            program.HideWindow(window);
        }
    }
}

}  // namespace
}  // namespace qv
