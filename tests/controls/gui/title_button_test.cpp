/*
 * Tests the title button on an offscreen form: its hit-test numbering, the check that it sits on a
 * form, plain clicks, and a "keep pressed" mode that latches the button after a click. While
 * latched, the button keeps the mouse grab and reports the control under the pointer until one is
 * picked. The Rig fixture sends mouse events straight to the button at points given in form
 * coordinates, as a grab would deliver them, and records the OnClick, OnControlMove and
 * OnControlClick callbacks. The tests expect the grab, the pressed look and the latched state to
 * be released together when a pick or a deactivation ends the capture.
 */
#include "controls/gui/title_button.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QToolTip>

#include <gtest/gtest.h>

#include <vector>

#include "core/error.h"
#include "core/gui/form_translation.h"
#include "tests/core/gui/qt_app.h"

QV_QT_APP("screen_1024x740.json");

namespace qv {
namespace {

// First in the file: each test runs in a process of its own, and these are
// the run's first two buttons.
TEST(TitleButton, HitTestCodesFrom200) {
    QWidget form;
    VOrvTitleButton first(&form), second(&form);
    // Codes follow the order of creation, not the place on the form: the first button gets 200 and
    // the next one 201.
    EXPECT_EQ(first.HitTestCode(), 200);
    EXPECT_EQ(second.HitTestCode(), 201);
}

TEST(TitleButton, NeedsAForm) {
    try {
        // A null parent must throw EQvError with exactly the text checked below; reaching FAIL
        // means the constructor accepted it.
        VOrvTitleButton orphan(nullptr);
        FAIL() << "made without a form";
    } catch (const EQvError& e) {
        EXPECT_STREQ(e.what(), "VOrvTitleButton must be placed on a TCustomForm descendant");
    }
    QWidget form;
    QWidget panel(&form);
    // The button's parent is a panel, yet Form() climbs past it to the top-level widget.
    VOrvTitleButton nested(&panel);
    EXPECT_EQ(nested.Form(), &form);
}

// A form with the button at the top left and a label below it.
struct Rig {
    QWidget form;
    // The button and label are Qt children of form, so the raw pointers need no delete and die
    // with the rig.
    VOrvTitleButton* button = new VOrvTitleButton(&form);
    QLabel* label = new QLabel("Port", &form);
    // moved gets one entry per OnControlMove, with nullptr when the pointer is over no control;
    // picked gets one entry per OnControlClick.
    std::vector<QWidget*> moved, picked;
    int clicks = 0;
    Rig() {
        form.resize(200, 100);
        // Point (5,5) lands on the button, (60,55) on the label, which spans 50..109 by 50..69,
        // and (80,80) on neither.
        button->setGeometry(0, 0, 20, 20);
        label->setGeometry(50, 50, 60, 20);
        button->OnClick = [this](VOrvTitleButton*) { ++clicks; };
        button->OnControlMove = [this](VOrvTitleButton*, QWidget* w, QPoint) { moved.push_back(w); };
        button->OnControlClick = [this](VOrvTitleButton*, QWidget* w, QPoint) { picked.push_back(w); };
        form.show();
        // Mapping to global positions needs the window shown first.
        EXPECT_TRUE(test::RunLoopUntil([this] { return form.isVisible(); }));
    }
    // A mouse event as the grab delivers it: to the button, at a point of
    // the form.
    void Mouse(QEvent::Type type, QPoint onForm) {
        const QPoint global = form.mapToGlobal(onForm);
        // The button sits at the form's origin, so a form point such as (60,55) is also (60,55) in
        // button coordinates.
        const QPointF local = button->mapFromGlobal(QPointF(global));
        QMouseEvent e(type, local, QPointF(global), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(button, &e);
    }
};

TEST(TitleButton, Click) {
    Rig rig;
    rig.Mouse(QEvent::MouseButtonPress, {5, 5});
    EXPECT_TRUE(rig.button->isDown());
    EXPECT_EQ(QWidget::mouseGrabber(), rig.button);
    rig.Mouse(QEvent::MouseButtonRelease, {5, 5});
    EXPECT_EQ(rig.clicks, 1);
    EXPECT_FALSE(rig.button->isDown());
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    // Released off the button: no click.
    rig.Mouse(QEvent::MouseButtonPress, {5, 5});
    // Leaving the button while pressed clears isDown, so the release at (80,80) gives no click.
    rig.Mouse(QEvent::MouseMove, {80, 80});
    EXPECT_FALSE(rig.button->isDown());
    rig.Mouse(QEvent::MouseButtonRelease, {80, 80});
    EXPECT_EQ(rig.clicks, 1);
}

TEST(TitleButton, ControlPick) {
    Rig rig;
    rig.button->SetKeepPressed(true);
    rig.Mouse(QEvent::MouseButtonPress, {5, 5});
    rig.Mouse(QEvent::MouseButtonRelease, {5, 5});
    // Latching still counts as one click; the pick that follows adds none.
    EXPECT_EQ(rig.clicks, 1);
    EXPECT_TRUE(rig.button->State().Latched());
    EXPECT_TRUE(rig.button->isDown());
    EXPECT_EQ(QWidget::mouseGrabber(), rig.button);
    rig.Mouse(QEvent::MouseMove, {5, 5});    // over the button: no control
    rig.Mouse(QEvent::MouseMove, {60, 55});  // over the label
    // The move over the button itself reports nullptr, and only then the label.
    EXPECT_EQ(rig.moved, (std::vector<QWidget*>{nullptr, rig.label}));
    rig.Mouse(QEvent::MouseButtonPress, {60, 55});
    rig.Mouse(QEvent::MouseButtonRelease, {60, 55});
    EXPECT_EQ(rig.picked, std::vector<QWidget*>{rig.label});
    EXPECT_FALSE(rig.button->isDown());
    EXPECT_FALSE(rig.button->State().Latched());
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    EXPECT_EQ(rig.clicks, 1);
}

TEST(TitleButton, LosingActivationEndsAPick) {
    Rig rig;
    rig.button->SetKeepPressed(true);
    rig.Mouse(QEvent::MouseButtonPress, {5, 5});
    rig.Mouse(QEvent::MouseButtonRelease, {5, 5});
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(&rig.form, &deactivate);
    // Deactivation ends the capture through OnControlClick, which fires once even though no
    // control was clicked.
    EXPECT_EQ(rig.picked.size(), 1u);
    EXPECT_FALSE(rig.button->State().Capturing());
    EXPECT_FALSE(rig.button->isDown());
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

TEST(TitleButton, NoToolTipsWhileCaptured) {
    Rig rig;
    rig.label->setToolTip("Port");
    rig.button->SetKeepPressed(true);
    rig.Mouse(QEvent::MouseButtonPress, {5, 5});
    // Hides any earlier tip, sends a ToolTip help event to the label, and reports true when the
    // label's "Port" tip did not appear.
    const auto tipEaten = [&] {
        QToolTip::hideText();
        QHelpEvent tip(QEvent::ToolTip, QPoint(1, 1), rig.label->mapToGlobal(QPoint(1, 1)));
        QApplication::sendEvent(rig.label, &tip);
        const bool shown = QToolTip::text() == "Port";
        QToolTip::hideText();
        return !shown;
    };
    // The button is still pressed and capturing here.
    EXPECT_TRUE(tipEaten());
    rig.Mouse(QEvent::MouseButtonRelease, {5, 5});
    rig.Mouse(QEvent::MouseButtonPress, {60, 55});
    rig.Mouse(QEvent::MouseButtonRelease, {60, 55});
    EXPECT_FALSE(tipEaten());
}

TEST(TitleButton, HintIsTheToolTip) {
    QWidget form;
    VOrvTitleButton button(&form);
    button.setObjectName("TitleButton1");
    VOrvLanguageGui::SetComponentHint(&button, "To the tray");
    EXPECT_EQ(button.Hint(), "To the tray");
    // Each kind must give the button a non-null icon.
    button.SetKind(TitleBtnKind::titleBtnKindHelp);
    EXPECT_FALSE(button.icon().isNull());
    button.SetKind(TitleBtnKind::titleBtnKindTrayMinimize);
    EXPECT_FALSE(button.icon().isNull());
}

}  // namespace
}  // namespace qv
