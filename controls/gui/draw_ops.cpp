/*
 * Replays drawing operations either straight onto a painter or through an off-screen image.
 * DrawOps sets each operation's pen and brush, then dispatches on its kind to the canvas, the
 * themed-field painter or the image list. DrawOpsBuffered measures the shapes' bounds and grows
 * them by the widest pen. It then replays every operation into a transparent image offset to those
 * bounds and lays that image over the painter once. DrawThemedField turns each pixel the field
 * computes into an image pixel and draws the whole image in one call.
 */
#include "controls/gui/draw_ops.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "controls/gui/image_list.h"

namespace qv {

// The field works out its own square size; a size of zero or less draws nothing.
void DrawThemedField(QPainter& Painter, const TThemedFieldInput& In, int X, int Y) {
    const TThemedField field(In);
    const int size = field.Size();
    if (size <= 0) return;
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // Clamps to 0..255 and rounds to the nearest integer: 255.6 gives 255, and a cover of 0.5
    // gives an alpha of byte(127.5) = 128.
    const auto byte = [](double v) { return static_cast<int>(std::lrint(std::clamp(v, 0.0, 255.0))); };
    for (int y = 0; y < size; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size; ++x) {
            const TFieldMix m = field.Pixel(x, y);
            // A pixel without cover stays fully transparent, so the background shows through; any
            // other pixel takes the mix's colour with its cover as alpha.
            line[x] = m.Cover <= 0 ? qRgba(0, 0, 0, 0) : qRgba(byte(m.R), byte(m.G), byte(m.B), byte(255 * m.Cover));
        }
    }
    Painter.drawImage(X, Y, image);
}

// Pen and brush are set before every operation, including fields and images. Rectangle and Ellipse
// read Points[0] and Points[1] as opposite corners; ThemedField and Image read only Points[0] as
// the top-left.
void DrawOps(TCanvas& Canvas, const std::vector<TDrawOp>& Ops, const TImageList* Images) {
    for (const TDrawOp& op : Ops) {
        Canvas.SetPen(op.Pen, op.PenWidth);
        Canvas.SetBrush(op.Brush);
        switch (op.Kind) {
            case TDrawOp::Polyline:
                Canvas.Polyline(op.Points);
                break;
            case TDrawOp::Polygon:
                Canvas.Polygon(op.Points);
                break;
            case TDrawOp::Rectangle:
                Canvas.Rectangle(op.Points[0].X, op.Points[0].Y, op.Points[1].X, op.Points[1].Y);
                break;
            case TDrawOp::Ellipse:
                Canvas.Ellipse(op.Points[0].X, op.Points[0].Y, op.Points[1].X, op.Points[1].Y);
                break;
            case TDrawOp::Spans:
                Canvas.Runs(op.Runs);
                break;
            case TDrawOp::ThemedField:
                DrawThemedField(Canvas.Painter(), op.Field, op.Points[0].X, op.Points[0].Y);
                break;
            case TDrawOp::Image:
                if (Images) Images->Draw(Canvas.Painter(), op.Points[0].X, op.Points[0].Y, op.ImageIndex);
                break;
        }
    }
}

void DrawOpsBuffered(QPainter& Painter, const std::vector<TDrawOp>& Ops, const TImageList* Images) {
    // The bounds of the shapes; a field themed or taken from the image list
    // is one call already.
    QRect bounds;
    // Starting at 1 leaves at least a one-pixel border even when every pen is thinner.
    int margin = 1;
    bool single = true;
    for (const TDrawOp& op : Ops) {
        if (op.Kind == TDrawOp::ThemedField || op.Kind == TDrawOp::Image) continue;
        single = false;
        margin = std::max(margin, op.PenWidth);
        // Each point counts as a 1 x 1 rectangle, and each run as at least one pixel wide: X0 = X1
        // = 5 at Y = 3 adds QRect(5, 3, 1, 1).
        for (TPoint p : op.Points) bounds |= QRect(p.X, p.Y, 1, 1);
        for (const TSpan& s : op.Runs) bounds |= QRect(s.X0, s.Y, std::max(1, s.X1 - s.X0), 1);
    }
    // A list of only fields and images (or an empty list), or shapes without points, is drawn
    // straight onto the painter.
    if (single || bounds.isEmpty()) {
        TCanvas canvas(Painter);
        DrawOps(canvas, Ops, Images);
        return;
    }
    // Bounds of 11 x 11 at (10, 10) with a pen width of 3 become 17 x 17 at (7, 7).
    bounds.adjust(-margin, -margin, margin, margin);
    QImage image(bounds.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The canvas maps operation coordinates back by the bounds' top-left, and it lives only in
        // this scope, so it is gone before the image is drawn.
        TCanvas canvas(image, bounds.topLeft());
        DrawOps(canvas, Ops, Images);
    }
    Painter.drawImage(bounds.topLeft(), image);
}

}  // namespace qv
