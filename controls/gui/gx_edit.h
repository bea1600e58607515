// The text edit of the edit family: a line edit with the family's colours,
// looks and navigation keys, upper-casing of the first typed character and
// a Return that never types, presses a dialog's default button or escapes
// unless the edit lets it pass (EnterOptions). It is also the control the
// tree cell editor moves over a cell.
//
// Events run in this order for a key: OnKeyDown (Key 0 takes the key), the
// navigation Keys, Return consumed, the first character upper-cased,
// OnKeyPress (a character 0 takes it), the line edit. Tab reaches OnKeyDown
// and OnKeyPress before it moves the focus, so that a binding can take it.
// OnChange follows what the user types; a text set from code raises none.
#pragma once

#include <QLineEdit>

#include <functional>

#include "controls/gui/edit_family.h"

namespace qv {

class TGXCustomEdit : public QLineEdit, public TEditFamily {
    Q_OBJECT

public:
    explicit TGXCustomEdit(QWidget* Parent = nullptr);
    ~TGXCustomEdit() override;

    using TEditFamily::EditStyle;
    using TEditFamily::FirstCharUpperCase;
    using TEditFamily::SetEditStyle;
    using TEditFamily::SetFirstCharUpperCase;

    TEnterOptions EnterOptions() const { return enterOptions_; }
    void SetEnterOptions(TEnterOptions Value) { enterOptions_ = Value; }
    // The whole text is selected when the focus arrives by the keyboard or
    // from code.
    bool AutoSelect() const { return autoSelect_; }
    void SetAutoSelect(bool Value) { autoSelect_ = Value; }
    // A character other than 0 hides the text behind the platform's
    // password echo.
    QChar PasswordChar() const { return passwordChar_; }
    void SetPasswordChar(QChar Value);
    // Set by the tree cell editor on an edit it owns while its owner handles
    // the edit's keys itself: Return then passes on even with EnterOptions
    // bit 0 set.
    bool PassReturn() const { return passReturn_; }
    void SetPassReturn(bool Value) { passReturn_ = Value; }

    // Empties the text; a required edit shows its required colour at once.
    void Clear() { clear(); }

    std::function<void(TGXCustomEdit* Sender)> OnChange;
    std::function<void(TGXCustomEdit* Sender, int& Key, Qt::KeyboardModifiers Shift)> OnKeyDown;
    std::function<void(TGXCustomEdit* Sender, QChar& Key)> OnKeyPress;

protected:
    // The user changed the text: raises OnChange.
    virtual void Change();
    // The first step of a key: raises OnKeyDown; Key 0 takes the key.
    virtual void KeyDown(int& Key, Qt::KeyboardModifiers Shift);

    bool event(QEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void focusInEvent(QFocusEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;
    void paintEvent(QPaintEvent* Event) override;
    void changeEvent(QEvent* Event) override;

    QString FamilyText() const override { return text(); }
    void ApplyAlignment(Qt::Alignment Value) override { setAlignment(Value); }
    void ApplyFrame(bool Framed) override { setFrame(Framed); }
    bool MoveFocus(bool Next) override { return focusNextPrevChild(Next); }
    void SelectAllText() override { selectAll(); }

private:
    // Offers Tab to the key events; true when one of them took it.
    bool TabTaken(QKeyEvent& Event);
    bool ConsumesReturn() const { return (enterOptions_ & eoConsumeEnter) && !passReturn_; }

    TEnterOptions enterOptions_ = kDefaultEnterOptions;
    bool autoSelect_ = true;
    bool passReturn_ = false;
    bool tabOffered_ = false;  // the key events have seen this Tab
    QChar passwordChar_;
};

class TGXEdit : public TGXCustomEdit {
    Q_OBJECT

public:
    explicit TGXEdit(QWidget* Parent = nullptr) : TGXCustomEdit(Parent) {}
};

// The character a key types for the key-press events: its text, or the
// control character of Return, Escape, Tab and Backspace; 0 for none.
QChar TypedChar(int Key, const QString& Text);

}  // namespace qv
