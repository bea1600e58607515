// Colours as 32-bit values 0x00BBGGRR. A negative value is a system colour
// (its index in the low byte), resolved through the window layer; clNone
// means no colour.
#pragma once

#include <cstdint>

namespace qv {

using TColor = std::int32_t;

inline constexpr TColor clNone = 0x1FFFFFFF;

constexpr TColor RGBColor(int R, int G, int B) {
    return static_cast<TColor>((R & 0xFF) | (G & 0xFF) << 8 | (B & 0xFF) << 16);
}

// System colours come from the application's palette, one for the process,
// so their resolver stays a process-wide injection point: the window layer
// installs it (InstallSystemColorResolver, core/gui/control_helpers.h);
// until then every system colour is black. Read from any thread.
using TSystemColorResolver = TColor (*)(int Index);
void SetSystemColorResolver(TSystemColorResolver Resolver);
TSystemColorResolver SystemColorResolver();

// Installs a resolver for the lifetime of a scope (tests).
class ScopedSystemColorResolver {
public:
    explicit ScopedSystemColorResolver(TSystemColorResolver Resolver) : previous_(SystemColorResolver()) {
        SetSystemColorResolver(Resolver);
    }
    ~ScopedSystemColorResolver() { SetSystemColorResolver(previous_); }
    ScopedSystemColorResolver(const ScopedSystemColorResolver&) = delete;
    ScopedSystemColorResolver& operator=(const ScopedSystemColorResolver&) = delete;

private:
    TSystemColorResolver previous_;
};

// A system colour resolved to its RGB value; any other colour unchanged.
TColor ColorToRGB(TColor Color);

// True for colours on which a light text reads better.
bool IsDarkColor(TColor Color);

// The colour Step/Steps of the way from ColourA to ColourB, per channel,
// truncated toward zero; clNone when either is clNone, ColourA when Steps is 0.
TColor BlendColors(TColor ColourA, TColor ColourB, int Steps, int Step);

}  // namespace qv
