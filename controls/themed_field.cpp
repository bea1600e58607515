#include "controls/themed_field.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace qv {

namespace {

struct TRgb {
    int R, G, B;
};

constexpr TRgb kRadioBorder{36, 87, 132}, kRadioBorderDisabled{204, 202, 189};
constexpr TRgb kDotDark{37, 149, 32}, kDotLight{77, 191, 72};
constexpr TRgb kDotDarkHot{38, 150, 35}, kDotLightHot{77, 191, 74};
constexpr TRgb kDotDisabled{192, 191, 181};
constexpr TRgb kFieldFirst{216, 218, 215}, kFieldSecond{244, 246, 248};
constexpr TRgb kPressedFirst{192, 192, 192}, kPressedSecond{224, 224, 224};
constexpr TRgb kGlowFirst{244, 212, 140}, kGlowSecond{240, 183, 69};
constexpr TRgb kBoxBorder{28, 81, 128}, kBoxBorderDisabled{202, 200, 187};
constexpr TRgb kTick{33, 161, 33}, kTickDisabled{202, 200, 187};
constexpr TRgb kWhite{255, 255, 255};

// BlendColors(First, Second, 256, Step) for RGB values: the same truncating
// rule, without the resolution of system colours a pixel loop cannot afford.
TRgb Gradient(TRgb First, TRgb Second, double E) {
    const int n = static_cast<int>(std::lrint(256 * E));
    const auto mix = [n](int a, int b) { return a + n * (b - a) / 256; };
    return {mix(First.R, Second.R), mix(First.G, Second.G), mix(First.B, Second.B)};
}

void Add(TFieldMix& m, double w, TRgb c) {
    m.R += w * c.R;
    m.G += w * c.G;
    m.B += w * c.B;
}

double Clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

// One pixel's share of a circle on three horizontal lines: the half-widths
// (doubled) of the circle's chords on the pixel's top edge, middle and
// bottom edge, the pixel's centre Ox doubled pixels from the circle's centre.
double Simpson(double top, double middle, double bottom, int ox) {
    const auto w = [ox](double h) { return std::clamp(h + 1 - ox, 0.0, 2.0); };
    return (w(top) + 4 * w(middle) + w(bottom)) / 12;
}

double Chord(double r, double v) { return std::sqrt(std::max(0.0, r * r - v * v)); }

}  // namespace

int TThemedField::CircleDiameter(int Size, int Circle) {
    switch (Circle) {
        case 0: return Size;
        case 1: return Size - Size / 6;
        case 2: return Size - Size / 2;
        default: return Size - (Size / 2 + 2);
    }
}

double TThemedField::CircleCoverage(int R, int Ox, int Oy) {
    return Simpson(Chord(R, Oy - 1), Chord(R, Oy), Chord(R, Oy + 1), Ox);
}

TThemedField::TThemedField(const TThemedFieldInput& In) : in_(In) {
    const int b = std::max(In.Size, 0);
    in_.Size = b;
    // The shade of the pixel at the middle of the left edge: the reference
    // for the gradient. Zero below size 2, where the gradient stays at its
    // first end.
    smax_ = (b - 1.0) * b * (25 * std::sqrt(3.0) + 128);
    if (In.Radio) {
        // One eighth of the field, the pixels whose centres lie Ox >= Oy >= 0
        // doubled pixels from the centre, serves all eight mirror images. Lines
        // run across the steeper side of the circle there, where the rule is
        // most accurate.
        const int n = b / 2 + 1;
        coverage_.assign(static_cast<std::size_t>(n) * n * 4, 0.0);
        std::vector<double> chord(static_cast<std::size_t>(b) + 2);
        for (int k = 0; k < 4; ++k) {
            const int r = CircleDiameter(b, k);
            for (int v = 0; v < b + 2; ++v) chord[v] = Chord(r, v);
            for (int oy = (b + 1) % 2; oy < b; oy += 2)
                for (int ox = oy; ox < b; ox += 2)
                    coverage_[(static_cast<std::size_t>(ox / 2) * n + oy / 2) * 4 + k] =
                        Simpson(chord[std::abs(oy - 1)], chord[oy], chord[oy + 1], ox);
        }
    } else {
        d_ = b / 12;
        u_ = std::max(1, b / 13);
        t_ = std::max(1, 2 * b / 13);
        const int w = b, h = b;
        const int xs[6] = {3 * u_, (w - 1) / 2 - u_, w - 3 * u_ - 1, w - 3 * u_ - 1, (w - 1) / 2 - u_, 3 * u_};
        const int ys[6] = {h / 2 + u_, h - 3 * u_ - 1, 3 * u_ + t_, 3 * u_, h - 3 * u_ - 1 - t_, h / 2 + u_ - t_};
        std::copy(xs, xs + 6, px_);
        std::copy(ys, ys + 6, py_);
    }
}

const double* TThemedField::Coverages(int X, int Y) const {
    const int b = in_.Size;
    int ox = std::abs(2 * X - b + 1), oy = std::abs(2 * Y - b + 1);
    if (ox < oy) std::swap(ox, oy);
    const std::size_t n = static_cast<std::size_t>(b / 2 + 1);
    return &coverage_[(static_cast<std::size_t>(ox / 2) * n + oy / 2) * 4];
}

double TThemedField::Coverage(int Circle, int X, int Y) const {
    const int b = in_.Size;
    if (coverage_.empty() || X < 0 || Y < 0 || X >= b || Y >= b || Circle < 0 || Circle > 3) return 0;
    return Coverages(X, Y)[Circle];
}

double TThemedField::Shade(int X, int Y) const {
    if (smax_ <= 0) return 0;
    const double b = in_.Size;
    const double qx = 2.0 * X - b + 1, qy = 2.0 * Y - b + 1;  // doubled offsets of the centre
    const double z = std::sqrt(std::max(0.0, ((2 * b - 2) * (2 * b - 2) - qx * qx - qy * qy) / 4));
    const double s = z * 50 * b - 256 * b * (qx + qy) / 2;
    return Clamp01((smax_ - s) / smax_);
}

TFieldMix TThemedField::Pixel(int X, int Y) const {
    if (X < 0 || Y < 0 || X >= in_.Size || Y >= in_.Size) return {};
    return in_.Radio ? RadioPixel(X, Y) : CheckBoxPixel(X, Y);
}

TFieldMix TThemedField::RadioPixel(int X, int Y) const {
    const double* c = Coverages(X, Y);
    const double c0 = c[0], c1 = c[1], c2 = c[2], c3 = c[3];
    double background = 1 - c0;
    const double border = std::max(c0 - c1, 0.0);
    const double dot = in_.Checked ? c3 : 0;
    double glow = 0, field = c1 - dot;
    if (in_.Hot) {
        glow = c1 - c2;
        field = c2 - dot;
    }
    if (in_.Disabled) {
        // The inside of a disabled radio shows the background.
        background += field + glow;
        field = glow = 0;
    }
    if (background >= 1) return {};

    TFieldMix m;
    Add(m, border, in_.Disabled ? kRadioBorderDisabled : kRadioBorder);
    if (dot > 0) {
        TRgb colour = kDotDisabled;
        if (!in_.Disabled) {
            const double b = in_.Size;
            const double rd = in_.Size / 2 + 2;
            const double qx = 2.0 * X - b + 1, qy = 2.0 * Y - b + 1;
            const double zd = std::sqrt(std::max(0.0, (rd * rd - qx * qx - qy * qy) / 4));
            // Light from the upper left in front of the dot.
            const double lxy = 256 * b, lz = 200 * rd;
            const double length = std::sqrt(2 * lxy * lxy + lz * lz);
            const double fd = Clamp01((zd * lz - lxy * (qx + qy) / 2) / (length * rd / 4));
            colour = in_.Hot ? Gradient(kDotDarkHot, kDotLightHot, fd) : Gradient(kDotDark, kDotLight, fd);
        }
        Add(m, dot, colour);
    }
    if (field + glow > 0) {
        const double e = Shade(X, Y);
        if (field > 0)
            Add(m, field, in_.Pressed ? Gradient(kPressedFirst, kPressedSecond, e) : Gradient(kFieldFirst, kFieldSecond, e));
        if (glow > 0) Add(m, glow, Gradient(kGlowFirst, kGlowSecond, e));
    }
    m.Cover = 1 - background;
    return m;
}

bool TThemedField::InTick(int C, int R) const {
    const int b = in_.Size;
    // Inside the middle square only: below size 11 two corners of the tick
    // coincide, its edges no longer close it, and it would run into the glow
    // band and the border.
    if (C < 3 * u_ || C > b - 3 * u_ - 1 || R < 3 * u_ || R > b - 3 * u_ - 1) return false;
    // Which side of the edge from corner a to corner b the point (C, V / 2)
    // lies on, in doubled units.
    const auto e = [&](int a, int z, std::int64_t v) {
        return std::int64_t{py_[z] - py_[a]} * (2 * std::int64_t{C} - 2 * px_[a]) -
                   (v - 2 * std::int64_t{py_[a]}) * (px_[z] - px_[a]) >=
               0;
    };
    return e(0, 1, 2 * R - 1) && e(1, 2, 2 * R - 1) && (e(3, 4, 2 * R + 1) || e(4, 5, 2 * R + 1));
}

double TThemedField::TickGlow(int C, int R) const {
    const int b = in_.Size, band = 3 * u_;
    // Below size 12 the border is 0 pixels thick; 1 keeps the glow finite.
    const double dd = 4.0 * std::max(d_, 1) * std::max(d_, 1);
    const auto g = [dd](double a, double q) { return ((a / 2) * (a / 2) + q * q) / dd + 0.3; };
    const auto sq = [](double v) { return v * v; };
    double glow;
    if (C < band) {
        if (R < py_[5]) glow = g(R - py_[5], C - px_[5]);
        else if (R > py_[0]) glow = g(R - py_[0], C - px_[0]);
        else glow = sq(C - px_[0]) / dd + 0.3;
    } else if (R < band) {
        if (C < px_[3]) glow = g(C - px_[3], R - py_[3]);
        else glow = (sq(C - px_[3]) + sq(R - py_[3])) / dd + 0.3;
    } else if (C < b - band && R >= b - band) {
        glow = g(C - px_[1], R - py_[1]);
    } else if (C >= b - band) {
        if (R < py_[3]) glow = g(R - py_[3], C - px_[3]);
        else if (R > py_[2]) glow = g(R - py_[2], C - px_[2]);
        else glow = sq(C - px_[2]) / dd + 0.3;
    } else {
        glow = 0;  // the middle square
    }
    return std::min(glow, 1.0);
}

TFieldMix TThemedField::CheckBoxPixel(int X, int Y) const {
    const int b = in_.Size, d = d_;
    TFieldMix m;
    m.Cover = 1;
    if (X < d || Y < d || X >= b - d || Y >= b - d) {
        Add(m, 1, in_.Disabled ? kBoxBorderDisabled : kBoxBorder);
        return m;
    }
    if (b - d - 1 < d) return {};

    const int band = 3 * u_;
    const bool inBand = X < band || Y < band || X >= b - band || Y >= b - band;
    double glow = 0;
    if (in_.Hot && !in_.Pressed && !in_.Disabled && inBand) glow = in_.Checked ? TickGlow(X, Y) : 1;
    const double tick = in_.Checked && InTick(X, Y) ? 1 : 0;
    const double field = 1 - glow - tick;

    Add(m, tick, in_.Disabled ? kTickDisabled : kTick);
    if (in_.Disabled) {
        Add(m, field, kWhite);
    } else if (glow > 0 || field > 0) {
        const double e = Shade(X, Y);
        Add(m, glow, Gradient(kGlowFirst, kGlowSecond, e));
        Add(m, field, in_.Pressed ? Gradient(kPressedFirst, kPressedSecond, e) : Gradient(kFieldFirst, kFieldSecond, e));
    }
    return m;
}

TColor ComposeFieldPixel(const TFieldMix& Mix, TColor Background) {
    const TColor bg = ColorToRGB(Background);
    const double b = 1 - Mix.Cover;
    const auto channel = [b](double mix, int back) {
        return static_cast<int>(std::clamp(std::nearbyint(mix + b * back), 0.0, 255.0));
    };
    return RGBColor(channel(Mix.R, bg & 0xFF), channel(Mix.G, (bg >> 8) & 0xFF), channel(Mix.B, (bg >> 16) & 0xFF));
}

void PaintThemedField(const TThemedFieldInput& In, int X, int Y, TColor Color, const TPixelReader& Read,
                      const TPixelWriter& Write) {
    const TThemedField field(In);
    for (int r = 0; r < field.Size(); ++r)
        for (int c = 0; c < field.Size(); ++c) {
            const TFieldMix m = field.Pixel(c, r);
            if (m.Cover <= 0) continue;
            TColor background = Color;
            if (m.Cover < 1 && Read)
                if (const std::optional<TColor> present = Read(X + c, Y + r)) background = *present;
            Write(X + c, Y + r, ComposeFieldPixel(m, background));
        }
}

}  // namespace qv
