/*
 * Checks the layout arithmetic of a check control: angle normalisation, the sizes of the check
 * field and of the text block, and where the field and the text go for each alignment, style and
 * angle. It also covers the region and focus outline around the text, the line stepper, the 32-bit
 * overflow errors and the text-to-lines helpers. Most cases start from TwoLines and change one
 * input at a time. Each expected point then follows from the 41 x 31 block, a 13 x 13 field and
 * the gap g, which the expectations show to be 5 (origin 18 = 13 + 5).
 */
#include "controls/check_control_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <utility>

#include "core/error.h"

namespace qv {

// Google Test finds these PrintTo overloads in the types' namespace and uses them to print points
// as (x, y) and extents as w x h in failure messages.
void PrintTo(TPoint p, std::ostream* out) { *out << "(" << p.X << ", " << p.Y << ")"; }
void PrintTo(TExtent e, std::ostream* out) { *out << e.Width << " x " << e.Height; }

namespace {

using H = VOrvCheckControlTextHAlign;
using V = VOrvCheckControlTextVAlign;
using St = VOrvCheckControlStyle;


// Two lines of 40 x 15 and 30 x 15 pixels: the text block is 41 x 31.
TCheckLayoutInput TwoLines(St style = St::rzccsStyle1) {
    TCheckLayoutInput in;
    in.Style = style;
    // Lines are width by height; the block is the widest line plus one by the summed heights plus
    // one, 40 + 1 by 15 + 15 + 1.
    in.Lines = {{40, 15}, {30, 15}};
    in.Width = 100;
    return in;
}

TEST(CheckControlLayout, TextAngleIsBroughtIntoOneTurn) {
    // Angles are in tenths of a degree and land above -1800 and up to 1800: -1800 becomes 1800,
    // 1801 becomes -1799, and the int32 maximum 2147483647 leaves 847 after 596523 whole turns of
    // 3600.
    const std::pair<std::int64_t, int> cases[] = {
        {0, 0},        {3600, 0},     {1800, 1800}, {1801, -1799}, {-1799, -1799},
        {-1800, 1800}, {7201, 1},     {-3601, -1},  {std::numeric_limits<std::int32_t>::max(), 847},
    };
    for (auto [angle, normal] : cases) EXPECT_EQ(NormaliseTextAngle(angle), normal) << angle;
}

TEST(CheckControlLayout, ExtentsOfTheFieldAndTheText) {
    TCheckLayoutInput in = TwoLines();
    // Without a bitmap the field is 13 x 13; the bitmap style takes 20 x 20 until an image list is
    // present, then the list's image size.
    EXPECT_EQ(CheckFieldSize(in), (TExtent{13, 13}));
    EXPECT_EQ(TextExtent(in.Lines), (TExtent{41, 31}));
    // An empty line list gives an empty block, without the plus-one margins.
    EXPECT_EQ(TextExtent({}), (TExtent{0, 0}));
    in.Style = St::rzccsBitmap;
    EXPECT_EQ(CheckFieldSize(in), (TExtent{20, 20}));
    in.HasImageList = true;
    in.ImageSize = {16, 12};
    EXPECT_EQ(CheckFieldSize(in), (TExtent{16, 12}));

    // Quarter turns swap the sides; 45 degrees: 0.7071 * (41 + 31) = 50.9.
    EXPECT_EQ(RotatedExtent(0, {41, 31}), (TExtent{41, 31}));
    EXPECT_EQ(RotatedExtent(900, {41, 31}), (TExtent{31, 41}));
    EXPECT_EQ(RotatedExtent(-900, {41, 31}), (TExtent{31, 41}));
    EXPECT_EQ(RotatedExtent(1800, {41, 31}), (TExtent{41, 31}));
    EXPECT_EQ(RotatedExtent(450, {41, 31}), (TExtent{51, 51}));
    // Halves go to the even neighbour.
    EXPECT_EQ(LayoutRound(2.5), 2);
    EXPECT_EQ(LayoutRound(3.5), 4);
    // -2.5 goes to -2, the even neighbour, not away from zero as std::round would.
    EXPECT_EQ(LayoutRound(-2.5), -2);
}

TEST(CheckControlLayout, WithoutLinesTheControlIsTheField) {
    // The default style follows the Win-like rule and puts the field 2 pixels down; Style 1 drops
    // both the extra column and the two rows, 5 + 13 by 13.
    TCheckLayoutInput in;
    in.Lines.clear();
    // g + fw + 1 by fh + 2 for the Win-like styles.
    EXPECT_EQ(AutoSizeExtent(in), (TExtent{19, 15}));
    EXPECT_EQ(CheckFieldPos(in), (TPoint{0, 2}));
    in.Style = St::rzccsStyle1;
    EXPECT_EQ(AutoSizeExtent(in), (TExtent{18, 13}));
    EXPECT_EQ(CheckFieldPos(in), (TPoint{0, 0}));
}

TEST(CheckControlLayout, FieldPositionByAlignment) {
    struct Case {
        H h;
        V v;
        bool autoSize;
        St style;
        TPoint field;
    };
    // Text 41 x 31, width 100; with AutoSize off and the field not centred
    // vertically the text counts as wide as the control.
    const Case cases[] = {
        {H::rzccthaLeft, V::rzcctvaTop, true, St::rzccsStyle1, {0, 0}},
        {H::rzccthaRight, V::rzcctvaTop, true, St::rzccsStyle1, {87, 0}},
        {H::rzccthaCenter, V::rzcctvaTop, true, St::rzccsStyle1, {14, 0}},
        {H::rzccthaCenter, V::rzcctvaTop, false, St::rzccsStyle1, {43, 0}},
        {H::rzccthaLeft, V::rzcctvaBottom, true, St::rzccsStyle1, {0, 18}},
        {H::rzccthaRight, V::rzcctvaBottom, true, St::rzccsStyle1, {87, 18}},
        {H::rzccthaCenter, V::rzcctvaBottom, true, St::rzccsStyle1, {14, 36}},
        {H::rzccthaLeft, V::rzcctvaCenter, true, St::rzccsStyle1, {0, 9}},
        {H::rzccthaRight, V::rzcctvaCenter, false, St::rzccsStyle1, {87, 9}},
        {H::rzccthaCenter, V::rzcctvaCenter, true, St::rzccsStyle1, {0, 0}},
        {H::rzccthaLeft, V::rzcctvaCenter, true, St::rzccsStyleWin, {0, 11}},
        {H::rzccthaCenter, V::rzcctvaBottom, true, St::rzccsStyleLamp, {14, 36}},
    };
    // Worked Style 1 numbers: right is 100 - 13 = 87, centred over the text (41 - 13) / 2 = 14,
    // bottom 31 - 13 = 18, vertically centred (31 - 13) / 2 = 9, and centred below the text 31 + 5
    // = 36; with AutoSize off the centred field uses the 100-pixel width and lands at 43.
    for (const Case& c : cases) {
        TCheckLayoutInput in = TwoLines(c.style);
        in.FieldHAlign = c.h;
        in.FieldVAlign = c.v;
        in.AutoSize = c.autoSize;
        EXPECT_EQ(CheckFieldPos(in), c.field) << int(c.h) << " " << int(c.v) << " " << c.autoSize;
    }
}

TEST(CheckControlLayout, TextOriginLinesAndAutomaticSize) {
    struct Case {
        H h;
        V v;
        St style;
        int angle;
        TPoint origin;
        TExtent size;
    };
    // Beside the field the control is 13 + 5 + 41 = 59 by 31; right-aligned, the text starts at 0
    // and the field at 41 + 5; centred above or below, it is 41 by 31 + 5 + 13 = 49. The Win-like
    // case adds a column and two rows and moves the text 1 down.
    const Case cases[] = {
        // The text starts g pixels right of the field ...
        {H::rzccthaLeft, V::rzcctvaTop, St::rzccsStyle1, 0, {18, 0}, {59, 31}},
        {H::rzccthaLeft, V::rzcctvaTop, St::rzccsStyleWin, 0, {18, 1}, {60, 33}},
        // ... ends g pixels before it ...
        {H::rzccthaRight, V::rzcctvaTop, St::rzccsStyle1, 0, {41, 0}, {59, 31}},
        // ... or is centred below or above it.
        {H::rzccthaCenter, V::rzcctvaTop, St::rzccsStyle1, 0, {29, 18}, {41, 49}},
        {H::rzccthaCenter, V::rzcctvaBottom, St::rzccsStyle1, 0, {29, 0}, {41, 49}},
        // Centred on both axes nothing is laid out: the text's vertical start
        // is 0, so its middle line lies at the top edge.
        {H::rzccthaCenter, V::rzcctvaCenter, St::rzccsStyle1, 0, {29, -15}, {41, 0}},
        {H::rzccthaCenter, V::rzcctvaCenter, St::rzccsStyleButton, 0, {29, -14}, {42, 2}},
        // Turned a quarter counter-clockwise, the first line runs upwards from
        // the bottom left: dx = 31, dy = -41.
        {H::rzccthaLeft, V::rzcctvaTop, St::rzccsStyle1, 900, {18, 41}, {49, 41}},
    };
    for (const Case& c : cases) {
        TCheckLayoutInput in = TwoLines(c.style);
        in.FieldHAlign = c.h;
        in.FieldVAlign = c.v;
        in.TextAngle = c.angle;
        EXPECT_EQ(TextOrigin(in), c.origin) << int(c.h) << " " << int(c.v) << " " << c.angle;
        EXPECT_EQ(AutoSizeExtent(in), c.size) << int(c.h) << " " << int(c.v) << " " << c.angle;
    }

    TCheckLayoutInput in = TwoLines();
    EXPECT_EQ(LineOffset(in, 0), (TPoint{0, 0}));
    EXPECT_EQ(LineOffset(in, 1), (TPoint{0, 15}));
    EXPECT_EQ(LineOffset(in, 2), (TPoint{0, 0}));
    in.TextAlign = H::rzccthaRight;
    // Right alignment pushes the 30-pixel line in by the block width less its own, 41 - 30 = 11;
    // centring gives 5.
    EXPECT_EQ(LineOffset(in, 1), (TPoint{11, 15}));
    in.TextAlign = H::rzccthaCenter;
    EXPECT_EQ(LineOffset(in, 1), (TPoint{5, 15}));
    in.TextAngle = 900;  // the second line lies to the right of the first
    // The 15-pixel step now runs to the right and the 5-pixel centring shift runs upwards, giving
    // (15, -5).
    EXPECT_EQ(LineOffset(in, 1), (TPoint{15, -5}));
}

TEST(CheckControlLayout, RegionAndFocusOutline) {
    TCheckLayoutInput in = TwoLines(St::rzccsStyleWin);
    // Origin (18, 1), block 41 x 31, widened by the Win-like corrections.
    const std::array<TPoint, 4> quad = TextQuadrilateral(in);
    EXPECT_EQ(quad[0], (TPoint{17, 0}));
    EXPECT_EQ(quad[1], (TPoint{59, 0}));
    EXPECT_EQ(quad[2], (TPoint{59, 33}));
    EXPECT_EQ(quad[3], (TPoint{17, 34}));

    // At angle 0 the dots are the outline's pixels of odd X + Y, each once.
    const std::array<TPoint, 4> outline = FocusOutline(in);
    EXPECT_EQ(outline[0], (TPoint{17, 0}));
    EXPECT_EQ(outline[2], (TPoint{58, 31}));
    // The expected dots are the border pixels of the rectangle from (17, 0) to (58, 31) whose
    // coordinates sum to an odd number.
    std::set<std::pair<int, int>> expected;
    for (int x = 17; x <= 58; ++x)
        for (int y = 0; y <= 31; ++y)
            if ((x == 17 || x == 58 || y == 0 || y == 31) && (x + y) % 2) expected.insert({x, y});
    std::set<std::pair<int, int>> dots;
    // insert's second member is false for a repeated point, so a dot produced twice fails here
    // even though the set would hide it.
    for (TPoint p : FocusDots(in)) EXPECT_TRUE(dots.insert({p.X, p.Y}).second) << p.X << "," << p.Y;
    EXPECT_EQ(dots, expected);

    // Other styles draw it 2 pixels inside the text block.
    in.Style = St::rzccsStyle1;
    // Style 1's origin is (18, 0), so 2 pixels in gives (20, 2) and, from the far corner (59, 31),
    // (57, 29).
    EXPECT_EQ(FocusOutline(in)[0], (TPoint{20, 2}));
    EXPECT_EQ(FocusOutline(in)[2], (TPoint{57, 29}));
}

TEST(CheckControlLayout, LineStepperLeavesOutTheEnd) {
    const auto steps = [](TPoint a, TPoint b) {
        std::vector<std::pair<int, int>> points;
        // The callback receives the points in order; collecting them lets whole sequences be
        // compared.
        LineDDA(a, b, [&](TPoint p) { points.push_back({p.X, p.Y}); });
        return points;
    };
    using P = std::vector<std::pair<int, int>>;
    EXPECT_EQ(steps({0, 0}, {3, 0}), (P{{0, 0}, {1, 0}, {2, 0}}));
    EXPECT_EQ(steps({0, 0}, {0, -3}), (P{{0, 0}, {0, -1}, {0, -2}}));
    EXPECT_EQ(steps({0, 0}, {3, 3}), (P{{0, 0}, {1, 1}, {2, 2}}));
    // For a 4 by 2 slope y steps at the halfway point, and the end (4, 2) is never reported; equal
    // ends yield no point at all.
    EXPECT_EQ(steps({0, 0}, {4, 2}), (P{{0, 0}, {1, 0}, {2, 1}, {3, 1}}));
    EXPECT_EQ(steps({5, 5}, {5, 5}), P{});
}

TEST(CheckControlLayout, ResultsBeyond32BitsThrow) {
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    TCheckLayoutInput in = TwoLines();
    in.Width = kMax;
    in.FieldHAlign = H::rzccthaRight;
    // kMax - 13 still fits in 32 bits; a negative mark size turns the subtraction into kMax + 13,
    // which must throw EQvError rather than wrap.
    EXPECT_EQ(CheckFieldPos(in).X, kMax - 13);
    in.CheckMarkSize = -13;
    EXPECT_THROW(CheckFieldPos(in), EQvError);
    in = TwoLines();
    in.Gap = kMax;
    // A gap of kMax overflows the sum of field, gap and text widths.
    EXPECT_THROW(AutoSizeExtent(in), EQvError);
    // A single line kMax wide overflows once the plus-one margin is added.
    EXPECT_THROW(TextExtent({{kMax, 1}}), EQvError);
    // NaN and 3e9 lie outside int32, so rounding throws instead of converting.
    EXPECT_THROW(LayoutRound(std::nan("")), EQvError);
    EXPECT_THROW(LayoutRound(3e9), EQvError);
}

TEST(CheckControlLayout, TextAndLines) {
    // Only whole CR LF pairs are cut from the end: a lone LF before the last pair stays, and a
    // final lone CR is kept.
    EXPECT_EQ(CutTrailingLineBreaks("a\r\n\r\n"), "a");
    EXPECT_EQ(CutTrailingLineBreaks("a\n\r\n"), "a\n");
    EXPECT_EQ(CutTrailingLineBreaks("a\r"), "a\r");
    using L = std::vector<std::string>;
    // CR, LF and CR LF each end a line, and one trailing break adds no empty line. A text of one
    // CR LF therefore yields one empty line, and the empty text yields none.
    EXPECT_EQ(SplitLines(""), L{});
    EXPECT_EQ(SplitLines("a"), L{"a"});
    EXPECT_EQ(SplitLines("a\r\n"), L{"a"});
    EXPECT_EQ(SplitLines("a\r\n\r\n"), (L{"a", ""}));
    EXPECT_EQ(SplitLines("a\rb\nc\r\nd"), (L{"a", "b", "c", "d"}));
    EXPECT_EQ(SplitLines("\r\n"), L{""});
    // JoinLines puts CR LF between lines and drops trailing empty ones, so a followed by two empty
    // lines gives just a.
    EXPECT_EQ(JoinLines({"a", "b"}), "a\r\nb");
    EXPECT_EQ(JoinLines({"a", "", ""}), "a");
    L lines{"a", "", "b", "", ""};
    // Empty lines between kept lines survive; only the run at the end goes.
    DropTrailingEmptyLines(lines);
    EXPECT_EQ(lines, (L{"a", "", "b"}));
}

}  // namespace
}  // namespace qv
