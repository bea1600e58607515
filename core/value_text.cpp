/*
 * Converts between values and their texts: booleans, floating-point and fixed-point numbers,
 * durations in unit groups, times of day and calendar dates. Readers of user text walk the
 * characters themselves and report bad input through an error flag or a default. They take
 * separators from FormatSettings(). The duration reader and writer share one seven-letter unit
 * string, checked by CheckedUnits, whose positions fix what each letter means. The fixed-point
 * reader and writer share the signed 32-bit range, so that written text reads back.
 */
#include "core/ascii.h"
#include "core/value_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>

#include "core/bits.h"
#include "core/diagnostics.h"
#include "core/format_settings.h"
#include "core/hex_text.h"

namespace qv {

namespace {

// The largest int32 value; results beyond it are clamped or refused, and a negative fixed-point
// magnitude may reach one more.
constexpr std::int64_t kMaxValue = 2147483647;



// 10 to the power n by repeated multiplication; callers keep n within 0 to 9, so the result fits
// easily in 64 bits.
std::int64_t Pow10(int n) {
    std::int64_t p = 1;
    while (n-- > 0) p *= 10;
    return p;
}

// Two decimal digits of v, which must lie in 0 to 99: 7 gives "07".
std::string TwoDigits(std::int64_t v) {
    return std::string{static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)};
}

// The unit string in force: a translation without exactly seven letters would
// make the positions meaningless, so the built-in one is used instead.
std::string_view CheckedUnits(std::string_view units) {
    if (units.size() == 7) return units;
    DebugAlert("time unit names must hold seven characters");
    return kDefaultTimeUnits;
}

}  // namespace

std::string BoolToStr01(bool value) { return value ? "1" : "0"; }

bool StrToBoolDef(std::string_view text, bool def) {
    if (text == "0") return false;
    if (text == "1") return true;
    // Both sides are upper-cased byte by byte, so "TRUE" and "tRuE" both give true; any other
    // text, the empty one included, gives def.
    auto same = [&](std::string_view word) {
        return text.size() == word.size() &&
               std::equal(text.begin(), text.end(), word.begin(),
                          [](char a, char b) { return AsciiUpper(a) == AsciiUpper(b); });
    };
    if (same("false")) return false;
    if (same("true")) return true;
    return def;
}

double StrToFloatAnySep(std::string_view text, double def) {
    const char locale_sep = FormatSettings().DecimalSeparator;
    char sep = locale_sep;
    // With a '.' locale, a ',' anywhere in the text makes ',' the separator; otherwise any '.'
    // makes '.' the separator. So with a ',' locale both "1,5" and "1.5" read as 1.5.
    if (locale_sep == '.') {
        if (text.find(',') != std::string_view::npos) sep = ',';
    } else if (text.find('.') != std::string_view::npos) {
        sep = '.';
    }
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);

    // Checked here and handed on in the C form, so that neither the C
    // library's locale nor its extra forms (hexadecimal, "inf") apply.
    std::string plain;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-') plain += '-';
        ++i;
    }
    // digits counts integer and fraction digits together, so ".5" and "5." are accepted but a lone
    // sign or separator returns def.
    int digits = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i, ++digits) plain += text[i];
    if (i < text.size() && text[i] == sep) {
        plain += '.';
        for (++i; i < text.size() && IsDigit(text[i]); ++i, ++digits) plain += text[i];
    }
    if (digits == 0) return def;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        plain += 'e';
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) plain += text[i++];
        const std::size_t exp_start = i;
        for (; i < text.size() && IsDigit(text[i]); ++i) plain += text[i];
        // An 'e' without exponent digits, as in "1e" or "1e+", is refused.
        if (i == exp_start) return def;
    }
    // Anything left after the number, such as the second separator in "1.2.3", returns def.
    if (i != text.size()) return def;
    double value = def;
    // from_chars reads only the C form built above; a value out of double range gives an error
    // code and so def.
    const auto res = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    if (res.ec != std::errc() || res.ptr != plain.data() + plain.size()) return def;
    return value;
}

std::int32_t StrToFixedPoint(std::string_view text, int decimals, bool& error, std::int32_t def,
                             bool decimal_only) {
    error = false;
    if (decimals < 0 || decimals > 9) {
        DebugAlert("StrToFixedPoint(): decimals out of range");
        error = true;
        return def;
    }
    // Example "3.5" with decimals 3: '1'..'9' enters Integer with result 3, '.' scales it to 3000
    // and sets place to 100, '5' adds 500, and the text ends in Fraction with 3500.
    const std::int64_t scale = Pow10(decimals);
    enum class State { Start, Zero, Integer, Hex, Fraction } state = State::Start;
    std::int64_t result = 0;  // magnitude, never above limit()
    std::int64_t place = 0;   // value of the next fraction digit
    bool negative = false;

    auto sign = [&](std::int64_t v) { return static_cast<std::int32_t>(negative ? -v : v); };
    // The largest magnitude: the signs all stand before the first digit, and
    // a negative value reaches one further, so that every value
    // FixedPointToStr writes reads back.
    auto limit = [&] { return negative ? kMaxValue + 1 : kMaxValue; };
    // Scales an integer; a value that no longer fits is an error, not a wrap.
    auto scaled = [&](std::int64_t& v) {
        // v is at most limit() and scale at most 10^9, so the product fits in 64 bits before the
        // comparison.
        if (v * scale > limit()) {
            error = true;
            return false;
        }
        v *= scale;
        return true;
    };
    auto start_fraction = [&] {
        if (!scaled(result)) return false;
        place = scale / 10;
        state = State::Fraction;
        return true;
    };

    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        switch (state) {
            case State::Start:
                if (c >= '1' && c <= '9') {
                    result = c - '0';
                    state = State::Integer;
                } else if (c == '0') {
                    state = State::Zero;
                } else if (c == '$' && !decimal_only) {
                    state = State::Hex;
                } else if (c == '-') {
                    // Each '-' flips the sign, so "--5" is 5; signs can only stand in Start,
                    // before any digit, which is what lets limit() depend on the sign.
                    negative = !negative;
                } else if (c != ' ') {
                    error = true;
                    return def;
                }
                break;
            case State::Zero:
                // After a leading zero another digit starts a decimal integer, so "007" reads as
                // 7.
                if (IsDigit(c)) {
                    result = c - '0';
                    state = State::Integer;
                } else if ((c == 'x' || c == 'X') && !decimal_only) {
                    state = State::Hex;
                } else if (c == ',' || c == '.') {
                    start_fraction();
                } else {
                    error = true;
                    return 0;
                }
                break;
            case State::Integer:
                if (IsDigit(c)) {
                    // Checked before multiplying: with limit 2147483647 and result 214748364, a
                    // digit 7 still fits, but a digit 8 sets error and returns def.
                    if (result > (limit() - (c - '0')) / 10) {
                        error = true;
                        return def;
                    }
                    result = result * 10 + (c - '0');
                } else if (c == ',' || c == '.') {
                    if (!start_fraction()) return def;
                } else {
                    error = true;
                    // Text after an integer keeps the integer read so far, scaled, but sets error.
                    return scaled(result) ? sign(result) : def;
                }
                break;
            case State::Hex: {
                const int v = HexDigitValue(c, -1);
                // A negative v marks a character that is no hex digit; otherwise the same overflow
                // rule as for decimals applies with base 16.
                if (v < 0) {
                    error = true;
                    return sign(result);  // unscaled
                }
                if (result > (limit() - v) / 16) {
                    error = true;
                    return def;
                }
                result = result * 16 + v;
                break;
            }
            case State::Fraction: {
                if (!IsDigit(c)) {
                    error = true;
                    return sign(result);
                }
                const int digit = c - '0';
                // place reaches 0 once decimals fraction digits are taken; with decimals 0,
                // start_fraction sets place to 0 at once, so the first fraction digit only rounds.
                if (place == 0) {
                    // The first digit beyond the kept ones rounds, half to
                    // even; any non-zero digit after a 5 makes it more than half.
                    bool more_than_half = digit > 5;
                    if (digit == 5) {
                        for (std::size_t k = i + 1; k < text.size() && IsDigit(text[k]); ++k)
                            if (text[k] != '0') more_than_half = true;
                    }
                    // Half to even on the last kept unit: with decimals 2, "0.125" stays 12,
                    // "0.135" becomes 14 and "0.1251" becomes 13. The function returns right
                    // after, so text after this digit is not read.
                    if (more_than_half || (digit == 5 && result % 2 == 1)) {
                        // Rounding up at the limit cannot add one, so it saturates with error set.
                        if (result == limit()) {
                            error = true;
                            return sign(limit());
                        }
                        ++result;
                    }
                    return sign(result);
                }
                // An overflowing fraction saturates to the limit rather than returning def.
                if (result + digit * place > limit()) {
                    error = true;
                    return sign(limit());
                }
                result += digit * place;
                place /= 10;
                break;
            }
        }
    }
    // Empty text, or text of blanks and signs only, never leaves Start and gives def with error.
    // Integer and Hex results are scaled here; Zero is 0 and Fraction is already scaled.
    switch (state) {
        case State::Start:
            error = true;
            return def;
        case State::Integer:
        case State::Hex:
            if (!scaled(result)) return def;
            break;
        case State::Zero:
        case State::Fraction:
            break;
    }
    return sign(result);
}

std::string FixedPointToStr(std::int32_t value, int decimals) {
    const bool negative = value < 0;
    // The magnitude is taken in 64 bits so that -2147483648 can be negated.
    const std::int64_t abs = negative ? -static_cast<std::int64_t>(value) : value;
    std::string digits = std::to_string(abs);
    if (decimals > 0) {
        const auto d = static_cast<std::size_t>(decimals);
        // Short digit strings are zero-padded to decimals+1 digits so that a 0 precedes the
        // separator: (-123, 4) pads "123" to "00123" and gives "-0.0123".
        if (digits.size() < d + 1) digits.insert(0, d + 1 - digits.size(), '0');
        digits.insert(digits.size() - d, 1, FormatSettings().DecimalSeparator);
    }
    return negative ? "-" + digits : digits;
}

std::int32_t TextHMStoInt(std::string_view text, bool& error, std::string_view units,
                          int default_units) {
    error = false;
    units = CheckedUnits(units);
    // Seconds of the unit at each position (1-7); 2 and 3 are never accepted.
    static constexpr std::array<std::int64_t, 8> kSeconds = {0, 604800, 1, 1, 86400, 3600, 60, 1};
    auto bit = [](int pos) { return 1u << pos; };
    const unsigned days_or_less = bit(4) | bit(5) | bit(6) | bit(7);

    std::int64_t sum = 0;
    bool negative = false;
    // One bit per unit position already used; a unit seen twice sets error.
    unsigned seen = 0;
    std::size_t i = 0;
    const std::size_t n = text.size();
    // Each round reads blanks and signs, a number, blanks, then a unit letter or the end. With the
    // default units, "2D 30m" adds 172800 and 1800 for 174600.
    for (;;) {
        for (; i < n && (text[i] == ' ' || text[i] == '-'); ++i)
            if (text[i] == '-') negative = !negative;
        if (i == n) break;

        std::uint64_t number = 0;
        for (; i < n && IsDigit(text[i]); ++i)
            number = std::min<std::uint64_t>(number * 10 + (text[i] - '0'), std::uint64_t{1} << 40);
        while (i < n && text[i] == ' ') ++i;

        int pos;
        if (i == n) {
            switch (default_units) {
                // A unitless last number takes default_units and is an error after a unit it may
                // not follow: with default 4, "3h 2" sets error since hours were seen, and still
                // adds two days.
                case 1: if (seen) error = true; pos = 1; break;
                case 4: if (seen & days_or_less) error = true; pos = 4; break;
                case 5: if (seen & (bit(5) | bit(6) | bit(7))) error = true; pos = 5; break;
                case 7: if (seen & (bit(1) | bit(4) | bit(5) | bit(7))) error = true; pos = 7; break;
                default:
                    DebugAlert("TextHMStoInt(): unsupported defaultUnits");
                    pos = 7;
                    break;
            }
        } else {
            const char c = text[i++];
            // rfind takes the last position of a letter, and the upper-cased retry runs only when
            // the exact letter is absent. So with the default units "M" is found at index 2,
            // position 3, and rejected, while "H" matches 'h' as hours.
            std::size_t found = units.rfind(c);
            if (found == std::string_view::npos) {
                std::string upper(units);
                std::transform(upper.begin(), upper.end(), upper.begin(), AsciiUpper);
                found = upper.rfind(AsciiUpper(c));
            }
            pos = found == std::string_view::npos ? 0 : static_cast<int>(found) + 1;
            if (pos == 0 || pos == 2 || pos == 3) {  // not a duration unit: seconds
                error = true;
                pos = 7;
            }
            if (seen & bit(pos)) error = true;
            seen |= bit(pos);
        }

        const std::int64_t unit = kSeconds[static_cast<std::size_t>(pos)];
        // The product is judged by the bit positions of the number and the unit before
        // multiplying; one too large saturates to +-2147483647 and stops reading.
        if (static_cast<int>(std::bit_width(number)) - 1 + HighestBit(static_cast<std::uint32_t>(unit)) > 30) {
            error = true;
            return static_cast<std::int32_t>(negative ? -kMaxValue : kMaxValue);
        }
        const std::int64_t term = static_cast<std::int64_t>(number) * unit;
        // The sign applies per term, so after a '-' every following term subtracts until another
        // '-' flips it back.
        sum += negative ? -term : term;
        if (sum > kMaxValue || sum < -kMaxValue) {
            error = true;
            // An overflowing running sum is clamped but reading goes on with error set.
            sum = std::clamp(sum, -kMaxValue, kMaxValue);
        }
    }
    return static_cast<std::int32_t>(sum);
}

std::string DurationToStr(std::int32_t seconds, std::string_view units) {
    units = CheckedUnits(units);
    // Magnitude in 64 bits so that std::abs of -2147483648 does not overflow.
    const std::int64_t a = std::abs(static_cast<std::int64_t>(seconds));
    const std::array<std::pair<std::int64_t, char>, 5> groups = {{
        {a / 604800, units[0]},
        {a % 604800 / 86400, units[3]},
        {a % 86400 / 3600, units[4]},
        {a % 3600 / 60, units[5]},
        {a % 60, units[6]},
    }};
    std::string text;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const auto [count, letter] = groups[g];
        // Zero groups are skipped, except that the seconds group is written when nothing else was,
        // so 3600 gives "1h" alone.
        if (count == 0 && !(g + 1 == groups.size() && text.empty())) continue;
        if (!text.empty()) text += ' ';
        text += std::to_string(count);
        text += letter;
    }
    return seconds < 0 ? "-" + text : text;
}

std::string TimeToHmsStr(int decimals, bool as_span, TDateTime value) {
    decimals = std::clamp(decimals, 0, 7);
    if (value < 0) DebugAlert("TimeToHmsStr(): negative value");
    // Without as_span only the fraction of the day counts: 1.5 gives 43200 seconds and "12:00:00".
    // Hours are never wrapped at 24, so a span of 1.5 gives "36:00:00".
    double secs = (as_span ? value : value - std::floor(value)) * 86400.0;
    // The negated comparison also catches NaN, which fails every comparison.
    if (!(secs >= 0)) secs = 0;  // negative or not a number
    secs = std::min(secs, 2000000000.0);

    std::int64_t whole = static_cast<std::int64_t>(std::floor(secs));
    const std::int64_t steps = Pow10(decimals);
    // frac is the rounded count of 10^-decimals steps; with decimals 3 and 59.9996 seconds it
    // rounds to 1000, which the next lines roll into the next second.
    std::int64_t frac = static_cast<std::int64_t>(std::floor((secs - whole) * steps + 0.5));
    // With many decimals the last digit is mostly noise of the day fraction:
    // a single step counts as 0, one step short of the second as the second.
    if (frac >= steps || (decimals >= 4 && frac >= steps - 1)) {
        ++whole;
        frac = 0;
    } else if (decimals >= 4 && frac == 1) {
        frac = 0;
    }

    const char sep = FormatSettings().TimeSeparator;
    std::string text = std::to_string(whole / 3600);
    text += sep;
    text += TwoDigits(whole / 60 % 60);
    text += sep;
    text += TwoDigits(whole % 60);
    if (decimals > 0) {
        // Adding steps gives a leading 1 that keeps frac's leading zeros: decimals 3 and frac 25
        // give "1025", cut to "025".
        const std::string digits = std::to_string(steps + frac).substr(1);
        text += '.';
        text += digits;
    }
    return text;
}

TDateTime NowUTC() { return UtcNow(); }

TDateTime SafeEncodeDateEx(int year, int month, int day, bool& error) {
    return SafeEncodeDateEx(year, month, day, error, LocalNow());
}

TDateTime SafeEncodeDateEx(int year, int month, int day, bool& error, TDateTime now) {
    // Two-digit years pivot at 90: 5 becomes 2005, 95 becomes 1995, and 100 stays 100.
    if (year >= 0 && year <= 90) year += 2000;
    else if (year >= 91 && year <= 99) year += 1900;
    error = false;
    if (day < 1 || day > 31) {
        day = 1;
        error = true;
    }
    if (month < 1 || month > 12) {
        month = 1;
        error = true;
    }
    if (year < 1 || year > 9999) {
        error = true;
        // floor drops the time of day, leaving the date of now.
        return std::floor(now);
    }
    const std::chrono::year_month_day ymd{std::chrono::year(year),
                                          std::chrono::month(static_cast<unsigned>(month)),
                                          std::chrono::day(static_cast<unsigned>(day))};
    if (!ymd.ok()) {  // such as 30 February
        error = true;
        return std::floor(now);
    }
    TCalendarTime date;
    date.Year = year;
    date.Month = month;
    date.Day = day;
    return CalendarToDateTime(date);
}

TDateTime SafeEncodeDate(int year, int month, int day) {
    bool error;
    // The error flag is dropped; callers that must know whether the date was taken as given use
    // SafeEncodeDateEx.
    return SafeEncodeDateEx(year, month, day, error);
}

}  // namespace qv
