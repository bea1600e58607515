// The gauge without a window: its range and value with the invariant the
// setters keep, the texts it shows, and its shapes as drawing operations for
// one pass of a paint. The window layer (controls/gui/gauge.h) composes the
// passes and the text into its picture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "controls/check_field.h"
#include "core/color.h"

namespace qv {

enum class VOrvGaugeKind : std::uint8_t { vgkText, vgkHorizontalBar, vgkVerticalBar, vgkPie, vgkNeedle };

enum class TBorderStyle : std::uint8_t { bsNone, bsSingle };

// The colours of one paint, handed to OnGetColors, which may change any of
// them, the text included.
struct VOrvGaugePaintColors {
    TColor ForeColor = clBlack;  // progress
    TColor BackColor = clWhite;  // the part not reached
    TColor Color = clWindow;     // background; clNone makes the gauge transparent
    TColor FrameColor = 0x505050;
    TColor FontColor = clBlack;
    std::string Text;
};

// Range, value and text. Every setter keeps MinValue <= Progress <= MaxValue
// and answers whether anything shown changed (the control repaints then).
// Differences of the range are taken in 64 bits: the limits may lie anywhere
// in the 32-bit range.
class TGaugeModel {
public:
    std::int32_t MinValue() const { return min_; }
    std::int32_t MaxValue() const { return max_; }
    std::int32_t Progress() const { return progress_; }
    std::int32_t ShowMinValue() const { return showMin_; }
    std::int32_t ShowMaxValue() const { return showMax_; }
    bool AutoShowVals() const { return autoShowVals_; }
    std::int32_t DigitsAfterPoint() const { return digits_; }
    const std::string& Units() const { return units_; }

    // A new minimum above the maximum raises the maximum first, and the other
    // way round; Progress follows into the range. With AutoShowVals the shown
    // range follows the limits.
    bool SetMinValue(std::int32_t Value);
    bool SetMaxValue(std::int32_t Value);
    // Clamped into the range.
    bool SetProgress(std::int32_t Value);
    bool SetShowMinValue(std::int32_t Value);
    bool SetShowMaxValue(std::int32_t Value);
    void SetAutoShowVals(bool Value) { autoShowVals_ = Value; }
    // Clamped to 0 .. 9.
    bool SetDigitsAfterPoint(std::int32_t Value);
    bool SetUnits(const std::string& Value);

    // How much of the range Progress has reached, 0 .. 1; the middle for an
    // empty range, as every shape shows it.
    double Fraction() const;
    // Percent of the range reached, 0 for an empty range; a whole number
    // without decimals.
    double ProgressPercent() const;
    // Progress mapped onto the shown range; the middle of the shown range for
    // an empty range; a whole number without decimals (halves up).
    double ShownValue() const;
    // ShownValue with DigitsAfterPoint decimals and the format settings'
    // decimal separator, then Units unless they are one blank.
    std::string FormatValueText() const;

private:
    std::int32_t min_ = 0, max_ = 100, progress_ = 0;
    std::int32_t showMin_ = 0, showMax_ = 100;
    bool autoShowVals_ = true;
    std::int32_t digits_ = 0;
    std::string units_ = "%";
};

// What one pass of a paint draws. The image pass draws every area in its own
// colour; the mask pass draws the areas that decide the text's colour white
// where their colour is dark and black where it is light, and the frames in
// their own colours.
struct TGaugeShapeInput {
    VOrvGaugeKind Kind = VOrvGaugeKind::vgkHorizontalBar;
    std::int32_t Width = 100, Height = 100;
    // Resolved to RGB, or clNone.
    TColor ForeColor = clBlack, BackColor = clWhite, Color = clWhite, FrameColor = 0x505050;
    bool Themes = false;
    bool MaskPass = false;
    TColor Outside = clWhite;  // what lies outside the shape
    double Fraction = 0;       // TGaugeModel::Fraction
    bool ProgressShown = false;  // ProgressPercent > 0: the pie has a progress part
    TBorderStyle BorderStyle = TBorderStyle::bsSingle;
};

// The outline box under every shape, when the gauge has a colour.
TDrawOp GaugeOutline(std::int32_t Width, std::int32_t Height, TColor FrameColor, TColor Color);

std::vector<TDrawOp> GaugeShapeOps(const TGaugeShapeInput& In);

// The top-left corner of a text of that extent, centred in the gauge.
TPoint GaugeTextPos(std::int32_t Width, std::int32_t Height, std::int32_t TextWidth, std::int32_t TextHeight);

}  // namespace qv
