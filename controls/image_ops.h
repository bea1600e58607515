// The picture control's pixel work on 32-bit pixels as a bitmap holds them
// (0xAARRGGBB), rows top first: the nearest-neighbour stretch and the grey
// embossed copy of a disabled picture.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/color.h"

namespace qv {

// Pixels of an image owned elsewhere; Stride counts pixels from one row to
// the next.
struct TPixelBuffer {
    std::uint32_t* Data = nullptr;
    int Width = 0, Height = 0;
    std::ptrdiff_t Stride = 0;

    std::uint32_t& At(int X, int Y) const { return Data[Y * Stride + X]; }
};

// An opaque pixel of a colour given as RGB.
constexpr std::uint32_t PixelOf(TColor Color) {
    return 0xFF000000u | (Color & 0xFF) << 16 | (Color & 0xFF00) | (Color >> 16 & 0xFF);
}

// Target's column x takes From's column x * From.Width / Target.Width, its
// row y From's row y * From.Height / Target.Height.
void StretchPixels(const TPixelBuffer& From, const TPixelBuffer& Target);

// Colours of the grey copy, as RGB.
struct TGrayColors {
    TColor Background = clWhite;         // the image list's background
    TColor Threshold = 0xFFBFFF;         // GrayDarkerThan
    TColor Shadow = RGBColor(128, 128, 128);
    TColor Face = RGBColor(212, 208, 200);
    TColor Highlight = clWhite;
};

// Visits the pixels from the bottom row up, each row right to left: the
// background and every pixel with a channel above the threshold's become the
// face colour, the others the shadow colour; a shadow pixel lights the pixel
// below and right of it unless that one is shadow already. The order decides
// which pixels are shadow when a highlight is placed.
void GrayPixels(const TPixelBuffer& Image, const TGrayColors& Colors);

}  // namespace qv
