/*
 * Draws the label's text itself and turns a left click into opening the model's address through
 * the opener. TUrlLabelModel holds the address, caption, hint and whether the label acts as a
 * link. Each setter changes the model and then runs one of three refresh steps. UpdateAvailability
 * asks the opener about the link's scheme and then runs UpdateLook. UpdateLook sets the cursor and
 * size. TextChanged resets the tooltip and size. Sizing and painting both pick their font and
 * colour through ActsAsLink, so the measured text matches the drawn text.
 */
#include "controls/gui/url_label.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include "core/gui/control_helpers.h"
#include "core/gui/qt_text.h"
#include "core/message_sink.h"
#include "platform/url_opener.h"

namespace qv {

TkwURLLabel::TkwURLLabel(IUrlOpener& Opener, IMessageSink& Messages, QWidget* Parent)
    : QWidget(Parent), opener_(Opener), messages_(Messages), linkFont_(font()), passiveFont_(font()) {
    linkFont_.setUnderline(true);
    // The immediately run lambda replaces the clBlack default with the palette's window text
    // colour, taken apart into an RGBColor.
    passiveColor_ = [this] {
        const QColor c = palette().color(QPalette::WindowText);
        return RGBColor(c.red(), c.green(), c.blue());
    }();
    // Availability comes first because it decides ActsAsLink, and so the font that TextChanged
    // measures for the size.
    UpdateAvailability();
    TextChanged();
}

void TkwURLLabel::UpdateAvailability() {
    // Every link type other than http is asked about as mailto.
    model_.SetLinkAvailable(opener_.SchemeAvailable(model_.LinkType() == TkwLinkType::http ? "http" : "mailto"));
    UpdateLook();
}

void TkwURLLabel::UpdateLook() {
    setCursor(model_.ActsAsLink() ? activeCursor_ : passiveCursor_);
    // sizeHint measures with the font of the current look, so switching between link and passive
    // fonts can change the size.
    if (autoSize_) resize(sizeHint());
    update();
}

void TkwURLLabel::TextChanged() {
    // Hint() goes through ReadHint, which the header says switches URLAsHint off; this refresh
    // goes through PeekHint instead.
    setToolTip(ToQString(model_.PeekHint()));
    if (autoSize_) resize(sizeHint());
    update();
}

void TkwURLLabel::SetURL(const std::string& Value) {
    // A new address of the other kind is asked about anew.
    if (model_.SetURL(Value)) UpdateAvailability();
    TextChanged();
}

void TkwURLLabel::SetLinkType(TkwLinkType Value) {
    // An unchanged type returns early, with no new question to the opener and no redraw.
    if (!model_.SetLinkType(Value)) return;
    UpdateAvailability();
    TextChanged();
}

void TkwURLLabel::SetLabelType(TkwLabelType Value) {
    model_.SetLabelType(Value);
    UpdateLook();
}

void TkwURLLabel::SetCaption(const std::string& Value) {
    model_.SetCaption(Value);
    TextChanged();
}

void TkwURLLabel::SetShowPrefix(bool Value) {
    model_.SetShowPrefix(Value);
    TextChanged();
}

void TkwURLLabel::SetURLAsHint(bool Value) {
    model_.SetURLAsHint(Value);
    TextChanged();
}

std::string TkwURLLabel::Hint() { return model_.ReadHint(); }

void TkwURLLabel::SetHint(const std::string& Value) {
    model_.SetHint(Value);
    // Only the tooltip changes, so the size is not recomputed here.
    setToolTip(ToQString(Value));
}

QString TkwURLLabel::QtCaption() const { return ToQString(model_.Text()); }
void TkwURLLabel::SetQtCaption(const QString& Value) { SetCaption(FromQString(Value)); }
QString TkwURLLabel::QtHint() { return ToQString(Hint()); }
void TkwURLLabel::SetQtHint(const QString& Value) { SetHint(FromQString(Value)); }

void TkwURLLabel::SetLinkFont(const QFont& Font, TColor Color) {
    linkFont_ = Font;
    linkColor_ = Color;
    UpdateLook();
}

void TkwURLLabel::SetPassiveFont(const QFont& Font, TColor Color) {
    passiveFont_ = Font;
    passiveColor_ = Color;
    UpdateLook();
}

void TkwURLLabel::SetActiveCursor(Qt::CursorShape Value) {
    activeCursor_ = Value;
    UpdateLook();
}

void TkwURLLabel::SetPassiveCursor(Qt::CursorShape Value) {
    passiveCursor_ = Value;
    UpdateLook();
}

void TkwURLLabel::SetAlignment(Qt::Alignment Value) {
    alignment_ = Value;
    update();
}

void TkwURLLabel::SetWordWrap(bool Value) {
    wordWrap_ = Value;
    TextChanged();
}

void TkwURLLabel::SetAutoSize(bool Value) {
    autoSize_ = Value;
    TextChanged();
}

// Measuring and drawing share these flags, so a wrapped size agrees with what paintEvent lays out.
int TkwURLLabel::TextFlags() const { return static_cast<int>(alignment_) | (wordWrap_ ? Qt::TextWordWrap : 0); }

QSize TkwURLLabel::sizeHint() const {
    const QFontMetrics metrics(CurrentFont());
    const QString text = ToQString(model_.Text());
    // Without wrapping, the text takes one line: the width is its advance and the height is one
    // line of the font.
    if (!wordWrap_) return QSize(metrics.horizontalAdvance(text), metrics.height());
    // With wrapping, the current width is kept and the height grows, because the layout box is the
    // widget's width by 0x7FFF. For example, a width of 100 and text that needs three lines of 15
    // pixels gives 100 by 45.
    return metrics.boundingRect(QRect(0, 0, width(), 0x7FFF), TextFlags(), text).size().expandedTo({width(), 0});
}

void TkwURLLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(CurrentFont());
    painter.setPen(ToQColor(model_.ActsAsLink() ? linkColor_ : passiveColor_));
    painter.drawText(rect(), TextFlags(), ToQString(model_.Text()));
}

void TkwURLLabel::mousePressEvent(QMouseEvent* Event) {
    if (Event->button() == Qt::LeftButton) pressed_ = true;
    QWidget::mousePressEvent(Event);
}

void TkwURLLabel::mouseReleaseEvent(QMouseEvent* Event) {
    // A click needs a left press and a left release inside the label; pressing, dragging out and
    // releasing opens nothing.
    const bool click = pressed_ && Event->button() == Qt::LeftButton && rect().contains(Event->position().toPoint());
    if (Event->button() == Qt::LeftButton) pressed_ = false;
    if (click) Click();
}

void TkwURLLabel::Click() {
    // OnClick runs for every click, even while the label is passive.
    if (OnClick) OnClick(this);
    if (!model_.ActsAsLink()) return;
    const std::string address = model_.OpenAddress();
    std::string error;
    // An empty OpenAddress means the URL could not be turned into an address, so the raw URL is
    // quoted; otherwise the opener's own error text is shown.
    if (address.empty())
        messages_.ShowError("The address \"" + model_.URL() + "\" is not a web or mail address that can be opened.");
    else if (!opener_.Open(address, error))
        messages_.ShowError(error);
}

}  // namespace qv
