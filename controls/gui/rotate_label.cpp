#include "controls/gui/rotate_label.h"

#include <QPainter>
#include <QStaticText>

#include "controls/gui/canvas.h"
#include "core/color.h"

namespace qv {

TRotateLabel::TRotateLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    // The turned caption starts at the bottom, centred across the label.
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

QSize TRotateLabel::sizeHint() const { return QLabel::sizeHint().transposed(); }

QSize TRotateLabel::minimumSizeHint() const { return QLabel::minimumSizeHint().transposed(); }

void TRotateLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect inside = contentsRect();
    const QFontMetrics metrics = fontMetrics();
    const QStaticText caption(text());
    const int along = metrics.horizontalAdvance(text());  // the caption's length, upward
    const int across = metrics.height();
    // Turned, the caption's left end lies at the bottom; the label's
    // horizontal alignment says where along its height, the vertical one
    // where across its width.
    const Qt::Alignment a = alignment();
    int bottom = inside.bottom() + 1;
    if (a & Qt::AlignRight) {
        bottom = inside.top() + along;
    } else if (a & Qt::AlignHCenter) {
        bottom = inside.top() + (inside.height() + along) / 2;
    }
    int left = inside.left() + (inside.width() - across) / 2;
    if (a & Qt::AlignTop) {
        left = inside.left();
    } else if (a & Qt::AlignBottom) {
        left = inside.right() + 1 - across;
    }
    TCanvas canvas(painter);
    const QColor ink = palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole());
    canvas.SetFont(font(), RGBColor(ink.red(), ink.green(), ink.blue()));
    canvas.TextOut(left, bottom, caption, 900);
}

}  // namespace qv
