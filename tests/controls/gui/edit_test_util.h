// Keys, mouse clicks and an active window for the edit family's tests.
#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include "controls/edit_colors.h"
#include "core/gui/control_helpers.h"
#include "tests/core/gui/qt_app.h"

namespace qv::test {

// A key pressed and released on the widget that has the focus (or on To).
inline void PressKey(int Key, const QString& Text = QString(), Qt::KeyboardModifiers Modifiers = Qt::NoModifier,
                     QWidget* To = nullptr) {
    QWidget* target = To ? To : QApplication::focusWidget();
    ASSERT_NE(target, nullptr) << "no widget has the focus";
    QKeyEvent press(QEvent::KeyPress, Key, Modifiers, Text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, Key, Modifiers, Text);
    QApplication::sendEvent(target, &release);
}

// Types ASCII letters and digits into the focused widget.
inline void TypeText(const QString& Text) {
    for (QChar c : Text) {
        const char16_t u = c.toLower().unicode();
        int key = 0;
        if (u >= u'a' && u <= u'z') key = Qt::Key_A + (u - u'a');
        else if (u >= u'0' && u <= u'9') key = Qt::Key_0 + (u - u'0');
        else key = c.unicode();
        PressKey(key, QString(c));
    }
}

inline void Click(QWidget* Widget, QPoint At, Qt::MouseButton Button = Qt::LeftButton) {
    const QPointF global = Widget->mapToGlobal(QPointF(At));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(At), global, Button, Button, Qt::NoModifier);
    QApplication::sendEvent(Widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(At), global, Button, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(Widget, &release);
}

// Shows the window and makes it the active one, so that focus moves.
inline bool ShowActive(QWidget& Window) {
    Window.show();
    Window.activateWindow();
    return RunLoopUntil([&] { return QApplication::activeWindow() == &Window; });
}

// The base colour a widget shows, as the program's colour.
inline TColor BaseColor(const QWidget* Widget) {
    const QColor c = Widget->palette().color(QPalette::Active, QPalette::Base);
    return RGBColor(c.red(), c.green(), c.blue());
}

}  // namespace qv::test
