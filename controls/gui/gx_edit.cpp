/*
 * Implements the family line edit's key, focus and paint handling on top of QLineEdit. A key press
 * passes through KeyDown, the family's navigation and typed-text hooks, the Return rule and
 * OnKeyPress before the line edit sees it, sometimes as a rebuilt event carrying a changed key or
 * text. Tab is caught in event(), where the widget's focus chain would otherwise take it first,
 * and is offered to the handlers there once. tabOffered_ then sends that same Tab straight to the
 * line edit in keyPressEvent, so the handlers never see it twice. Focus, paint and change events
 * run the line edit's handling first and the family's after it.
 */
#include "controls/gui/gx_edit.h"

#include <QFocusEvent>
#include <QKeyEvent>

namespace qv {

QChar TypedChar(int Key, const QString& Text) {
    // Text wins: a key that carries text answers its first character. The switch only covers keys
    // that arrive with empty text; an arrow key, for example, gives a null QChar.
    if (!Text.isEmpty()) return Text.at(0);
    switch (Key) {
        case Qt::Key_Return:
        case Qt::Key_Enter: return QChar(u'\r');
        case Qt::Key_Escape: return QChar(u'\x1b');
        case Qt::Key_Tab:
        case Qt::Key_Backtab: return QChar(u'\t');
        case Qt::Key_Backspace: return QChar(u'\b');
        default: return QChar();
    }
}

namespace {

// Ctrl+Tab and Alt+Tab are left to the normal event path. Shift+Tab arrives as Key_Backtab and
// still counts.
bool IsTab(const QKeyEvent& Event) {
    return (Event.key() == Qt::Key_Tab || Event.key() == Qt::Key_Backtab) &&
           !(Event.modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

}  // namespace

TGXCustomEdit::TGXCustomEdit(QWidget* Parent) : QLineEdit(Parent), TEditFamily(static_cast<QWidget&>(*this)) {
    resize(101, 21);
    SetAlignment(TAlignment::taLeftJustify);
    // textEdited fires only for user edits, so OnChange follows typing only. textChanged also
    // fires for setText, so the family sees every text.
    connect(this, &QLineEdit::textEdited, this, [this] { Change(); });
    connect(this, &QLineEdit::textChanged, this, [this] { FamilyTextChanged(); });
    FamilyParentChanged();
}

TGXCustomEdit::~TGXCustomEdit() = default;

void TGXCustomEdit::SetPasswordChar(QChar Value) {
    passwordChar_ = Value;
    // A null character turns the password echo off. Any other character selects Password echo,
    // whose glyph comes from the platform style, not from Value.
    setEchoMode(Value.isNull() ? QLineEdit::Normal : QLineEdit::Password);
}

void TGXCustomEdit::Change() {
    // A copy: the handler may replace itself.
    const auto handler = OnChange;
    if (handler) handler(this);
}

void TGXCustomEdit::KeyDown(int& Key, Qt::KeyboardModifiers Shift) {
    const auto handler = OnKeyDown;
    if (handler) handler(this, Key, Shift);
}

// Runs the same two stages as keyPressEvent. KeyDown setting Key to 0 takes the Tab; otherwise
// OnKeyPress gets '\t' and takes it by nulling it. Any other replacement character is ignored, and
// with no OnKeyPress handler the Tab is not taken.
bool TGXCustomEdit::TabTaken(QKeyEvent& Event) {
    int key = Event.key();
    KeyDown(key, Event.modifiers());
    if (key == 0) return true;
    const auto handler = OnKeyPress;
    if (!handler) return false;
    QChar c(u'\t');
    handler(this, c);
    return c.isNull();
}

bool TGXCustomEdit::event(QEvent* Event) {
    if (Event->type() == QEvent::KeyPress && IsTab(*static_cast<QKeyEvent*>(Event))) {
        auto* key = static_cast<QKeyEvent*>(Event);
        if (TabTaken(*key)) {
            key->accept();
            return true;
        }
        // The key events have seen it; without a control to move to, the
        // line edit gets it as it is.
        tabOffered_ = true;
        const bool done = QLineEdit::event(Event);
        // Reset at once, so that the next key press goes through the handlers again.
        tabOffered_ = false;
        return done;
    }
    return QLineEdit::event(Event);
}

void TGXCustomEdit::keyPressEvent(QKeyEvent* Event) {
    // This Tab already went through KeyDown and OnKeyPress in event(); running them again would
    // raise each twice.
    if (tabOffered_) {
        QLineEdit::keyPressEvent(Event);
        return;
    }
    int key = Event->key();
    KeyDown(key, Event->modifiers());
    // A Key set to 0 by OnKeyDown, or a key the family uses for navigation, ends here and never
    // reaches the line edit.
    if (key == 0 || FamilyNavigationKey(*Event)) {
        Event->accept();
        return;
    }
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && ConsumesReturn()) {
        Event->accept();
        return;
    }
    QString typed = FamilyTypedText(Event->text(), text().isEmpty());
    QChar c = TypedChar(key, typed);
    const auto handler = OnKeyPress;
    if (!c.isNull() && handler) {
        const QChar before = c;
        handler(this, c);
        if (c.isNull()) {
            Event->accept();
            return;
        }
        // A replaced character is typed instead of the original text; 'a' changed to 'A' types
        // "A".
        if (c != before) typed = QString(c);
    }
    // An unchanged key and text go to the line edit as the original event. Otherwise a copy
    // carries the new key and text, and its accepted state is copied back to the original.
    if (key == Event->key() && typed == Event->text()) {
        QLineEdit::keyPressEvent(Event);
        return;
    }
    QKeyEvent changed(Event->type(), key, Event->modifiers(), typed, Event->isAutoRepeat(),
                      static_cast<quint16>(Event->count()));
    QLineEdit::keyPressEvent(&changed);
    Event->setAccepted(changed.isAccepted());
}

void TGXCustomEdit::focusInEvent(QFocusEvent* Event) {
    const Qt::FocusReason reason = Event->reason();
    const bool byKeyboard =
        reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
    if (byKeyboard && !autoSelect_) {
        // The line edit would select everything on its own.
        QFocusEvent plain(QEvent::FocusIn, Qt::OtherFocusReason);
        QLineEdit::focusInEvent(&plain);
    } else {
        QLineEdit::focusInEvent(Event);
    }
    // Runs after the line edit has handled the focus, and receives the original reason, not the
    // substituted one.
    FamilyFocusInEvent(*Event, autoSelect_);
}

void TGXCustomEdit::focusOutEvent(QFocusEvent* Event) {
    QLineEdit::focusOutEvent(Event);
    FamilyFocusOutEvent(*Event);
}

void TGXCustomEdit::paintEvent(QPaintEvent* Event) {
    QLineEdit::paintEvent(Event);
    FamilyPaintEvent();
}

void TGXCustomEdit::changeEvent(QEvent* Event) {
    QLineEdit::changeEvent(Event);
    FamilyChangeEvent(*Event);
}

}  // namespace qv
