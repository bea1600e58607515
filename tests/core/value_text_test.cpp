/*
 * Tests the text conversions of core/value_text.h: booleans, floats with either decimal separator,
 * fixed-point integers, durations written with unit letters, times of day and date encoding. Most
 * tests walk a table of inputs with the expected value and error flag, presetting the flag to the
 * opposite of the expected one so that a call which leaves it untouched fails. Tests that change
 * separators hold a ScopedFormatSettings guard, and the clock and time zone are replaced by fakes
 * through scoped installers. Fixed-point rounding is also checked against the python3 decimal
 * module.
 */
#include "core/value_text.h"

#include "core/format_settings.h"

#include <climits>
#include <clocale>
#include <cmath>
#include <ctime>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/debug_alerts.h"
#include "tests/test_util.h"

namespace qv {
namespace {

// The default handed to the parsers; no valid case yields it, so an expected kDef means the
// default came back.
constexpr std::int32_t kDef = -777;

TEST(BoolText, ExactDigitsThenWordsInAnyCaseElseDefault) {
    // Leading spaces and leading zeros are not accepted, and a word other than true or false
    // returns the default, as the paired yes rows show.
    const struct {
        const char* text;
        bool def;
        bool expected;
    } cases[] = {
        {"0", true, false},  {"1", false, true},     {"TRUE", false, true}, {"fAlSe", true, false},
        {"yes", true, true}, {"yes", false, false},  {" 1", false, false},  {"", true, true},
        {"01", false, false},
    };
    for (const auto& c : cases) EXPECT_EQ(StrToBoolDef(c.text, c.def), c.expected) << c.text;
    EXPECT_EQ(BoolToStr01(true) + BoolToStr01(false), "10");
}

TEST(StrToFloatAnySep, TakesEitherSeparatorAndRejectsJunk) {
    ScopedFormatSettings guard;
    // Either '.' or ',' is read whatever DecimalSeparator says, but a text holding both, as a
    // grouped number, is rejected. Hexadecimal, inf, trailing junk and an exponent such as 1e999
    // that overflows double are also rejected.
    const struct {
        char locale_sep;
        const char* text;
        double expected;
    } cases[] = {
        {'.', "1.5", 1.5},       {'.', "1,5", 1.5},      {'.', " -2.5e3 ", -2500},
        {'.', "+1", 1},          {'.', ".5", 0.5},       {'.', "7.", 7},
        {'.', "1E-2", 0.01},     {',', "1,5", 1.5},      {',', "1.5", 1.5},
        {',', "1.000,5", -1},    {'.', "1,000.5", -1},   {'.', "abc", -1},
        {'.', "", -1},           {'.', "-", -1},         {'.', ".", -1},
        {'.', "1.5x", -1},       {'.', "1e", -1},        {'.', "0x10", -1},
        {'.', "inf", -1},        {'.', "1 5", -1},       {'.', "1e999", -1},
    };
    for (const auto& c : cases) {
        FormatSettings().DecimalSeparator = c.locale_sep;
        EXPECT_EQ(StrToFloatAnySep(c.text, -1), c.expected) << c.locale_sep << " " << c.text;
    }
}

TEST(StrToFloatAnySep, IgnoresTheProcessLocale) {
    ScopedFormatSettings guard;
    FormatSettings().DecimalSeparator = '.';
    // Copied into a std::string because the pointer setlocale returns may be overwritten by the
    // next setlocale call.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    // A locale whose decimal point is a comma: a parse through strtod would stop at the '.' and
    // give 2, so 2.25 shows the C library locale is not used. The ASSERT stops the test when the
    // system lacks this locale.
    ASSERT_NE(std::setlocale(LC_NUMERIC, "cs_CZ.UTF-8"), nullptr);
    const double value = StrToFloatAnySep("2.25", -1);
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(value, 2.25);
}

// One StrToFixedPoint case: the text, the count of decimals kept, whether hexadecimal forms are
// refused, and the expected value and error flag.
struct FixedCase {
    const char* text;
    int decimals;
    bool decimal_only;
    std::int32_t expected;
    bool error;
};

TEST(StrToFixedPoint, ReadsDecimalAndHexTexts) {
    test::ExpectDebugAlerts alerts(1);  // decimals out of range
    // 1,245 with 2 decimals is 124.5 scaled, an exact half, so it goes to the even 124; 1,235
    // gives 123.5 and also 124. $1F with 1 decimal is 31 × 10 = 310. Minus signs and spaces before
    // the number toggle the sign, but + and a bare .5 are errors. With 3 decimals the negative
    // limit is one larger, so -2147483.648 reaches INT_MIN without error.
    const FixedCase cases[] = {
        {"1,245", 2, false, 124, false},  // a single 5 beyond rounds to even
        {"1,235", 2, false, 124, false},
        {"1,2451", 2, false, 125, false},  // more than half
        {"1,245000", 2, false, 124, false},
        {"-1.5", 3, false, -1500, false},
        {"$1F", 1, false, 310, false},
        {"0x10", 2, false, 1600, false},
        {"0X1f", 0, false, 31, false},
        {" - 7", 0, false, -7, false},
        {"--7", 0, false, 7, false},
        {"007", 1, false, 70, false},
        {"0,05", 2, false, 5, false},
        {"1.", 2, false, 100, false},
        {"0", 2, false, 0, false},
        {"$", 2, false, 0, false},
        {"2.5", 0, false, 2, false},
        {"3.5", 0, false, 4, false},
        {"2.51", 0, false, 3, false},
        {"-2.5", 0, false, -2, false},
        {"1,245x", 2, false, 124, false},  // text after the rounding digit is ignored
        {"1,2", 9, false, 1200000000, false},
        {"+5", 0, false, kDef, true},
        {"", 2, false, kDef, true},
        {"   ", 2, false, kDef, true},
        {"-", 2, false, kDef, true},
        {".5", 2, false, kDef, true},
        {"1.2.3", 2, false, 120, true},
        {"12a", 2, false, 1200, true},
        {"12 ", 2, false, 1200, true},
        {"0a", 2, false, 0, true},
        {"-0 ", 2, false, 0, true},
        {"$1G", 1, false, 1, true},  // hexadecimal cut short stays unscaled
        {"-$1G", 1, false, -1, true},
        {"0x10", 2, true, 0, true},
        {"$10", 2, true, kDef, true},
        {"1", 10, false, kDef, true},
        // Limits: nothing wraps past 32 bits.
        {"2147483647", 0, false, 2147483647, false},
        {"-2147483647", 0, false, -2147483647, false},
        {"2147483648", 0, false, kDef, true},
        {"2147483649", 0, false, kDef, true},
        {"21474836470", 0, false, kDef, true},
        {"$7FFFFFFF", 0, false, 2147483647, false},
        {"$80000000", 0, false, kDef, true},
        {"$7FFFFFFF", 1, false, kDef, true},  // fits, but not once scaled
        {"2147484", 3, false, kDef, true},
        {"2147484.0", 3, false, kDef, true},
        {"-2147484x", 3, false, kDef, true},
        {"2147483.647", 3, false, 2147483647, false},
        {"-2147483.6474", 3, false, -2147483647, false},
        {"2147483.648", 3, false, 2147483647, true},
        {"-2147483.648", 3, false, INT_MIN, false},  // FixedPointToStr(INT_MIN, 3)
        {"-2147483.649", 3, false, INT_MIN, true},
        {"-2147483.6485", 3, false, INT_MIN, false},  // half: to even
        {"-2147483.6486", 3, false, INT_MIN, true},   // rounds past the limit
        {"-2147483648", 0, false, INT_MIN, false},
        {"-2147483649", 0, false, kDef, true},
        {"-$80000000", 0, false, INT_MIN, false},
        {"-$80000001", 0, false, kDef, true},
        {"2147483.6475", 3, false, 2147483647, true},  // rounds past the limit
        {"4294967296", 0, false, kDef, true},
        {"4294967.296", 3, false, kDef, true},
    };
    for (const auto& c : cases) {
        // Preset to the opposite of the expected flag, so the check below fails whether the call
        // forgets to set the flag or to clear it.
        bool error = !c.error;
        EXPECT_EQ(StrToFixedPoint(c.text, c.decimals, error, kDef, c.decimal_only), c.expected)
            << c.text << " / " << c.decimals;
        EXPECT_EQ(error, c.error) << c.text << " / " << c.decimals;
    }
}

// Decimal texts of every shape near the rounding and range limits, checked
// against Python's decimal module: round half to even on the exact value; an
// integer part too large once scaled gives the default, a value that only
// passes the limit through its fraction gives the limit.
TEST(StrToFixedPoint, AgreesWithPythonDecimal) {
    // A fixed seed makes the generated inputs, and so any mismatch, repeat on every run.
    std::mt19937 rng(20240611);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto digits = [&](int count) {
        std::string s;
        for (int i = 0; i < count; ++i) s += static_cast<char>('0' + pick(0, 9));
        return s;
    };
    struct Input {
        std::string text;
        int decimals;
    };
    std::vector<Input> inputs;
    // Each input has up to three leading minus signs or spaces, an integer part of one of four
    // shapes, and in five of six inputs a fraction after a comma or point.
    for (int n = 0; n < 4000; ++n) {
        const int decimals = pick(0, 9);
        std::string text;
        for (int k = pick(0, 3); k > 0; --k) text += pick(0, 1) ? "-" : " ";
        // The largest integer part that still fits once scaled: for 3 decimals 2147483647 / 1000 =
        // 2147483.
        const long long limit = 2147483647LL / static_cast<long long>(std::pow(10, decimals));
        std::string frac;
        switch (pick(0, 3)) {
            case 0:  // anything
                text += pick(0, 4) == 0 ? "0" : std::to_string(pick(1, 9)) + digits(pick(0, 10));
                frac = digits(pick(0, 12));
                break;
            case 1:  // a 5 right after the kept digits, then zeros or not
                text += std::to_string(pick(0, 999));
                // digits(decimals) puts the 5 exactly at the first dropped digit, so exact ties
                // and values just above them both occur.
                frac = digits(decimals) + "5" + (pick(0, 1) ? std::string(pick(0, 3), '0') : digits(pick(1, 3)));
                break;
            case 2:  // around the largest integer part
                text += std::to_string(std::max(0LL, limit + pick(-2, 2)));
                // Takes the last `decimals` digits of 2147483647, so with the limit as integer
                // part the text reads the limit itself, 2147483.647 for 3 decimals. The extra
                // digits and the random digit change below land just above or below it.
                frac = std::string("2147483647").substr(10 - decimals) + digits(pick(0, 3));
                if (!frac.empty() && pick(0, 2) == 0) frac[static_cast<std::size_t>(pick(0, static_cast<int>(frac.size()) - 1))] = static_cast<char>('0' + pick(0, 9));
                break;
            default:  // leading zeros and short fractions
                text += std::string(pick(1, 3), '0') + digits(pick(0, 4));
                frac = digits(pick(0, decimals + 1));
                break;
        }
        if (pick(0, 5) > 0) text += (pick(0, 1) ? "," : ".") + frac;
        inputs.push_back({text, decimals});
    }

    test::TempDir dir;
    std::ostringstream list;
    // One line per input, the decimals, a tab and the text, which the script splits on the tab.
    for (const auto& in : inputs) list << in.decimals << '\t' << in.text << '\n';
    test::WriteFile(dir / "cases.txt", list.str());
    // The script strips leading spaces and minus signs, toggling the sign per minus, and reads the
    // rest with either separator as a Decimal. It returns the default with the error flag when the
    // integer part times 10^d alone exceeds the limit; otherwise it rounds half to even and clamps
    // to the limit, flagging the clamp. Eighty digits of precision keep every product exact, so
    // rounding happens only in quantize.
    test::WriteFile(dir / "expect.py", R"(import sys
from decimal import Decimal, ROUND_HALF_EVEN, getcontext
getcontext().prec = 80
MAX = 2147483647
out = []
for line in open(sys.argv[1]):
    d, text = line.rstrip('\n').split('\t')
    d = int(d)
    i, neg = 0, False
    while text[i] in ' -':
        neg ^= text[i] == '-'
        i += 1
    body = text[i:].replace(',', '.')
    whole = int(body.split('.')[0])
    limit = MAX + 1 if neg else MAX
    if whole * 10 ** d > limit:
        out.append('%s 1' % sys.argv[2])
        continue
    q = int((Decimal(body) * 10 ** d).quantize(Decimal(1), rounding=ROUND_HALF_EVEN))
    err = 1 if q > limit else 0
    q = min(q, limit)
    out.append('%d %d' % (-q if neg else q, err))
print('\n'.join(out))
)");
    int status = -1;
    // kDef goes to the script as its default, so its default lines compare directly with the
    // parser's return value.
    const std::string expected = test::RunTool("/usr/bin/python3 " + (dir / "expect.py").string() + " " +
                                                   (dir / "cases.txt").string() + " " + std::to_string(kDef),
                                               &status);
    ASSERT_EQ(status, 0) << expected;
    std::istringstream lines(expected);
    int mismatches = 0;
    for (const auto& in : inputs) {
        long long want = 0;
        int want_error = 0;
        // The script writes one line of two numbers per input, in order; a short output stops the
        // test instead of pairing later lines with the wrong input.
        ASSERT_TRUE(lines >> want >> want_error) << "python gave too few lines";
        bool error = false;
        // Called with decimal_only set, matching the script, which reads only decimal texts.
        const std::int32_t got = StrToFixedPoint(in.text, in.decimals, error, kDef, true);
        if (got != want || error != (want_error != 0)) {
            // Only the first ten mismatches are printed in detail; the count covers all of them.
            if (++mismatches <= 10)
                ADD_FAILURE() << "'" << in.text << "' / " << in.decimals << ": got " << got
                              << (error ? " with error" : "") << ", python " << want
                              << (want_error ? " with error" : "");
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(FixedPointToStr, PadsAndUsesTheLocaleSeparator) {
    ScopedFormatSettings guard;
    // The rows show at least one integer digit and exactly `decimals` fraction digits: 5 with 2
    // decimals is 0.05, and INT_MIN is written with its full magnitude.
    const struct {
        char sep;
        std::int32_t value;
        int decimals;
        const char* expected;
    } cases[] = {
        {'.', 5, 2, "0.05"},     {'.', -5, 2, "-0.05"},   {',', 5, 2, "0,05"},
        {'.', 100, 2, "1.00"},   {'.', 12345, 0, "12345"}, {'.', 0, 3, "0.000"},
        {'.', INT_MIN, 3, "-2147483.648"},                 {'.', 7, 9, "0.000000007"},
    };
    for (const auto& c : cases) {
        FormatSettings().DecimalSeparator = c.sep;
        EXPECT_EQ(FixedPointToStr(c.value, c.decimals), c.expected);
    }
}

TEST(FixedPointToStr, ReadsBackUnchanged) {
    ScopedFormatSettings guard;
    std::mt19937 rng(7);
    for (int n = 0; n < 2000; ++n) {
        FormatSettings().DecimalSeparator = n % 2 ? ',' : '.';
        const int decimals = static_cast<int>(rng() % 10);
        // rng() % 4294967295u lies in 0..4294967294; subtracting 2147483647u and casting gives
        // -2147483647..2147483647, so INT_MIN is covered by the loop below.
        const auto value = static_cast<std::int32_t>(rng() % 4294967295u - 2147483647u);
        bool error = true;
        // Writing and then reading with the same separator and decimals must give the value back
        // exactly, so the writer emits no digit the reader would round.
        EXPECT_EQ(StrToFixedPoint(FixedPointToStr(value, decimals), decimals, error, kDef), value);
        EXPECT_FALSE(error);
    }
    for (int decimals = 0; decimals <= 9; ++decimals) {
        for (const std::int32_t value : {INT_MIN, INT_MIN + 1, INT_MAX}) {
            bool error = true;
            EXPECT_EQ(StrToFixedPoint(FixedPointToStr(value, decimals), decimals, error, kDef), value) << decimals;
            EXPECT_FALSE(error) << value << " / " << decimals;
        }
    }
}

TEST(TextHMStoInt, ReadsTermsWithUnits) {
    test::ExpectDebugAlerts alerts(1);  // default units 3: not supported
    // The rows show kDefaultTimeUnits as t for weeks, D days, h hours, m minutes and s seconds: 1t
    // 2D 3h is 604800 + 172800 + 10800 = 788400. default_units picks by position the unit of a
    // trailing bare number (1 weeks, 4 days, 5 hours, 7 seconds), so 3 with 4 is 3 × 86400 =
    // 259200.
    const struct {
        const char* text;
        int default_units;
        std::int32_t expected;
        bool error;
    } cases[] = {
        {"1t 2D 3h", 4, 788400, false},
        {"5 m", 4, 300, false},
        {"1H 1S", 4, 3601, false},  // upper-cased when not found as written
        {"1d 1T", 4, 691200, false},
        {"m", 4, 0, false},
        {"-1D 2h", 4, -93600, false},
        {"1h-30m", 4, 1800, false},
        {"- -1h", 4, 3600, false},
        {"", 4, 0, false},
        {"  ", 4, 0, false},
        {"2h 2h", 4, 14400, true},
        {"1M", 4, 1, true},  // letters 2 and 3 count as seconds
        {"1R 1m", 4, 61, true},
        {"5x", 4, 5, true},
        {"5 3h", 4, 5, true},  // the 3 is read as the unit of 5
        // A number at the end takes the default unit.
        {"3", 4, 259200, false},
        {"1t 3", 4, 864000, false},
        {"1h 30", 4, 2595600, true},
        {"2", 1, 1209600, false},
        {"1t 1", 1, 1209600, true},
        {"1D 2", 5, 93600, false},
        {"1h 2", 5, 10800, true},
        {"1m 30", 7, 90, false},
        {"1h 30", 7, 3630, true},
        {"5", 3, 5, false},
        // Nothing wraps; a value out of range keeps its sign and sets the flag.
        {"3000t", 4, 1814400000, false},
        {"2147483647s", 4, 2147483647, false},
        {"99999999999999999999999s", 4, 2147483647, true},
        {"-99999999999s", 4, -2147483647, true},
        {"4000t", 4, 2147483647, true},
        {"-4000t", 4, -2147483647, true},
        {"2000000000s 2000000000", 5, 2147483647, true},
    };
    for (const auto& c : cases) {
        bool error = !c.error;
        // An out-of-range total clamps to ±2147483647, never INT_MIN: 4000t is 4000 × 604800 =
        // 2419200000, above the limit, while 3000t fits.
        EXPECT_EQ(TextHMStoInt(c.text, error, kDefaultTimeUnits, c.default_units), c.expected) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(DurationText, WritesNonZeroGroupsAndReadsBack) {
    test::ExpectDebugAlerts alerts(2);  // unit names without seven letters, twice
    const struct {
        std::int32_t seconds;
        const char* expected;
    } cases[] = {
        {90061, "1D 1h 1m 1s"}, {604800, "1t"}, {0, "0s"},   {-60, "-1m"},
        {59, "59s"},            {3600, "1h"},   {INT_MIN, "-3550t 5D 3h 14m 8s"},
    };
    for (const auto& c : cases) EXPECT_EQ(DurationToStr(c.seconds, kDefaultTimeUnits), c.expected);

    // A translated unit string; one without seven letters falls back to the built-in one.
    EXPECT_EQ(DurationToStr(694861, "WxyTHMS"), "1W 1T 1H 1M 1S");
    EXPECT_EQ(DurationToStr(3661, "hms"), "1h 1m 1s");
    bool error = true;
    // The reader accepts the same short unit string without error.
    EXPECT_EQ(TextHMStoInt("1h", error, "hms", 4), 3600);
    EXPECT_FALSE(error);

    std::mt19937 rng(11);
    for (int n = 0; n < 2000; ++n) {
        // A right shift by 0 to 30 bits spreads the magnitudes, so short durations with few groups
        // occur as well as ones near the 32-bit limit.
        const auto seconds = static_cast<std::int32_t>(rng() % 4294967295u - 2147483647u) >> (rng() % 31);
        error = true;
        EXPECT_EQ(TextHMStoInt(DurationToStr(seconds, kDefaultTimeUnits), error, kDefaultTimeUnits, 7), seconds);
        EXPECT_FALSE(error) << seconds;
    }
}

TEST(TimeToHmsStr, RoundsTheSecondAndCarries) {
    ScopedFormatSettings guard;
    // The whole part of a TDateTime counts days and the fraction is the share of 86400 seconds, so
    // secs / 86400 is added to the day number.
    auto at = [](double secs, double day = 45000) { return day + secs / 86400; };
    // The expected texts show rounding to `decimals` digits before the fields are split, so a
    // carry runs up through all of them: 43199.9999 s with 3 decimals becomes 43200.000 s, that is
    // 12:00:00.000. With as_span the whole days count into the hours, so 2 days plus 1 h gives 49.
    const struct {
        int decimals;
        bool as_span;
        TDateTime value;
        char sep;
        const char* expected;
    } cases[] = {
        {0, false, 0.5, ':', "12:00:00"},
        {0, false, 0.5, '.', "12.00.00"},
        {3, false, at(13 * 3600 + 5 * 60 + 7.25), ':', "13:05:07.250"},
        {3, false, at(43199.9999), ':', "12:00:00.000"},
        {1, true, 2 + 1.0 / 24, ':', "49:00:00.0"},
        {0, false, at(1.5, 0), ':', "0:00:02"},
        {4, false, at(5.0001, 0), ':', "0:00:05.0000"},  // one last-digit step is noise
        {4, false, at(5.0002, 0), ':', "0:00:05.0002"},
        {4, false, at(5.9999, 0), ':', "0:00:06.0000"},  // so is one step short of the second
        {3, false, at(5.9999, 0), ':', "0:00:06.000"},
        {3, false, at(5.001, 0), ':', "0:00:05.001"},
        {9, false, at(1.5, 0), ':', "0:00:01.5000000"},
        {0, true, 1e9, ':', "555555:33:20"},
    };
    for (const auto& c : cases) {
        // The separator joins hours, minutes and seconds.
        FormatSettings().TimeSeparator = c.sep;
        EXPECT_EQ(TimeToHmsStr(c.decimals, c.as_span, c.value), c.expected);
    }
}

TEST(NowUTC, ComesFromTheWallClock) {
    // The system's clock unless another is installed. time() may read a
    // coarser clock that lags the precise one by a few milliseconds: a
    // second more either side.
    const double before = 25569.0 + static_cast<double>(std::time(nullptr) - 1) / 86400;
    TDateTime now = NowUTC();
    const double after = 25569.0 + static_cast<double>(std::time(nullptr) + 2) / 86400;
    EXPECT_GE(now, before);
    EXPECT_LE(now, after);

    FakeWallClock clock;
    ScopedWallClock useClock(clock);
    clock.SetMilliseconds(1711846799500);  // 2024-03-31 00:59:59.5 UTC, whatever the local zone says
    // Compared with a tolerance because a day fraction is not exact in binary; 1e-9 days is 86.4
    // microseconds.
    EXPECT_NEAR(NowUTC(), 45382 + 3599.5 / 86400, 1e-9);
}

// An impossible date gives today: the date of the `now` given, or else of the
// wall clock's local time.
TEST(SafeEncodeDate, CompletesYearsAndRepairsBadDates) {
    FakeWallClock clock(1718059800);  // 2024-06-10 22:50 UTC, 11 June 00:50 in Prague
    ScopedWallClock useClock(clock);
    FakeTimeZone prague(120, TTimeZoneRules{60, 120, {3, 5, 0, 2}, {10, 5, 0, 3}});
    ScopedTimeZone useZone(prague);
    const TDateTime today = 45454;  // 11 June 2024
    const struct {
        int year, month, day;
        TDateTime expected;  // 0: today
        bool error;
    } cases[] = {
        {2005, 1, 1, 38353, false},   {5, 13, 40, 38353, true}, {2024, 2, 29, 45351, false},
        {90, 1, 1, 69399, false},     {91, 1, 1, 33239, false}, {99, 12, 31, 36525, false},
        {0, 0, 0, 36526, true},       {100, 1, 1, -657434, false}, {9999, 12, 31, 2958465, false},
        {99, 2, 30, 0, true},         {2023, 2, 29, 0, true},   {-5, 1, 1, 0, true},
        {10000, 1, 1, 0, true},       {INT_MAX, 1, 1, 0, true},
    };
    // A given now with a time of day; the repaired date is its whole day 40000, so the time part
    // is dropped.
    const TDateTime givenNow = 40000.75;
    for (const auto& c : cases) {
        bool error = !c.error;
        const TDateTime got = SafeEncodeDateEx(c.year, c.month, c.day, error);
        EXPECT_EQ(got, c.expected == 0 ? today : c.expected) << c.year << "-" << c.month << "-" << c.day;
        EXPECT_EQ(error, c.error) << c.year << "-" << c.month << "-" << c.day;
        // The form without the flag must agree with the Ex form on every row.
        EXPECT_EQ(SafeEncodeDate(c.year, c.month, c.day), got);
        error = !c.error;
        EXPECT_EQ(SafeEncodeDateEx(c.year, c.month, c.day, error, givenNow), c.expected == 0 ? 40000 : c.expected)
            << c.year << "-" << c.month << "-" << c.day;
        EXPECT_EQ(error, c.error) << c.year << "-" << c.month << "-" << c.day;
    }
}

}  // namespace
}  // namespace qv
