// The drawing layer the custom controls paint through: a thin layer over
// QPainter with the rules their shapes are written for. Drawing is aliased
// with a cosmetic pen; the rules, each the way the shapes count pixels:
// - LineTo draws from the pen position towards the point and leaves the end
//   pixel out, so a polyline's corners are set once;
// - Rectangle(L, T, R, B) covers L .. R - 1 by T .. B - 1, the pen on its
//   border and the brush inside;
// - a polygon's brush fills the pixels whose centres lie inside (a centre on
//   the outline counts when the inside lies to its left), its pen sets the
//   whole closed outline, so one filled and outlined in one colour covers its
//   inside and its outline;
// - Ellipse is inscribed in its rectangle, as Rectangle counts it;
// - Pie runs counter-clockwise from the radial through (X1, Y1) to the one
//   through (X2, Y2), angles taken about the centre with y pointing up; two
//   points on one radial give the whole ellipse;
// - the colour clNone draws nothing: a pen in it draws no line or outline, a
//   brush in it no fill (a clear brush);
// - text is placed by the top-left corner of its cell, turned about it.
#pragma once

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QStaticText>

#include <memory>
#include <string_view>
#include <vector>

#include "controls/check_control_types.h"
#include "controls/round_mark_painter.h"
#include "core/color.h"

class QPainter;

namespace qv {

class TCanvas {
public:
    // Draws through Painter; turns its antialiasing off for shapes, text
    // keeps it.
    explicit TCanvas(QPainter& Painter);
    // Draws into Image (32-bit) whose top-left pixel is Origin of the
    // canvas: runs of pixels are written directly, a painter is opened on the
    // image only for the shapes that need one.
    TCanvas(QImage& Image, QPoint Origin);
    ~TCanvas();
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    QPainter& Painter();

    void SetPen(TColor Color, int Width = 1);
    TColor PenColor() const { return pen_; }
    void SetBrush(TColor Color);
    void SetFont(const QFont& Font, TColor Color);

    void MoveTo(int X, int Y);
    void LineTo(int X, int Y);
    void Polyline(const std::vector<TPoint>& Points);
    void Polygon(const std::vector<TPoint>& Points);
    // Runs of pixels in the pen colour, each as MoveTo (X0, Y), LineTo (X1, Y)
    // draws it.
    void Runs(const std::vector<TSpan>& Spans);
    void Rectangle(int L, int T, int R, int B);
    void Ellipse(int L, int T, int R, int B);
    void Pie(int L, int T, int R, int B, int X1, int Y1, int X2, int Y2);
    void SetPixel(int X, int Y, TColor Color);
    // Text in Windows-1250, turned counter-clockwise by Angle tenths of a
    // degree.
    void TextOut(int X, int Y, std::string_view Text, int Angle = 0);
    // The same for a text laid out once and drawn often.
    void TextOut(int X, int Y, const QStaticText& Text, int Angle = 0);

private:
    void Segment(TPoint From, TPoint To);  // one-pixel pen, To left out
    void FillRuns(const std::vector<QRect>& Runs, TColor Color);
    template <class Draw>
    void Text(int X, int Y, int Angle, Draw&& draw);
    void ApplyBrushOnly();

    QPainter* painter_ = nullptr;
    std::unique_ptr<QPainter> own_;  // opened on image_ when needed
    QImage* image_ = nullptr;
    QPoint origin_;
    TColor pen_ = clBlack;
    int penWidth_ = 1;
    TColor brush_ = clWhite;
    QFont font_;
    TColor fontColor_ = clBlack;
    TPoint position_;
};

}  // namespace qv
