/*
 * Resolves system colours through an atomically stored resolver, then derives brightness and
 * blends from the RGB channels, which every function reads only after ColorToRGB.
 */
#include "core/color.h"

#include <algorithm>
#include <atomic>

namespace qv {

namespace {

std::atomic<TSystemColorResolver> g_resolver{nullptr};

int Red(TColor c) { return c & 0xFF; }
int Green(TColor c) { return (c >> 8) & 0xFF; }
int Blue(TColor c) { return (c >> 16) & 0xFF; }

}  // namespace

void SetSystemColorResolver(TSystemColorResolver Resolver) { g_resolver.store(Resolver); }

TSystemColorResolver SystemColorResolver() { return g_resolver.load(); }

TColor ColorToRGB(TColor Color) {
    // Non-negative values, clNone among them, already hold RGB; negative ones carry the system
    // index in their low byte.
    if (Color >= 0) return Color;
    const TSystemColorResolver resolve = g_resolver.load();
    return resolve ? resolve(Color & 0xFF) : RGBColor(0, 0, 0);
}

bool IsDarkColor(TColor Color) {
    const TColor c = ColorToRGB(Color);
    // The weights sum to 1000, so 128000 means a weighted mean channel below 128: white gives
    // 255000 and is not dark.
    return 292 * Red(c) + 594 * Green(c) + 114 * Blue(c) < 128000;
}

TColor BlendColors(TColor ColourA, TColor ColourB, int Steps, int Step) {
    if (ColourA == clNone || ColourB == clNone) return clNone;
    if (Steps == 0) return ColourA;
    const TColor a = ColorToRGB(ColourA);
    const TColor b = ColorToRGB(ColourB);
    // 64-bit, so that no step count can overflow; a step outside 0 .. Steps
    // stays within the channel's range.
    const auto mix = [&](int x, int y) {
        // Step 1 of 2 from channel 0 to 255 gives 0 + 255 / 2 = 127.
        const long long v = x + static_cast<long long>(Step) * (y - x) / Steps;
        return static_cast<int>(std::clamp(v, 0LL, 255LL));
    };
    return RGBColor(mix(Red(a), Red(b)), mix(Green(a), Green(b)), mix(Blue(a), Blue(b)));
}

}  // namespace qv
