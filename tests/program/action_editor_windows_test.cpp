// The QV6 action list's modal windows as a user meets them: an action's
// editor opened from the list hands the user back to the list when it
// closes.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QTabWidget>

#include <string>

#include "tests/core/gui/qt_app.h"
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

TEST(ActionEditorWindows, AClosedEditorHandsTheUserBackToTheActionList) {
    ProgramHarness program({(test::ShippedDataDir() / "samples/A0-D3-02.xml").string()});
    ASSERT_TRUE(program.Start());
    QWidget* list = OpenActionList(program);
    ASSERT_NE(list, nullptr);
    // A new SMS action, whose editor opens; closed with OK, then with Storno.
    for (const char* button : {"BtnOK", "BtnCancel"}) {
        SCOPED_TRACE(button);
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
        ASSERT_TRUE(edited);
        EXPECT_TRUE(test::RunLoopUntil([&] { return QApplication::activeWindow() == list; }, 10000))
            << "active: " << (QApplication::activeWindow() ? QApplication::activeWindow()->objectName().toStdString()
                                                            : "none");
    }
}

}  // namespace
}  // namespace qv
