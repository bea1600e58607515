/*
 * A QDateTimeEdit that joins the shared edit family, with the same pattern as the combo box: the
 * base class handles each event first and then the family's hook runs. Return and Enter are always
 * swallowed, together with the family's navigation keys, and the text is never auto-selected on
 * focus.
 */
#include "controls/gui/date_time_edit.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace qv {

TGXCustomDateTimeEdit::TGXCustomDateTimeEdit(QWidget* Parent)
    : QDateTimeEdit(Parent), TEditFamily(static_cast<QWidget&>(*this)) {
    resize(101, 21);
    SetAlignment(TAlignment::taLeftJustify);
    // Every text change, also from code, goes to the family.
    connect(lineEdit(), &QLineEdit::textChanged, this, [this] { FamilyTextChanged(); });
    FamilyParentChanged();
}

TGXCustomDateTimeEdit::~TGXCustomDateTimeEdit() = default;

void TGXCustomDateTimeEdit::SetLineStyle(TBevelStyle) { update(); }

void TGXCustomDateTimeEdit::keyPressEvent(QKeyEvent* Event) {
    // Unlike the combo box, the editor never sees Return or Enter, since it has no list to hand
    // them to.
    if (FamilyNavigationKey(*Event) || Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) {
        Event->accept();
        return;
    }
    QDateTimeEdit::keyPressEvent(Event);
}

void TGXCustomDateTimeEdit::focusInEvent(QFocusEvent* Event) {
    QDateTimeEdit::focusInEvent(Event);
    FamilyFocusInEvent(*Event, false);
}

void TGXCustomDateTimeEdit::focusOutEvent(QFocusEvent* Event) {
    QDateTimeEdit::focusOutEvent(Event);
    FamilyFocusOutEvent(*Event);
}

void TGXCustomDateTimeEdit::changeEvent(QEvent* Event) {
    QDateTimeEdit::changeEvent(Event);
    FamilyChangeEvent(*Event);
}

}  // namespace qv
