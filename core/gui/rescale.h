// Rescaling of windows and device frames designed at 96 pixels per inch. The
// scale follows the real height of the window's font (M) against its height
// at the design resolution (D).
#pragma once

#include <cstdint>
#include <string_view>

namespace qv {

struct TDesignMetrics {
    std::int32_t Resolution = 96;    // pixels per inch the windows were designed at
    std::int32_t MenuHeight = 20;    // menu bar height at design time
    std::int32_t CaptionHeight = 25; // caption button height at design time
};

// Value × Numerator / Denominator rounded to the nearest, halves away from 0.
int MulDivRound(int Value, int Numerator, int Denominator);

// The absolute font height × 132 / 110, rounded.
int MeasureFont(int FontHeight);

// D for a font whose "0" is M pixels high at Resolution: (96 × M + 30) /
// Resolution, with fixed values for the two dialog fonts at 120 pixels per
// inch ("MS Shell Dlg 2" also raises M to 25).
int ScaleDivisor(int& M, int Resolution, std::string_view FontName,
                 const TDesignMetrics& Design = TDesignMetrics());

// The client size of a window rescaled by M / D. A sizeable window's height
// is corrected by the difference between the system's and the design caption
// height, a window with a menu's by that between the menu bar heights.
void ScaledClientSize(int& Width, int& Height, int M, int D, bool Sizeable, int CaptionHeight,
                      bool HasMenu, int MenuBarHeight, const TDesignMetrics& Design = TDesignMetrics());

}  // namespace qv
