// A window opened from another stands over it. The opener is the active
// window, or the one a window that has just closed stood over, also in the
// moment between the closing window losing its activation and the window
// system giving it to the next one.
#include <QApplication>
#include <QDialog>
#include <QWidget>

#include <gtest/gtest.h>

#include "settings/gui/window_owner.h"
#include "tests/core/gui/event_loop.h"
#include "tests/core/gui/qt_app.h"

QV_QT_APP("screen_1024x740.json");

namespace qv {
namespace {

void Activate(QWidget* window) {
    window->activateWindow();
    ASSERT_TRUE(test::RunLoopUntil([window] { return QApplication::activeWindow() == window; }));
}

TEST(WindowOwner, AWindowAChoiceOpensStandsOverTheWindowTheChooserStoodOver) {
    QWidget list;
    list.setObjectName("list");
    list.resize(200, 100);
    list.show();
    Activate(&list);

    // The list's button asks for a choice: the chooser stands over the list.
    QDialog chooser;
    StandOver(&chooser, OpenerWindow());
    EXPECT_EQ(OwnerOf(&chooser), &list);
    chooser.show();
    Activate(&chooser);

    // Chosen: the chooser hides and, for a while, no window is active.
    chooser.hide();
    QApplication::setActiveWindow(nullptr);
    ASSERT_EQ(QApplication::activeWindow(), nullptr);

    // The window the choice opens stands over the list, not over the
    // chooser that is gone, nor over nothing.
    EXPECT_EQ(OpenerWindow(), &list);
    QDialog editor;
    StandOver(&editor, OpenerWindow());
    EXPECT_EQ(OwnerOf(&editor), &list);
}

}  // namespace
}  // namespace qv
