// The numeric edit's rules without windows: texts of values and values of
// texts, reverting, stepping, the pop-up scale and the gauge strip.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "controls/num_edit_model.h"
#include "core/format_settings.h"
#include "tests/test_util.h"

namespace qv {
namespace {

// A model with the given limits showing Value.
TNumEditModel Model(double Min, double Max, double Value = 0, int Precision = 2, std::string Unit = "") {
    TNumEditModel m;
    m.SetMaxValue(Max);
    m.SetMinValue(Min);
    m.SetPrecision(Precision);
    m.SetValueUnit(std::move(Unit));
    m.SetValue(Value);
    return m;
}

// Each example runs once with '.' and once with ',' as the decimal separator. The separator is
// changed on FormatSettings() only while a ScopedFormatSettings guard is held for that pass.
TEST(NumEditModel, TheExamples) {
    for (const char sep : {'.', ','}) {
        SCOPED_TRACE(std::string("separator ") + sep);
        ScopedFormatSettings guard;
        FormatSettings().DecimalSeparator = sep;
        const std::string s(1, sep);

        // Precision 2 rounds 3.14159 to 3.14, and the unit follows after a blank. Value() then
        // gives the rounded 3.14, not the value that was asked for.
        TNumEditModel volts = Model(0, 100, 0, 2, "V");
        volts.SetValue(3.14159);
        EXPECT_EQ(volts.Text, "3" + s + "14 V");
        EXPECT_EQ(volts.Value(), 3.14);

        // Precision -1 gives four significant digits, so 3.14159 shows as 3.142. This is the same
        // form as python's "%.4G" in the comparison test below.
        TNumEditModel general = Model(0, 100, 0, -1);
        general.SetValue(3.14159);
        EXPECT_EQ(general.Text, "3" + s + "142");

        // Leaving an empty edit shows the lowest allowed value.
        TNumEditModel empty = Model(5, 10, 7);
        empty.Text.clear();
        // Leave returns false here, and the empty text is filled with Min (5) at two decimals.
        EXPECT_FALSE(empty.Leave());
        EXPECT_EQ(empty.Text, "5" + s + "00");
    }

    // "150" typed into 0 .. 100 after 15: back to 15, the caret one left.
    TNumEditModel typed = Model(0, 100, 15);
    // This part is outside the separator loop, so it uses whatever separator is current, which
    // gives "15.00". The 150 is rejected against Max 100, the text reverts to LastValid, and the
    // caret moves back from 3 to 2.
    typed.Text = "150";
    typed.Caret = 3;
    typed.Typed();
    EXPECT_EQ(typed.Text, "15.00");
    EXPECT_EQ(typed.Caret, 2);
    EXPECT_EQ(typed.LastValid, 15);

    // Track bar widths are kept within 50 .. 300, and precision within -1 .. 6.
    EXPECT_EQ(ClampTrackBarWidth(20), 50);
    EXPECT_EQ(ClampTrackBarWidth(500), 300);
    EXPECT_EQ(ClampPrecision(9), 6);
    EXPECT_EQ(ClampPrecision(-5), -1);
}

TEST(NumEditModel, CleaningAndReverting) {
    const struct {
        const char* text;
        double value;  // what CurrentValue gives
        const char* shown;  // the text afterwards
    } cases[] = {
        {"12x5", 12.5, "12x5"},      // a stray character is a separator
        {"1.2.3", 7, "7.00"},        // two separators do not read
        {"1 2", 12, "1 2"},          // blanks drop out
        {".5", 0.5, ".5"},           // a leading separator gets a 0
        {"5.", 5, "5."},             // and a trailing one
        {"-", 0, "-"},               // a sign alone is 0
        {"--5", 7, "7.00"},
        {"150", 7, "7.00"},          // beyond the limits
        {"1E+02", 100, "1E+02"},     // an exponent reads as one
        {"2e1", 20, "2e1"},
        {"E5", 0.5, "E5"},           // no mantissa: a stray character
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case starts at 7 inside 0 .. 100, so any text that does not read reverts to "7.00".
        // CurrentValue both returns the value and rewrites Text on a revert, which is why both are
        // checked.
        TNumEditModel m = Model(0, 100, 7);
        m.Text = c.text;
        m.Caret = 0;
        EXPECT_EQ(m.CurrentValue(), c.value);
        EXPECT_EQ(m.Text, c.shown);
    }
    // An empty text is 0 while typing and becomes the last valid value.
    TNumEditModel m = Model(0, 100, 7);
    // Unlike Leave, CurrentValue on an empty text leaves it empty and sets LastValid to 0 rather
    // than restoring 7.
    m.Text.clear();
    EXPECT_EQ(m.CurrentValue(), 0);
    EXPECT_EQ(m.LastValid, 0);
    EXPECT_EQ(m.Text, "");
}

TEST(NumEditModel, StripUnit) {
    const struct {
        const char *text, *unit, *number;
    } cases[] = {
        {"3.14 V", "V", "3.14"},  {"3.14V", "V", "3.14"}, {"  3 V", "V", "3"},
        {"3 mA", "V", "3"},       {"V3", "V", "V3"},       {" 3", "V", " 3"},
        {"3.14 V", "", "3.14 V"},
    };
    // The unit is removed only at the end, with or without a blank before it. Leading blanks go
    // only along with the unit: "  3 V" becomes "3", but " 3" stays " 3". A different unit or an
    // empty one leaves the text as it is.
    for (const auto& c : cases) EXPECT_EQ(StripUnit(c.text, c.unit), c.number) << c.text << " / " << c.unit;
}

TEST(NumEditModel, SetValueRaisesChangeForTheRequestedValue) {
    // Starts at 10 with Max 10. SetValue(12) returns true because 12 differs from 10, even though
    // the text is clamped to "10.00".
    TNumEditModel m = Model(0, 10, 10);
    // 12 is shown as 10, but 12 was asked for and differs from 10.
    EXPECT_TRUE(m.SetValue(12));
    EXPECT_EQ(m.Text, "10.00");
    EXPECT_FALSE(m.SetValue(10));
    // Limits that move the value revert the text first: the value asked
    // for is then the one shown, and nothing is raised.
    EXPECT_FALSE(m.SetMaxValue(5));
    EXPECT_EQ(m.Text, "5.00");
    // Without limits nothing is clamped.
    TNumEditModel free = Model(0, 0, 0);
    free.SetValue(-1234.5);
    EXPECT_EQ(free.Text, "-1234.50");
}

TEST(NumEditModel, Stepping) {
    const struct {
        double min, max, from, increment;
        bool up;
        double to;
    } cases[] = {
        {0, 100, 99.5, 1, true, 100},  {0, 100, 0.5, 1, false, 0},   {0, 100, 50, 1, true, 51},
        {0, 100, 50, 2.5, false, 47.5}, {0, 0, 5, 1, true, 6},        {0, 0, 5, 1, false, 4},
        {3, 3, -10, 0.5, true, -9.5},   {0, 100, 100, 1, true, 100},
    };
    // Step adds or subtracts Increment from the value and clamps it to the limits. For example,
    // 99.5 up by 1 stops at 100. When Min equals Max, even at 3 .. 3, nothing is clamped, so -10
    // up by 0.5 gives -9.5.
    for (const auto& c : cases) {
        TNumEditModel m = Model(c.min, c.max, c.from);
        m.Increment = c.increment;
        m.Step(c.up);
        EXPECT_EQ(m.LastValid, c.to) << c.from << (c.up ? " up" : " down") << " in " << c.min << ".." << c.max;
    }
}

// Every text the edit writes reads back as itself: no value reverts.
TEST(NumEditModel, EveryWrittenTextReadsBack) {
    // Five mantissas at each power from 1e-7 to 1e9, in both signs, plus 0 and 1e9.
    std::vector<double> values;
    for (int e = -7; e <= 9; ++e)
        for (double m : {1.0, 2.5, 3.14159265, 9.99951, 7.0}) {
            values.push_back(m * std::pow(10.0, e));
            values.push_back(-m * std::pow(10.0, e));
        }
    values.push_back(0);
    values.push_back(1e9);
    int reverts = 0;
    for (const char sep : {'.', ','}) {
        ScopedFormatSettings guard;
        FormatSettings().DecimalSeparator = sep;
        for (int precision = -1; precision <= 6; ++precision)
            for (const char* unit : {"", "V"})
                for (double v : values) {
                    // Limits of ±1e10 keep every value unclamped. Each value is written at every
                    // precision, with and without a unit, under both separators.
                    TNumEditModel m = Model(-1e10, 1e10, 0, precision, unit);
                    m.SetValue(v);
                    const std::string shown = m.Text;
                    // CurrentValue rewrites Text only when it cannot read it, so any change from
                    // the written text counts as a revert. Only the first ten reverts are reported
                    // in detail.
                    m.CurrentValue();
                    if (m.Text != shown && ++reverts <= 10)
                        ADD_FAILURE() << v << " at " << precision << " with '" << sep << "' and unit '" << unit
                                      << "': " << shown << " became " << m.Text;
                }
    }
    EXPECT_EQ(reverts, 0);
}

TEST(NumEditModel, TrackBarPositionsRoundHalvesToEven) {
    const struct {
        double value, min, max;
        int position;
    } cases[] = {
        {1, 0, 2000, 0},   {3, 0, 2000, 2},    {5, 0, 2000, 2},  {7, 0, 2000, 4},
        {50, 0, 0, 500},   {50, 50, 50, 0},    {150, 0, 100, 1000}, {-5, 0, 100, 0},
        {25, 0, 100, 250},
    };
    // Positions run 0 .. 1000 across the range and round halves to even. In 0 .. 2000, value 1 is
    // 0.5 and gives 0; 3 is 1.5 and gives 2; 5 is 2.5 and gives 2; 7 is 3.5 and gives 4. Values
    // outside the range clamp, so 150 gives 1000 and -5 gives 0.
    for (const auto& c : cases)
        EXPECT_EQ(TrackBarPosition(c.value, c.min, c.max), c.position) << c.value << " in " << c.min << ".." << c.max;

    // Back from the track bar: the pointer limited to the channel, rounded
    // to the gauge's increment.
    EXPECT_EQ(TrackBarValue(50, 100, 0, 10, 0), 5);
    EXPECT_EQ(TrackBarValue(150, 100, 0, 10, 0), 10);
    EXPECT_EQ(TrackBarValue(-3, 100, 0, 10, 0), 0);
    // 33 of 100 in 0 .. 10 is 3.3, and rounding to the increment 2 gives 4.
    EXPECT_EQ(TrackBarValue(33, 100, 0, 10, 2), 4);
    EXPECT_EQ(TrackBarValue(50, 100, 0, 0, 0), 50);  // no limits: a range of 100
    // A channel width of 0 yields no value.
    EXPECT_FALSE(TrackBarValue(5, 0, 0, 10, 0));
}

TEST(NumEditModel, GaugeStripBarAndColour) {
    // Any system colour resolves to black, so the bar colours depend only on GaugeBeginColor and
    // GaugeEndColor.
    ScopedSystemColorResolver colours([](int) { return RGBColor(0, 0, 0); });
    const TColor black = RGBColor(0, 0, 0), white = RGBColor(255, 255, 255);
    const struct {
        const char* name;
        double value, center, gaugeMin, gaugeMax;
        bool drawn;
        int left, right;
        bool centerLine;
        int fraction;
    } cases[] = {
        {"half", 50, 0, 0, 0, true, 0, 51, false, 129},
        {"empty", 0, 0, 0, 0, true, 0, 1, false, 1},
        {"below", -50, 0, 0, 0, false, 0, -2, false, 0},
        {"beyond", 150, 0, 0, 0, true, 0, 100, false, 256},
        {"above the centre", 75, 50, 0, 0, true, 51, 76, true, 129},
        {"below the centre", 25, 50, 0, 0, true, 26, 51, true, 129},
        {"at the centre", 50, 50, 0, 0, false, 51, 51, true, 1},
        {"own range", 15, 0, 10, 20, true, 0, 51, false, 129},
        {"centre on the edge", 30, 0, 0, 0, true, 0, 31, false, 78},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TGaugeStripInput in;
        in.Width = 101;
        in.Height = 5;
        in.Value = c.value;
        in.GaugeAroundCenter = c.center;
        in.GaugeMinValue = c.gaugeMin;
        in.GaugeMaxValue = c.gaugeMax;
        in.GaugeBeginColor = black;
        in.GaugeEndColor = white;
        const TGaugeStripBar bar = GaugeStripBar(in);
        EXPECT_EQ(bar.Drawn, c.drawn);
        EXPECT_EQ(bar.Left, c.left);
        EXPECT_EQ(bar.Right, c.right);
        EXPECT_EQ(bar.CenterLine, c.centerLine);
        EXPECT_EQ(bar.Bottom, 6);
        EXPECT_EQ(bar.Fraction, c.fraction);
        // The colour is black blended toward white by Fraction/256. For example, fraction 129
        // gives 255 * 129 / 256 = 128 in integer arithmetic on each channel.
        const int channel = 255 * c.fraction / 256;
        EXPECT_EQ(bar.Color, RGBColor(channel, channel, channel));
    }
}

TEST(NumEditModel, GaugeStripPointer) {
    const TGaugeRange range{0, 100};
    // The pointer is clamped to the range: -4 gives 0 and 500 gives 100.
    EXPECT_EQ(GaugeStripValue(-4, 102, range, 0), 0);
    EXPECT_EQ(GaugeStripValue(0, 102, range, 0), 0);
    EXPECT_EQ(GaugeStripValue(49, 102, range, 0), 50);
    EXPECT_EQ(GaugeStripValue(49, 102, range, 20), 40);  // 50 to the nearest 20, halves to even
    EXPECT_EQ(GaugeStripValue(500, 102, range, 0), 100);
    // An empty range or a strip two pixels wide yields no value.
    EXPECT_FALSE(GaugeStripValue(10, 102, TGaugeRange{5, 5}, 0));
    EXPECT_FALSE(GaugeStripValue(10, 2, range, 0));
}

// FormatNumber against python's own "%.*f" and "%.4G".
TEST(NumEditModel, FormatNumberMatchesPython) {
    // A fixed seed keeps the 2000 random cases the same on every run.
    std::mt19937_64 random(20240522);
    std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
    std::uniform_int_distribution<int> exponent(-9, 12);
    std::uniform_int_distribution<int> precision(-1, 6);
    struct TCase {
        double value;
        int precision;
    };
    std::vector<TCase> cases;
    for (int i = 0; i < 2000; ++i) cases.push_back({mantissa(random) * std::pow(10.0, exponent(random)), precision(random)});
    // Halves, where the two roundings could part.
    for (double v : {0.125, 2.5, 0.0005, 1234.5, 0.00015, 99995.0, -0.5, 1e-7, 1e9})
        for (int p = -1; p <= 6; ++p) cases.push_back({v, p});

    test::TempDir dir;
    std::ostringstream input;
    // Seventeen digits make each double round-trip exactly through the text file, so python
    // formats the same value.
    input.precision(17);
    for (const TCase& c : cases) input << c.precision << ' ' << c.value << '\n';
    test::WriteFile(dir / "cases.txt", input.str());
    test::WriteFile(dir / "format.py", R"(import sys
for line in open(sys.argv[1]):
    p, v = line.split()
    p, v = int(p), float(v)
    print(('%.4G' % v) if p < 0 else ('%.*f' % (p, v)))
)");
    int status = -1;
    const std::string expected =
        test::RunTool("/usr/bin/python3 " + (dir / "format.py").string() + " " + (dir / "cases.txt").string(), &status);
    ASSERT_EQ(status, 0) << expected;
    std::istringstream lines(expected);
    ScopedFormatSettings guard;
    // Python always writes '.', so the comparison pins the separator to match.
    FormatSettings().DecimalSeparator = '.';
    int mismatches = 0;
    for (const TCase& c : cases) {
        std::string want;
        // A missing line means python's output ended before the cases did.
        ASSERT_TRUE(std::getline(lines, want)) << "python gave too few lines";
        const std::string got = FormatNumber(c.value, c.precision, "");
        if (got != want && ++mismatches <= 10)
            ADD_FAILURE() << c.value << " at " << c.precision << ": " << got << ", python " << want;
    }
    EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace qv
