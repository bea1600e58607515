/*
 * An editable QComboBox that joins the shared edit family. TEditFamily receives the widget and
 * supplies the colours, frame, alignment and navigation handling, through the Apply and Family
 * hooks overridden here. Each Qt event goes to the base class first and then to the family. User
 * edits and picks from the list end in OnChange, while every text change, also from code, goes to
 * FamilyTextChanged.
 */
#include "controls/gui/combo_edit.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>

namespace qv {

TGXCustomComboEdit::TGXCustomComboEdit(QWidget* Parent)
    : QComboBox(Parent), TEditFamily(static_cast<QWidget&>(*this)) {
    setEditable(true);
    // Return never adds the typed text to the list.
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(8);
    resize(101, 21);
    SetAlignment(TAlignment::taLeftJustify);
    // textChanged also fires for text set from code; OnChange comes only from textEdited, which is
    // typing, and activated, which is a user pick.
    connect(lineEdit(), &QLineEdit::textChanged, this, [this] { FamilyTextChanged(); });
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { Change(); });
    connect(this, &QComboBox::activated, this, [this] { Change(); });
    FamilyParentChanged();
}

TGXCustomComboEdit::~TGXCustomComboEdit() = default;

void TGXCustomComboEdit::Change() {
    // The handler is copied first, so a handler that reassigns OnChange does not destroy the
    // function that is running.
    const auto handler = OnChange;
    if (handler) handler(this);
}

void TGXCustomComboEdit::SelectAllText() {
    if (QLineEdit* edit = lineEdit()) edit->selectAll();
}

void TGXCustomComboEdit::ApplyAlignment(Qt::Alignment Value) {
    if (QLineEdit* edit = lineEdit()) edit->setAlignment(Value);
}

void TGXCustomComboEdit::keyPressEvent(QKeyEvent* Event) {
    if (FamilyNavigationKey(*Event)) {
        Event->accept();
        return;
    }
    const bool listOpen = view() && view()->isVisible();
    if ((Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) && !listOpen) {
        Event->accept();
        return;
    }
    // The family may rewrite the typed characters, given whether the box is empty; unchanged text
    // passes through as it is.
    const QString typed = FamilyTypedText(Event->text(), currentText().isEmpty());
    if (typed == Event->text()) {
        QComboBox::keyPressEvent(Event);
        return;
    }
    // A rewritten key is sent as a new event with the same key, modifiers and repeat count, and
    // its acceptance is copied back to the original.
    QKeyEvent changed(Event->type(), Event->key(), Event->modifiers(), typed, Event->isAutoRepeat(),
                      static_cast<quint16>(Event->count()));
    QComboBox::keyPressEvent(&changed);
    Event->setAccepted(changed.isAccepted());
}

void TGXCustomComboEdit::focusInEvent(QFocusEvent* Event) {
    QComboBox::focusInEvent(Event);
    // autoSelect_ lets the family select the whole text when focus arrives by keyboard or from
    // code.
    FamilyFocusInEvent(*Event, autoSelect_);
}

void TGXCustomComboEdit::focusOutEvent(QFocusEvent* Event) {
    QComboBox::focusOutEvent(Event);
    FamilyFocusOutEvent(*Event);
}

void TGXCustomComboEdit::paintEvent(QPaintEvent* Event) {
    QComboBox::paintEvent(Event);
    FamilyPaintEvent();
}

void TGXCustomComboEdit::changeEvent(QEvent* Event) {
    QComboBox::changeEvent(Event);
    FamilyChangeEvent(*Event);
}

}  // namespace qv
