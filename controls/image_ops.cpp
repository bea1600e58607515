/*
 * Two in-place pixel passes for the picture control: a nearest-neighbour stretch that picks each
 * target pixel's source by scaled integer coordinates, and a grey copy that turns every pixel into
 * face or shadow.
 */
#include "controls/image_ops.h"

namespace qv {

void StretchPixels(const TPixelBuffer& From, const TPixelBuffer& Target) {
    if (From.Width <= 0 || From.Height <= 0) return;
    for (int y = 0; y < Target.Height; ++y) {
        // 64-bit products keep y * From.Height from overflowing; a From height of 4 stretched to 8
        // maps row 5 to 20 / 8 = 2.
        const int sy = static_cast<int>(std::int64_t{y} * From.Height / Target.Height);
        for (int x = 0; x < Target.Width; ++x)
            Target.At(x, y) = From.At(static_cast<int>(std::int64_t{x} * From.Width / Target.Width), sy);
    }
}

void GrayPixels(const TPixelBuffer& Image, const TGrayColors& Colors) {
    const std::uint32_t background = PixelOf(Colors.Background) & 0xFFFFFF;
    const std::uint32_t shadow = PixelOf(Colors.Shadow), face = PixelOf(Colors.Face);
    const std::uint32_t highlight = PixelOf(Colors.Highlight);
    const std::uint32_t t = PixelOf(Colors.Threshold);
    const auto above = [&](std::uint32_t p, int shift) { return (p >> shift & 0xFF) > (t >> shift & 0xFF); };
    for (int y = Image.Height - 1; y >= 0; --y)
        for (int x = Image.Width - 1; x >= 0; --x) {
            std::uint32_t& p = Image.At(x, y);
            // Alpha is ignored in the background test, and each channel is compared byte by byte
            // with the threshold's.
            if ((p & 0xFFFFFF) == background || above(p, 16) || above(p, 8) || above(p, 0)) {
                p = face;
                continue;
            }
            p = shadow;
            if (y + 1 < Image.Height && x + 1 < Image.Width) {
                // Bottom-up, right-to-left order means that pixel has already been visited, so the
                // highlight stays.
                std::uint32_t& below = Image.At(x + 1, y + 1);
                if (below != shadow) below = highlight;
            }
        }
}

}  // namespace qv
