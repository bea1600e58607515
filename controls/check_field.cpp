/*
 * Turns a check field's style, type, state word and colours into the ordered drawing operations of
 * one paint. CheckFieldOps reads checked, pressed, enabled and round from the input, computes the
 * colour set once through CheckFieldColors, and dispatches on the style to one painter that
 * appends to a TOps collector. Every coordinate passes through TOps::P, so a value outside 32 bits
 * throws EQvError from LayoutInt. Later operations paint over earlier ones, so the order of
 * appends within each painter is the field's layering.
 */
#include "controls/check_field.h"

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <utility>

#include "controls/check_control_layout.h"

namespace qv {

std::uint32_t CheckFieldState(VOrvCheckControlType Type, bool Enabled, bool Checked, bool MouseCaptured,
                              bool MouseInside, bool SpaceDown) {
    std::uint32_t s = 0;
    if (Type == VOrvCheckControlType::rzcctSelect) s |= cfsRound;
    if (!Enabled) s |= cfsDisabled;
    // The space key presses the field regardless of where the pointer is.
    if ((MouseCaptured && MouseInside) || SpaceDown) s |= cfsPressed;
    if (Checked) s |= cfsChecked;
    // Hot when exactly one of the two holds: hovering with no button down (inside, not captured)
    // or holding a button but dragged off (captured, not inside). Holding it inside sets pressed
    // instead.
    if (MouseInside != MouseCaptured) s |= cfsHot;
    return s;
}

bool ColorsNear(TColor A, TColor B) {
    const TColor a = ColorToRGB(A), b = ColorToRGB(B);
    int sum = 0;
    // Compares the three low bytes of the RGB values. The sum runs from 0 to 765, so black against
    // (128, 128, 128) sums to 384 and is not near, while against (127, 128, 128) it sums to 383
    // and is.
    for (int shift = 0; shift < 24; shift += 8) sum += std::abs(((a >> shift) & 0xFF) - ((b >> shift) & 0xFF));
    return sum < 384;
}

namespace {

using S = VOrvCheckControlStyle;

TColor Blend(TColor a, TColor b, int percent) { return BlendColors(a, b, 100, percent); }

}  // namespace

TCheckFieldColors CheckFieldColors(VOrvCheckControlStyle Style, bool Enabled, TColor Color1, TColor Color2,
                                   TColor Color) {
    TCheckFieldColors c;
    // A lamp keeps its colours when disabled. Other styles blend the mark towards the button face
    // and the field towards the background, the win style by 30 percent rather than 40.
    if (Enabled || Style == S::rzccsStyleLamp) {
        c.MC = Color1;
        c.FC = Color2;
    } else {
        c.MC = Blend(clBtnFace, Color1, 40);
        c.FC = Blend(Color, Color2, Style == S::rzccsStyleWin ? 30 : 40);
    }
    // Lamp shades are blends towards the background Color. The other styles shade towards white
    // and black.
    if (Style == S::rzccsStyleLamp) {
        c.MarkLight = Blend(c.MC, Color, 60);
        c.MarkDark = Blend(c.MC, Color, 40);
        c.FieldLight = Blend(c.FC, Color, 60);
        c.FieldDark = Blend(c.FC, Color, 40);
    } else {
        c.MarkLight = Blend(c.MC, clWhite, 30);
        c.MarkDark = Blend(c.MC, clBlack, 30);
        // Win and button styles shade the field colour itself. The others shade a half-and-half
        // mix of field and mark colours.
        const TColor field = Style == S::rzccsStyleWin || Style == S::rzccsStyleButton ? c.FC : Blend(c.FC, c.MC, 50);
        c.FieldLight = Blend(field, clWhite, 30);
        c.FieldDark = Blend(field, clBlack, 30);
    }
    return c;
}

namespace {

// Collects the operations of one field; coordinates are computed in 64 bits
// and must come back inside 32.
class TOps {
public:
    std::vector<TDrawOp> ops;

    // Painters compute in 64 bits and convert here, so an out-of-range coordinate throws instead
    // of wrapping.
    static TPoint P(std::int64_t x, std::int64_t y) { return {LayoutInt(x), LayoutInt(y)}; }

    void Shape(TDrawOp::TKind kind, TColor pen, TColor brush, std::vector<TPoint> points, int width = 1) {
        TDrawOp op;
        op.Kind = kind;
        op.Pen = pen;
        op.Brush = brush;
        op.PenWidth = width;
        op.Points = std::move(points);
        ops.push_back(std::move(op));
    }
    // Filled without outline, or filled and outlined in one colour.
    void Fill(TColor c, std::vector<TPoint> points) { Shape(TDrawOp::Polygon, clNone, c, std::move(points)); }
    void Solid(TColor c, std::vector<TPoint> points) { Shape(TDrawOp::Polygon, c, c, std::move(points)); }
    void Line(TColor pen, std::vector<TPoint> points, int width = 1) {
        Shape(TDrawOp::Polyline, pen, clNone, std::move(points), width);
    }
    void Rect(TColor pen, TColor brush, std::int64_t l, std::int64_t t, std::int64_t r, std::int64_t b) {
        Shape(TDrawOp::Rectangle, pen, brush, {P(l, t), P(r, b)});
    }
    void Ellipse(TColor pen, TColor brush, std::int64_t l, std::int64_t t, std::int64_t r, std::int64_t b) {
        Shape(TDrawOp::Ellipse, pen, brush, {P(l, t), P(r, b)});
    }
    // One pass of a round mark for a zone, in the pen colour.
    void Pass(VOrvRoundMarkPainter& painter, int zone, TColor pen) {
        // A clNone pen adds no operation at all, which is how the radio's dot zone vanishes when
        // unchecked.
        if (pen == clNone) return;
        TDrawOp op;
        op.Kind = TDrawOp::Spans;
        op.Pen = pen;
        // The painter reports the zone's runs through the callback, and they are kept in the order
        // reported.
        painter.PaintZoneTo(zone, [&op](const TSpan& s) { op.Runs.push_back(s); });
        ops.push_back(std::move(op));
    }
};

struct TField {
    // The centre uses truncating division: a 13-pixel field at x = 0 has cx = 6.
    std::int64_t x, y, w, h, cx, cy;
    explicit TField(const TCheckFieldInput& in)
        : x(in.Pos.X), y(in.Pos.Y), w(in.Size.Width), h(in.Size.Height), cx(x + w / 2), cy(y + h / 2) {}
};

// ---- rzccsStyle1 and rzccsStyle3 -------------------------------------------

void Style1Check(TOps& o, const TField& f, const TCheckFieldColors& c, bool checked) {
    const auto [x, y, w, h, cx, cy] = f;
    const auto P = TOps::P;
    // The mark colour fills the square inset by 2 pixels. Then come bevels two lines deep, light
    // along the top and left and dark along the bottom and right.
    o.Rect(c.MC, c.MC, x + 2, y + 2, x + w - 2, y + h - 2);
    o.Line(c.MarkLight, {P(x, y + h - 1), P(x, y), P(x + w - 1, y)});
    o.Line(c.MarkLight, {P(x + 1, y + h - 2), P(x + 1, y + 1), P(x + w - 2, y + 1)});
    o.Line(c.MarkDark, {P(x, y + h - 1), P(x + w - 1, y + h - 1), P(x + w - 1, y)});
    o.Line(c.MarkDark, {P(x + 1, y + h - 2), P(x + w - 2, y + h - 2), P(x + w - 2, y + 1)});
    if (!checked) return;
    // For w = 13, k = 4 and width = 1. The shade strokes sit one pixel up-left and down-right of
    // the cross, and the field-colour cross then spans the outer ends of both, from x + 3 to x +
    // 10.
    const std::int64_t k = w / 3;
    const int width = static_cast<int>(w / 8);
    // A field close to black gets the light shade, any other the dark one.
    const TColor shade = ColorsNear(c.FC, clBlack) ? c.FieldLight : c.FieldDark;
    o.Line(shade, {P(x + k - 1, y + k - 1), P(x + w - k - 1, y + h - k - 1)}, width);
    o.Line(shade, {P(x + k - 1, y + h - k - 1), P(x + w - k - 1, y + k - 1)}, width);
    o.Line(shade, {P(x + k + 1, y + k + 1), P(x + w - k + 1, y + h - k + 1)}, width);
    o.Line(shade, {P(x + k + 1, y + h - k + 1), P(x + w - k + 1, y + k + 1)}, width);
    o.Line(c.FC, {P(x + k - 1, y + k - 1), P(x + w - k + 1, y + h - k + 1)}, width);
    o.Line(c.FC, {P(x + k - 1, y + h - k + 1), P(x + w - k + 1, y + k - 1)}, width);
}

void Style1Round(TOps& o, const TField& f, const TCheckFieldColors& c, bool checked) {
    const auto [x, y, w, h, cx, cy] = f;
    const auto P = TOps::P;
    // q and r cut the corners to an octagon, 3 pixels each for a 13-pixel square. The light and
    // dark polygons are the bands between the 2-pixel inset outline and the outer one, split at
    // the lower-left and upper-right corners.
    const std::int64_t q = w / 4, r = h / 4;
    o.Fill(c.MC, {P(x + 2, y + r + 2), P(x + q + 2, y + 2), P(x + w - q - 2, y + 2), P(x + w - 2, y + r + 2),
                  P(x + w - 2, y + h - r - 2), P(x + w - q - 2, y + h - 2), P(x + q + 2, y + h - 2),
                  P(x + 2, y + h - r - 2)});
    o.Fill(c.MarkLight, {P(x + 2, y + h - r - 2), P(x + 2, y + r + 2), P(x + q + 2, y + 2), P(x + w - q - 2, y + 2),
                         P(x + w - 2, y + r + 2), P(x + w, y + r), P(x + w - q, y), P(x + q, y), P(x, y + r),
                         P(x, y + h - r)});
    o.Fill(c.MarkDark, {P(x + w - 2, y + r + 2), P(x + w - 2, y + h - r - 2), P(x + w - q - 2, y + h - 2),
                        P(x + q + 2, y + h - 2), P(x + 2, y + h - r - 2), P(x, y + h - r), P(x + q, y + h),
                        P(x + w - q, y + h), P(x + w, y + h - r), P(x + w, y + r)});
    if (!checked) return;
    // The checked mark is a square of half-sizes w/6 and h/6 (2 for 13 pixels). It gets a 2-pixel
    // bevel, light on the upper-left and dark on the lower-right, and is then filled with the
    // field colour.
    const std::int64_t a = w / 6, b = h / 6;
    o.Fill(c.MarkLight, {P(cx - a, cy + b), P(cx - a, cy - b), P(cx + a, cy - b), P(cx + a + 2, cy - b - 2),
                         P(cx - a - 2, cy - b - 2), P(cx - a - 2, cy + b + 2)});
    o.Fill(c.MarkDark, {P(cx - a, cy + b), P(cx + a, cy + b), P(cx + a, cy - b), P(cx + a + 2, cy - b - 2),
                        P(cx + a + 2, cy + b + 2), P(cx - a - 2, cy + b + 2)});
    o.Rect(clNone, c.FC, cx - a, cy - b, cx + a, cy + b);
}

// ---- rzccsStyle2 ------------------------------------------------------------

// A ten-point approximation of an ellipse round the field's centre, level or
// turned by 45 degrees, its vertical radius j pixels short.
std::vector<TPoint> Style2Shape(const TField& f, bool turned, int j, std::int64_t moveX, std::int64_t moveY) {
    // Both radii come from the diagonal. A 13 x 13 field has d ≈ 18.38, so rx ≈ 6.13 and ry ≈ 3.68
    // - j.
    const double d = std::sqrt(double(f.w) * double(f.w) + double(f.h) * double(f.h));
    const double rx = d / 3, ry = d / 5 - j;
    std::vector<TPoint> points;
    for (int i = 0; i < 10; ++i) {
        const double theta = i * 36 * std::numbers::pi / 180;
        const std::int64_t u = LayoutRound(std::cos(theta) * rx), v = LayoutRound(std::sin(theta) * ry);
        // The points lie at 36-degree steps. For i = 0 and j = 0, u = 6 and v = 0, and the turned
        // point lands at (cx + 4, cy - 4) because each rotated coordinate, ±4.24, is rounded
        // again.
        if (turned)
            points.push_back(TOps::P(f.cx + LayoutRound((u + v) / std::numbers::sqrt2) + moveX,
                                     f.cy + LayoutRound((v - u) / std::numbers::sqrt2) + moveY));
        else
            points.push_back(TOps::P(f.cx + u + moveX, f.cy + v + moveY));
    }
    return points;
}

void Style2(TOps& o, const TField& f, const TCheckFieldColors& c, bool turned, bool checked) {
    const auto P = TOps::P;
    // The full shape is drawn in the dark shade, then a shape 2 pixels shorter in the mark colour.
    // Next comes a highlight 4 shorter, shifted up one (and left one when turned), covered by the
    // same shape unshifted, which leaves a one-pixel light sliver along its upper side. A black
    // outline of the full shape comes last.
    o.Fill(c.MarkDark, Style2Shape(f, turned, 0, 0, 0));
    o.Fill(c.MC, Style2Shape(f, turned, 2, 0, 0));
    o.Fill(c.MarkLight, Style2Shape(f, turned, 4, turned ? -1 : 0, -1));
    o.Fill(c.MC, Style2Shape(f, turned, 4, 0, 0));
    o.Shape(TDrawOp::Polygon, clBlack, clNone, Style2Shape(f, turned, 0, 0, 0));
    if (!checked) return;
    // The tick keeps this size whatever the field's size.
    const std::int64_t cx = f.cx, cy = f.cy;
    // The tick's outline is the light field shade on a field close to black, else black.
    o.Shape(TDrawOp::Polygon, ColorsNear(c.FC, clBlack) ? c.FieldLight : clBlack, c.FC,
            {P(cx - 5, cy - 5), P(cx, cy), P(cx + 5, cy - 9), P(cx + 1, cy + 7)});
}

// ---- rzccsStyle1Small -------------------------------------------------------

void Style1SmallRound(TOps& o, const TField& f, TCheckFieldColors c, TColor color, bool checked) {
    const auto [x, y, w, h, cx, cy] = f;
    const bool dark = ColorsNear(c.MC, clBlack);
    // On a mark colour close to black the two mark shades trade places, as they do for the pens in
    // Style1SmallCheck.
    if (dark) std::swap(c.MarkLight, c.MarkDark);
    // The rings are inset 1, 3, 4 and 5 pixels. Unchecked stops at the second, filled with the
    // background Color.
    o.Ellipse(c.MarkDark, c.MC, x + 1, y + 1, x + w - 1, y + h - 1);
    if (!checked) {
        o.Ellipse(c.MarkLight, color, x + 3, y + 3, x + w - 3, y + h - 3);
        return;
    }
    o.Ellipse(c.MarkLight, dark ? c.FieldDark : c.FieldLight, x + 3, y + 3, x + w - 3, y + h - 3);
    o.Ellipse(c.FC, c.MarkDark, x + 4, y + 4, x + w - 4, y + h - 4);
    o.Ellipse(c.MarkDark, c.FC, x + 5, y + 5, x + w - 5, y + h - 5);
}

void Style1SmallCheck(TOps& o, const TField& f, const TCheckFieldColors& c, TColor color, bool checked) {
    const auto [x, y, w, h, cx, cy] = f;
    const auto P = TOps::P;
    const bool dark = ColorsNear(c.MC, clBlack);
    // The outer border takes the light mark shade on a dark mark colour and the dark one
    // otherwise. The inner square's pen takes the opposite.
    o.Rect(dark ? c.MarkLight : c.MarkDark, c.MC, x, y, x + w, y + h);
    const TColor pen = dark ? c.MarkDark : c.MarkLight;
    if (!checked) {
        o.Rect(pen, color, x + 2, y + 2, x + w - 2, y + h - 2);
        return;
    }
    o.Rect(pen, dark ? c.FieldDark : c.FieldLight, x + 2, y + 2, x + w - 2, y + h - 2);
    // cross(e) is a twelve-point X within half-sizes a = w/3 and b = h/3. Its centre is a diamond
    // of radius e, and each arm end is cut e pixels along each axis. The broader cross(2) is drawn
    // first in the field colour, then cross(1) over it in the mark colours.
    const std::int64_t a = w / 3, b = h / 3;
    const auto cross = [&, cx = cx, cy = cy](std::int64_t e) {
        return std::vector<TPoint>{P(cx - a + e, cy - b), P(cx, cy - e),         P(cx + a - e, cy - b),
                                   P(cx + a, cy - b + e), P(cx + e, cy),         P(cx + a, cy + b - e),
                                   P(cx + a - e, cy + b), P(cx, cy + e),         P(cx - a + e, cy + b),
                                   P(cx - a, cy + b - e), P(cx - e, cy),         P(cx - a, cy - b + e)};
    };
    o.Shape(TDrawOp::Polygon, ColorsNear(c.FC, clBlack) ? c.FieldLight : c.FieldDark, c.FC, cross(2));
    o.Shape(TDrawOp::Polygon, dark ? c.MarkDark : c.MarkLight, dark ? c.MarkLight : c.MarkDark, cross(1));
}

// ---- rzccsStyleWin and rzccsStyleButton: the sunken square ------------------

struct TRings {
    std::int64_t ux, uy, t;
    TPoint tl[3], bl[3], br[3], tr[3];
    explicit TRings(const TField& f) {
        // Units scale against a 13-pixel base and never drop below 1; t, the tick's thickness, is
        // two vertical units. Ring i is inset i units with inclusive corners, so a 13-pixel field
        // at (0, 0) has ring 2 from (2, 2) to (10, 10).
        ux = std::max<std::int64_t>(1, f.w / 13);
        uy = std::max<std::int64_t>(1, f.h / 13);
        t = std::max<std::int64_t>(1, 2 * f.h / 13);
        for (int i = 0; i < 3; ++i) {
            tl[i] = TOps::P(f.x + i * ux, f.y + i * uy);
            bl[i] = TOps::P(f.x + i * ux, f.y + f.h - i * uy - 1);
            br[i] = TOps::P(f.x + f.w - i * ux - 1, f.y + f.h - i * uy - 1);
            tr[i] = TOps::P(f.x + f.w - i * ux - 1, f.y + i * uy);
        }
    }
    static TPoint At(TPoint p, int dx, int dy) { return TOps::P(std::int64_t{p.X} + dx, std::int64_t{p.Y} + dy); }
    // The upper-left band between ring i and ring i + 1.
    std::vector<TPoint> UpperLeft(int i) const {
        return {At(bl[i], 0, -1), At(bl[i + 1], -1, 0), At(tl[i + 1], -1, -1),
                At(tr[i + 1], 0, -1), At(tr[i], -1, 0), tl[i]};
    }
    // The lower-right band between ring i and ring i + 1.
    std::vector<TPoint> LowerRight(int i) const {
        return {bl[i], br[i], tr[i], At(tr[i + 1], 1, -1), At(br[i + 1], 1, 1), At(bl[i + 1], -1, 1)};
    }
    std::vector<TPoint> Inside() const { return {tl[2], bl[2], br[2], tr[2]}; }
};

// colours is taken in this order: outer upper-left band, inner upper-left band, inside, inner
// lower-right band, outer lower-right band.
void SunkenSquare(TOps& o, const TRings& r, const TColor (&colours)[5]) {
    o.Solid(colours[0], r.UpperLeft(0));
    o.Solid(colours[1], r.UpperLeft(1));
    o.Solid(colours[2], r.Inside());
    o.Solid(colours[3], r.LowerRight(1));
    o.Solid(colours[4], r.LowerRight(0));
}

void WinCheck(TOps& o, const TField& f, const TCheckFieldColors& c, bool pressed, bool checked) {
    const TRings r(f);
    // Shadow colours on the upper-left and light ones on the lower-right make a sunken square. A
    // pressed field shows the button face inside instead of the field colour.
    SunkenSquare(o, r, {clBtnShadow, cl3DDkShadow, pressed ? clBtnFace : c.FC, cl3DLight, clBtnHighlight});
    if (!checked) return;
    const auto P = TOps::P;
    // The tick is a six-point band t pixels tall, running from the left side down through the
    // midpoint to the upper right. For a 13-pixel field at (0, 0), mx = my = (2 + 10 + 1) / 2 = 6
    // and the points are (3, 7), (5, 9), (9, 5), (9, 3), (5, 7), (3, 5).
    const std::int64_t mx = (std::int64_t{r.bl[2].X} + r.br[2].X + 1) / 2;
    const std::int64_t my = (std::int64_t{r.tl[2].Y} + r.bl[2].Y + 1) / 2;
    const std::int64_t left = r.bl[2].X, bottom = r.bl[2].Y, right = r.br[2].X, top = r.tr[2].Y;
    o.Solid(c.MC, {P(left + r.ux, my + r.uy), P(mx - r.ux, bottom - r.uy), P(right - r.ux, top + r.uy + r.t),
                   P(right - r.ux, top + r.uy), P(mx - r.ux, bottom - r.uy - r.t), P(left + r.ux, my + r.uy - r.t)});
}

void ButtonSquare(TOps& o, const TField& f, const TCheckFieldColors& c, bool down) {
    // down holds when checked or pressed but not both, so pressing a checked button shows it
    // raised. Down puts dark shades upper-left with the button face inside; up puts highlights
    // upper-left with the field colour inside.
    SunkenSquare(o, TRings(f),
                 {down ? cl3DDkShadow : clBtnHighlight, down ? clBtnShadow : cl3DLight, down ? clBtnFace : c.FC,
                  down ? cl3DLight : clBtnShadow, down ? clBtnHighlight : cl3DDkShadow});
}

// The round painters' box: one pixel above the field and one wider and
// taller, inclusive.
template <class Painter>
Painter RoundPainter(const TCheckFieldInput& in) {
    Painter p;
    // For a field at (5, 10) sized 13 x 13 the box is Left 5, Top 9, Right 18, Bottom 22.
    p.Left = in.Pos.X;
    p.Top = LayoutInt(std::int64_t{in.Pos.Y} - 1);
    p.Right = LayoutInt(std::int64_t{in.Pos.X} + in.Size.Width);
    p.Bottom = LayoutInt(std::int64_t{in.Pos.Y} - 1 + in.Size.Height);
    p.Size = in.CheckMarkSize;
    return p;
}

void WinRadio(TOps& o, const TCheckFieldInput& in, const TCheckFieldColors& c, bool pressed, bool checked) {
    auto painter = RoundPainter<VOrvPaintCircularShapeInfo_Radio>(in);
    painter.ShowDot = checked;
    // The first five pens are WinCheck's sunken-square colours in the same order. The sixth, for
    // the dot, is clNone when unchecked and so is skipped.
    const TColor pens[6] = {clBtnShadow, cl3DDkShadow, pressed ? clBtnFace : c.FC, cl3DLight, clBtnHighlight,
                            checked ? c.MC : clNone};
    for (int zone = 0; zone < 6; ++zone) o.Pass(painter, zone, pens[zone]);
}

void Lamp(TOps& o, const TCheckFieldInput& in, const TCheckFieldColors& c, bool pressed, bool checked) {
    auto painter = RoundPainter<VOrvPaintCircularShapeInfo_Lamp>(in);
    TColor ring, disc;
    // Field shades are used when checked and mark shades when not. Released, the ring takes the
    // dark shade and the disc the plain colour; pressed, the ring takes the light shade and the
    // disc the dark one.
    if (!pressed) {
        ring = checked ? c.FieldDark : c.MarkDark;
        disc = checked ? c.FC : c.MC;
    } else {
        ring = checked ? c.FieldLight : c.MarkLight;
        disc = checked ? c.FieldDark : c.MarkDark;
    }
    o.Pass(painter, 0, ring);
    o.Pass(painter, 1, disc);
}

}  // namespace

std::vector<TDrawOp> CheckFieldOps(const TCheckFieldInput& In) {
    TOps o;
    const TField f(In);
    // Only these three bits are read here; round comes from Type, not from cfsRound, and the hot
    // bit is read only for the themed field.
    const bool checked = In.State & cfsChecked, pressed = In.State & cfsPressed;
    const bool enabled = !(In.State & cfsDisabled);
    const bool round = In.Type != VOrvCheckControlType::rzcctCheck;  // read-only looks like select here
    const TCheckFieldColors c = CheckFieldColors(In.Style, enabled, In.Color1, In.Color2, In.Color);
    switch (In.Style) {
        case S::rzccsBitmap:
            // Four images are needed: 0 and 1 enabled, 2 and 3 disabled, the odd ones checked.
            // With fewer images, including -1 for no list, nothing is drawn.
            if (In.ImageCount >= 4) {
                TDrawOp op;
                op.Kind = TDrawOp::Image;
                op.Points = {In.Pos};
                op.ImageIndex = (enabled ? 0 : 2) + (checked ? 1 : 0);
                o.ops.push_back(std::move(op));
            }
            break;
        case S::rzccsStyle1:
        case S::rzccsStyle3:
            round ? Style1Round(o, f, c, checked) : Style1Check(o, f, c, checked);
            break;
        case S::rzccsStyle2:
            // The check type gets the shape turned by 45 degrees, the round types the level one.
            Style2(o, f, c, !round, checked);
            break;
        case S::rzccsStyle1Small:
            round ? Style1SmallRound(o, f, c, In.Color, checked) : Style1SmallCheck(o, f, c, In.Color, checked);
            break;
        case S::rzccsStyleWin: {
            const bool select = In.Type == VOrvCheckControlType::rzcctSelect;
            // The themed field is used only with the default black and white colours and themes
            // on; any other colours are drawn by hand. Unlike round above, only the select type
            // gets the radio here, so a read-only control draws the square.
            if (In.Color1 == clBlack && In.Color2 == clWhite && In.Themes) {
                TDrawOp op;
                op.Kind = TDrawOp::ThemedField;
                op.Points = {In.Pos};
                op.Field = {select, In.CheckMarkSize, !enabled, pressed, checked, bool(In.State & cfsHot)};
                o.ops.push_back(std::move(op));
            } else if (select) {
                WinRadio(o, In, c, pressed, checked);
            } else {
                WinCheck(o, f, c, pressed, checked);
            }
            break;
        }
        case S::rzccsStyleLamp:
            Lamp(o, In, c, pressed, checked);
            break;
        case S::rzccsStyleButton:
            ButtonSquare(o, f, c, checked != pressed);
            break;
    }
    return std::move(o.ops);
}

}  // namespace qv
