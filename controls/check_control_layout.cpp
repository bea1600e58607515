/*
 * Computes the geometry of a check control from a TCheckLayoutInput: the check field's size and
 * place, the extent and origin of its measured text lines turned by an angle given in tenths of a
 * degree, the automatic size, and the outlines used for the text and the focus dots. Every
 * coordinate is worked in 64-bit integers or doubles and narrowed through LayoutInt and
 * LayoutRound, which throw EQvError rather than wrap. TextExtent and CheckFieldSize feed the
 * positions. TextOrigin feeds TextQuadrilateral and FocusOutline, whose edges FocusDots walks with
 * LineDDA. Win-like styles add fixed one- or two-pixel offsets throughout.
 */
#include "controls/check_control_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "core/error.h"

namespace qv {

using H = VOrvCheckControlTextHAlign;
using V = VOrvCheckControlTextVAlign;
using I64 = std::int64_t;

// Narrows a 64-bit intermediate to 32 bits, throwing instead of wrapping when it falls outside the
// int32 range.
std::int32_t LayoutInt(I64 Value) {
    if (Value < std::numeric_limits<std::int32_t>::min() || Value > std::numeric_limits<std::int32_t>::max())
        throw EQvError("Integer overflow");
    return static_cast<std::int32_t>(Value);
}

// nearbyint follows the current rounding mode; in the default mode halves go to the even
// neighbour, so 2.5 gives 2 and 3.5 gives 4.
I64 LayoutRound(double Value) {
    const double r = std::nearbyint(Value);
    // Also false for NaN.
    if (!(r >= std::numeric_limits<std::int32_t>::min() && r <= std::numeric_limits<std::int32_t>::max()))
        throw EQvError("Integer overflow");
    return static_cast<I64>(r);
}

namespace {

// Cosine and sine of the text angle.
struct TTurn {
    double c, s;
    // The angle is in tenths of a degree: 900 is 90°, where c is about 0 and s is 1.
    explicit TTurn(std::int32_t tenths) {
        const double a = tenths / 10.0 * std::numbers::pi / 180;
        c = std::cos(a);
        s = std::sin(a);
    }
};

TPoint Point(I64 x, I64 y) { return {LayoutInt(x), LayoutInt(y)}; }

TPoint Moved(TPoint p, I64 dx, I64 dy) { return Point(p.X + dx, p.Y + dy); }

}  // namespace

TExtent CheckFieldSize(const TCheckLayoutInput& In) {
    // A bitmap style uses the image list's size if there is one, else 20×20; every other style
    // uses a square of CheckMarkSize.
    if (In.Style == VOrvCheckControlStyle::rzccsBitmap) return In.HasImageList ? In.ImageSize : TExtent{20, 20};
    return {In.CheckMarkSize, In.CheckMarkSize};
}

TExtent TextExtent(const std::vector<TExtent>& Lines) {
    if (Lines.empty()) return {};
    I64 width = 0, height = 0;
    for (const TExtent& l : Lines) {
        width = std::max<I64>(width, l.Width);
        height += l.Height;
    }
    // The widest line by the sum of the heights, each plus 1: lines of 30×12 and 50×12 give 51×25.
    return {LayoutInt(width + 1), LayoutInt(height + 1)};
}

TExtent RotatedExtent(std::int32_t TextAngle, TExtent Text) {
    const TTurn t(TextAngle);
    const double tw = Text.Width, th = Text.Height;
    // The bounding box of the turned rectangle: at 900 tenths, 51×25 becomes 25×51.
    return {LayoutInt(LayoutRound(std::abs(t.c * tw) + std::abs(t.s * th))),
            LayoutInt(LayoutRound(std::abs(t.s * tw) + std::abs(t.c * th)))};
}

TPoint CheckFieldPos(const TCheckLayoutInput& In) {
    const TExtent field = CheckFieldSize(In);
    const I64 fw = field.Width, fh = field.Height, w = In.Width, g = In.Gap;
    TExtent text = TextExtent(In.Lines);
    // A fixed-size control whose field is not vertically centred lays its text out over the whole
    // control width.
    if (!In.AutoSize && In.FieldVAlign != V::rzcctvaCenter) text.Width = In.Width;
    const TExtent r = RotatedExtent(In.TextAngle, text);
    const I64 rw = r.Width, rh = r.Height;

    I64 x = 0, y = 0;
    switch (In.FieldHAlign) {
        case H::rzccthaLeft: x = 0; break;
        case H::rzccthaRight: x = w - fw; break;
        // When both alignments are centre, the field sits at x 0. Otherwise it is centred over the
        // turned text and never placed left of 0: with rw 51 and fw 13 it lands at 19.
        case H::rzccthaCenter: x = In.FieldVAlign == V::rzcctvaCenter ? 0 : std::max<I64>(0, (rw - fw) / 2); break;
    }
    switch (In.FieldVAlign) {
        case V::rzcctvaTop: y = 0; break;
        case V::rzcctvaBottom:
            // A centred field goes below the text and the gap; any other field aligns its bottom
            // with the text's bottom.
            y = In.FieldHAlign == H::rzccthaCenter ? g + rh : std::max<I64>(0, rh - fh);
            break;
        case V::rzcctvaCenter:
            y = In.FieldHAlign == H::rzccthaCenter ? 0 : std::max<I64>(0, (rh - fh) / 2);
            break;
    }
    // Win-like styles drop the field 2 pixels unless it is horizontally centred.
    if (IsWinLikeStyle(In.Style) && In.FieldHAlign != H::rzccthaCenter) y += 2;
    return Point(x, y);
}

TPoint TextOrigin(const TCheckLayoutInput& In) {
    const TTurn t(In.TextAngle);
    const TExtent field = CheckFieldSize(In), text = TextExtent(In.Lines);
    const I64 fw = field.Width, fh = field.Height, w = In.Width, g = In.Gap;
    const I64 dx = LayoutRound(t.c * text.Width) + LayoutRound(t.s * text.Height);
    const I64 dy = LayoutRound(-t.s * text.Width) + LayoutRound(t.c * text.Height);
    // The origin is found as halves, (x0 - dx) / 2 and (y0 - dy) / 2, with dx and dy the turned
    // text diagonal. At angle 0, with text 51×25, gap 4 and field 13 on the left, x0 is 51 + 2·17
    // = 85, so the origin is (17, 0): just past the field and the gap.
    I64 x0 = 0, y0 = std::abs(dy);
    switch (In.FieldHAlign) {
        case H::rzccthaLeft: x0 = std::abs(dx) + 2 * (g + fw); break;
        // (x0 - dx) / 2 reduces to w - fw - g - dx, so the text ends where the gap before the
        // field begins.
        case H::rzccthaRight: x0 = 2 * (w - fw - g) - std::abs(dx); break;
        case H::rzccthaCenter:
            // With x0 = w, the text is centred across the width; a field on top pushes the text
            // below the field and the gap.
            x0 = w;
            if (In.FieldVAlign == V::rzcctvaTop) y0 = std::abs(dy) + 2 * (g + fh);
            else if (In.FieldVAlign == V::rzcctvaCenter) y0 = 0;
            break;
    }
    // Integer division truncates toward zero. Win-like styles move the text down 1 pixel.
    return Point((x0 - dx) / 2, (y0 - dy) / 2 + (IsWinLikeStyle(In.Style) ? 1 : 0));
}

TPoint LineOffset(const TCheckLayoutInput& In, std::size_t Line) {
    // A line index past the end gives the default point.
    if (Line >= In.Lines.size()) return {};
    const TTurn t(In.TextAngle);
    const I64 tw = TextExtent(In.Lines).Width, wi = In.Lines[Line].Width;
    I64 v = 0;
    for (std::size_t i = 0; i < Line; ++i) v += In.Lines[i].Height;
    I64 h = 0;
    if (In.TextAlign == H::rzccthaRight) h = tw - wi;
    else if (In.TextAlign == H::rzccthaCenter) h = (tw - wi) / 2;
    const double hd = static_cast<double>(h), vd = static_cast<double>(v);
    // The line's offset within the text block is v, the heights of the lines above it, and h, from
    // its alignment against the widest line (a right-aligned line of width 30 under a width of 51
    // gets h = 21). The pair is turned by the angle.
    return Point(LayoutRound(hd * t.c + vd * t.s), LayoutRound(-hd * t.s + vd * t.c));
}

TExtent AutoSizeExtent(const TCheckLayoutInput& In) {
    const TExtent field = CheckFieldSize(In);
    const TExtent r = RotatedExtent(In.TextAngle, TextExtent(In.Lines));
    I64 w, h;
    // A field beside the text puts gap, text and field in a row; a centred field stacks them.
    if (In.FieldHAlign != H::rzccthaCenter) {
        w = I64{In.Gap} + r.Width + field.Width;
        h = std::max(field.Height, r.Height);
    } else {
        w = std::max(field.Width, r.Width);
        h = In.FieldVAlign == V::rzcctvaCenter ? 0 : I64{In.Gap} + field.Height + r.Height;
    }
    // Win-like styles need 1 more pixel across and 2 down.
    if (IsWinLikeStyle(In.Style)) {
        w += 1;
        h += 2;
    }
    return {LayoutInt(w), LayoutInt(h)};
}

namespace {

// The block of extent (Width, Height) turned by the angle, from its first
// corner P0 along the top edge, down the far edge and back.
std::array<TPoint, 4> TurnedBlock(const TTurn& t, TPoint p0, I64 width, I64 height) {
    const double w = static_cast<double>(width), h = static_cast<double>(height);
    // Screen y grows downward, so moving along the top edge subtracts the sine part; the down edge
    // is (s·h, c·h).
    const TPoint p1 = Moved(p0, LayoutRound(t.c * w), -LayoutRound(t.s * w));
    const I64 downX = LayoutRound(t.s * h), downY = LayoutRound(t.c * h);
    return {p0, p1, Moved(p1, downX, downY), Moved(p0, downX, downY)};
}

}  // namespace

std::array<TPoint, 4> TextQuadrilateral(const TCheckLayoutInput& In) {
    const TExtent text = TextExtent(In.Lines);
    std::array<TPoint, 4> q = TurnedBlock(TTurn(In.TextAngle), TextOrigin(In), text.Width, text.Height);
    // Win-like styles push the corners out by a pixel; the last corner goes 2 down.
    if (IsWinLikeStyle(In.Style)) {
        q[0] = Moved(q[0], -1, -1);
        q[1] = Moved(q[1], 0, -1);
        q[2] = Moved(q[2], 0, 1);
        q[3] = Moved(q[3], -1, 2);
    }
    return q;
}

std::array<TPoint, 4> FocusOutline(const TCheckLayoutInput& In) {
    const TTurn t(In.TextAngle);
    const TPoint o = TextOrigin(In);
    const TExtent text = TextExtent(In.Lines);
    I64 tw = text.Width, th = text.Height;
    TPoint p0;
    if (IsWinLikeStyle(In.Style)) {
        p0 = Moved(o, -1, -1);
    } else {
        // 2 pixels inside the text block.
        p0 = Moved(o, LayoutRound(2 * t.c + 2 * t.s), LayoutRound(-2 * t.s + 2 * t.c));
        tw -= 4;
        th -= 4;
    }
    return TurnedBlock(t, p0, tw, th);
}

std::vector<TPoint> FocusDots(const TCheckLayoutInput& In) {
    const std::array<TPoint, 4> p = FocusOutline(In);
    std::vector<TPoint> dots;
    // LineDDA leaves out each edge's end point, so each corner is visited once, as the start of
    // the next edge. Only points with an odd x + y are kept, giving a dotted line.
    for (int i = 0; i < 4; ++i)
        LineDDA(p[i], p[(i + 1) % 4], [&dots](TPoint q) {
            if ((I64{q.X} + q.Y) & 1) dots.push_back(q);
        });
    return dots;
}

std::int32_t WrapWidth(const TCheckLayoutInput& In) {
    // The width left for wrapping the text: the whole width when the field is centred, otherwise
    // less the gap and the field.
    if (In.FieldHAlign == H::rzccthaCenter) return In.Width;
    return LayoutInt(I64{In.Width} - In.Gap - CheckFieldSize(In).Width);
}

void LineDDA(TPoint From, TPoint To, const std::function<void(TPoint)>& Step) {
    I64 x = From.X, y = From.Y;
    const I64 dx = std::abs(I64{To.X} - x), dy = std::abs(I64{To.Y} - y);
    const I64 sx = To.X < x ? -1 : 1, sy = To.Y < y ? -1 : 1;
    // Midpoint stepping along the longer axis; the minor coordinate moves
    // when the error term turns positive.
    const bool alongX = dx > dy;
    // Steps along the longer axis; equal deltas step along y. From equal to To calls Step zero
    // times, and To itself is never passed.
    const I64 major = alongX ? dx : dy, minor = alongX ? dy : dx;
    // From (0,0) to (4,2), the error goes 0, 4, 0, 4, and the points visited are (0,0), (1,0),
    // (2,1), (3,1).
    I64 err = 2 * minor - major;
    for (I64 n = 0; n < major; ++n) {
        Step({static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)});
        if (err > 0) {
            (alongX ? y : x) += alongX ? sy : sx;
            err += 2 * (minor - major);
        } else {
            err += 2 * minor;
        }
        (alongX ? x : y) += alongX ? sx : sy;
    }
}

std::int32_t NormaliseTextAngle(I64 Angle) {
    // Maps any angle into -1799..1800 tenths; the second modulo undoes C++'s negative remainders.
    // 1800 stays 1800, -1800 becomes 1800, and 1801 becomes -1799.
    const I64 r = ((Angle + 1799) % 3600 + 3600) % 3600;
    return static_cast<std::int32_t>(r - 1799);
}

std::string_view CutTrailingLineBreaks(std::string_view Text) {
    while (Text.size() >= 2 && Text.substr(Text.size() - 2) == "\r\n") Text.remove_suffix(2);
    return Text;
}

std::vector<std::string> SplitLines(std::string_view Text) {
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < Text.size()) {
        // A line ends at CR, LF or CR LF, with a pair counted once. "a\r\n\rb" gives "a", "" and
        // "b". A trailing break adds no empty line, and empty text gives no lines.
        const std::size_t end = std::min(Text.find_first_of("\r\n", pos), Text.size());
        lines.emplace_back(Text.substr(pos, end - pos));
        pos = end;
        if (pos < Text.size() && Text[pos] == '\r') ++pos;
        if (pos < Text.size() && Text[pos] == '\n') ++pos;
    }
    return lines;
}

void DropTrailingEmptyLines(std::vector<std::string>& Lines) {
    while (!Lines.empty() && Lines.back().empty()) Lines.pop_back();
}

std::string JoinLines(const std::vector<std::string>& Lines) {
    std::string text;
    for (std::size_t i = 0; i < Lines.size(); ++i) {
        if (i) text += "\r\n";
        text += Lines[i];
    }
    // The copy is needed because the view points into the local text. Trailing empty lines
    // disappear: {"a", "", ""} gives "a".
    return std::string(CutTrailingLineBreaks(text));
}

}  // namespace qv
