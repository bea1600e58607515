// The numeric edit without windows: the text of a value and the value of a
// text, the limits, stepping, the pop-up track bar's 0 .. 1000 scale and the
// gauge strip along the edit's bottom. Texts are Windows-1250; the decimal
// separator is the format settings' one.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/color.h"

namespace qv {

// Precision -1 writes four significant digits in the general format.
inline constexpr int kNumEditMinPrecision = -1;
inline constexpr int kNumEditMaxPrecision = 6;
int ClampPrecision(int Precision);
// The pop-up track bar's length, 50 .. 300 pixels.
int ClampTrackBarWidth(int Width);

// Precision -1: the general format of "%.4G" (an exponent for large and small
// values); else Precision decimals as "%.*f". A unit follows after a blank.
std::string FormatNumber(double X, int Precision, std::string_view ValueUnit);

// Limits MinValue = MaxValue mean no limits.
double ClampValue(double X, double MinValue, double MaxValue);

// The number part of a text that may end in the unit: the text before the
// unit when it stands at the third character or later, else the text before
// the first blank after the first character, else the text.
std::string StripUnit(std::string_view S, std::string_view ValueUnit);

// The value of a typed text, forgiving stray characters: blanks are dropped
// and any character other than a digit, '-' or the separator becomes the
// separator ("12x5" reads 12.5); a trailing exponent ("1.235E+09") is read as
// one, so every text FormatNumber writes reads back. An empty text or "-" is
// 0; a text that still does not convert has no value.
std::optional<double> ParseNumber(std::string_view S, std::string_view ValueUnit);

// The nearest whole number, halves to even.
double RoundHalfEven(double X);

// The pop-up track bar's position (0 .. 1000) for a value; a range of 0 or
// less counts as 100.
int TrackBarPosition(double Value, double MinValue, double MaxValue);

// The value of a pointer Q pixels along a track bar channel of L usable
// pixels (Q limited to 0 .. L), brought to a multiple of IncrementGauge when
// that is positive; none for a channel without length.
std::optional<double> TrackBarValue(int Q, int L, double MinValue, double MaxValue, double IncrementGauge);

// The range the gauge strip shows: its own, or the edit's when both of its
// bounds are 0.
struct TGaugeRange {
    double Lo = 0, Hi = 0;
};
TGaugeRange GaugeStripRange(double GaugeMinValue, double GaugeMaxValue, double MinValue, double MaxValue);

struct TGaugeStripInput {
    int Width = 0, Height = 0;  // the strip's client size
    double Value = 0;
    double GaugeMinValue = 0, GaugeMaxValue = 0, MinValue = 0, MaxValue = 100;
    double GaugeAroundCenter = 0;
    TColor GaugeBeginColor = clHighlight, GaugeEndColor = clHighlight;
};

// The bar of the strip: columns Left .. Right - 1, rows 0 .. Bottom - 1, in
// Color, drawn when Drawn; with a centre line at CenterX when the centre lies
// inside the range. Fraction is the colour's share of the way from the begin
// to the end colour, in 256ths, kept in 0 .. 256.
struct TGaugeStripBar {
    bool Drawn = false;
    int Left = 0, Right = 0, Bottom = 0;
    bool CenterLine = false;
    int CenterX = 0;
    int Fraction = 0;
    TColor Color = clNone;
};
TGaugeStripBar GaugeStripBar(const TGaugeStripInput& In);

// The value a press or drag at X on a strip StripWidth pixels wide sets, or
// none when the range or the strip has no extent.
std::optional<double> GaugeStripValue(int X, int StripWidth, TGaugeRange Range, double IncrementGauge);

// The value, the text that shows it and the caret of a numeric edit. The
// widget hands in the text and caret the user left, runs an operation and
// shows Text and Caret again.
class TNumEditModel {
public:
    TNumEditModel();

    double MinValue() const { return min_; }
    double MaxValue() const { return max_; }
    int Precision() const { return precision_; }
    const std::string& ValueUnit() const { return unit_; }
    double Increment = 1;

    // Each stores the setting and keeps the text and value in step with it;
    // true when the value's change rule fired (see SetValue).
    bool SetMinValue(double Value);
    bool SetMaxValue(double Value);
    void SetPrecision(int Value);
    void SetValueUnit(std::string Value);

    std::string Text;
    int Caret = 0;
    // What an invalid text reverts to.
    double LastValid = 0;

    std::string Format(double X) const { return FormatNumber(X, precision_, unit_); }
    double Clamp(double X) const { return ClampValue(X, min_, max_); }

    // The value of the text; a text that does not parse or lies outside the
    // limits is reverted first. An empty text is 0, or while Leaving shows
    // the lowest allowed value.
    double CurrentValue();
    // The text back to the last valid value, the caret one place left.
    double Revert();
    // Stores the value (limited) and shows it; true when the requested value
    // differs from the one before, when the edit raises its change event.
    bool SetValue(double X);
    // The value as displayed.
    double Value();
    // What the text stands for now, without reverting it.
    double ShownValue() const;

    // Up or Down by Increment within the limits (without limits by
    // Increment); SetValue's result.
    bool Step(bool Up);
    // The focus leaves: the value brought within the limits, an empty text
    // filled; SetValue's result.
    bool Leave();
    // After the user typed: with a unit, a text ending in a digit is shown
    // again with its unit (the caret stays); an invalid text is reverted.
    void Typed();

private:
    double min_ = 0, max_ = 100;
    int precision_ = 2;
    std::string unit_;
    bool leaving_ = false;
};

}  // namespace qv
