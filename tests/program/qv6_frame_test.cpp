// The QV6 with firmware 2 as a user meets it in the program: the shipped
// sample loads into its frame, a user added on the users page is chosen in
// a subset's window, and an input's action list opens from its row, over
// the main window, and is switched off; written to a dump, the
// configuration keeps both. A user's longest phone number shows whole
// wherever users are listed. The QVA7's rights tree shows and switches the
// rights of the user in focus; its remember column is headed as every
// column.
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QPixmap>
#include <QHeaderView>
#include <QMouseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "devices/qv6/action_list.h"
#include "devices/qv6/gui/action_list_window.h"
#include "devices/qv6/gui/user_list_window.h"
#include "devices/qv6/global_user_list.h"
#include "devices/qv6/qv6v2_module.h"
#include "devices/qv6/user_subsets.h"
#include "settings/codecs.h"
#include "tests/core/gui/column_headings.h"
#include "tests/core/gui/qt_app.h"
#include "tests/core/gui/text_fit.h"
#include "tests/program/program_harness.h"

QV_QT_APP("screen_1024x740.json");

namespace qv {
namespace {

using test::ProgramHarness;

VPluggedMemoryMapA0__D3__02_v2* Qv6(ProgramHarness& program) {
    return dynamic_cast<VPluggedMemoryMapA0__D3__02_v2*>(program.Main().Session()->ActiveModule());
}

TEST(Qv6Frame, ItsButtonsOpenTheUserAndActionListWindowsThatEdit) {
    ProgramHarness program({(test::ShippedDataDir() / "samples/A0-D3-02.xml").string()});
    ASSERT_TRUE(program.Start());
    VPluggedMemoryMapA0__D3__02_v2* module = Qv6(program);
    ASSERT_NE(nullptr, module);
    EXPECT_EQ("Sample QV6", program.Find<QLineEdit>("EditStationName")->text().toStdString());
    EXPECT_EQ("Door", program.Find<QLineEdit>("EditDinName2")->text().toStdString());
    // Two inputs reserved for numbered events.
    EXPECT_EQ("1*", program.Find<QLabel>("LabelDin0")->text().toStdString());
    EXPECT_FALSE(program.Find<QToolButton>("SBtnDinLH1")->isEnabled());
    EXPECT_TRUE(program.Find<QToolButton>("SBtnVDin1")->isEnabled());
    EXPECT_FALSE(program.Find<QToolButton>("SBtnVDin2")->isEnabled());

    // A user added on the users page, chosen for the copies of STATUS.
    program.Find<QPushButton>("BtnAddGlobalUser")->click();
    QTreeView* allUsers = program.Find<QTreeView>("VSTAllUsers");
    test::RunLoopUntil([&] { return allUsers->model()->rowCount() == 1; });
    ASSERT_EQ(1, module->Users()->UserCount());
    EXPECT_EQ(1, allUsers->model()->rowCount());
    bool chosen = false;
    test::WhenModal([](QWidget* w) { return dynamic_cast<TFormQV6UserList*>(w) != nullptr; },
                    [&chosen](QWidget* w) {
                        auto* window = dynamic_cast<TFormQV6UserList*>(w);
                        chosen = window->VSTAvailable->model()->rowCount() == 1;
                        window->VSTAvailable->selectionModel()->select(
                            window->VSTAvailable->model()->index(0, 0),
                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
                        window->BtnSelect->click();
                        window->BtnOK->click();
                        return true;
                    });
    program.Find<QToolButton>("SBtnUsersNotify")->click();
    test::RunLoopUntil([&] { return module->Subset(0)->Members() == std::vector<int>{0}; });
    EXPECT_TRUE(chosen);
    EXPECT_EQ(std::vector<int>{0}, module->Subset(0)->Members());

    // Input 3's L->H list, opened from its row and switched off.
    auto* actions = dynamic_cast<TFormActionList*>(program.program->Qv6Windows().ActionList);
    ASSERT_NE(nullptr, actions);
    program.Find<QToolButton>("SBtnDinLH2")->click();
    ASSERT_TRUE(test::RunLoopUntil([&] { return actions->isVisible(); }));
    // Over the window whose button opened it.
    EXPECT_LE((actions->frameGeometry().center() - program.Main().frameGeometry().center()).manhattanLength(), 4)
        << actions->frameGeometry().x() << "," << actions->frameGeometry().y();
    EXPECT_TRUE(actions->LabelMain->text().contains(QStringLiteral("L->H")) && actions->LabelMain->text().contains(QStringLiteral(" 3 ")))
        << actions->LabelMain->text().toStdString();
    ASSERT_TRUE(actions->CheckEnabled->isChecked());
    actions->CheckEnabled->click();
    actions->BtnOk->click();
    test::RunLoopUntil([&] { return !actions->isVisible(); });
    EXPECT_FALSE(actions->isVisible());
    EXPECT_FALSE(module->List(2)->IsEnabled());

    // What the device would get keeps both.
    test::TempDir dir;
    const auto dump = dir / "qv6.eep";
    ASSERT_TRUE(program.Main().Session()->SaveEepFile(dump));
    ProgramHarness again({dump.string()});
    ASSERT_TRUE(again.Start());
    VPluggedMemoryMapA0__D3__02_v2* loaded = Qv6(again);
    ASSERT_NE(nullptr, loaded);
    EXPECT_EQ(1, loaded->Users()->UserCount());
    EXPECT_EQ(std::vector<int>{0}, loaded->Subset(0)->Members());
    EXPECT_FALSE(loaded->List(2)->IsEnabled());
    EXPECT_TRUE(loaded->List(3)->IsEnabled());
}

// A user whose phone number has the most digits a phone keeps, loaded into
// the QV6 and the QVA7: the users page shows it whole in each language, and
// so does the window that chooses the users who get copies of STATUS.
TEST(Qv6Frame, TheLongestPhoneNumberShowsWholeWhereverUsersAreListed) {
    const std::string phone = "+420777123456" + std::string(kMaxPhoneDigits - 12, '9');
    for (const char* sample : {"A0-D3-02.xml", "A2-D3-80.xml"}) {
        SCOPED_TRACE(sample);
        std::string xml = test::ReadFile(test::ShippedDataDir() / "samples" / sample);
        const std::size_t list = xml.find("<UserList/>");
        ASSERT_NE(list, std::string::npos);
        xml.replace(list, 11,
                    "<UserList><User id=\"0\" name=\"Jana\" phone=\"" + phone +
                        "\" prefix=\"\" code=\"4852\"/></UserList>");
        test::TempDir dir;
        test::WriteFile(dir / sample, xml);
        ProgramHarness program({(dir / sample).string()});
        ASSERT_TRUE(program.Start());
        auto* table = program.Find<QTreeView>("VSTAllUsers");
        ASSERT_NE(table, nullptr);
        for (const std::string& language : test::BuiltInLanguageNames()) {
            SCOPED_TRACE(language);
            program.ChooseLanguage(language);
            program.FramePages()->setCurrentWidget(program.Find<QWidget>("SheetUsers"));
            ASSERT_EQ(table->model()->index(0, 0).data().toString().toStdString(), phone);
            EXPECT_EQ(test::SettledCutReport(&program.Main()), "");
        }
        std::string cut = "the window did not open";
        test::WhenModal([](QWidget* w) { return dynamic_cast<TFormQV6UserList*>(w) != nullptr; },
                        [&cut](QWidget* w) {
                            auto* window = dynamic_cast<TFormQV6UserList*>(w);
                            cut = window->VSTAvailable->model()->rowCount() == 1
                                      ? test::CutReport(test::FindCutTexts(window))
                                      : "no user listed";
                            window->BtnCancel->click();
                            return true;
                        });
        program.Find<QToolButton>("SBtnUsersNotify")->click();
        test::RunLoopUntil([&] { return cut != "the window did not open"; });
        EXPECT_EQ(cut, "");
    }
}

// The QVA7's users page as a user meets it: one user added and in focus, the
// rights tree shows each group with its read and change pictures, and a
// click on a group's read picture takes that right from every item of the
// group, a second gives it back; the configuration holds what was clicked.
TEST(Qv6Frame, TheQva7RightsTreeShowsAndTogglesAUsersRights) {
    ProgramHarness program({(test::ShippedDataDir() / "samples/A2-D3-80.xml").string()});
    ASSERT_TRUE(program.Start());
    auto* module = Qv6(program);
    ASSERT_NE(nullptr, module);
    program.FramePages()->setCurrentWidget(program.Find<QWidget>("SheetUsers"));
    program.Find<QPushButton>("BtnAddGlobalUser")->click();
    auto* users = program.Find<QTreeView>("VSTAllUsers");
    ASSERT_TRUE(test::RunLoopUntil([&] { return users->model()->rowCount() == 1; }));
    users->setCurrentIndex(users->model()->index(0, 0));
    auto* rights = program.Find<QTreeView>("VSTUserRights");
    test::RunLoopUntil([&] { return rights->isVisible() && rights->model()->rowCount() == 5; });
    ASSERT_TRUE(rights->isVisible());
    QAbstractItemModel* model = rights->model();
    ASSERT_EQ(model->rowCount(), 5);
    ASSERT_EQ(model->columnCount(), 3);
    // Every column shows whole in the tree.
    for (int c = 0; c < 3; ++c) EXPECT_GT(rights->header()->sectionSize(c), 20) << c;
    EXPECT_LE(rights->header()->length(), rights->viewport()->width());
    // A group with items shows a picture for each right; the analogue
    // outputs have none.
    for (int c = 1; c <= 2; ++c) {
        EXPECT_FALSE(model->index(4, c).data(Qt::DecorationRole).isNull()) << c;
        EXPECT_TRUE(model->index(3, c).data(Qt::DecorationRole).isNull()) << c;
    }
    const auto other = [&] { return module->Users()->Users()[0].Current.Rights[4]; };
    ASSERT_EQ(other(), (std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF}));
    // A click on a right's picture; the rights change with it.
    const auto clickRead = [&](const QModelIndex& index) {
        const auto before = other();
        rights->scrollTo(index);
        const QPoint at = rights->visualRect(index).center();
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, rights->viewport()->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(rights->viewport(), &event);
        }
        test::RunLoopUntil([&] { return other() != before; });
    };
    const auto picture = [&](const QModelIndex& index) {
        return qvariant_cast<QPixmap>(index.data(Qt::DecorationRole)).toImage();
    };
    const QImage allPicture = picture(model->index(4, 1));
    clickRead(model->index(4, 1));
    EXPECT_EQ(other(), (std::vector<std::uint8_t>{0xFE, 0xFE, 0xFE}));
    EXPECT_NE(picture(model->index(4, 1)), allPicture);
    EXPECT_EQ(picture(model->index(4, 2)), allPicture);
    clickRead(model->index(4, 1));
    EXPECT_EQ(other(), (std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF}));
    // One item's change right: the group then shows the mixed picture.
    rights->expand(model->index(4, 0));
    clickRead(model->index(1, 2, model->index(4, 0)));
    EXPECT_EQ(other(), (std::vector<std::uint8_t>{0xFF, 0xFD, 0xFF}));
    EXPECT_NE(picture(model->index(4, 2)), allPicture);
}

// The QVA7's logical inputs page: the remember column's caption heads it
// on the headings' line, as every column's does: just above its first check,
// the checks under its text's middle, whole, its text clear of the H->L
// heading's, and nothing of it below the rows; in each built-in language.
TEST(Qv6Frame, TheQva7RememberColumnIsHeadedAboveItsChecks) {
    ProgramHarness program;
    ASSERT_TRUE(program.Start());
    ASSERT_TRUE(program.CreateNew(0xA2D380, 2));
    for (const std::string& language : test::BuiltInLanguageNames()) {
        SCOPED_TRACE(language);
        program.ChooseLanguage(language);
        auto* sheet = program.Find<QWidget>("SheetDIns");
        program.FramePages()->setCurrentWidget(sheet);
        test::RunPostedWork();
        auto* heading = program.Find<QLabel>("LabelDinStartup");
        auto* hl = program.Find<QLabel>("LabelDinHL");
        auto* first = program.Find<QWidget>("CheckDinStartup0");
        auto* last = program.Find<QWidget>("CheckDinStartup8");
        ASSERT_TRUE(heading && hl && first && last);
        ASSERT_TRUE(test::RunLoopUntil([&] { return first->isVisible() && test::FindCutTexts(sheet).empty(); }));
        const QRect text(heading->x(), heading->y(), heading->sizeHint().width(), heading->height());
        EXPECT_LE(text.width(), heading->width()) << "whole";
        EXPECT_LE(text.bottom() + 1, first->y()) << "above the checks";
        EXPECT_LE(first->y() - (text.bottom() + 1), 8) << "just above them";
        EXPECT_EQ(text.y(), hl->y()) << "on the headings' line";
        EXPECT_LE(std::abs(first->geometry().center().x() - text.center().x()), 2) << "the checks under its middle";
        EXPECT_EQ(last->x(), first->x());
        EXPECT_GE(text.x(), hl->x() + hl->sizeHint().width() + 10) << "apart from the H->L heading";
        EXPECT_LT(heading->geometry().bottom(), first->y()) << "nothing of it below the rows";
        EXPECT_EQ(test::HeadingsOutOfTheirColumns(sheet), std::vector<std::string>{});
    }
}

}  // namespace
}  // namespace qv
