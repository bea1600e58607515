// Answers the modal message boxes of a window test as they come, and keeps
// their texts.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <deque>
#include <string>
#include <vector>

namespace qv::test {

class BoxAnswerer {
public:
    // The answers in order; once they are used up, `then` (a box without
    // that button is closed as by Escape).
    explicit BoxAnswerer(std::deque<QMessageBox::StandardButton> answers,
                         QMessageBox::StandardButton then = QMessageBox::Cancel)
        : answers_(std::move(answers)), then_(then) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { Answer(); });
        timer_.start(5);
    }
    std::vector<std::string> texts;

private:
    void Answer() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        texts.push_back(box->text().toStdString());
        const auto answer = answers_.empty() ? then_ : answers_.front();
        if (!answers_.empty()) answers_.pop_front();
        if (QAbstractButton* button = box->button(answer))
            button->click();
        else
            box->reject();
    }
    std::deque<QMessageBox::StandardButton> answers_;
    QMessageBox::StandardButton then_;
    QTimer timer_;
};

}  // namespace qv::test
