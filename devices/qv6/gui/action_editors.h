// The editor windows of the SMS and DTMF actions: the user-selection window
// (user_list_window.h) with a text field above the lists. The SMS editor
// inserts macros at the caret; the DTMF editor takes at most 29 tone
// characters and plays them. Made by the user-selection window's host for
// the class an action asks for.
#pragma once

#include "devices/qv6/gui/user_list_window.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace qv {

class TFormQV6actSMS : public TFormQV6UserList {
    Q_OBJECT

public:
    explicit TFormQV6actSMS(VOrvAppInfoGui* appInfo, QWidget* parent = nullptr);

    std::string ClassName() const override { return qv6ae::kSmsClass; }
    TControlPtr<ITextControl> Text(const std::string& name) override;
    // The text field takes the focus.
    void FocusAvailable() override;

    // Asks for a macro and inserts it at the caret, its channel digit
    // selected for the user to overtype.
    void BBtnMacroClick();

    QPlainTextEdit* Memo1;
    QPushButton* BBtnMacro;
};

class TFormQV6actDTMF : public TFormQV6UserList {
    Q_OBJECT

public:
    explicit TFormQV6actDTMF(VOrvAppInfoGui* appInfo, QWidget* parent = nullptr);

    std::string ClassName() const override { return qv6ae::kDtmfClass; }
    // Memo2 takes at most 29 characters.
    TControlPtr<ITextControl> Text(const std::string& name) override;
    void FocusAvailable() override;

    QLabel* LabelExplain;
    QPlainTextEdit* Memo2;
    QPushButton* BBtnPlay;
};

// Lets the host make both windows.
void RegisterActionEditors(TQV6UserListWindows& host);

}  // namespace qv
