#include "controls/gui/canvas.h"

#include <QPainter>
#include <QPen>
#include <QPoint>
#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "controls/check_control_layout.h"
#include "core/gui/control_helpers.h"
#include "core/gui/qt_text.h"

namespace qv {

namespace {

QPen CosmeticPen(TColor color) {
    QPen pen(ToQColor(color));
    pen.setWidth(1);
    pen.setCosmetic(true);
    return pen;
}

QPolygon ToPolygon(const std::vector<TPoint>& points) {
    QPolygon polygon;
    polygon.reserve(static_cast<int>(points.size()));
    for (TPoint p : points) polygon.append(QPoint(p.X, p.Y));
    return polygon;
}

// The points a one-pixel line visits, the end left out.
void AddSegment(QPolygon& out, TPoint from, TPoint to) {
    LineDDA(from, to, [&out](TPoint p) { out.append(QPoint(p.X, p.Y)); });
}

}  // namespace

TCanvas::TCanvas(QPainter& Painter) : painter_(Painter), font_(Painter.font()) {
    painter_.setRenderHint(QPainter::Antialiasing, false);
    painter_.setRenderHint(QPainter::TextAntialiasing, true);
}

void TCanvas::SetPen(TColor Color, int Width) {
    pen_ = Color;
    penWidth_ = Width;
}

void TCanvas::SetBrush(TColor Color) { brush_ = Color; }

void TCanvas::SetFont(const QFont& Font, TColor Color) {
    font_ = Font;
    fontColor_ = Color;
}

void TCanvas::MoveTo(int X, int Y) { position_ = {X, Y}; }

void TCanvas::Segment(TPoint From, TPoint To) {
    if (pen_ == clNone) return;
    if (penWidth_ > 1) {
        // A wide pen has round ends that cover both points.
        painter_.setPen(QPen(ToQColor(pen_), penWidth_, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter_.drawLine(From.X, From.Y, To.X, To.Y);
        return;
    }
    // Straight runs as rectangles: the same pixels, far fewer calls.
    if (From.Y == To.Y) {
        if (To.X != From.X)
            painter_.fillRect(To.X > From.X ? From.X : To.X + 1, From.Y, std::abs(To.X - From.X), 1, ToQColor(pen_));
        return;
    }
    if (From.X == To.X) {
        painter_.fillRect(From.X, To.Y > From.Y ? From.Y : To.Y + 1, 1, std::abs(To.Y - From.Y), ToQColor(pen_));
        return;
    }
    QPolygon points;
    AddSegment(points, From, To);
    painter_.setPen(CosmeticPen(pen_));
    painter_.drawPoints(points);
}

void TCanvas::LineTo(int X, int Y) {
    Segment(position_, {X, Y});
    position_ = {X, Y};
}

void TCanvas::Polyline(const std::vector<TPoint>& Points) {
    if (Points.empty()) return;
    MoveTo(Points[0].X, Points[0].Y);
    for (std::size_t i = 1; i < Points.size(); ++i) LineTo(Points[i].X, Points[i].Y);
}

void TCanvas::ApplyBrushOnly() {
    painter_.setPen(Qt::NoPen);
    painter_.setBrush(ToQColor(brush_));
}

void TCanvas::Polygon(const std::vector<TPoint>& Points) {
    if (Points.empty()) return;
    if (brush_ != clNone) {
        ApplyBrushOnly();
        painter_.drawPolygon(ToPolygon(Points), Qt::OddEvenFill);
    }
    if (pen_ == clNone) return;
    if (penWidth_ > 1) {
        painter_.setPen(QPen(ToQColor(pen_), penWidth_, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter_.setBrush(Qt::NoBrush);
        painter_.drawPolygon(ToPolygon(Points));
        return;
    }
    QPolygon outline;
    for (std::size_t i = 0; i < Points.size(); ++i) AddSegment(outline, Points[i], Points[(i + 1) % Points.size()]);
    if (Points.size() == 1) outline.append(QPoint(Points[0].X, Points[0].Y));
    painter_.setPen(CosmeticPen(pen_));
    painter_.drawPoints(outline);
}

void TCanvas::Rectangle(int L, int T, int R, int B) {
    if (R <= L || B <= T) return;
    const int w = R - L, h = B - T;
    if (pen_ == clNone) {
        if (brush_ != clNone) painter_.fillRect(L, T, w, h, ToQColor(brush_));
        return;
    }
    const QColor pen = ToQColor(pen_);
    if (brush_ != clNone && w > 2 && h > 2) painter_.fillRect(L + 1, T + 1, w - 2, h - 2, ToQColor(brush_));
    painter_.fillRect(L, T, w, 1, pen);
    painter_.fillRect(L, B - 1, w, 1, pen);
    painter_.fillRect(L, T, 1, h, pen);
    painter_.fillRect(R - 1, T, 1, h, pen);
}

void TCanvas::Ellipse(int L, int T, int R, int B) {
    if (R <= L || B <= T) return;
    if (pen_ == clNone) {
        if (brush_ == clNone) return;
        ApplyBrushOnly();
        painter_.drawEllipse(QRectF(L, T, R - L, B - T));
        return;
    }
    // The outline runs through the outer pixels, the fill inside it.
    painter_.setPen(CosmeticPen(pen_));
    painter_.setBrush(brush_ == clNone ? QBrush(Qt::NoBrush) : QBrush(ToQColor(brush_)));
    painter_.drawEllipse(QRect(L, T, R - L - 1, B - T - 1));
}

void TCanvas::Pie(int L, int T, int R, int B, int X1, int Y1, int X2, int Y2) {
    if (R <= L || B <= T || (pen_ == clNone && brush_ == clNone)) return;
    const double cx = (L + R) / 2.0, cy = (T + B) / 2.0;
    const auto angle = [&](int x, int y) { return std::atan2(cy - y, x - cx) * 180 / std::numbers::pi; };
    double start = angle(X1, Y1), span = angle(X2, Y2) - start;
    while (span <= 0) span += 360;
    if (span > 360) span = 360;
    const int a = static_cast<int>(std::lround(start * 16)), s = static_cast<int>(std::lround(span * 16));
    if (pen_ == clNone) {
        ApplyBrushOnly();
        painter_.drawPie(QRectF(L, T, R - L, B - T), a, s);
        return;
    }
    painter_.setPen(CosmeticPen(pen_));
    painter_.setBrush(brush_ == clNone ? QBrush(Qt::NoBrush) : QBrush(ToQColor(brush_)));
    painter_.drawPie(QRect(L, T, R - L - 1, B - T - 1), a, s);
}

void TCanvas::SetPixel(int X, int Y, TColor Color) {
    if (Color != clNone) painter_.fillRect(X, Y, 1, 1, ToQColor(Color));
}

void TCanvas::TextOut(int X, int Y, std::string_view Text, int Angle) {
    if (fontColor_ == clNone || Text.empty()) return;
    painter_.save();
    painter_.setFont(font_);
    painter_.setPen(ToQColor(fontColor_));
    painter_.translate(X, Y);
    if (Angle) painter_.rotate(-Angle / 10.0);
    painter_.drawText(0, painter_.fontMetrics().ascent(), ToQString(Text));
    painter_.restore();
}

}  // namespace qv
