/*
 * Stands in for a caption-bar button with a tool button that has to sit somewhere below a form,
 * whose deactivation it watches. Mouse, enter, leave and hide events are handed to a
 * TTitleButtonState, and each call returns a TTitleButtonEffects that Apply carries out in a fixed
 * order: grab the mouse and block tool tips, release the grab, update the pressed look, and
 * finally fire the user events. The icon follows Kind and is rebuilt when Kind changes, or when
 * Glyph changes for Custom.
 */
#include "controls/gui/title_button.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

#include "core/error.h"
#include "core/gui/forms.h"
#include "core/gui/qt_text.h"

namespace qv {

namespace {

// Starts at Owner itself and climbs through the parents, so a form passed directly is accepted; a
// null Owner or a chain without a form throws.
QWidget* OwnerForm(QWidget* Owner) {
    for (QWidget* w = Owner; w; w = w->parentWidget())
        if (IsForm(w)) return w;
    throw EQvError("VOrvTitleButton must be placed on a TCustomForm descendant");
}

// Checked before the button exists.
QWidget* CheckedOwner(QWidget* Owner) {
    // Called in the base-class initializer, so the check throws before a QToolButton is created
    // with Owner as its parent; the result of OwnerForm is not needed here.
    OwnerForm(Owner);
    return Owner;
}

class THintBlocker final : public QObject {
protected:
    // Returning true for ToolTip events swallows them; every other event passes through.
    bool eventFilter(QObject*, QEvent* Event) override { return Event->type() == QEvent::ToolTip; }
};

// Minimising to the notification area: the minimise bar, moved to the
// bottom right.
QIcon TrayMinimizeIcon(const QColor& Colour) {
    // A transparent 16x16 canvas, so only the 5x2 bar at (9,11) shows.
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.fillRect(9, 11, 5, 2, Colour);
    return QIcon(QPixmap::fromImage(image));
}

}  // namespace

VOrvTitleButton::VOrvTitleButton(QWidget* Owner)
    : QToolButton(CheckedOwner(Owner)), form_(OwnerForm(Owner)), hitCode_(NextTitleButtonHitCode()) {
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setAutoRaise(true);
    // NoFocus keeps a click from taking the keyboard focus away from the form's widgets.
    setFocusPolicy(Qt::NoFocus);
    // The filter on the form is how eventFilter sees WindowDeactivate.
    form_->installEventFilter(this);
    UpdateIcon();
}

VOrvTitleButton::~VOrvTitleButton() {
    // form_ is a QPointer, so a form already gone is skipped. StopCapture then lets go of any grab
    // and of the tool-tip blocker.
    if (form_) form_->removeEventFilter(this);
    StopCapture();
}

void VOrvTitleButton::SetBtnPosition(std::int32_t Value) {
    btnPosition_ = Value;
    update();
}

void VOrvTitleButton::SetGap(std::int32_t Value) {
    gap_ = Value;
    update();
}

void VOrvTitleButton::SetGlyph(const QImage& Value) {
    glyph_ = Value;
    // Other kinds keep their style icon, so the new glyph shows only once Kind is Custom.
    if (kind_ == TitleBtnKind::titleBtnKindCustom) UpdateIcon();
}

std::string VOrvTitleButton::Hint() const { return FromQString(toolTip()); }

void VOrvTitleButton::SetHint(const std::string& Value) { setToolTip(ToQString(Value)); }

void VOrvTitleButton::SetKeepPressed(bool Value) {
    keepPressed_ = Value;
    // The Release effects are applied at the current cursor position, so a latched pick ends with
    // its events.
    Apply(state_.Release(), QCursor::pos());
}

void VOrvTitleButton::SetKind(TitleBtnKind Value) {
    kind_ = Value;
    UpdateIcon();
}

void VOrvTitleButton::UpdateIcon() {
    // Starts as the close icon. TrayMinimize and Custom set their own icon and return before the
    // style icon is applied.
    QStyle::StandardPixmap pixmap = QStyle::SP_TitleBarCloseButton;
    switch (kind_) {
        case TitleBtnKind::titleBtnKindClose: pixmap = QStyle::SP_TitleBarCloseButton; break;
        case TitleBtnKind::titleBtnKindMaximize: pixmap = QStyle::SP_TitleBarMaxButton; break;
        case TitleBtnKind::titleBtnKindMinimize: pixmap = QStyle::SP_TitleBarMinButton; break;
        case TitleBtnKind::titleBtnKindRestore: pixmap = QStyle::SP_TitleBarNormalButton; break;
        case TitleBtnKind::titleBtnKindHelp: pixmap = QStyle::SP_TitleBarContextHelpButton; break;
        case TitleBtnKind::titleBtnKindTrayMinimize:
            setIcon(TrayMinimizeIcon(palette().color(QPalette::ButtonText)));
            return;
        case TitleBtnKind::titleBtnKindCustom: setIcon(QIcon(QPixmap::fromImage(glyph_))); return;
    }
    setIcon(style()->standardIcon(pixmap, nullptr, this));
}

QWidget* VOrvTitleButton::ControlAt(QPoint Global) const {
    // Outside the button it reports the topmost widget of this application at that point, or null
    // where there is none.
    if (rect().contains(mapFromGlobal(Global))) return nullptr;
    return QApplication::widgetAt(Global);
}

void VOrvTitleButton::StopCapture() {
    // Releases the grab only if this button holds it. Resetting the blocker destroys it, which
    // also takes it off the application's filters.
    if (QWidget::mouseGrabber() == this) releaseMouse();
    hintBlocker_.reset();
}

void VOrvTitleButton::Apply(const TTitleButtonEffects& Effects, QPoint Global) {
    if (Effects.Capture) {
        // While grabbed, the button gets every move even outside itself. Any tool tip already
        // shown is hidden, and the blocker stops new ones.
        grabMouse();
        QToolTip::hideText();
        hintBlocker_ = std::make_unique<THintBlocker>();
        qApp->installEventFilter(hintBlocker_.get());
    }
    if (Effects.ReleaseCapture) StopCapture();
    // The pressed look always follows the state's Down rather than Qt's own press handling.
    if (Effects.Repaint) setDown(state_.Down());
    // The events last: a handler may free the button.
    if (Effects.ControlMove && OnControlMove) OnControlMove(this, ControlAt(Global), Global);
    if (Effects.Click && OnClick) OnClick(this);
    if (Effects.ControlClick && OnControlClick) OnControlClick(this, ControlAt(Global), Global);
}

void VOrvTitleButton::mousePressEvent(QMouseEvent* Event) {
    // While latched the press that ends the pick waits for its release.
    if (Event->button() != Qt::LeftButton || state_.Latched()) return;
    // The state learns whether the press landed inside the button.
    Apply(state_.ButtonDown(rect().contains(Event->position().toPoint())), Event->globalPosition().toPoint());
}

void VOrvTitleButton::mouseMoveEvent(QMouseEvent* Event) {
    const QPoint global = Event->globalPosition().toPoint();
    // While a press is held (captured but not latched), moves in and out of the button update the
    // hit state, so the pressed look follows the pointer.
    if (state_.Capturing() && !state_.Latched()) Apply(state_.HitTest(rect().contains(Event->position().toPoint())), global);
    // The state learns whether anyone listens for OnControlMove, so it can skip the move events
    // otherwise.
    Apply(state_.MouseMove(OnControlMove != nullptr), global);
}

void VOrvTitleButton::mouseReleaseEvent(QMouseEvent* Event) {
    // Only the left button ends a press or a latched pick.
    if (Event->button() != Qt::LeftButton) return;
    Apply(state_.ButtonUp(keepPressed_), Event->globalPosition().toPoint());
}

void VOrvTitleButton::enterEvent(QEnterEvent* Event) {
    QToolButton::enterEvent(Event);
    // Entering and leaving feed the same hit test as moves do.
    Apply(state_.HitTest(true), QCursor::pos());
}

void VOrvTitleButton::leaveEvent(QEvent* Event) {
    QToolButton::leaveEvent(Event);
    Apply(state_.HitTest(false), QCursor::pos());
}

void VOrvTitleButton::hideEvent(QHideEvent* Event) {
    QToolButton::hideEvent(Event);
    // Hiding first reports the capture as lost, then releases the state, so a hidden button is
    // left neither grabbing nor down.
    Apply(state_.CaptureChanged(false), QCursor::pos());
    Apply(state_.Release(), QCursor::pos());
}

bool VOrvTitleButton::eventFilter(QObject* Watched, QEvent* Event) {
    // Another window taking over ends a pick with the control under the
    // cursor.
    if (Watched == form_ && Event->type() == QEvent::WindowDeactivate && state_.Capturing())
        Apply(state_.CaptureChanged(true), QCursor::pos());
    // The base handler's result is returned, so the form still receives its events.
    return QToolButton::eventFilter(Watched, Event);
}

}  // namespace qv
