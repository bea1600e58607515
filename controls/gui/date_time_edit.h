// The date and time edit of the edit family: the platform's date-time edit
// with the family's focus and required colours and its navigation Keys. A
// Return never reaches it. It has no flat looks and no first-character rule;
// LineStyle only repaints.
#pragma once

#include <QDateTimeEdit>

#include "controls/gui/edit_family.h"

namespace qv {

class TGXCustomDateTimeEdit : public QDateTimeEdit, public TEditFamily {
    Q_OBJECT

public:
    explicit TGXCustomDateTimeEdit(QWidget* Parent = nullptr);
    ~TGXCustomDateTimeEdit() override;

    // Has nothing to draw: repaints and keeps bsRaised.
    void SetLineStyle(TBevelStyle Value) override;

protected:
    void keyPressEvent(QKeyEvent* Event) override;
    void focusInEvent(QFocusEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;
    void changeEvent(QEvent* Event) override;

    QString FamilyText() const override { return text(); }
    void ApplyAlignment(Qt::Alignment Value) override { setAlignment(Value); }
    void ApplyFrame(bool Framed) override { setFrame(Framed); }
    bool MoveFocus(bool Next) override { return focusNextPrevChild(Next); }
};

class TGXDateTimeEdit : public TGXCustomDateTimeEdit {
    Q_OBJECT

public:
    explicit TGXDateTimeEdit(QWidget* Parent = nullptr) : TGXCustomDateTimeEdit(Parent) {}
};

}  // namespace qv
