#include "controls/image_ops.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv {
namespace {

TPixelBuffer View(std::vector<std::uint32_t>& pixels, int w, int h) { return {pixels.data(), w, h, w}; }

TEST(ImageOps, StretchRepeatsColumnsAndRows) {
    // 16 x 16, every pixel its own value.
    std::vector<std::uint32_t> source(16 * 16);
    for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<std::uint32_t>(i);
    std::vector<std::uint32_t> wide(32 * 16);
    StretchPixels(View(source, 16, 16), View(wide, 32, 16));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) ASSERT_EQ(wide[y * 32 + x], static_cast<std::uint32_t>(y * 16 + x / 2)) << x << "," << y;

    // Shrinking takes every third column of 48 and row of 3, with a stride
    // wider than the rows.
    std::vector<std::uint32_t> big(50 * 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 48; ++x) big[y * 50 + x] = static_cast<std::uint32_t>(y * 100 + x);
    std::vector<std::uint32_t> small(16);
    StretchPixels({big.data(), 48, 3, 50}, View(small, 16, 1));
    for (int x = 0; x < 16; ++x) EXPECT_EQ(small[x], static_cast<std::uint32_t>(3 * x));
}

TEST(ImageOps, GrayCopyByHand) {
    TGrayColors colors;
    colors.Background = RGBColor(255, 0, 255);
    const std::uint32_t K = PixelOf(clBlack), B = PixelOf(colors.Background), G = PixelOf(RGBColor(0, 200, 0));
    const std::uint32_t S = PixelOf(colors.Shadow), F = PixelOf(colors.Face), L = PixelOf(colors.Highlight);
    // Green 200 is above the default threshold's 191; black is below all.
    std::vector<std::uint32_t> pixels = {
        K, K, B, G,  //
        B, K, B, B,  //
        G, B, K, B,  //
        K, B, B, K,  //
    };
    GrayPixels(View(pixels, 4, 4), colors);
    // Row 1 column 1 is shadow already when row 0 column 0 is visited, so it
    // gets no highlight; row 1 column 2 does, from row 0 column 1.
    const std::vector<std::uint32_t> expected = {
        S, S, F, F,  //
        F, S, L, F,  //
        F, F, S, F,  //
        S, F, F, S,  //
    };
    EXPECT_EQ(pixels, expected);
}

TEST(ImageOps, GrayThresholdPerChannel) {
    TGrayColors colors;
    colors.Threshold = RGBColor(100, 100, 100);
    std::vector<std::uint32_t> pixels = {PixelOf(RGBColor(101, 0, 0)), PixelOf(RGBColor(0, 0, 101)),
                                         PixelOf(RGBColor(100, 100, 100)), PixelOf(clWhite) & 0xFFFFFF};
    GrayPixels(View(pixels, 4, 1), colors);
    const std::uint32_t S = PixelOf(colors.Shadow), F = PixelOf(colors.Face);
    EXPECT_EQ(pixels, (std::vector<std::uint32_t>{F, F, S, F}));  // the background, alpha or not
}

}  // namespace
}  // namespace qv
