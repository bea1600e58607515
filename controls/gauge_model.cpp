/*
 * Implements the gauge model's setters and derived values, then turns one paint pass's input into
 * an ordered list of draw operations. The setters keep min_ <= progress_ <= max_ and report
 * whether a value changed. Fraction, ProgressPercent and ShownValue derive from those values using
 * 64-bit differences, and FormatValueText builds the display text from ShownValue. GaugeShapeOps
 * builds a TShapes over the input, which picks the bar, pie or needle builder by kind. Each
 * builder appends operations to a TGaugeOps collector in painting order, so later operations cover
 * earlier ones.
 */
#include "controls/gauge_model.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <utility>

#include "core/format_settings.h"

namespace qv {

// ---- Range, value and text ------------------------------------------------

bool TGaugeModel::SetMinValue(std::int32_t Value) {
    // An unchanged value returns false, so the caller does not repaint.
    if (Value == min_) return false;
    // With the invariant min_ <= max_, SetMaxValue does not call back here. For min 0, max 100,
    // progress 50, SetMinValue(150) sets max to 150, then min to 150, and the next line lifts
    // progress to 150.
    if (max_ < Value) SetMaxValue(Value);
    min_ = Value;
    if (progress_ < Value) progress_ = Value;
    // The result of the shown-range setter is ignored; the change of the limit alone already
    // answers true.
    if (autoShowVals_) SetShowMinValue(Value);
    return true;
}

bool TGaugeModel::SetMaxValue(std::int32_t Value) {
    if (Value == max_) return false;
    // This mirrors SetMinValue. A value below min_ first lowers min_, and the line after next
    // pulls progress down to the new maximum.
    if (Value < min_) SetMinValue(Value);
    max_ = Value;
    if (Value < progress_) progress_ = Value;
    if (autoShowVals_) SetShowMaxValue(Value);
    return true;
}

bool TGaugeModel::SetProgress(std::int32_t Value) {
    // std::clamp needs min_ <= max_, which the setters keep. With range 0..100 and progress 100,
    // SetProgress(150) clamps to 100 and returns false.
    const std::int32_t v = std::clamp(Value, min_, max_);
    if (v == progress_) return false;
    progress_ = v;
    return true;
}

bool TGaugeModel::SetShowMinValue(std::int32_t Value) {
    if (Value == showMin_) return false;
    showMin_ = Value;
    return true;
}

bool TGaugeModel::SetShowMaxValue(std::int32_t Value) {
    if (Value == showMax_) return false;
    showMax_ = Value;
    return true;
}

bool TGaugeModel::SetDigitsAfterPoint(std::int32_t Value) {
    // For example, -3 becomes 0 and 12 becomes 9.
    const std::int32_t v = std::clamp(Value, 0, 9);
    if (v == digits_) return false;
    digits_ = v;
    return true;
}

bool TGaugeModel::SetUnits(const std::string& Value) {
    if (Value == units_) return false;
    units_ = Value;
    return true;
}

double TGaugeModel::Fraction() const {
    // Taken in 64 bits, min INT32_MIN and max INT32_MAX give 4294967295 without overflow.
    const std::int64_t range = std::int64_t{max_} - min_;
    if (range == 0) return 0.5;
    return static_cast<double>(std::int64_t{progress_} - min_) / static_cast<double>(range);
}

double TGaugeModel::ProgressPercent() const {
    const std::int64_t range = std::int64_t{max_} - min_;
    if (range == 0) return 0;
    const double p = static_cast<double>(std::int64_t{progress_} - min_) * 100 / static_cast<double>(range);
    // Without decimals, floor(p + 0.5) rounds halves up: in range 0..3, progress 1 gives 33 and
    // progress 2 gives 67.
    return digits_ > 0 ? p : std::floor(p + 0.5);
}

double TGaugeModel::ShownValue() const {
    // The shown range may run backwards (showMax_ < showMin_); shown is then negative and the
    // mapping runs backwards too.
    const std::int64_t range = std::int64_t{max_} - min_, shown = std::int64_t{showMax_} - showMin_;
    double v;
    if (range == 0) {
        // For showMin 10 and showMax 21 this gives 15.5, which becomes 16 without decimals.
        v = showMin_ + static_cast<double>(shown) / 2;
    } else {
        // The product of two 33-bit differences is exact in a long double.
        const long double part = static_cast<long double>(shown) * (std::int64_t{progress_} - min_) / range;
        // For range 0..100, shown range 0..1000 and progress 25, part is 1000 * 25 / 100 = 250.
        v = static_cast<double>(showMin_ + part);
    }
    // floor(v + 0.5) rounds halves towards plus infinity: -2.5 becomes -2.
    return digits_ > 0 ? v : std::floor(v + 0.5);
}

std::string TGaugeModel::FormatValueText() const {
    std::string text;
    const double v = ShownValue();
    if (digits_ > 0) {
        char buf[400];  // the widest double in fixed notation with 9 decimals
        // std::to_chars writes fixed notation with exactly digits_ decimals and always uses '.',
        // whatever the locale.
        const auto end = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, digits_).ptr;
        text.assign(buf, end);
        std::replace(text.begin(), text.end(), '.', FormatSettings().DecimalSeparator);
    } else {
        // Without decimals v is already whole, so the cast does not truncate a fraction.
        text = std::to_string(static_cast<std::int64_t>(v));
    }
    // Units of a single blank add nothing; any other units, an empty string included, are appended
    // as they are.
    if (units_ != " ") text += units_;
    return text;
}

// ---- Shapes ---------------------------------------------------------------

namespace {

// std::nearbyint rounds in the current rounding mode, which is ties-to-even by default: 49.5 gives
// 50 and 50.5 gives 50.
int Nearest(double x) { return static_cast<int>(std::nearbyint(x)); }

TDrawOp Op(TDrawOp::TKind Kind, TColor Pen, TColor Brush, std::vector<TPoint> Points) {
    TDrawOp op;
    op.Kind = Kind;
    op.Pen = Pen;
    op.Brush = Brush;
    op.Points = std::move(Points);
    return op;
}

// Collects the operations in the order they are added; the painter replays them in that order.
class TGaugeOps {
public:
    std::vector<TDrawOp> Ops;

    void Fill(int L, int T, int R, int B, TColor Brush) {
        Ops.push_back(Op(TDrawOp::Rectangle, clNone, Brush, {{L, T}, {R, B}}));
    }
    void Lines(std::vector<TPoint> Points, TColor Pen) { Ops.push_back(Op(TDrawOp::Polyline, Pen, clNone, std::move(Points))); }
    // Each point becomes a span one pixel wide, which the canvas draws in the pen colour.
    void Pixels(const std::vector<TPoint>& Points, TColor Colour) {
        TDrawOp op = Op(TDrawOp::Spans, Colour, clNone, {});
        for (TPoint p : Points) op.Runs.push_back({p.Y, p.X, p.X + 1});
        Ops.push_back(std::move(op));
    }
    void Ellipse(int L, int T, int R, int B, TColor Pen, TColor Brush) {
        Ops.push_back(Op(TDrawOp::Ellipse, Pen, Brush, {{L, T}, {R, B}}));
    }
    // The first two points are the bounding box; From and To pick the radials where the pie starts
    // and ends.
    void Pie(int L, int T, int R, int B, TPoint From, TPoint To, TColor Pen, TColor Brush) {
        Ops.push_back(Op(TDrawOp::Pie, Pen, Brush, {{L, T}, {R, B}, From, To}));
    }
};

class TShapes {
public:
    // In_ is held by reference, so the input must outlive Build.
    explicit TShapes(const TGaugeShapeInput& In) : in_(In), W(In.Width), H(In.Height) {}

    std::vector<TDrawOp> Build() {
        switch (in_.Kind) {
            // The text kind draws only the background; the text itself is drawn by the caller.
            case VOrvGaugeKind::vgkText: ops_.Fill(0, 0, W, H, Mask(in_.BackColor)); break;
            case VOrvGaugeKind::vgkHorizontalBar: Bar(true); break;
            case VOrvGaugeKind::vgkVerticalBar: Bar(false); break;
            case VOrvGaugeKind::vgkPie: Pie(); break;
            case VOrvGaugeKind::vgkNeedle: Needle(); break;
        }
        // The list is moved out, so each TShapes is built once.
        return std::move(ops_.Ops);
    }

private:
    // The colour an area takes in this pass.
    TColor Mask(TColor c) const {
        // clNone stays clNone, so clear areas stay clear in the mask as well.
        if (!in_.MaskPass || c == clNone) return c;
        return IsDarkColor(c) ? clWhite : clBlack;
    }
    // Frame shading: FrameColor Step percent of the way to BackColor.
    TColor Shade(int Step) const { return BlendColors(in_.FrameColor, in_.BackColor, 100, Step); }
    TColor ForeShade(int Step) const { return BlendColors(in_.ForeColor, in_.BackColor, 100, Step); }
    // Themed highlights are drawn only in the image pass; in the mask pass the progress part is a
    // single masked fill.
    bool ImageThemes() const { return in_.Themes && !in_.MaskPass; }

    // Returns the frame's thickness, 1 plain or 3 themed, which the bar insets its areas by. The
    // themed frame gives its corner pixels the Outside colour.
    int BarFrame() {
        if (!in_.Themes) {
            ops_.Lines({{0, 0}, {W - 1, 0}, {W - 1, H - 1}, {0, H - 1}, {0, 0}}, in_.FrameColor);
            return 1;
        }
        ops_.Pixels({{0, 0}, {W - 1, 0}, {W - 1, H - 1}, {0, H - 1}}, in_.Outside);
        ops_.Pixels({{1, 0}, {W - 1, 1}, {W - 1, H - 2}, {W - 2, H - 1}, {1, H - 1}, {0, H - 2}, {0, 1}}, Shade(50));
        ops_.Lines({{W - 1, 2}, {W - 1, H - 3}, {W - 3, H - 1}, {2, H - 1}, {0, H - 3}, {0, 2}, {2, 0}, {W - 2, 0},
                    {W - 2, 2}},
                   Shade(0));
        ops_.Lines({{1, H - 3}, {1, 2}, {2, 2}, {2, 1}, {W - 3, 1}, {W - 2, 2}, {W - 2, 3}}, Shade(60));
        ops_.Lines({{W - 2, 3}, {W - 2, H - 3}, {W - 3, H - 2}, {1, H - 2}}, Shade(80));
        ops_.Lines({{3, 2}, {W - 3, 2}, {W - 3, H - 3}, {2, H - 3}, {2, 2}}, Shade(100));
        return 3;
    }

    void Bar(bool Horizontal) {
        const int b = BarFrame();
        const int w = W, h = H;
        const double f = in_.Fraction;
        // Highlight lines along the progress part's long edges, each only
        // where the bar is thick enough for it.
        struct TLine {
            int Step, Over;
        };
        if (Horizontal) {
            // The progress part grows from the left: for w 100, b 3 and Fraction 0.5, pos is 3 +
            // 47 = 50.
            const int pos = b + Nearest(f * (w - 2 * b));
            ops_.Fill(pos, b, w - b, h - b, Mask(in_.BackColor));
            // At Fraction 0, pos equals b, so there is no progress part to draw.
            if (b >= pos) return;
            int d = 0;
            if (ImageThemes())
                for (TLine l : {TLine{80, 11}, TLine{50, 6}, TLine{20, 9}}) {
                    // Each highlight pair needs an inner height above Over. For an inner height of
                    // 8, only the 50 pair is drawn, d becomes 1, and the fill shrinks by one row
                    // at the top and the bottom.
                    if (h - 2 * b <= l.Over) continue;
                    // The line leaves out its end pixel at pos, so it ends where the fill's right
                    // edge stops.
                    ops_.Lines({{b, b + d}, {pos, b + d}}, ForeShade(l.Step));
                    ops_.Lines({{b, h - b - 1 - d}, {pos, h - b - 1 - d}}, ForeShade(l.Step));
                    ++d;
                }
            ops_.Fill(b, b + d, pos, h - b - d, Mask(in_.ForeColor));
        } else {
            // The progress part grows upward from the bottom edge, so pos is measured from h - b.
            const int pos = h - b - Nearest(f * (h - 2 * b));
            ops_.Fill(b, b, w - b, pos, Mask(in_.BackColor));
            // Nothing is reached when pos stays at the bottom inset.
            if (pos >= h - b) return;
            int d = 0;
            if (ImageThemes())
                for (TLine l : {TLine{80, 6}, TLine{50, 4}, TLine{20, 2}}) {
                    if (w - 2 * b <= l.Over) continue;
                    ops_.Lines({{b + d, pos}, {b + d, h - b}}, ForeShade(l.Step));
                    ops_.Lines({{w - b - 1 - d, pos}, {w - b - 1 - d, h - b}}, ForeShade(l.Step));
                    ++d;
                }
            ops_.Fill(b + d, pos, w - b - d, h - b, Mask(in_.ForeColor));
        }
    }

    // The sector from angle A to angle Z (radians, A <= Z, pi/2 at the top,
    // growing clockwise) of the ellipse inset by N. Where both ends round to
    // one point the sector is whole when it spans more than half a turn, and
    // nothing otherwise.
    void Sector(int N, double A, double Z, TColor Brush) {
        // W / 2 is integer division: a width of 101 gives cx 50.
        const double cx = W / 2, cy = H / 2;
        const auto at = [&](double angle) {
            // Only the direction of these points from the centre matters to the canvas pie, so
            // they are taken on the uninset ellipse.
            return TPoint{Nearest((1 - std::cos(angle)) * cx), Nearest((1 - std::sin(angle)) * cy)};
        };
        const TPoint from = at(A), to = at(Z);
        if (from == to) {
            if (Z - A < std::numbers::pi) ops_.Ellipse(N, N, W - N, H - N, clNone, Brush);
            return;
        }
        ops_.Pie(N, N, W - N, H - N, from, to, clNone, Brush);
    }

    void Pie() {
        ops_.Fill(0, 0, W, H, in_.Outside);
        int b = 0;
        if (in_.Themes) {
            b = 2;
            ops_.Ellipse(0, 0, W + 1, H + 1, clNone, Shade(50));
            ops_.Ellipse(1, 1, W, H, clNone, Shade(0));
            ops_.Pie(2, 2, W - 1, H - 1, {0, H}, {W, 0}, clNone, Shade(60));
            ops_.Pie(2, 2, W - 1, H - 1, {W, 0}, {0, H}, clNone, Shade(80));
            ops_.Ellipse(3, 3, W - 2, H - 2, clNone, Shade(100));
        }
        int iw = W - b, ih = H - b;
        if (in_.Color != clNone) {
            // The unthemed outline ellipse then reaches one pixel further right and down.
            if (in_.BorderStyle == TBorderStyle::bsSingle) ++iw, ++ih;
            ops_.Fill(0, 0, W, H, Mask(in_.Color));
        }
        constexpr double pi = std::numbers::pi;
        // Fraction 0 gives pi/2, 0.5 gives 3pi/2, and 1 gives 5pi/2, a whole turn back to the top.
        const double q = (in_.Fraction + 0.25) * 2 * pi;
        // At Fraction 0, q is pi/2, so both ends coincide with a span of 0, below pi, and the
        // whole ellipse takes BackColor.
        Sector(b, pi / 2, q, Mask(in_.BackColor));
        if (in_.ProgressShown) {
            if (!ImageThemes()) {
                Sector(b, q, 5 * pi / 2, Mask(in_.ForeColor));
            } else {
                // Four nested sectors, each inset one pixel more, leave rims in 80, 50 and 20
                // percent shades around the full ForeColor.
                Sector(b + 1, q, 5 * pi / 2, ForeShade(80));
                Sector(b + 2, q, 5 * pi / 2, ForeShade(50));
                Sector(b + 3, q, 5 * pi / 2, ForeShade(20));
                Sector(b + 4, q, 5 * pi / 2, in_.ForeColor);
            }
        }
        if (!in_.Themes) ops_.Ellipse(b, b, iw, ih, Mask(in_.FrameColor), clNone);
    }

    void Needle() {
        ops_.Fill(0, 0, W, H, in_.Outside);
        int b = 0;
        if (in_.Themes) {
            b = 2;
            // The boxes are about twice the height, so the upper half of each ellipse fills the
            // gauge. Each pie runs counter-clockwise from the right radial over the top to the
            // left.
            ops_.Pie(-1, -1, W + 1, 2 * H + 1, {W + 1, H + 1}, {-1, H + 1}, clNone, Shade(50));
            ops_.Pie(0, 0, W, 2 * H - 1, {W, H}, {0, H}, clNone, Shade(0));
            ops_.Pie(1, 1, W - 1, 2 * H - 3, {W - 1, 1}, {1, H - 1}, clNone, Shade(60));
            ops_.Pie(1, 1, W - 1, 2 * H - 3, {W - 1, H - 1}, {W - 1, 1}, clNone, Shade(80));
        }
        const int L = b, T = b, iw = W - b, ih = H - b;
        // The half dial standing on its bottom edge; themed, without outline.
        ops_.Pie(L, T, iw, 2 * ih - 1, {L + iw, ih}, {L, ih}, in_.Themes ? clNone : Mask(in_.FrameColor),
                 Mask(in_.BackColor));
        // Fraction 0 puts the needle's tip at the left end of the dial and Fraction 1 at the right
        // end.
        const double a = in_.Fraction * std::numbers::pi;
        // For W = H = 100, unthemed, and Fraction 0.5, the needle runs from (50, 99) to
        // (nearbyint(49.5), 0) = (50, 0).
        ops_.Lines({{(L + iw) / 2, ih - 1},
                    {Nearest((iw - b - 1) / 2.0 * (1 - std::cos(a)) + L), Nearest(T + (1 - std::sin(a)) * (ih - 1 - b))}},
                   Mask(in_.ForeColor));
    }

    const TGaugeShapeInput& in_;
    const int W, H;
    TGaugeOps ops_;
};

}  // namespace

TDrawOp GaugeOutline(std::int32_t Width, std::int32_t Height, TColor FrameColor, TColor Color) {
    // The frame colour draws the pen border and Color the fill inside it.
    return Op(TDrawOp::Rectangle, FrameColor, Color, {{0, 0}, {Width, Height}});
}

std::vector<TDrawOp> GaugeShapeOps(const TGaugeShapeInput& In) { return TShapes(In).Build(); }

TPoint GaugeTextPos(std::int32_t Width, std::int32_t Height, std::int32_t TextWidth, std::int32_t TextHeight) {
    // The text is centred within Width - 1 by Height - 1: for Width 100 and TextWidth 30, x is 69
    // / 2 = 34. Integer division truncates towards zero when the text is wider than the gauge.
    return {(Width - 1 - TextWidth) / 2, (Height - 1 - TextHeight) / 2};
}

}  // namespace qv
