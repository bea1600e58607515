// The message queue window: shows the results of transfers and the protocol
// components' errors one after another without blocking the program; new
// messages wait while one is shown. The main window takes no input while
// one stands. Closing the window counts as OK.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include "app/message_queue.h"
#include "app/shell.h"
#include "controls/gui/image_list.h"
#include "controls/gui/orv_image.h"

namespace qv {

class TFormMsgBox : public QDialog, public IMessageQueue {
    Q_OBJECT

public:
    explicit TFormMsgBox(QWidget* parent = nullptr);

    void Add(const std::string& text, const std::string& caption, unsigned flags) override;
    // Shows the first entry.
    void ShowFirst();
    // OK: the next entry, or the window hides when none is left.
    void BtnOkClick();

    const TMessageQueue& Queue() const { return queue_; }

    QLabel* Label1;
    VOrvImage* VOrvImage1;
    QPushButton* BtnOk;

    // Escape closes, which counts as OK.
    void reject() override { BtnOkClick(); }

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The label is anchored to all four sides, the button to the bottom.
    void LayOut();

    TImageList images_;
    TMessageQueue queue_;
};

}  // namespace qv
