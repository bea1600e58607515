// The QV6 action list's modal windows as a user meets them: an action's
// editor opened from the list hands the user back to the list when it
// closes, and the two choosers (the kind of a new action, the SMS editor's
// macro) are wide enough for the window manager to show their titles whole
// in every language.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QGuiApplication>
#include <QTabWidget>
#include <QTreeView>

#include <string>

#include "tests/core/gui/qt_app.h"
#include "tests/core/gui/text_fit.h"
#include "tests/program/program_harness.h"

QV_QT_APP("screen_1024x740.json");

namespace qv {
namespace {

using test::ProgramHarness;
using test::WhenModal;

// The sample QV6's action list of the device's switching on, open and
// active; none when it did not open.
QWidget* OpenActionList(ProgramHarness& program) {
    program.FramePages()->setCurrentWidget(program.Find<QWidget>("SheetGeneral"));
    program.Find<QAbstractButton>("SBtnSwitchOn")->click();
    auto* list = dynamic_cast<QWidget*>(program.program->Qv6Windows().ActionList);
    if (!list || !test::RunLoopUntil([&] { return QApplication::activeWindow() == list; }, 10000)) return nullptr;
    return list;
}

bool Named(QWidget* window, const char* name) { return window->objectName() == QLatin1String(name); }

// Adds a standard SMS through the action list window, its editor closed by
// `button`; whether the editor opened.
bool AddSms(QWidget* list, const char* button) {
    bool edited = false;
    WhenModal([](QWidget* w) { return Named(w, "FormChooseActionKind"); }, [](QWidget* w) {
        QMetaObject::invokeMethod(w, "accept");
        return true;
    });
    WhenModal([](QWidget* w) { return Named(w, "FormQV6actSMS") && w->isVisible(); }, [&](QWidget* w) {
        edited = true;
        w->findChild<QAbstractButton*>(button)->click();
        return true;
    });
    list->findChild<QAbstractButton*>("BtnAdd")->click();
    return edited;
}

TEST(ActionEditorWindows, AClosedEditorHandsTheUserBackToTheActionList) {
    ProgramHarness program({(test::ShippedDataDir() / "samples/A0-D3-02.xml").string()});
    ASSERT_TRUE(program.Start());
    QWidget* list = OpenActionList(program);
    ASSERT_NE(list, nullptr);
    // A new SMS action, whose editor opens; closed with OK, then with Storno.
    for (const char* button : {"BtnOK", "BtnCancel"}) {
        SCOPED_TRACE(button);
        ASSERT_TRUE(AddSms(list, button));
        EXPECT_TRUE(test::RunLoopUntil([&] { return QApplication::activeWindow() == list; }, 10000))
            << "active: " << (QApplication::activeWindow() ? QApplication::activeWindow()->objectName().toStdString()
                                                            : "none");
    }
}

// The sample QV6 2.0, its list of the device's switching on: a new
// standard SMS whose editor is left by Storno adds nothing, in Czech and in
// English: the list's rows and the memory counter are as before, and OK on
// the list keeps it so; the editor's OK adds the action.
TEST(ActionEditorWindows, StornoInANewActionsEditorAddsNothing) {
    for (const char* language : {"\xC8" "esky", "English"}) {
        SCOPED_TRACE(language);
        ProgramHarness program({(test::ShippedDataDir() / "samples/A0-D3-02.xml").string()});
        ASSERT_TRUE(program.Start());
        program.ChooseLanguage(language);
        auto* used = program.Find<QLabel>("LabelMemLenCfg");
        ASSERT_NE(used, nullptr);
        // A tick shows the memory figures before it refreshes the settings.
        ASSERT_TRUE(test::RunLoopUntil([&] { return program.EditsCommitted(); }));
        const QString usedBefore = used->text();
        QWidget* list = OpenActionList(program);
        ASSERT_NE(list, nullptr);
        auto* actions = list->findChild<QTreeView*>("VSTActions");
        ASSERT_NE(actions, nullptr);
        const int rows = actions->model()->rowCount();
        ASSERT_TRUE(AddSms(list, "BtnCancel"));
        EXPECT_EQ(actions->model()->rowCount(), rows);
        ASSERT_TRUE(test::RunLoopUntil([&] { return program.EditsCommitted(); }));
        EXPECT_EQ(used->text(), usedBefore);
        list->findChild<QAbstractButton*>("BtnOk")->click();
        ASSERT_TRUE(test::RunLoopUntil([&] { return !list->isVisible() && program.EditsCommitted(); }, 10000));
        EXPECT_EQ(used->text(), usedBefore);

        list = OpenActionList(program);
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(AddSms(list, "BtnOK"));
        EXPECT_EQ(actions->model()->rowCount(), rows + 1);
        EXPECT_TRUE(test::RunLoopUntil([&] { return used->text().toInt() > usedBefore.toInt(); }, 10000))
            << used->text().toStdString();
        list->findChild<QAbstractButton*>("BtnCancel")->click();
        ASSERT_TRUE(test::RunLoopUntil([&] { return !list->isVisible(); }, 10000));
    }
}

TEST(ActionEditorWindows, TheChoosersShowTheirTitlesWholeInEveryLanguage) {
    // As the program names itself on the window manager's bars.
    const QString displayName = QGuiApplication::applicationDisplayName();
    QGuiApplication::setApplicationDisplayName("QV Init");
    ProgramHarness program({(test::ShippedDataDir() / "samples/A0-D3-02.xml").string()});
    ASSERT_TRUE(program.Start());
    for (const std::string& language : test::BuiltInLanguageNames()) {
        SCOPED_TRACE(language);
        program.ChooseLanguage(language);
        QWidget* list = OpenActionList(program);
        ASSERT_NE(list, nullptr);
        int kindWidth = -1, kindNeeds = 0, macroWidth = -1, macroNeeds = 0;
        WhenModal([](QWidget* w) { return Named(w, "FormChooseActionKind") && w->isVisible(); }, [&](QWidget* w) {
            kindWidth = w->width();
            kindNeeds = test::TitleBarNeeds(w);
            QMetaObject::invokeMethod(w, "accept");
            return true;
        });
        WhenModal([](QWidget* w) { return Named(w, "FormQV6actSMS") && w->isVisible(); }, [&](QWidget* editor) {
            WhenModal([](QWidget* w) { return Named(w, "FormChooseMacro") && w->isVisible(); }, [&](QWidget* w) {
                macroWidth = w->width();
                macroNeeds = test::TitleBarNeeds(w);
                static_cast<QDialog*>(w)->reject();
                return true;
            });
            editor->findChild<QAbstractButton*>("BBtnMacro")->click();
            editor->findChild<QAbstractButton*>("BtnCancel")->click();
            return true;
        });
        list->findChild<QAbstractButton*>("BtnAdd")->click();
        EXPECT_GE(kindWidth, kindNeeds);
        EXPECT_GE(macroWidth, macroNeeds);
        list->findChild<QAbstractButton*>("BtnCancel")->click();
        ASSERT_TRUE(test::RunLoopUntil([&] { return !list->isVisible(); }, 10000));
    }
    QGuiApplication::setApplicationDisplayName(displayName);
}

}  // namespace
}  // namespace qv
