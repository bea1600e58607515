// No caption, tab, table heading or drop-down item of any page of each
// device frame the program plugs is cut, in any of the three languages, no
// control stands at a page's right edge, and the window shows the whole
// frame.
#include <gtest/gtest.h>

#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>

#include <string>

#include "tests/core/gui/qt_app.h"
#include "tests/core/gui/text_fit.h"
#include "tests/program/program_harness.h"

QV_QT_APP("screen_1024x740.json");

namespace qv {
namespace {

using test::ProgramHarness;

// The controls of a page that stand nearer its right edge than this (a
// page's controls are designed 8 pixels from its left edge).
constexpr int kPageMargin = 8;

// The controls of a frame's page that reach into its right margin, with
// their right edges and the page's width; a page laid out by a layout (a
// docked window) fills it by design.
std::string ControlsAtTheRightEdge(const QWidget& page) {
    std::string found;
    if (page.layout()) return found;
    for (const QWidget* control : page.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!control->isVisibleTo(&page)) continue;
        const int right = control->geometry().right() + 1;
        if (right > page.width() - kPageMargin)
            found += " " + control->objectName().toStdString() + " ends at " + std::to_string(right) + " of " +
                     std::to_string(page.width());
    }
    return found;
}

TEST(Program, NoFramePageShowsACutText) {
    ProgramHarness program;
    ASSERT_TRUE(program.Start());
    const auto* frameView = program.Find<QScrollArea>("ScrollFrame");
    ASSERT_NE(frameView, nullptr);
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
                EXPECT_EQ(ControlsAtTheRightEdge(*pages->widget(i)), "")
                    << std::hex << device.Tag << " V" << device.Major << " " << pages->widget(i)->objectName().toStdString();
                // The window is as wide as its frame: nothing is scrolled.
                EXPECT_TRUE(test::RunLoopUntil([&] { return !frameView->horizontalScrollBar()->isVisible(); }))
                    << std::hex << device.Tag << " V" << device.Major << " " << pages->widget(i)->objectName().toStdString();
            }
        }
    }
}

}  // namespace
}  // namespace qv
