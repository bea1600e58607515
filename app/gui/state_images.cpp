/*
 * Draws the connection state pictures at run time with QPainter, each on a transparent square of
 * kStateImageSize. A spinner frame is eight dots whose opacity fades behind a lead dot, and a disc
 * is a filled circle with an optional white cross. DrawStateImages adds the pictures in a fixed
 * order, so each picture's index in the list follows from that order.
 */
#include "app/gui/state_images.h"

#include <QColor>
#include <QImage>
#include <QPainter>

#include <cmath>

#include "controls/gui/image_list.h"

namespace qv {

namespace {

QImage Blank() {
    QImage image(kStateImageSize, kStateImageSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Eight dots on a circle; the one at `frame` full, the others fading behind it.
QImage Spinner(int frame, const QColor& color) {
    QImage image = Blank();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    constexpr double kPi = 3.14159265358979323846;
    for (int i = 0; i < 8; ++i) {
        // The age is how many steps dot i trails the lead dot. With frame 2, dot 2 has age 0 and
        // dot 3 has age 7 ((2-3+8)%8), so its alpha is 255-7*28 = 59.
        const int age = (frame - i + 8) % 8;
        QColor dot = color;
        dot.setAlpha(255 - age * 28);
        p.setBrush(dot);
        // Dot 0 sits straight above the centre (8,8), and each next dot is 45 degrees further
        // clockwise on screen.
        const double angle = i * kPi / 4 - kPi / 2;
        p.drawEllipse(QPointF(8 + 5.5 * std::cos(angle), 8 + 5.5 * std::sin(angle)), 1.8, 1.8);
    }
    return image;
}

QImage Disc(const QColor& fill, bool cross) {
    QImage image = Blank();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(fill.darker(150), 1));
    p.setBrush(fill);
    p.drawEllipse(QRectF(2.5, 2.5, 11, 11));
    if (cross) {
        p.setPen(QPen(Qt::white, 2));
        p.drawLine(QPointF(5.5, 5.5), QPointF(10.5, 10.5));
        p.drawLine(QPointF(10.5, 5.5), QPointF(5.5, 10.5));
    }
    return image;
}

}  // namespace

void DrawStateImages(TImageList& List) {
    List.Clear();
    List.SetSize(kStateImageSize, kStateImageSize);
    for (int i = 0; i < 8; ++i) List.Add(Spinner(i, QColor(0, 128, 0)));
    for (int i = 0; i < 8; ++i) List.Add(Spinner(i, QColor(0, 64, 192)));
    List.Add(Disc(QColor(192, 0, 0), true));
    List.Add(Disc(QColor(160, 160, 160), false));
    for (int i = 0; i < 8; ++i) List.Add(Spinner(i, QColor(224, 128, 0)));
}

}  // namespace qv
