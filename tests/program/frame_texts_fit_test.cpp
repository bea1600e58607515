// No caption, tab, table heading or drop-down item of any page of each
// device frame the program plugs is cut, in any of the three languages.
#include <gtest/gtest.h>

#include <QTabWidget>

#include <string>

#include "tests/core/gui/qt_app.h"
#include "tests/core/gui/text_fit.h"
#include "tests/program/program_harness.h"

QV_QT_APP("screen_1024x740.json");

namespace qv {
namespace {

using test::ProgramHarness;

TEST(Program, NoFramePageShowsACutText) {
    ProgramHarness program;
    ASSERT_TRUE(program.Start());
    for (const std::string& name : test::BuiltInLanguageNames()) {
        SCOPED_TRACE(name);
        program.ChooseLanguage(name);
        for (const test::TFrameDevice& device : test::kFrameDevices) {
            ASSERT_TRUE(program.CreateNew(device));
            QTabWidget* pages = program.FramePages();
            ASSERT_NE(pages, nullptr);
            for (int i = 0; i < pages->count(); ++i) {
                if (!pages->isTabVisible(i)) continue;
                pages->setCurrentIndex(i);
                EXPECT_EQ(test::SettledCutReport(&program.Main()), "")
                    << std::hex << device.Tag << " V" << device.Major << " " << pages->widget(i)->objectName().toStdString();
            }
        }
    }
}

}  // namespace
}  // namespace qv
