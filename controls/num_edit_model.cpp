/*
 * Numeric edit arithmetic without widgets. The free functions turn values into texts and back, and
 * map values onto the track bar's 0 .. 1000 scale and the gauge strip's pixel columns.
 * TNumEditModel keeps Text, Caret and LastValid together: CurrentValue reads Text and reverts it
 * when needed, and the setters, Step and Leave all go through SetValue, which reads the old value
 * that way before it writes the new, limited one.
 */
#include "controls/num_edit_model.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "core/format_settings.h"
#include "core/value_text.h"

namespace qv {

namespace {

bool IsDigitChar(char c) { return c >= '0' && c <= '9'; }

// Where a trailing exponent ("E+09", "e-7") starts, after a digit of the
// mantissa; npos without one.
std::size_t ExponentStart(std::string_view t) {
    // The scan walks back over the trailing digits and then one sign, and needs an 'e' or 'E' with
    // a digit before it: "1.235E+09" gives 5, while "E5" and "12e" give npos.
    std::size_t i = t.size();
    while (i > 0 && IsDigitChar(t[i - 1])) --i;
    if (i == t.size()) return std::string_view::npos;
    if (i > 0 && (t[i - 1] == '+' || t[i - 1] == '-')) --i;
    if (i < 2 || (t[i - 1] != 'e' && t[i - 1] != 'E') || !IsDigitChar(t[i - 2])) return std::string_view::npos;
    return i - 1;
}

// A whole number of pixels for a position that may lie far outside the strip:
// limited first, so that the conversion stays defined.
int Pixel(double X, int Width) { return static_cast<int>(RoundHalfEven(std::clamp(X, -2.0, Width + 2.0))); }

}  // namespace

int ClampPrecision(int Precision) { return std::clamp(Precision, kNumEditMinPrecision, kNumEditMaxPrecision); }

int ClampTrackBarWidth(int Width) { return std::clamp(Width, 50, 300); }

double RoundHalfEven(double X) { return std::nearbyint(X); }

std::string FormatNumber(double X, int Precision, std::string_view ValueUnit) {
    char buf[512];
    const std::to_chars_result res =
        Precision < 0 ? std::to_chars(buf, buf + sizeof buf, X, std::chars_format::general, 4)
                      : std::to_chars(buf, buf + sizeof buf, X, std::chars_format::fixed, Precision);
    std::string text(buf, res.ptr);
    const char sep = FormatSettings().DecimalSeparator;
    // to_chars writes '.' and a lowercase 'e' whatever the locale, so both are swapped here for
    // the settings' separator and 'E'.
    for (char& c : text) {
        if (c == '.') c = sep;
        else if (c == 'e') c = 'E';
    }
    if (!ValueUnit.empty()) {
        text += ' ';
        text += ValueUnit;
    }
    return text;
}

double ClampValue(double X, double MinValue, double MaxValue) {
    if (MaxValue == MinValue) return X;
    return std::min(MaxValue, std::max(MinValue, X));
}

std::string StripUnit(std::string_view S, std::string_view ValueUnit) {
    if (ValueUnit.empty()) return std::string(S);
    const std::size_t unit = S.find(ValueUnit);
    // The unit counts only from the third character on: "12 kg" with unit "kg" gives "12" once the
    // blanks and control characters around it are trimmed.
    if (unit != std::string_view::npos && unit >= 2) {
        std::string_view head = S.substr(0, unit);
        while (!head.empty() && static_cast<unsigned char>(head.front()) <= ' ') head.remove_prefix(1);
        while (!head.empty() && static_cast<unsigned char>(head.back()) <= ' ') head.remove_suffix(1);
        return std::string(head);
    }
    const std::size_t blank = S.find(' ');
    if (blank != std::string_view::npos && blank >= 1) return std::string(S.substr(0, blank));
    return std::string(S);
}

std::optional<double> ParseNumber(std::string_view S, std::string_view ValueUnit) {
    const std::string t = StripUnit(S, ValueUnit);
    if (t.empty() || t == "-") return 0.0;
    const char sep = FormatSettings().DecimalSeparator;
    // The exponent is set aside so that its 'E' and sign are not turned into separators, and it is
    // appended again after cleaning.
    const std::size_t exponent = ExponentStart(t);
    const std::string_view mantissa = std::string_view(t).substr(0, exponent);
    std::string cleaned;
    for (char c : mantissa) {
        if (c == ' ') continue;
        cleaned += (c == '-' || IsDigitChar(c) || c == sep) ? c : sep;
    }
    if (cleaned.empty()) return std::nullopt;
    // A bare separator at either end gets a zero: with a comma separator, ",5" reads as "0,5" and
    // "12," as "12,0".
    if (cleaned.front() == sep) cleaned.insert(cleaned.begin(), '0');
    if (cleaned.back() == sep) cleaned += '0';
    if (exponent != std::string_view::npos) cleaned += t.substr(exponent);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double value = StrToFloatAnySep(cleaned, nan);
    if (std::isnan(value)) return std::nullopt;
    return value;
}

int TrackBarPosition(double Value, double MinValue, double MaxValue) {
    double range = MaxValue - MinValue;
    if (range <= 0) range = 100;
    // Example: limits 0 .. 50 and value 12.5 give 12.5 * 1000 / 50 = 250; values outside the
    // limits stop at 0 or 1000.
    const double pos = RoundHalfEven((Value - MinValue) * 1000 / range);
    return static_cast<int>(std::clamp(pos, 0.0, 1000.0));
}

std::optional<double> TrackBarValue(int Q, int L, double MinValue, double MaxValue, double IncrementGauge) {
    if (L <= 0) return std::nullopt;
    double range = MaxValue - MinValue;
    if (range <= 0) range = 100;  // as the position is shown
    // Example: Q 30 of L 120 over 0 .. 200 gives 50; with IncrementGauge 20, 50 / 20 = 2.5 rounds
    // to even 2, so the result is 40.
    double v = MinValue + range * std::clamp(Q, 0, L) / L;
    if (IncrementGauge > 0) v = RoundHalfEven(v / IncrementGauge) * IncrementGauge;
    return v;
}

TGaugeRange GaugeStripRange(double GaugeMinValue, double GaugeMaxValue, double MinValue, double MaxValue) {
    if (GaugeMinValue == 0 && GaugeMaxValue == 0) return {MinValue, MaxValue};
    return {GaugeMinValue, GaugeMaxValue};
}

TGaugeStripBar GaugeStripBar(const TGaugeStripInput& In) {
    const TGaugeRange r = GaugeStripRange(In.GaugeMinValue, In.GaugeMaxValue, In.MinValue, In.MaxValue);
    const double lo = r.Lo, hi = r.Hi;
    double range = hi - lo;
    if (range <= 0) range = 100;
    const int w = In.Width - 1;
    const double v = In.Value, c = In.GaugeAroundCenter;
    // lo maps to column 1 and hi to w + 1, capped at w: a strip 101 wide over 0 .. 100 puts value
    // 50 at column 51.
    const auto column = [&](double x) { return std::min(w, Pixel((x - lo) * w / range + 1, w)); };

    TGaugeStripBar bar;
    bar.Bottom = In.Height + 1;
    const int x = column(v);
    double t = 0;
    // Both comparisons are strict, so hi - c and c - lo below are positive; a centre at or beyond
    // an end draws from the left edge instead.
    if (lo < c && c < hi) {
        bar.CenterLine = true;
        bar.CenterX = column(c);
        bar.Left = std::min(bar.CenterX, x);
        bar.Right = std::max(bar.CenterX, x);
        bar.Drawn = v != c;
        // The distance from the centre is measured against the span to the end on the value's
        // side: over 0 .. 100 with centre 50, value 75 gives 25 * 256 / 50 + 1 = 129.
        t = v > c ? (v - c) * 256 / (hi - c) + 1 : (c - v) * 256 / (c - lo) + 1;
    } else {
        bar.Left = 0;
        bar.Right = x;
        bar.Drawn = x > 0;
        t = (v - lo) * 256 / range + 1;
    }
    // A value beyond the strip's range keeps the end colour instead of
    // running past it.
    bar.Fraction = static_cast<int>(RoundHalfEven(std::clamp(t, 0.0, 256.0)));
    bar.Color = BlendColors(In.GaugeBeginColor, In.GaugeEndColor, 256, bar.Fraction);
    return bar;
}

std::optional<double> GaugeStripValue(int X, int StripWidth, TGaugeRange Range, double IncrementGauge) {
    const double lo = Range.Lo, hi = Range.Hi;
    if (hi - lo <= 0) return std::nullopt;
    // X 0, or any X left of the strip, gives lo; X 49 on a strip 102 wide over 0 .. 100 gives a =
    // 50, and 50 * 100 / 100 = 50.
    const int a = X < 0 ? 0 : X + 1;
    if (a <= 1) return lo;
    if (StripWidth - 2 <= 0) return std::nullopt;
    double v = lo + a * (hi - lo) / (StripWidth - 2);
    if (IncrementGauge > 0) v = RoundHalfEven(v / IncrementGauge) * IncrementGauge;
    return std::min(v, hi);
}

// ---- TNumEditModel ----------------------------------------------------------

TNumEditModel::TNumEditModel() { SetValue(0); }

bool TNumEditModel::SetMinValue(double Value) {
    if (Value == min_) return false;
    min_ = Value;
    // CurrentValue runs after min_ is stored, so a text below the new minimum is reverted to the
    // clamped LastValid before SetValue writes it out.
    return SetValue(std::max(min_, CurrentValue()));
}

bool TNumEditModel::SetMaxValue(double Value) {
    if (Value == max_) return false;
    max_ = Value;
    return SetValue(std::min(max_, CurrentValue()));
}

void TNumEditModel::SetPrecision(int Value) {
    Value = ClampPrecision(Value);
    if (Value == precision_) return;
    const double v = CurrentValue();
    precision_ = Value;
    Text = Format(v);
    Caret = static_cast<int>(Text.size());
}

void TNumEditModel::SetValueUnit(std::string Value) {
    // Read with the unit it was written with.
    const double v = CurrentValue();
    unit_ = std::move(Value);
    Text = Format(v);
    Caret = static_cast<int>(Text.size());
}

double TNumEditModel::CurrentValue() {
    if (Text.empty()) {
        // Inside Leave an empty text is filled with Clamp(0) formatted; anywhere else it reads 0,
        // even when 0 lies outside the limits.
        if (leaving_) {
            const double v = Clamp(0);
            Text = Format(v);
            Caret = static_cast<int>(Text.size());
            return v;
        }
        LastValid = 0;
        return 0;
    }
    const std::optional<double> parsed = ParseNumber(Text, unit_);
    const double v = (!parsed || Clamp(*parsed) != *parsed) ? Revert() : *parsed;
    LastValid = v;
    return v;
}

double TNumEditModel::Revert() {
    const double r = Clamp(LastValid);
    const int caret = Caret;
    Text = Format(r);
    Caret = std::min(caret > 0 ? caret - 1 : caret, static_cast<int>(Text.size()));
    return r;
}

bool TNumEditModel::SetValue(double X) {
    // Reading the old value first also reverts an invalid Text. The result compares the requested
    // X, not the limited one: with max 100 and value 100, SetValue(150) returns true though the
    // value stays 100.
    const double old = CurrentValue();
    LastValid = Clamp(X);
    Text = Format(LastValid);
    Caret = static_cast<int>(Text.size());
    return X != old;
}

double TNumEditModel::Value() {
    // The value goes through Format and back, so a typed "3.14159" at precision 2 returns 3.14;
    // LastValid covers a text that does not read back.
    const std::optional<double> shown = ParseNumber(Format(CurrentValue()), unit_);
    return shown ? *shown : LastValid;
}

double TNumEditModel::ShownValue() const {
    if (Text.empty()) return leaving_ ? Clamp(0) : 0;
    const std::optional<double> parsed = ParseNumber(Text, unit_);
    if (parsed && Clamp(*parsed) == *parsed) return *parsed;
    return Clamp(LastValid);
}

bool TNumEditModel::Step(bool Up) {
    const double v = CurrentValue();
    if (max_ == min_) return SetValue(Up ? v + Increment : v - Increment);
    // Near a limit the step lands exactly on it: with max 100 and Increment 1, 99.5 goes up to
    // 100, not 100.5.
    if (Up) return SetValue(v < max_ - Increment ? v + Increment : max_);
    return SetValue(v > min_ + Increment ? v - Increment : min_);
}

bool TNumEditModel::Leave() {
    // leaving_ is true only during this call, which is what makes CurrentValue fill an empty text.
    leaving_ = true;
    const double v = CurrentValue();
    const bool changed = v != Clamp(v) ? SetValue(Clamp(v)) : false;
    leaving_ = false;
    return changed;
}

void TNumEditModel::Typed() {
    if (!unit_.empty()) {
        const std::string number = StripUnit(Text, unit_);
        // With unit "kg", precision 2 and a '.' separator, "12" becomes "12.00 kg" with the caret
        // kept at 2; a text ending in the separator, such as "12.", is left as typed.
        if (!number.empty() && IsDigitChar(number.back())) {
            const int caret = Caret;
            SetValue(CurrentValue());
            Caret = std::min(caret, static_cast<int>(Text.size()));
        }
    }
    CurrentValue();
}

}  // namespace qv
