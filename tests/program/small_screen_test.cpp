// The main window on a screen too small for it: the window takes the
// desktop's work area and the device frame scrolls inside it.
#include <gtest/gtest.h>

#include <QScrollArea>
#include <QScrollBar>
#include <QScreen>

#include "core/gui/control_helpers.h"
#include "tests/core/gui/qt_app.h"
#include "tests/program/program_harness.h"

QV_QT_APP("screen_800x480.json");

namespace qv {
namespace {

TEST(SmallScreen, TheMainWindowFitsTheWorkAreaAndTheFrameScrolls) {
    test::ProgramHarness program;
    ASSERT_TRUE(program.Start());
    ASSERT_TRUE(program.CreateNew(0x01DA02));
    QRect area;
    ASSERT_TRUE(GetDesktopWorkArea(area));
    auto* view = program.Find<QScrollArea>("ScrollFrame");
    ASSERT_NE(view, nullptr);
    QScrollBar* down = view->verticalScrollBar();
    // The window takes its size over the next turns of the loop.
    test::RunLoopUntil([&] { return area.contains(OuterRect(&program.Main())) && down->isVisible(); });
    EXPECT_TRUE(area.contains(OuterRect(&program.Main()))) << "the window stands inside the work area";
    EXPECT_EQ(program.Main().minimumSize(), program.Main().maximumSize()) << "and cannot be resized";
    EXPECT_TRUE(down->isVisible());
    EXPECT_GT(down->maximum(), 0) << "the rest of the frame is reached by scrolling";
}

}  // namespace
}  // namespace qv
