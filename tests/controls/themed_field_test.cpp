#include "controls/themed_field.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <vector>

namespace qv {
namespace {

// A canvas of colours with a sentinel background that counts its writes.
struct Canvas {
    int size;
    TColor fill;
    std::vector<TColor> pixels;
    std::vector<int> writes;
    Canvas(int n, TColor background) : size(n), fill(background), pixels(n * n, background), writes(n * n, 0) {}
    TColor At(int x, int y) const { return pixels[y * size + x]; }
    void Paint(const TThemedFieldInput& in, TColor color) {
        PaintThemedField(
            in, 0, 0, color, [this](int x, int y) -> std::optional<TColor> { return At(x, y); },
            [this](int x, int y, TColor c) {
                pixels[y * size + x] = c;
                ++writes[y * size + x];
            });
    }
};

TThemedFieldInput Radio(int size, bool checked = false, bool hot = false) {
    TThemedFieldInput s;
    s.Radio = true;
    s.Size = size;
    s.Checked = checked;
    s.Hot = hot;
    return s;
}

TThemedFieldInput Box(int size, bool checked = false, bool hot = false) {
    TThemedFieldInput s = Radio(size, checked, hot);
    s.Radio = false;
    return s;
}

// The coverage rule evaluated at the pixel itself: Simpson's rule on three
// lines across the steeper side of the circle there (horizontal lines where
// the pixel lies farther from the centre horizontally, else vertical ones).
double DirectCoverage(int size, int circle, int x, int y) {
    const int r = TThemedField::CircleDiameter(size, circle);
    const int ox = 2 * x - size + 1, oy = 2 * y - size + 1;  // doubled offsets of the pixel centre
    const int across = std::abs(ox) >= std::abs(oy) ? std::abs(ox) : std::abs(oy);
    const int along = std::abs(ox) >= std::abs(oy) ? std::abs(oy) : std::abs(ox);
    double sum = 0;
    for (auto [v, weight] : {std::pair{along - 1, 1}, std::pair{along, 4}, std::pair{along + 1, 1}}) {
        const double half = std::sqrt(std::max(0.0, double(r) * r - double(v) * v));
        sum += weight * std::clamp(half + 1 - across, 0.0, 2.0);
    }
    return sum / 12;
}

// The share of the pixel inside the circle by 64 x 64 samples.
double SampledCoverage(int size, int circle, int x, int y) {
    const double r = TThemedField::CircleDiameter(size, circle) / 2.0, c = size / 2.0;
    int inside = 0;
    for (int i = 0; i < 64; ++i)
        for (int j = 0; j < 64; ++j) {
            const double px = x + (i + 0.5) / 64 - c, py = y + (j + 0.5) / 64 - c;
            inside += px * px + py * py <= r * r;
        }
    return inside / 4096.0;
}

TEST(ThemedField, CheckedRadioCentreIsTheLitDot) {
    Canvas canvas(13, RGBColor(1, 2, 3));
    canvas.Paint(Radio(13, true), clWhite);
    EXPECT_EQ(canvas.At(6, 6), RGBColor(62, 176, 57));
}

TEST(ThemedField, PixelsOutsideTheOuterCircleKeepTheBackground) {
    const TColor sentinel = RGBColor(1, 2, 3);
    for (int size : {5, 12, 13, 26, 52})
        for (int state = 0; state < 16; ++state) {
            TThemedFieldInput in = Radio(size, state & 1, state & 2);
            in.Pressed = state & 4;
            in.Disabled = state & 8;
            Canvas canvas(size, sentinel);
            canvas.Paint(in, clWhite);
            const double r = size / 2.0, c = size / 2.0;
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x) {
                    // The pixel's nearest point to the centre.
                    const double nx = std::clamp(c, double(x), x + 1.0) - c, ny = std::clamp(c, double(y), y + 1.0) - c;
                    EXPECT_LE(canvas.writes[y * size + x], 1);
                    if (nx * nx + ny * ny > r * r) {
                        EXPECT_EQ(canvas.At(x, y), sentinel) << size << " " << x << "," << y;
                    }
                }
        }
}

TEST(ThemedField, CoverageIsTheRuleAtEachPixelsOwnPosition) {
    for (int size = 1; size <= 64; ++size) {
        const TThemedField field(Radio(size));
        for (int circle = 0; circle < 4; ++circle)
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x)
                    ASSERT_DOUBLE_EQ(field.Coverage(circle, x, y), DirectCoverage(size, circle, x, y))
                        << "size " << size << " circle " << circle << " at " << x << "," << y;
    }
}

// Three lines a pixel cannot follow a circle exactly: where the edge crosses
// a pixel diagonally the rule is off by up to 0.055 (the dot of size 13 at
// pixel 2, 2), but over a circle's edge it stays within 0.02.
TEST(ThemedField, CoverageFollowsTheSampledArea) {
    for (int size = 1; size <= 64; ++size) {
        const TThemedField field(Radio(size));
        for (int circle = 0; circle < 4; ++circle) {
            const int diameter = TThemedField::CircleDiameter(size, circle);
            if (diameter < 5) continue;  // below 2.5 pixels across a circle is a blot
            const double r = diameter / 2.0, c = size / 2.0;
            double sum = 0;
            int edge = 0;
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x) {
                    const double nx = std::clamp(c, double(x), x + 1.0) - c, ny = std::clamp(c, double(y), y + 1.0) - c;
                    const double fx = std::max(std::abs(x - c), std::abs(x + 1 - c));
                    const double fy = std::max(std::abs(y - c), std::abs(y + 1 - c));
                    if (nx * nx + ny * ny >= r * r) {
                        EXPECT_EQ(field.Coverage(circle, x, y), 0) << size << " " << circle << " " << x << "," << y;
                    } else if (fx * fx + fy * fy <= r * r) {
                        EXPECT_EQ(field.Coverage(circle, x, y), 1) << size << " " << circle << " " << x << "," << y;
                    } else {
                        const double e = std::abs(field.Coverage(circle, x, y) - SampledCoverage(size, circle, x, y));
                        EXPECT_LE(e, 0.06) << size << " " << circle << " " << x << "," << y;
                        sum += e;
                        ++edge;
                    }
                }
            EXPECT_LE(sum / edge, 0.02) << "size " << size << " circle " << circle;
        }
    }
}

TEST(ThemedField, EveryStateOfEverySizeMixesWithinRange) {
    for (int size = 0; size <= 64; ++size)
        for (bool radio : {false, true})
            for (int state = 0; state < 16; ++state) {
                TThemedFieldInput in = Radio(size, state & 1, state & 2);
                in.Radio = radio;
                in.Pressed = state & 4;
                in.Disabled = state & 8;
                const TThemedField field(in);
                for (int y = 0; y < size; ++y)
                    for (int x = 0; x < size; ++x) {
                        const TFieldMix m = field.Pixel(x, y);
                        ASSERT_TRUE(m.Cover >= 0 && m.Cover <= 1 + 1e-9) << size << " " << state << " " << x << "," << y;
                        for (double channel : {m.R, m.G, m.B})
                            ASSERT_TRUE(channel >= -1e-9 && channel <= 255 * m.Cover + 1e-6)
                                << size << " " << radio << " " << state << " " << x << "," << y;
                    }
            }
}

// The field's lighting, computed here from its definition: 0 towards the
// upper left, 1 at the lower right.
double Shade(int size, int x, int y) {
    const double b = size, dx = x - (b - 1) / 2, dy = y - (b - 1) / 2;
    const double z = std::sqrt(std::max(0.0, ((2 * b - 2) * (2 * b - 2) - 4 * dx * dx - 4 * dy * dy) / 4));
    const double s = z * 50 * b - 256 * b * (dx + dy);
    const double smax = (b - 1) * b * (25 * std::sqrt(3.0) + 128);
    return std::clamp((smax - s) / smax, 0.0, 1.0);
}

TColor Gradient(TColor first, TColor second, int size, int x, int y) {
    return BlendColors(first, second, 256, static_cast<int>(std::lrint(256 * Shade(size, x, y))));
}

TEST(ThemedField, CheckBoxOfTheDefaultSize) {
    const TColor border = RGBColor(28, 81, 128), tick = RGBColor(33, 161, 33);
    const TColor fieldFirst = RGBColor(216, 218, 215), fieldSecond = RGBColor(244, 246, 248);
    const TColor glowFirst = RGBColor(244, 212, 140), glowSecond = RGBColor(240, 183, 69);
    // The tick: columns 3 .. 9, three pixels each, their tops at these rows.
    const int tops[] = {5, 6, 7, 6, 5, 4, 3};
    const auto inTick = [&](int x, int y) { return x >= 3 && x <= 9 && y >= tops[x - 3] && y < tops[x - 3] + 3; };

    for (bool checked : {false, true}) {
        Canvas canvas(13, RGBColor(1, 2, 3));
        canvas.Paint(Box(13, checked), clWhite);
        for (int y = 0; y < 13; ++y)
            for (int x = 0; x < 13; ++x) {
                TColor expected;
                if (x == 0 || y == 0 || x == 12 || y == 12) expected = border;
                else if (checked && inTick(x, y)) expected = tick;
                else expected = Gradient(fieldFirst, fieldSecond, 13, x, y);
                EXPECT_EQ(canvas.At(x, y), expected) << checked << " " << x << "," << y;
            }
    }

    // Hot: an orange band two pixels wide inside the border, the 7 x 7 middle
    // keeps the gradient.
    Canvas hot(13, RGBColor(1, 2, 3));
    hot.Paint(Box(13, false, true), clWhite);
    for (int y = 1; y < 12; ++y)
        for (int x = 1; x < 12; ++x) {
            const bool band = x < 3 || y < 3 || x > 9 || y > 9;
            EXPECT_EQ(hot.At(x, y), band ? Gradient(glowFirst, glowSecond, 13, x, y)
                                         : Gradient(fieldFirst, fieldSecond, 13, x, y))
                << x << "," << y;
        }

    // Pressed: the grey pair.
    Canvas pressed(13, RGBColor(1, 2, 3));
    TThemedFieldInput in = Box(13, false, true);
    in.Pressed = true;
    pressed.Paint(in, clWhite);
    EXPECT_EQ(pressed.At(6, 6), Gradient(RGBColor(192, 192, 192), RGBColor(224, 224, 224), 13, 6, 6));
    EXPECT_EQ(pressed.At(1, 6), Gradient(RGBColor(192, 192, 192), RGBColor(224, 224, 224), 13, 1, 6));
}

TEST(ThemedField, RadioLooks) {
    const TColor sentinel = RGBColor(1, 2, 3);
    // The left edge's middle pixel lies between pixel radius 5.5 and 6.5 on
    // its centre line: mostly border, the rest background.
    for (int state = 0; state < 4; ++state) {
        Canvas canvas(13, sentinel);
        canvas.Paint(Radio(13, state & 1, state & 2), clWhite);
        const TFieldMix edge = TThemedField(Radio(13, state & 1, state & 2)).Pixel(0, 6);
        EXPECT_EQ(canvas.At(0, 6), ComposeFieldPixel(edge, sentinel));
        EXPECT_GT(edge.Cover, 0.9);
        EXPECT_NEAR(edge.B / edge.Cover, 132, 1);
    }
    // Hot: the ring inside the border glows; not hot it is field.
    const TFieldMix glow = TThemedField(Radio(13, false, true)).Pixel(2, 6);
    EXPECT_EQ(ComposeFieldPixel(glow, sentinel), Gradient(RGBColor(244, 212, 140), RGBColor(240, 183, 69), 13, 2, 6));
    const TFieldMix field = TThemedField(Radio(13)).Pixel(2, 6);
    EXPECT_EQ(ComposeFieldPixel(field, sentinel), Gradient(RGBColor(216, 218, 215), RGBColor(244, 246, 248), 13, 2, 6));

    // Disabled: grey border, and inside the background, with a flat grey dot
    // when checked.
    TThemedFieldInput in = Radio(13, true);
    in.Disabled = true;
    Canvas disabled(13, RGBColor(10, 20, 30));
    disabled.Paint(in, clWhite);
    EXPECT_EQ(disabled.At(6, 6), RGBColor(192, 191, 181));
    EXPECT_EQ(disabled.At(6, 2), RGBColor(10, 20, 30));
    in.Checked = false;
    Canvas empty(13, RGBColor(10, 20, 30));
    empty.Paint(in, clWhite);
    EXPECT_EQ(empty.At(6, 6), RGBColor(10, 20, 30));
    EXPECT_EQ(empty.writes[6 * 13 + 6], 0);
}

}  // namespace
}  // namespace qv
