/*
 * Paints the gauge by composing kept images and drawing one of them. Compose collects the colours,
 * lets OnGetColors change them and turns each one that is not clNone into RGB. It then draws the
 * outline and the shape into image_ on white. A transparent gauge turns its white key into alpha,
 * using a second draw with a black key when a shape colour is white. Any text is drawn black on
 * white, and each text pixel becomes FontColor XOR the colour of a mask pass. paintEvent runs
 * Compose on every paint and draws image_ or picture_.
 */
#include "controls/gui/gauge.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <utility>

#include "controls/gui/canvas.h"
#include "controls/gui/draw_ops.h"
#include "controls/themes.h"
#include "core/gui/qt_text.h"

namespace qv {

namespace {

// The masks compare only red, green and blue and ignore the top byte of a QRgb.
constexpr QRgb kWhite = 0xFFFFFF, kRgbMask = 0xFFFFFF;

// A kept image at the size and format of this paint: reallocated only when
// they change.
void Prepare(QImage& Image, QSize Size, QImage::Format Format) {
    if (Image.size() != Size || Image.format() != Format) Image = QImage(Size, Format);
}

// TColor holds red in its low byte and blue in its third: 0x00FF0000 gives qRgb(0, 0, 255).
QRgb ToRgb(TColor c) { return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

const QRgb* Line(const QImage& Image, int Y) { return reinterpret_cast<const QRgb*>(Image.constScanLine(Y)); }
QRgb* Line(QImage& Image, int Y) { return reinterpret_cast<QRgb*>(Image.scanLine(Y)); }

}  // namespace

VOrvGauge::VOrvGauge(QWidget* Parent) : QWidget(Parent) {
    resize(100, 100);
    // An opaque gauge paints every pixel itself, so Qt need not clear beneath it.
    setAttribute(Qt::WA_OpaquePaintEvent, true);
}

void VOrvGauge::SetKind(VOrvGaugeKind Value) { Changed(Store(kind_, Value)); }

void VOrvGauge::SetColor(TColor Value) {
    if (!Store(color_, Value)) return;
    // A transparent gauge lets its parent paint beneath it.
    setAttribute(Qt::WA_OpaquePaintEvent, Value != clNone);
    update();
}

TColor VOrvGauge::FontColor() const {
    const QColor c = palette().color(QPalette::Active, QPalette::WindowText);
    return RGBColor(c.red(), c.green(), c.blue());
}

void VOrvGauge::DrawShape(QImage& Target, const VOrvGaugePaintColors& Colors, bool MaskPass, TColor Outside) {
    TGaugeShapeInput in;
    in.Kind = kind_;
    in.Width = width();
    in.Height = height();
    in.ForeColor = Colors.ForeColor;
    in.BackColor = Colors.BackColor;
    in.Color = Colors.Color;
    in.FrameColor = Colors.FrameColor;
    in.Themes = ThemesEnabled();
    in.MaskPass = MaskPass;
    in.Outside = Outside;
    in.Fraction = model_.Fraction();
    // An empty range shows half its progress, as the bars do.
    in.ProgressShown = model_.MinValue() == model_.MaxValue() || model_.ProgressPercent() > 0;
    in.BorderStyle = borderStyle_;
    // The canvas sits at the origin, so the shape's coordinates are the widget's own.
    TCanvas canvas(Target, QPoint());
    DrawOps(canvas, GaugeShapeOps(in), nullptr);
}

void VOrvGauge::DrawText(const std::string& Text) {
    QFont font = this->font();
    // Compose counts any pixel that is not white as text, so antialiased edge pixels would turn
    // into full FontColor pixels.
    font.setStyleStrategy(QFont::NoAntialias);
    const QFontMetrics metrics(font);
    const QString text = ToQString(Text);
    const TPoint at = GaugeTextPos(width(), height(), metrics.horizontalAdvance(text), metrics.height());
    Prepare(textImage_, size(), QImage::Format_RGB32);
    textImage_.fill(Qt::white);
    QPainter painter(&textImage_);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // drawText takes a baseline, so the ascent is added to the top edge GaugeTextPos gives.
    painter.drawText(at.X, at.Y + metrics.ascent(), text);
}

bool VOrvGauge::Compose() {
    const int w = width(), h = height();
    // A gauge without area makes no images, and paintEvent then draws nothing.
    if (w <= 0 || h <= 0) return false;
    VOrvGaugePaintColors colors;
    colors.ForeColor = foreColor_;
    colors.BackColor = backColor_;
    colors.Color = color_;
    colors.FontColor = FontColor();
    if (showText_) colors.Text = model_.FormatValueText();
    // The handler can change any colour and the text before clNone is checked.
    if (OnGetColors) OnGetColors(this, colors);
    for (TColor* c : {&colors.ForeColor, &colors.BackColor, &colors.Color, &colors.FrameColor, &colors.FontColor})
        if (*c != clNone) *c = ColorToRGB(*c);
    transparent_ = colors.Color == clNone;

    Prepare(image_, size(), QImage::Format_RGB32);
    // White marks everything the shape leaves undrawn.
    image_.fill(Qt::white);
    if (!transparent_) {
        TCanvas canvas(image_, QPoint());
        // Only an opaque gauge gets the outline in its background and frame colours.
        DrawOps(canvas, {GaugeOutline(w, h, colors.FrameColor, colors.Color)}, nullptr);
    }
    DrawShape(image_, colors, false, clWhite);

    if (transparent_) {
        // White is the key. When a colour is white itself, the shape drawn
        // again with a black key tells the white parts from the outside.
        bool whiteUsed = false;
        for (TColor c : {colors.ForeColor, colors.BackColor, colors.FrameColor}) whiteUsed |= c == clWhite;
        if (whiteUsed) {
            Prepare(second_, size(), QImage::Format_RGB32);
            // second_ starts as a copy of the first draw, and the shape is drawn over it with a
            // black outside.
            for (int y = 0; y < h; ++y) std::copy_n(Line(std::as_const(image_), y), w, Line(second_, y));
            DrawShape(second_, colors, false, clBlack);
        }
        Prepare(picture_, size(), QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < h; ++y) {
            const QRgb* in = Line(image_, y);
            const QRgb* black = whiteUsed ? Line(second_, y) : nullptr;
            QRgb* out = Line(picture_, y);
            for (int x = 0; x < w; ++x) {
                const QRgb v = in[x] & kRgbMask;
                // A pixel is outside when it is white in the first draw and, if a second draw was
                // made, black there; a white part of the shape stays white in both, so it is kept.
                const bool outside = v == kWhite && (!black || (black[x] & kRgbMask) == 0);
                // Outside pixels become fully transparent; all others become opaque.
                out[x] = outside ? 0 : 0xFF000000 | v;
            }
        }
    }

    if (colors.Text.empty() || colors.FontColor == clNone) return true;
    DrawText(colors.Text);
    // The mask pass, then each text pixel: FontColor XOR the mask beneath.
    Prepare(second_, size(), QImage::Format_RGB32);
    // The mask pass draws on black, with black outside.
    second_.fill(Qt::black);
    DrawShape(second_, colors, true, clBlack);
    const QRgb font = ToRgb(colors.FontColor);
    QImage& target = transparent_ ? picture_ : image_;
    for (int y = 0; y < h; ++y) {
        const QRgb* text = Line(textImage_, y);
        const QRgb* mask = Line(second_, y);
        QRgb* out = Line(target, y);
        for (int x = 0; x < w; ++x)
            if ((text[x] & kRgbMask) != kWhite) out[x] = 0xFF000000 | ((font ^ mask[x]) & kRgbMask);
    }
    return true;
}

void VOrvGauge::paintEvent(QPaintEvent*) {
    if (!Compose()) return;
    QPainter painter(this);
    painter.drawImage(0, 0, transparent_ ? picture_ : image_);
}

}  // namespace qv
