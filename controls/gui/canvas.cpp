/*
 * Reduces one-pixel lines, polygon fills and rectangles to rectangles of pixels (runs), which
 * FillRuns writes straight into the image or paints through QPainter without a pen. Wide pens,
 * ellipses, pies and text go through QPainter itself. In image mode the painter is opened only on
 * first use by Painter(), shifted by the origin. Pen, brush, font and pen position are state set
 * beforehand and read by each drawing call.
 */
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

QPolygon ToPolygon(const std::vector<TPoint>& points) {
    QPolygon polygon;
    polygon.reserve(static_cast<int>(points.size()));
    for (TPoint p : points) polygon.append(QPoint(p.X, p.Y));
    return polygon;
}

// Round caps and joins let a wide line cover both of its end points.
QPen WidePen(TColor color, int width) {
    // A wide pen has round ends that cover both points.
    return QPen(ToQColor(color), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// The pixels a one-pixel line sets, the end left out, as rectangles: a
// straight line is one, a slanted one a run per row.
void AddSegment(std::vector<QRect>& out, TPoint from, TPoint to) {
    // An axis-aligned line becomes one rectangle that runs towards To and leaves To out. From (5,
    // 2) to (1, 2) gives x 2 and width 4, covering pixels 2 to 5.
    if (from.Y == to.Y || from.X == to.X) {
        if (from.X == to.X && from.Y == to.Y) return;
        const int x = to.X > from.X ? from.X : to.X < from.X ? to.X + 1 : from.X;
        const int y = to.Y > from.Y ? from.Y : to.Y < from.Y ? to.Y + 1 : from.Y;
        out.emplace_back(x, y, std::max(1, std::abs(to.X - from.X)), std::max(1, std::abs(to.Y - from.Y)));
        return;
    }
    // Only runs added by this call are merged, so an earlier segment's last run is never widened.
    const std::size_t first = out.size();
    LineDDA(from, to, [&](TPoint p) {
        // The stepper moves one pixel at a time: a neighbour on the same row
        // widens the row's run.
        if (out.size() > first) {
            QRect& last = out.back();
            if (last.y() == p.Y && (p.X == last.x() - 1 || p.X == last.x() + last.width())) {
                // Taking the smaller x keeps the run correct when it grows to the left.
                last = QRect(std::min(last.x(), p.X), p.Y, last.width() + 1, 1);
                return;
            }
        }
        out.emplace_back(p.X, p.Y, 1, 1);
    });
}

// The pixels whose centres lie inside the polygon (alternate filling), as
// runs: on each row's centre line, between pairs of edge crossings; a centre
// on a crossing belongs to the run on its left.
void AddFill(const std::vector<TPoint>& points, std::vector<QRect>& runs) {
    // Points must not be empty; Polygon checks this before calling.
    int top = points[0].Y, bottom = points[0].Y;
    for (TPoint p : points) {
        top = std::min(top, p.Y);
        bottom = std::max(bottom, p.Y);
    }
    std::vector<double> crossings;
    // Row y is sampled at y + 0.5, so a row whose centre lies below the lowest point is never
    // filled.
    for (int y = top; y < bottom; ++y) {
        const double centre = y + 0.5;
        crossings.clear();
        for (std::size_t i = 0; i < points.size(); ++i) {
            const TPoint a = points[i], b = points[(i + 1) % points.size()];
            // The half-open test counts a vertex shared by two edges once and skips horizontal
            // edges.
            if ((a.Y < centre) != (b.Y < centre))
                crossings.push_back(a.X + (centre - a.Y) * (double(b.X) - a.X) / (double(b.Y) - a.Y));
        }
        std::sort(crossings.begin(), crossings.end());
        for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
            // Here x0 is the first pixel whose centre lies strictly right of the crossing.
            // Crossings 2.0 and 5.0 give x0 2 and x1 5, that is, pixels 2 to 4 with centres 2.5 to
            // 4.5.
            const int x0 = static_cast<int>(std::floor(crossings[i] - 0.5)) + 1;
            const int x1 = static_cast<int>(std::floor(crossings[i + 1] - 0.5)) + 1;
            if (x1 > x0) runs.emplace_back(x0, y, x1 - x0, 1);
        }
    }
}

}  // namespace

TCanvas::TCanvas(QPainter& Painter) : painter_(&Painter), font_(Painter.font()) {
    painter_->setRenderHint(QPainter::Antialiasing, false);
    painter_->setRenderHint(QPainter::TextAntialiasing, true);
}

TCanvas::TCanvas(QImage& Image, QPoint Origin) : image_(&Image), origin_(Origin) {}

TCanvas::~TCanvas() = default;

QPainter& TCanvas::Painter() {
    if (!painter_) {
        own_ = std::make_unique<QPainter>(image_);
        // The translation makes canvas coordinates land on image pixels in the same way FillRuns
        // shifts its runs.
        own_->translate(-origin_);
        own_->setRenderHint(QPainter::Antialiasing, false);
        own_->setRenderHint(QPainter::TextAntialiasing, true);
        painter_ = own_.get();
    }
    return *painter_;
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

void TCanvas::FillRuns(const std::vector<QRect>& Runs, TColor Color) {
    if (Runs.empty() || Color == clNone) return;
    if (image_) {
        // Opaque pixels straight into the image.
        const QRgb pixel = ToQColor(Color).rgb();
        const QRect area = image_->rect();
        for (const QRect& run : Runs) {
            const QRect r = run.translated(-origin_).intersected(area);
            for (int y = r.top(); y <= r.bottom(); ++y) {
                QRgb* line = reinterpret_cast<QRgb*>(image_->scanLine(y));
                std::fill(line + r.left(), line + r.right() + 1, pixel);
            }
        }
        return;
    }
    // With no pen and antialiasing off, each rectangle fills exactly its own pixels.
    painter_->setPen(Qt::NoPen);
    painter_->setBrush(ToQColor(Color));
    painter_->drawRects(Runs.data(), static_cast<int>(Runs.size()));
}

void TCanvas::Segment(TPoint From, TPoint To) {
    if (pen_ == clNone) return;
    // A wide line is drawn by the painter with round caps, so unlike the one-pixel path it sets
    // its end pixel.
    if (penWidth_ > 1) {
        QPainter& p = Painter();
        p.setPen(WidePen(pen_, penWidth_));
        p.drawLine(From.X, From.Y, To.X, To.Y);
        return;
    }
    std::vector<QRect> runs;
    AddSegment(runs, From, To);
    FillRuns(runs, pen_);
}

void TCanvas::LineTo(int X, int Y) {
    Segment(position_, {X, Y});
    // The position moves even when the pen is clNone and nothing is drawn.
    position_ = {X, Y};
}

void TCanvas::Polyline(const std::vector<TPoint>& Points) {
    if (Points.empty()) return;
    MoveTo(Points[0].X, Points[0].Y);
    for (std::size_t i = 1; i < Points.size(); ++i) LineTo(Points[i].X, Points[i].Y);
}

void TCanvas::ApplyBrushOnly() {
    QPainter& p = Painter();
    p.setPen(Qt::NoPen);
    p.setBrush(ToQColor(brush_));
}

void TCanvas::Polygon(const std::vector<TPoint>& Points) {
    if (Points.empty()) return;
    std::vector<QRect> fill;
    if (brush_ != clNone) AddFill(Points, fill);
    // With a clear pen or a wide pen, the fill runs come first and the painter outlines over them.
    if (pen_ == clNone || penWidth_ > 1) {
        FillRuns(fill, brush_);
        if (pen_ == clNone) return;
        QPainter& p = Painter();
        p.setPen(WidePen(pen_, penWidth_));
        p.setBrush(Qt::NoBrush);
        p.drawPolygon(ToPolygon(Points));
        return;
    }
    std::vector<QRect> outline;
    // Each edge leaves out its end pixel, which is the start of the next edge, so each corner is
    // set once.
    for (std::size_t i = 0; i < Points.size(); ++i) AddSegment(outline, Points[i], Points[(i + 1) % Points.size()]);
    // A single point gives a zero-length segment, so the point itself is added.
    if (Points.size() == 1) outline.emplace_back(Points[0].X, Points[0].Y, 1, 1);
    if (brush_ == pen_) {
        // Filled and outlined in one colour: one call for both.
        fill.insert(fill.end(), outline.begin(), outline.end());
        FillRuns(fill, pen_);
        return;
    }
    FillRuns(fill, brush_);
    FillRuns(outline, pen_);
}

void TCanvas::Runs(const std::vector<TSpan>& Spans) {
    std::vector<QRect> runs;
    runs.reserve(Spans.size());
    for (const TSpan& s : Spans)
        if (s.X1 > s.X0) runs.emplace_back(s.X0, s.Y, s.X1 - s.X0, 1);
    FillRuns(runs, pen_);
}

void TCanvas::Rectangle(int L, int T, int R, int B) {
    if (R <= L || B <= T) return;
    const int w = R - L, h = B - T;
    if (pen_ == clNone) {
        FillRuns({QRect(L, T, w, h)}, brush_);
        return;
    }
    // A 3 by 3 rectangle has one inner pixel; the four border runs overlap only at the corners, in
    // one colour.
    if (w > 2 && h > 2) FillRuns({QRect(L + 1, T + 1, w - 2, h - 2)}, brush_);
    FillRuns({QRect(L, T, w, 1), QRect(L, B - 1, w, 1), QRect(L, T, 1, h), QRect(R - 1, T, 1, h)}, pen_);
}

void TCanvas::Ellipse(int L, int T, int R, int B) {
    if (R <= L || B <= T) return;
    if (pen_ == clNone) {
        if (brush_ == clNone) return;
        ApplyBrushOnly();
        // A QRectF of the full size is used with no pen, so the fill spans L to R.
        Painter().drawEllipse(QRectF(L, T, R - L, B - T));
        return;
    }
    // The outline runs through the outer pixels, the fill inside it.
    QPainter& p = Painter();
    p.setPen(QPen(ToQColor(pen_), 0));
    p.setBrush(brush_ == clNone ? QBrush(Qt::NoBrush) : QBrush(ToQColor(brush_)));
    // With a pen, Qt's outlined shape reaches one pixel past a QRect's width and height, so the
    // box is one smaller to stay within R - 1 and B - 1.
    p.drawEllipse(QRect(L, T, R - L - 1, B - T - 1));
}

void TCanvas::Pie(int L, int T, int R, int B, int X1, int Y1, int X2, int Y2) {
    if (R <= L || B <= T || (pen_ == clNone && brush_ == clNone)) return;
    const double cx = (L + R) / 2.0, cy = (T + B) / 2.0;
    // The angles are in degrees, with y flipped so that up is positive.
    const auto angle = [&](int x, int y) { return std::atan2(cy - y, x - cx) * 180 / std::numbers::pi; };
    double start = angle(X1, Y1), span = angle(X2, Y2) - start;
    while (span <= 0) span += 360;
    if (span > 360) span = 360;
    // QPainter takes angles in sixteenths of a degree: 270 becomes 4320.
    const int a = static_cast<int>(std::lround(start * 16)), s = static_cast<int>(std::lround(span * 16));
    if (pen_ == clNone) {
        ApplyBrushOnly();
        Painter().drawPie(QRectF(L, T, R - L, B - T), a, s);
        return;
    }
    QPainter& p = Painter();
    p.setPen(QPen(ToQColor(pen_), 0));
    p.setBrush(brush_ == clNone ? QBrush(Qt::NoBrush) : QBrush(ToQColor(brush_)));
    p.drawPie(QRect(L, T, R - L - 1, B - T - 1), a, s);
}

void TCanvas::SetPixel(int X, int Y, TColor Color) {
    FillRuns({QRect(X, Y, 1, 1)}, Color);
}

template <class Draw>
void TCanvas::Text(int X, int Y, int Angle, Draw&& draw) {
    if (fontColor_ == clNone) return;
    QPainter& p = Painter();
    // Saving and restoring keeps the text's font, pen and transform from affecting later shapes.
    p.save();
    p.setFont(font_);
    p.setPen(ToQColor(fontColor_));
    p.translate(X, Y);
    // Angle 900 becomes rotate(-90), so the text reads upward.
    if (Angle) p.rotate(-Angle / 10.0);
    draw(p);
    p.restore();
}

void TCanvas::TextOut(int X, int Y, std::string_view Text, int Angle) {
    if (Text.empty()) return;
    // drawText takes the baseline, so moving down by the ascent puts (X, Y) at the top-left corner
    // of the cell.
    this->Text(X, Y, Angle, [&](QPainter& p) { p.drawText(0, p.fontMetrics().ascent(), ToQString(Text)); });
}

void TCanvas::TextOut(int X, int Y, const QStaticText& Text, int Angle) {
    if (Text.text().isEmpty()) return;
    // drawStaticText places the text by its top-left corner, so no ascent is added.
    this->Text(X, Y, Angle, [&](QPainter& p) { p.drawStaticText(0, 0, Text); });
}

}  // namespace qv
