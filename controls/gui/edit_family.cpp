/*
 * Carries the edit family's shared behaviour over a reference to the member's own widget. Every
 * colour change goes into TEditColors and ends in ShowColor, which writes the resulting colour
 * into the widget's Base palette role. Focus, text and parent events feed that same path. A style
 * change sets the widget's frame through ApplyFrame and repaints, and FamilyPaint then draws the
 * underline or the flat border. Return and Escape become focus moves through the member's
 * MoveFocus.
 */
#include "controls/gui/edit_family.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QWidget>

#include "core/gui/control_helpers.h"

namespace qv {

namespace {

// Any other value falls back to left; each result is centred vertically.
Qt::Alignment QtAlignment(TAlignment Value) {
    switch (Value) {
        case TAlignment::taRightJustify: return Qt::AlignRight | Qt::AlignVCenter;
        case TAlignment::taCenter: return Qt::AlignHCenter | Qt::AlignVCenter;
        case TAlignment::taLeftJustify: break;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

}  // namespace

TEditFamily::TEditFamily(QWidget& Self) : self_(Self) {}

// ---- Colours ------------------------------------------------------------------

void TEditFamily::ShowColor() {
    const QColor color = ToQColor(colors_.Color());
    QPalette palette = self_.palette();
    // Leaving the palette alone when both states already show the colour stops a loop: setPalette
    // raises PaletteChange, which FamilyChangeEvent sends back here through FamilyParentChanged.
    if (palette.color(QPalette::Active, QPalette::Base) == color &&
        palette.color(QPalette::Inactive, QPalette::Base) == color)
        return;
    palette.setColor(QPalette::Base, color);
    self_.setPalette(palette);
}

TColor TEditFamily::ParentBackground() const {
    const QWidget* parent = self_.parentWidget();
    // Without a parent the button-face colour stands in; otherwise the parent's background-role
    // colour, taken as RGB.
    if (!parent) return ColorToRGB(clBtnFace);
    const QColor c = parent->palette().color(parent->backgroundRole());
    return RGBColor(c.red(), c.green(), c.blue());
}

void TEditFamily::SetColor(TColor Value) {
    colors_.SetColor(Value);
    ShowColor();
}

void TEditFamily::SetParentColor(bool Value) {
    // The parent's colour is refreshed before the flag changes, so switching ParentColor on shows
    // the current parent colour.
    colors_.SetParentColorValue(ParentBackground());
    colors_.SetParentColor(Value);
    ShowColor();
}

void TEditFamily::SetFocusedColor(TColor Value) {
    // Passing hasFocus lets a new focused colour show at once in an edit that is already focused.
    colors_.SetFocusedColor(Value, self_.hasFocus());
    ShowColor();
    self_.update();
}

void TEditFamily::SetRequired(bool Value) {
    // The required colour depends on whether the text is empty now, so the current text is passed.
    colors_.SetRequired(Value, TextEmpty());
    ShowColor();
}

void TEditFamily::SetRequiredColor(TColor Value) {
    colors_.SetRequiredColor(Value, TextEmpty());
    ShowColor();
}

void TEditFamily::FamilyFocusIn() {
    colors_.FocusEntered();
    ShowColor();
}

void TEditFamily::FamilyFocusOut() {
    colors_.FocusLeft(TextEmpty());
    ShowColor();
}

void TEditFamily::FamilyFocusInEvent(const QFocusEvent& Event, bool AutoSelect) {
    const Qt::FocusReason reason = Event.reason();
    if (reason == Qt::PopupFocusReason) return;
    // Focus from a click or from activating the window never selects, so a click still places the
    // caret where it lands.
    if (AutoSelect && reason != Qt::MouseFocusReason && reason != Qt::ActiveWindowFocusReason) SelectAllText();
    FamilyFocusIn();
}

void TEditFamily::FamilyFocusOutEvent(const QFocusEvent& Event) {
    if (Event.reason() != Qt::PopupFocusReason) FamilyFocusOut();
}

void TEditFamily::FamilyChangeEvent(const QEvent& Event) {
    if (Event.type() == QEvent::ParentChange || Event.type() == QEvent::PaletteChange) FamilyParentChanged();
}

void TEditFamily::FamilyPaintEvent() {
    // The 3D style's frame is drawn by the widget itself, so nothing is painted over it.
    if (editStyle_ == TEditStyle::esCtl3D) return;
    QPainter painter(&self_);
    FamilyPaint(painter);
}

void TEditFamily::FamilyTextChanged() {
    colors_.TextChanged(TextEmpty());
    ShowColor();
}

void TEditFamily::FamilyParentChanged() {
    colors_.SetParentColorValue(ParentBackground());
    ShowColor();
}

// ---- Looks --------------------------------------------------------------------

void TEditFamily::SetAlignment(TAlignment Value) {
    alignment_ = Value;
    ApplyAlignment(QtAlignment(Value));
}

void TEditFamily::SetLineStyle(TBevelStyle Value) {
    // Only the underline has lines to order.
    if (editStyle_ != TEditStyle::esUnderline || Value == lineStyle_) return;
    lineStyle_ = Value;
    self_.update();
}

void TEditFamily::SetEditStyle(TEditStyle Value) {
    if (Value == editStyle_) return;
    editStyle_ = Value;
    // The parent's colour and the underline flag are updated before ShowColor, so the shown colour
    // fits the new style. EditStyleChanged comes last, after the repaint is requested.
    colors_.SetParentColorValue(ParentBackground());
    colors_.SetUnderline(Value == TEditStyle::esUnderline);
    ApplyFrame(Value == TEditStyle::esCtl3D);
    ShowColor();
    self_.update();
    EditStyleChanged();
}

int TEditFamily::FamilyFrameWidth() const {
    switch (editStyle_) {
        case TEditStyle::esUnderline: return 0;
        case TEditStyle::esCtl2D: return 1;
        case TEditStyle::esCtl3D: break;
    }
    // Only esCtl3D asks the widget's style for its frame width.
    return self_.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &self_);
}

void TEditFamily::FamilyPaint(QPainter& Painter) const {
    const int w = self_.width(), h = self_.height();
    // Antialiasing is off so one-pixel lines land on whole pixels.
    Painter.setRenderHint(QPainter::Antialiasing, false);
    if (editStyle_ == TEditStyle::esUnderline) {
        // The two bottom rows: for a height of 20, rows 18 and 19. Raised puts the highlight above
        // the shadow, and lowered swaps them.
        const bool raised = lineStyle_ == TBevelStyle::bsRaised;
        Painter.setPen(ToQColor(raised ? clBtnHighlight : clBtnShadow));
        Painter.drawLine(0, h - 2, w - 1, h - 2);
        Painter.setPen(ToQColor(raised ? clBtnShadow : clBtnHighlight));
        Painter.drawLine(0, h - 1, w - 1, h - 1);
    } else if (editStyle_ == TEditStyle::esCtl2D) {
        Painter.setPen(ToQColor(clWindowFrame));
        Painter.setBrush(Qt::NoBrush);
        // With w - 1 and h - 1 the outline covers the outermost pixel ring: x 0..99 and y 0..19
        // for a 100 x 20 widget.
        Painter.drawRect(0, 0, w - 1, h - 1);
    }
}

// ---- Keys ---------------------------------------------------------------------

bool TEditFamily::FamilyNavigationKey(const QKeyEvent& Event) {
    // Combinations with Ctrl or Alt are left to the widget.
    if (Event.modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
    const int key = Event.key();
    // Both the main Return and the keypad Enter count.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && keys_.Contains(TKeySet::ksReturn)) {
        MoveFocus(true);
        return true;
    }
    if (key == Qt::Key_Escape && keys_.Contains(TKeySet::ksEscape)) {
        MoveFocus(false);
        return true;
    }
    return false;
}

QString TEditFamily::FamilyTypedText(const QString& Typed, bool EditEmpty) const {
    // Only a single typed character into an empty edit, with the flag set, is changed.
    if (!firstCharUpperCase_ || !EditEmpty || Typed.size() != 1) return Typed;
    const char16_t c = Typed.at(0).unicode();
    // Only ASCII a..z are shifted: 'q' (0x71) becomes 0x71 - 0x61 + 0x41 = 0x51, 'Q'; a letter
    // such as 'é' is kept.
    if (c < u'a' || c > u'z') return Typed;
    return QString(QChar(static_cast<char16_t>(c - u'a' + u'A')));
}

}  // namespace qv
