// The expert's main window: with the terminal shown and docked, the device
// frame has a Terminal page beside its own and the monitoring page, and the
// window is as large as the frame then needs, in every language: no page
// tab cut, no scroll bar around the frame.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>

#include <string>
#include <vector>

#include "app/main_options.h"
#include "link/gui/terminal.h"
#include "tests/core/gui/qt_app.h"
#include "tests/core/gui/text_fit.h"
#include "tests/program/program_harness.h"

QV_QT_APP("screen_1024x740.json");

namespace qv {
namespace {

using test::ProgramHarness;

// The terminal's undock button in the built-in languages, in their order.
const char* const kUndock[] = {"Uvolnit okno", "Fenster lösen", "Undock"};

// What the frame shows as the user meets it, once the window has grown to
// it: every page tab whole, no bar to scroll the frame, the terminal's page
// among the pages.
void ExpectWholeFrame(ProgramHarness& program) {
    QTabWidget* pages = program.FramePages();
    ASSERT_NE(pages, nullptr);
    QWidget* terminal = program.Main().Terminal().Form();
    ASSERT_NE(terminal, nullptr);
    auto* view = program.Find<QScrollArea>("ScrollFrame");
    ASSERT_NE(view, nullptr);
    const auto terminalPage = [&] {
        for (int i = 0; i < pages->count(); ++i)
            if (pages->isTabVisible(i) && pages->widget(i)->isAncestorOf(terminal)) return true;
        return false;
    };
    const auto fits = [&] {
        return !view->horizontalScrollBar()->isVisible() && !view->verticalScrollBar()->isVisible() &&
               view->viewport()->width() >= view->widget()->minimumSizeHint().width();
    };
    // What the last change posted (a translation, the layouts it asks for)
    // is carried out first: until then the frame answers the need it had.
    test::RunPostedWork();
    test::RunLoopUntil(
        [&] { return terminalPage() && fits() && test::FindCutTexts(&program.Main()).empty(); });
    EXPECT_TRUE(terminalPage()) << "the terminal is a page of the frame";
    EXPECT_FALSE(view->horizontalScrollBar()->isVisible()) << "the frame is no wider than its view";
    EXPECT_FALSE(view->verticalScrollBar()->isVisible()) << "the frame is no higher than its view";
    EXPECT_GE(view->viewport()->width(), view->widget()->minimumSizeHint().width());
    const std::vector<test::TCutText> cut = test::FindCutTexts(&program.Main());
    EXPECT_TRUE(cut.empty()) << test::CutReport(cut);
}

// The expert shows the terminal while a frame stands (the options window's
// choice, as at the start of a run that loaded a configuration first): the
// window grows to the frame with the terminal's page; hidden again, the
// window gives the room back.
TEST(DockedTerminal, TheWindowGrowsToTheFrameWithTheTerminalPageInEveryLanguage) {
    const std::vector<std::string>& languages = test::BuiltInLanguageNames();
    for (std::size_t l = 0; l < languages.size(); ++l) {
        const std::string& language = languages[l];
        SCOPED_TRACE(language);
        ProgramHarness program;
        program.info->WriteInteger(kOptionsGeneralKey, "UserExpLevel", 2);
        ASSERT_TRUE(program.Start());
        program.ChooseLanguage(language);
        ASSERT_TRUE(program.CreateNew(0xA2D380, 2));
        const int without = program.Main().width();
        TFormOptions& options = program.Windows().Options();
        options.RGroupTerminal->SetItemIndex(1);
        options.RGroupLevelsClick();
        ExpectWholeFrame(program);
        // Its page open, in the next language: its buttons in that language, whole.
        QTabWidget* pages = program.FramePages();
        pages->setCurrentWidget(program.Main().Terminal().Form()->parentWidget());
        const std::size_t next = (l + 1) % languages.size();
        program.ChooseLanguage(languages[next]);
        auto* undock = program.Main().Terminal().Form()->findChild<QAbstractButton*>("VOrvTerminal1_BtnUndock");
        ASSERT_NE(undock, nullptr);
        test::RunLoopUntil([&] { return undock->text() == QString::fromUtf8(kUndock[next]); });
        EXPECT_EQ(undock->text(), QString::fromUtf8(kUndock[next]));
        ExpectWholeFrame(program);
        program.ChooseLanguage(language);
        options.RGroupTerminal->SetItemIndex(0);
        options.RGroupLevelsClick();
        test::RunLoopUntil([&] { return program.Main().width() == without; });
        EXPECT_EQ(program.Main().width(), without);
    }
}

}  // namespace
}  // namespace qv
