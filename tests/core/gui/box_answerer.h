// Answers the modal message boxes of a window test as they come (or once
// each has stood for a while, as a person would), and keeps their texts.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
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
    // How long each box stands before it is answered.
    int answerAfterMs = 0;

private:
    void Answer() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        if (box != seen_) {
            seen_ = box;
            shown_.start();
        }
        if (shown_.elapsed() < answerAfterMs) return;
        seen_ = nullptr;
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
    QPointer<QMessageBox> seen_;
    QElapsedTimer shown_;
};

}  // namespace qv::test
