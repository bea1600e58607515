// The QVA7's analogue inputs as a user meets them in the program: the
// "Levels" button of every row opens its input's window, where a state is
// added, the level of its transition typed and each of the six transition
// lists opened; written to a dump, the configuration keeps the level.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>

#include <string>

#include "devices/kit/row_spec.h"
#include "devices/qv6/action_list.h"
#include "devices/qv6/gui/action_list_window.h"
#include "devices/qv6/gui/ain7_window.h"
#include "devices/qv6/qva7_module.h"
#include "tests/core/gui/qt_app.h"
#include "tests/program/program_harness.h"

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

    // The eight rows, and the last input once the rows are scrolled to it.
    struct Case {
        int position, row, input;
    };
    for (const Case c : {Case{0, 0, 0}, Case{0, 1, 1}, Case{0, 2, 2}, Case{0, 3, 3}, Case{0, 4, 4}, Case{0, 5, 5},
                         Case{0, 6, 6}, Case{0, 7, 7}, Case{5, 7, 12}}) {
        SCOPED_TRACE(c.input);
        program.Find<QScrollBar>("SBarAnaIn")->setValue(c.position);
        QToolButton* button = LevelsButton(program, c.row);
        ASSERT_NE(button, nullptr);
        button->click();
        ASSERT_TRUE(test::RunLoopUntil([&] { return window->isVisible(); }, 2000));
        EXPECT_EQ(window->ShownInput(), module->AnaInput(c.input));
        EXPECT_TRUE(button->isChecked() || button->isDown());
    }
    program.Find<QScrollBar>("SBarAnaIn")->setValue(0);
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
            ASSERT_TRUE(test::RunLoopUntil([&] { return lists->isVisible(); }, 2000));
            EXPECT_EQ(lists->GetList(), module->List(AnalogueListId(0, 2 * transition + down)));
            lists->BtnOk->click();
            test::RunLoopFor(5);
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

}  // namespace
}  // namespace qv
