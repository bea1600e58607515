// A user's keys and what he reads, for the program's tests: keys typed one by
// one into the widget with the keyboard focus, an edit's red text, and the
// boxes the program showed.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPalette>
#include <QWidget>

#include <cctype>
#include <string>

#include "tests/program/program_harness.h"

namespace qv::test {

inline void Press(QWidget* widget, int key, const QString& text = QString()) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &release);
}

// Types `text` key by key into the widget with the keyboard focus.
inline void TypeKeys(const std::string& text) {
    for (const char c : text) {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        // Qt's codes of printable ASCII keys are their upper-case characters.
        Press(focused, std::toupper(static_cast<unsigned char>(c)), QString(QChar(c)));
    }
}

inline bool Red(const QWidget* edit) { return edit->palette().color(QPalette::Text) == QColor(Qt::red); }

// The boxes the program showed since the last look whose text holds `part`.
inline int BoxesWith(const ProgramHarness& program, const std::string& part) {
    int n = 0;
    for (const std::string& text : program.boxes.texts)
        if (text.find(part) != std::string::npos) ++n;
    return n;
}

}  // namespace qv::test
