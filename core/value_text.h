// Conversions between values and the texts that edit fields, configuration
// files and the terminal show. Conversions of user input never throw: they
// return a default and set an error flag. Decimal separators and the time
// separator come from FormatSettings(), never from the C library's locale.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/wall_clock.h"  // TDateTime

namespace qv {

// Duration unit letters by position: weeks, two letters that are rejected
// (never written), days, hours, minutes, seconds. The translated string comes
// from the language text "TimeUnitNames" of section "General".
inline constexpr std::string_view kDefaultTimeUnits = "tRMDhms";

// "1" or "0".
std::string BoolToStr01(bool value);
// "0" and "1" exactly, else "false" and "true" in any case, else `def`.
bool StrToBoolDef(std::string_view text, bool def);

// A decimal number with optional sign and exponent, blanks around it allowed.
// The decimal separator is the locale's, except that a text with ',' is read
// with ',' when the locale uses '.', and a text with '.' with '.' when it does
// not. A text that does not convert gives `def`.
double StrToFloatAnySep(std::string_view text, double def);

// A decimal text as a fixed-point number scaled by 10^decimals (0 to 9):
// StrToFixedPoint("1,25", 2, error) is 125. Blanks and '-' signs may lead;
// ',' and '.' both separate the fraction; digits beyond `decimals` round half
// to even. Unless `decimal_only`, "$1F" and "0x1F" are hexadecimal integers.
// Bad text sets `error` and gives `def` or the value read so far; a value
// above 2147483647 or below -2147483648 sets `error`.
std::int32_t StrToFixedPoint(std::string_view text, int decimals, bool& error,
                             std::int32_t def = 0, bool decimal_only = false);
// The fixed-point value with the locale decimal separator: (5, 2) is "0.05".
std::string FixedPointToStr(std::int32_t value, int decimals);

// A duration such as "1t 2D 3h" in seconds. A '-' flips the sign of all
// following terms; a number at the end without a unit takes `default_units`
// (1 weeks, 4 days, 5 hours, 7 seconds). Unknown or repeated units and
// values beyond +-2147483647 set `error`; an empty text is 0.
std::int32_t TextHMStoInt(std::string_view text, bool& error, std::string_view units,
                          int default_units);
// The duration as its non-zero unit groups: 90061 is "1D 1h 1m 1s", 0 is "0s".
std::string DurationToStr(std::int32_t seconds, std::string_view units);

// The time of day (or, with `as_span`, the whole value) as hours, minutes and
// seconds with `decimals` (at most 7) digits of the second: "13:05:07.250".
std::string TimeToHmsStr(int decimals, bool as_span, TDateTime value);

// The current time in UTC, milliseconds included (from the wall clock).
TDateTime NowUTC();

// Encodes a date; years 0-90 mean 2000-2090 and 91-99 mean 1991-1999. A day
// or month out of range becomes 1; a date the calendar rejects gives today,
// the date of `now` (by default the local time now).
// `error` is false only when the date was encoded as given.
TDateTime SafeEncodeDateEx(int year, int month, int day, bool& error);
TDateTime SafeEncodeDateEx(int year, int month, int day, bool& error, TDateTime now);
TDateTime SafeEncodeDate(int year, int month, int day);

}  // namespace qv
