// The progress window of a transfer: always on top, without border, with the
// transfer's caption, a gauge and Abort. While it is shown the main window and
// each of its direct controls are disabled; when it hides, each control gets
// back the state it had (a control added meanwhile keeps its own).
#pragma once

#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <functional>
#include <utility>
#include <vector>

#include "app/shell.h"
#include "controls/gui/gauge.h"

namespace qv {

class TFormProgress : public QFrame, public IProgress {
    Q_OBJECT

public:
    // `mainWindow` is the window kept from use while this one is shown.
    explicit TFormProgress(QWidget* mainWindow);

    // Abort: asks the controller to stop the transfer.
    std::function<void()> OnAbort;

    void Start(const std::string& caption, int maximum, int shownMaximum) override;
    void Update(int position, int maximum) override;
    void Finish() override;

    QLabel* LabelCaption;
    VOrvGauge* GaugeProg;
    QPushButton* BtnCancel;

    // Laid out before the window system holds it (see the options window).
    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void FormShow();
    void FormHide();

    QPointer<QWidget> main_;
    // The main window's direct controls when shown, each with its state.
    std::vector<std::pair<QPointer<QWidget>, bool>> enabledStates_;
    bool recorded_ = false;
};

}  // namespace qv
