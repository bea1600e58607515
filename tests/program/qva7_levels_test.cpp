// The QVA7's analogue inputs as a user meets them in the program: the
// "Levels" button of every row opens its input's window, where a state is
// added, the level of its transition typed and each of the six transition
// lists opened; written to a dump, the configuration keeps the level.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>

#include <cstdlib>
#include <string>

#include "devices/kit/row_spec.h"
#include "devices/qv6/action_list.h"
#include "devices/qv6/gui/action_list_window.h"
#include "devices/qv6/gui/ain7_window.h"
#include "devices/qv6/qva7_module.h"
#include "tests/core/gui/qt_app.h"
#include "tests/program/program_harness.h"
#include "settings/gui/window_owner.h"

QV_QT_APP("screen_1024x740.json");

namespace qv {
namespace {

using test::ProgramHarness;

VPluggedMemoryMapA2__D3__80* Qva7(ProgramHarness& program) {
    return dynamic_cast<VPluggedMemoryMapA2__D3__80*>(program.Main().Session()->ActiveModule());
}

QToolButton* LevelsButton(ProgramHarness& program, int row) {
    return program.Find<QToolButton>(RowControlName(kQva7AnalogueRows, 5, row).c_str());
}

TEST(Qva7Levels, EveryRowOpensItsInputAndTheWindowEditsItsLevelsAndLists) {
    ProgramHarness program({(test::ShippedDataDir() / "samples/A2-D3-80.xml").string()});
    ASSERT_TRUE(program.Start());
    VPluggedMemoryMapA2__D3__80* module = Qva7(program);
    ASSERT_NE(module, nullptr);
    auto* window = dynamic_cast<TFormAnaIn7*>(program.program->Qv6Windows().AnaIn7);
    ASSERT_NE(window, nullptr);
    program.FramePages()->setCurrentWidget(program.Find<QWidget>("SheetAIns"));

    // Every row opens its input.
    for (int input = 0; input < 13; ++input) {
        SCOPED_TRACE(input);
        QToolButton* button = LevelsButton(program, input);
        ASSERT_NE(button, nullptr);
        button->click();
        ASSERT_TRUE(test::RunLoopUntil([&] { return window->isVisible(); }));
        EXPECT_EQ(window->ShownInput(), module->AnaInput(input));
        EXPECT_TRUE(button->isChecked() || button->isDown());
    }
    LevelsButton(program, 0)->click();
    ASSERT_EQ(window->ShownInput(), module->AnaInput(0));

    // Three more states ("Tank" has one), a level for the first transition.
    window->PageControl1->setCurrentWidget(window->SheetEvents);
    for (int i = 0; i < 3; ++i) window->SBtnLevelAdd->click();
    ASSERT_EQ(window->VSTLevStat->model()->rowCount(), 7);
    window->VSTLevStat->setCurrentIndex(window->VSTLevStat->model()->index(1, 0));
    window->EditLevel->setText("250");
    EXPECT_EQ(module->AnalogueTables()->Transitions(0).at(0).Level, 250);

    // Each transition's upward and downward buttons open its two lists.
    auto* lists = dynamic_cast<TFormActionList*>(program.program->Qv6Windows().ActionList);
    ASSERT_NE(lists, nullptr);
    for (int transition = 0; transition < 3; ++transition) {
        window->VSTLevStat->setCurrentIndex(window->VSTLevStat->model()->index(2 * transition + 1, 0));
        for (int down = 0; down < 2; ++down) {
            SCOPED_TRACE(2 * transition + down);
            QToolButton* button = down ? window->AInActionDown : window->AInActionUp;
            ASSERT_TRUE(button->isEnabled());
            button->click();
            ASSERT_TRUE(test::RunLoopUntil([&] { return lists->isVisible(); }));
            EXPECT_EQ(lists->GetList(), module->List(AnalogueListId(0, 2 * transition + down)));
            lists->BtnOk->click();
            ASSERT_TRUE(test::RunLoopUntil([&] { return !lists->isVisible(); }));
        }
    }
    window->BtnClose->click();
    EXPECT_FALSE(window->isVisible());

    // What the device would get keeps them.
    test::TempDir dir;
    const auto dump = dir / "qva7.eep";
    ASSERT_TRUE(program.Main().Session()->SaveEepFile(dump));
    ProgramHarness again({dump.string()});
    ASSERT_TRUE(again.Start());
    VPluggedMemoryMapA2__D3__80* loaded = Qva7(again);
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->AnalogueTables()->Transitions(0).size(), 3u);
    EXPECT_EQ(loaded->AnalogueTables()->Transitions(0)[0].Level, 250);
    EXPECT_EQ(loaded->AnalogueTables()->Names(0).size(), 4u);
}

// The window opens in the middle of the frame whose button opened it and
// stands over it; its title names the input in the language chosen, and
// follows the name the user types in the row.
TEST(Qva7Levels, TheWindowOpensOverTheFrameAndNamesItsInput) {
    ProgramHarness program({(test::ShippedDataDir() / "samples/A2-D3-80.xml").string()});
    ASSERT_TRUE(program.Start());
    auto* window = dynamic_cast<TFormAnaIn7*>(program.program->Qv6Windows().AnaIn7);
    ASSERT_NE(window, nullptr);
    program.FramePages()->setCurrentWidget(program.Find<QWidget>("SheetAIns"));
    struct Case {
        const char* language;
        int input;
        const char* title;  // UTF-8
    };
    for (const Case c : {Case{"\xC8" "esky", 0, "Analogový vstup 1: Tank"}, Case{"Deutsch", 2, "Analogeingang 3"},
                         Case{"English", 0, "Analogue input 1: Tank"}}) {
        SCOPED_TRACE(c.language);
        program.ChooseLanguage(c.language);
        LevelsButton(program, c.input)->click();
        ASSERT_TRUE(test::RunLoopUntil([&] { return window->isVisible(); }));
        // The translation a language change left queued.
        test::RunLoopUntil([&] { return window->windowTitle() == QString::fromUtf8(c.title); });
        EXPECT_EQ(window->windowTitle(), QString::fromUtf8(c.title));
        EXPECT_EQ(OwnerOf(window), &program.Main());
        window->BtnClose->click();
    }
    // First shown in the middle of the main window (placed nowhere before).
    const QRect main = program.Main().frameGeometry();
    EXPECT_LE(std::abs(window->frameGeometry().center().x() - main.center().x()), 1);
    EXPECT_LE(std::abs(window->frameGeometry().center().y() - main.center().y()), 1);

    // Named in the row while the window shows it.
    LevelsButton(program, 1)->click();
    auto* name = program.Find<QLineEdit>(RowControlName(kQva7AnalogueRows, 1, 1).c_str());
    ASSERT_NE(name, nullptr);
    name->setText("Pressure");
    EXPECT_EQ(window->windowTitle(), QString("Analogue input 2: Pressure"));
}

}  // namespace
}  // namespace qv
