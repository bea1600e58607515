/*
 * Integer arithmetic for rescaling windows. A rounded multiply-divide underlies both the font
 * measure and the client-size scaling, and ScaleDivisor derives the D that ScaledClientSize
 * divides by.
 */
#include "core/gui/rescale.h"

#include <cstdlib>

namespace qv {

int MulDivRound(int Value, int Numerator, int Denominator) {
    // A zero Denominator yields -1 instead of dividing.
    if (Denominator == 0) return -1;
    // The product is taken in 64 bits so Value × Numerator cannot overflow int.
    const long long product = static_cast<long long>(Value) * Numerator;
    const long long half = std::llabs(static_cast<long long>(Denominator)) / 2;
    const bool negative = (product < 0) != (Denominator < 0);
    // Example: (7, 3, 2) gives (21 + 1) / 2 = 11, and (-7, 3, 2) gives -11.
    const long long magnitude = (std::llabs(product) + half) / std::llabs(static_cast<long long>(Denominator));
    return static_cast<int>(negative ? -magnitude : magnitude);
}

// Example: a height of -11 gives (1452 + 55) / 110 = 13.
int MeasureFont(int FontHeight) { return MulDivRound(std::abs(FontHeight), 132, 110); }

int ScaleDivisor(int& M, int Resolution, std::string_view FontName, const TDesignMetrics& Design) {
    if (Resolution == 120) {
        if (FontName == "Tahoma" && (M == 16 || M == 17)) return 13;
        if (FontName == "MS Shell Dlg 2" && M == 17) {
            M = 25;
            return 19;
        }
    }
    if (Resolution <= 0) return M;
    // Example at the 96 design resolution, M 20 at 144 pixels per inch: (1920 + 30) / 144 = 13. A
    // resolution of 0 or less gives M itself, a scale of 1.
    return (Design.Resolution * M + 30) / Resolution;
}

void ScaledClientSize(int& Width, int& Height, int M, int D, bool Sizeable, int CaptionHeight,
                      bool HasMenu, int MenuBarHeight, const TDesignMetrics& Design) {
    // A D of 0 or less leaves the size untouched. Example: width 400 with M 15 and D 13 becomes
    // 462; a sizeable window with a 30-pixel caption gains 5 pixels of height before scaling.
    if (D <= 0) return;
    int height = Height;
    if (Sizeable) height += CaptionHeight - Design.CaptionHeight;
    Width = MulDivRound(Width, M, D);
    Height = HasMenu ? MulDivRound(height + MenuBarHeight - Design.MenuHeight, M, D) : MulDivRound(height, M, D);
}

}  // namespace qv
