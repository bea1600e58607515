// No caption, tab, table heading, drop-down item or edit field's text of
// any page of each device frame the program plugs is cut, in any of the
// three languages, each column heading stands over its own column apart
// from the next one's, no control stands at a page's right edge, and the
// window shows the whole frame.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/file_commands.h"
#include "tests/core/gui/column_headings.h"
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
                EXPECT_EQ(test::HeadingsOutOfTheirColumns(pages->widget(i)), std::vector<std::string>{})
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

// With a range file in the folder the program runs in (every input in bar
// with one decimal up to 16.0), the analogue page of a 30-D3-82 shows each
// level and hysteresis whole: new, and with its sample loaded, in each
// language.
TEST(Program, TheAnaloguePagesShowARangeFilesValuesWhole) {
    ProgramHarness program;
    ASSERT_TRUE(program.Start());
    const std::filesystem::path current = program.dir / "ranges";
    std::filesystem::create_directories(current);
    const test::ScopedCwd inCurrent(current);
    std::string ranges = "[Analog Inputs]\n";
    for (int i = 0; i < 9; ++i) ranges += std::to_string(i) + "=\" bar\", 1, 0, 160\n";
    std::ofstream(current / "Cf30D382.cfg") << ranges;
    test::NoUrlOpener opener;
    TConfigFileCommands files(*program.Main().Session(), opener);
    for (const std::string& name : test::BuiltInLanguageNames()) {
        program.ChooseLanguage(name);
        for (const bool sample : {false, true}) {
            SCOPED_TRACE(name + (sample ? ", the sample" : ", new"));
            program.Main().SetConfigSaved(true);
            if (sample)
                ASSERT_TRUE(files.LoadFile(test::ShippedDataDir() / "samples" / "30-D3-82.xml", true));
            else
                ASSERT_TRUE(program.CreateNew(0x30D382));
            test::RunPostedWork();
            QTabWidget* pages = program.FramePages();
            ASSERT_NE(pages, nullptr);
            QWidget* sheet = pages->findChild<QWidget*>("SheetAIns");
            ASSERT_NE(sheet, nullptr);
            pages->setCurrentWidget(sheet);
            auto* level = sheet->findChild<QLineEdit*>("EditAinLMLevel0");
            ASSERT_NE(level, nullptr);
            EXPECT_NE(level->text().toStdString().find(" bar"), std::string::npos) << "the range file was read";
            EXPECT_EQ(test::SettledCutReport(&program.Main()), "");
        }
    }
}

// The events of a 31-D3-82 3.0, eight rows at a time: each event's text
// stands whole wherever the rows are scrolled, in each language, and the
// phone columns beside them stay where they are.
TEST(Program, TheEventRowsShowEveryEventsTextWholeWhereverTheyScroll) {
    struct Language {
        std::string name;  // as the chooser lists it
        const char* event24;  // the text of event 24, UTF-8
    };
    const Language languages[] = {
        {"\xC8" "esky", "Systém byl nepřetržitě zablokovaný posledních 12 hodin"},
        {"Deutsch", "System war in den letzten 12 Stunden dauernd blockiert"},
        {"English", "System has been blocked permanently within last 12 hours"},
    };
    ProgramHarness program;
    ASSERT_TRUE(program.Start());
    ASSERT_TRUE(program.CreateNew(0x31D382, 3));
    QTabWidget* pages = program.FramePages();
    ASSERT_NE(pages, nullptr);
    auto* events = program.Find<QWidget>("SheetSendEvents");
    auto* bar = program.Find<QScrollBar>("SBarSendEvents");
    ASSERT_NE(events, nullptr);
    ASSERT_NE(bar, nullptr);
    pages->setCurrentWidget(events);
    for (const Language& language : languages) {
        SCOPED_TRACE(language.name);
        program.ChooseLanguage(language.name);
        bar->setValue(0);
        EXPECT_EQ(test::SettledCutReport(&program.Main()), "");
        const auto* firstPhone = program.Find<QWidget>("CheckSendEvent0T1");
        ASSERT_NE(firstPhone, nullptr);
        const int phones = firstPhone->x();
        std::string event24;
        for (int position = bar->minimum(); position <= bar->maximum(); ++position) {
            bar->setValue(position);
            EXPECT_EQ(test::SettledCutReport(&program.Main()), "") << "at " << position;
            EXPECT_EQ(firstPhone->x(), phones) << "at " << position;
            for (int row = 0; row < 8; ++row) {
                const auto* code = program.Find<QLabel>(("LabelSendEventCode" + std::to_string(row)).c_str());
                const auto* text = program.Find<QLineEdit>(("EditSendEventText" + std::to_string(row)).c_str());
                if (code && text && code->text() == "24") event24 = text->text().toStdString();
            }
        }
        EXPECT_EQ(event24, language.event24);
    }
}

}  // namespace
}  // namespace qv
