// The themed check field of the default-coloured check control: a radio as
// an anti-aliased, lit disc with a green dot, a check box as a bordered
// square with a lit gradient, an orange glow while hot and a green tick.
// Every pixel is computed in floating point from its coverage and the
// lighting of a hemisphere lit from the upper left, so the field looks the
// same at every size.
//
// The rendering is pure: TThemedField gives each pixel's mix of the mark's
// own colours and how much of the background shows through it.
// PaintThemedField lays those over a background read pixel by pixel; a
// window draws the mixes as an image with that much transparency instead,
// which gives the same colours within one step and needs no read-back.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "core/color.h"

namespace qv {

struct TThemedFieldInput {
    bool Radio = false;  // the round mark of a select control, else the check box
    int Size = 13;       // the field's width and height (the mark's diameter)
    bool Disabled = false;
    bool Pressed = false;
    bool Checked = false;
    bool Hot = false;
    friend bool operator==(const TThemedFieldInput&, const TThemedFieldInput&) = default;
};

// A pixel of the field: per channel the weighted sum of the mark's colours
// (0 .. 255), and Cover, the sum of their weights. The background shows
// through with the weight 1 - Cover; a pixel with Cover 0 is left untouched.
struct TFieldMix {
    double R = 0, G = 0, B = 0;
    double Cover = 0;
};

class TThemedField {
public:
    explicit TThemedField(const TThemedFieldInput& In);

    int Size() const { return in_.Size; }
    // Pixel (X, Y) of the field, both 0 .. Size - 1.
    TFieldMix Pixel(int X, int Y) const;
    // The fraction of pixel (X, Y) inside circle Circle (0 outer border,
    // 1 glow, 2 inner field, 3 dot) of the radio.
    double Coverage(int Circle, int X, int Y) const;

    // Doubled radius (twice the pixel radius) of each circle of the radio.
    static int CircleDiameter(int Size, int Circle);
    // The coverage rule: Simpson's rule over the top, middle and bottom edge
    // of a pixel whose centre lies Ox, Oy doubled pixels right of and below
    // the centre (0 <= Oy <= Ox), inside a circle of doubled radius R.
    static double CircleCoverage(int R, int Ox, int Oy);

private:
    const double* Coverages(int X, int Y) const;  // the radio's four, of a pixel inside the field
    TFieldMix RadioPixel(int X, int Y) const;
    TFieldMix CheckBoxPixel(int X, int Y) const;
    double Shade(int X, int Y) const;  // E: 0 towards the upper left, 1 at the lower right
    double TickGlow(int C, int R) const;
    bool InTick(int C, int R) const;

    TThemedFieldInput in_;
    double smax_ = 0;
    // Radio: four coverages a pixel, row by row.
    std::vector<double> coverage_;
    // Check box units and tick corners.
    int d_ = 0, u_ = 1, t_ = 1;
    int px_[6] = {}, py_[6] = {};
};

// The colour of a pixel mixed over Background, per channel
// round(mix + (1 - Cover) * background).
TColor ComposeFieldPixel(const TFieldMix& Mix, TColor Background);

// Paints the field at (X, Y) pixel by pixel: each pixel the mark touches is
// written once; where the background shows through it is read from the
// canvas, or is Color when the canvas cannot give it.
using TPixelReader = std::function<std::optional<TColor>(int X, int Y)>;
using TPixelWriter = std::function<void(int X, int Y, TColor Color)>;
void PaintThemedField(const TThemedFieldInput& In, int X, int Y, TColor Color, const TPixelReader& Read,
                      const TPixelWriter& Write);

}  // namespace qv
