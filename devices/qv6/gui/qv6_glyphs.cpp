#include "devices/qv6/gui/qv6_glyphs.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <map>

#include "devices/qv6/user_table.h"

namespace qv {
namespace {

QImage Blank(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// A head and shoulders at (x, y), the top left of a 9 x 13 box.
void Person(QPainter& p, double x, double y, const QColor& color) {
    p.setPen(QPen(color.darker(160), 1));
    p.setBrush(color);
    p.drawEllipse(QRectF(x + 2, y, 5, 5));
    QPainterPath body;
    body.moveTo(x, y + 13);
    body.lineTo(x, y + 10);
    body.quadTo(x, y + 6, x + 4.5, y + 6);
    body.quadTo(x + 9, y + 6, x + 9, y + 10);
    body.lineTo(x + 9, y + 13);
    body.closeSubpath();
    p.drawPath(body);
}

// Two persons: blue while the list is closed, red-framed while open.
QImage Users(bool open) {
    QImage image = Blank(kQV6GlyphSize);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    Person(p, 6.5, 1.5, open ? QColor(230, 120, 40) : QColor(150, 170, 200));
    Person(p, 1.5, 2.5, open ? QColor(250, 200, 60) : QColor(70, 110, 190));
    return image;
}

// A key: grey for an empty list, gold for a list with content, gold on a
// light ground while its editor is open.
QImage Key(const QColor& metal, bool pressed) {
    QImage image = Blank(kQV6GlyphSize);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    if (pressed) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 235, 200));
        p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
    }
    p.setPen(QPen(metal.darker(170), 1));
    p.setBrush(metal);
    p.drawEllipse(QRectF(1.5, 4.5, 7, 7));
    p.drawRect(QRectF(7.5, 7, 7, 2));
    p.drawRect(QRectF(11.5, 9, 1.5, 3));
    p.drawRect(QRectF(13.5, 9, 1.5, 2));
    p.setBrush(pressed ? QColor(255, 235, 200) : QColor(Qt::white));
    p.drawEllipse(QRectF(3.5, 6.5, 3, 3));
    return image;
}

// A check box picture of a right: empty, ticked, or a filled square for
// items that differ; rounded and blue with themes, square and sunken
// without.
QImage RightsBox(int role, bool themed) {
    constexpr int kSize = 13;
    QImage image = Blank(kSize);
    QPainter p(&image);
    if (themed) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(28, 81, 128), 1));
        p.setBrush(QColor(244, 247, 252));
        p.drawRoundedRect(QRectF(0.5, 0.5, kSize - 1, kSize - 1), 2, 2);
    } else {
        p.fillRect(0, 0, kSize, kSize, Qt::white);
        p.setPen(QColor(128, 128, 128));
        p.drawLine(0, 0, kSize - 1, 0);
        p.drawLine(0, 0, 0, kSize - 1);
        p.setPen(QColor(64, 64, 64));
        p.drawLine(1, 1, kSize - 2, 1);
        p.drawLine(1, 1, 1, kSize - 2);
        p.setPen(QColor(212, 208, 200));
        p.drawLine(1, kSize - 2, kSize - 2, kSize - 2);
        p.drawLine(kSize - 2, 1, kSize - 2, kSize - 2);
    }
    const QColor mark = themed ? QColor(33, 161, 33) : QColor(0, 0, 0);
    if (role == 1) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(mark, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath tick;
        tick.moveTo(3, 6.5);
        tick.lineTo(5.5, 9);
        tick.lineTo(10, 3.5);
        p.drawPath(tick);
    } else if (role == 2) {
        p.fillRect(QRect(3, 3, kSize - 6, kSize - 6), themed ? QColor(33, 161, 33, 170) : QColor(128, 128, 128));
    }
    return image;
}

}  // namespace

QPixmap QV6Glyph(const std::string& name) {
    static const std::map<std::string, QImage> glyphs = {
        {"GLYPH_USERS_P", Users(true)},
        {"GLYPH_USERS_N", Users(false)},
        {"GLYPH_KLIC_EMPTY", Key(QColor(190, 190, 190), false)},
        {"GLYPH_KLIC_NORMAL", Key(QColor(230, 180, 40), false)},
        {"GLYPH_KLIC_PRESSED", Key(QColor(230, 180, 40), true)},
    };
    const auto it = glyphs.find(name);
    return it == glyphs.end() ? QPixmap() : QPixmap::fromImage(it->second);
}

QPixmap QV6RightsPicture(int index) {
    const int first = kRightsPictureNone;
    const int last = kRightsPictureMixed + kRightsPictureUnthemed;
    if (index < first || index > last) return {};
    const bool themed = index < first + kRightsPictureUnthemed;
    // Roles in the order none, all, mixed.
    return QPixmap::fromImage(RightsBox((index - first) % kRightsPictureUnthemed, themed));
}

TGlyphSet QV6Glyphs() { return [](const std::string& name) { return QV6Glyph(name); }; }

TImageSet QV6RightsPictures() { return [](int index) { return QV6RightsPicture(index); }; }

}  // namespace qv
