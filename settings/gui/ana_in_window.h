// The analogue input details window: everything about one three-level
// analogue input at once, edited directly through the input's bindings. OK
// keeps the edits, Cancel puts back what the input held when the window
// took it. One window for the whole program, hidden between uses; it shows
// one input or none.
#pragma once

#include <QWidget>

#include "settings/list_windows.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace qv {

class VOneAnaInput;

class TFormAnaIn : public QWidget, public IAnaInWindow {
public:
    // `windows` (when given) holds the single instance, cleared when the
    // window goes.
    explicit TFormAnaIn(TListWindows* windows, QWidget* parent = nullptr);
    ~TFormAnaIn() override;

    void ShowInputB(VOneAnaInputB* input) override;
    void ShowInputW(VOneAnaInputW* input) override;
    const void* ShownInput() const override;
    void ReleaseSettingsOf(const VSettingTop* top) override;
    void SetCaption(const std::string& caption) override;
    TAnaInControls DialogControls() override;

    QLabel* LabelInputName;
    QLineEdit* editName;
    QCheckBox* checkCpl;
    QCheckBox* checkSendSt;
    QCheckBox* checkSendVa;
    QGroupBox* GroupLM;
    QLabel* LabelMsgLM;
    QLabel* LabelMsgML;
    QCheckBox* checkEventLM;
    QCheckBox* checkEventML;
    QPlainTextEdit* memoLM;
    QPlainTextEdit* memoML;
    QToolButton* BtnUListLM;
    QToolButton* BtnUListML;
    QLabel* LabelLevelLM;
    QLabel* LabelHystLM;
    QLineEdit* editLML;
    QLineEdit* editLMH;
    QGroupBox* GroupMH;
    QLabel* LabelMsgMH;
    QLabel* LabelMsgHM;
    QCheckBox* checkEventMH;
    QCheckBox* checkEventHM;
    QPlainTextEdit* memoMH;
    QPlainTextEdit* memoHM;
    QToolButton* BtnUListMH;
    QToolButton* BtnUListHM;
    QLabel* LabelLevelMH;
    QLabel* LabelHystMH;
    QLineEdit* editMHL;
    QLineEdit* editMHH;
    QLabel* LabelStateL;
    QLabel* LabelStateM;
    QLabel* LabelStateH;
    QLineEdit* editStateL;
    QLineEdit* editStateM;
    QLineEdit* editStateH;
    QPushButton* BtnOK;
    QPushButton* BtnCancel;

protected:
    // Enter acts as OK and Escape as Cancel wherever the focus is.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Closing in any way releases the input shown.
    void closeEvent(QCloseEvent* event) override;

private:
    VOneAnaInput* Shown() const;
    // The input shown becomes `b` or `w` (one of them none), bound when it
    // changed; the window is shown.
    void ShowInput(VOneAnaInputB* b, VOneAnaInputW* w);
    void Release();
    // Keys reach the window before the bindings of its controls.
    void WatchKeys();
    bool WindowKey(QKeyEvent* event);
    void OkClick();
    void CancelClick();

    TListWindows* Windows;
    VOneAnaInputB* ShownB = nullptr;
    VOneAnaInputW* ShownW = nullptr;
};

}  // namespace qv
