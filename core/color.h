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

// The system colour of an index of the window layer.
constexpr TColor SystemColor(int Index) { return static_cast<TColor>(0xFF000000u | (Index & 0xFF)); }

inline constexpr TColor clBlack = RGBColor(0, 0, 0);
inline constexpr TColor clWhite = RGBColor(255, 255, 255);
inline constexpr TColor clWindow = SystemColor(5);
inline constexpr TColor clWindowFrame = SystemColor(6);
inline constexpr TColor clWindowText = SystemColor(8);
inline constexpr TColor clHighlight = SystemColor(13);
inline constexpr TColor clHighlightText = SystemColor(14);
inline constexpr TColor clBtnFace = SystemColor(15);
inline constexpr TColor clBtnShadow = SystemColor(16);
inline constexpr TColor clGrayText = SystemColor(17);
inline constexpr TColor clBtnHighlight = SystemColor(20);
inline constexpr TColor cl3DDkShadow = SystemColor(21);
inline constexpr TColor cl3DLight = SystemColor(22);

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
