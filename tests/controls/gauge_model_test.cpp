/*
 * Checks TGaugeModel, the value and range state behind a gauge, and the shapes drawn for its pie.
 * The model clamps its value into the range set by the min and max setters. It maps the value onto
 * a separately settable shown range and formats that shown value with a chosen number of decimals,
 * the current decimal separator and a unit. The value setters return whether anything changed. One
 * test checks the formatting against python3 run as a separate tool.
 */
#include "controls/gauge_model.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/format_settings.h"
#include "tests/test_util.h"

namespace qv {
namespace {

// The progress window's use: 0 .. 200 shown as percent of 0 .. 100.
TGaugeModel Percent(std::int32_t Max, std::int32_t Progress) {
    TGaugeModel m;
    // With AutoShowVals off the shown range stays put while the max changes, so 50 of 0 .. 200
    // reads as 25.
    m.SetAutoShowVals(false);
    m.SetMaxValue(Max);
    m.SetProgress(Progress);
    return m;
}

TEST(GaugeModel, TextOfTheValue) {
    // keep is created before the loop alters the global DecimalSeparator and outlives every case.
    ScopedFormatSettings keep;
    struct Case {
        const char* name;
        std::int32_t max, progress, digits;
        const char* units;
        char separator;
        const char* text;
    };
    // Worked cases: 495 of 1000 is 49.5 and rounds up to 50, while 494 gives 49.4 and 49. An empty
    // range is taken as its middle, 50, and more than nine decimals act as nine.
    const Case cases[] = {
        {"percent", 200, 50, 0, "%", '.', "25%"},
        {"two decimals", 200, 50, 2, "%", '.', "25.00%"},
        {"decimal comma", 200, 50, 2, "%", ',', "25,00%"},
        {"empty range shows the middle", 0, 0, 0, "%", '.', "50%"},
        {"twelve digits act as nine", 200, 50, 12, "%", '.', "25.000000000%"},
        {"a half rounds up", 1000, 495, 0, "%", '.', "50%"},
        {"below a half rounds down", 1000, 494, 0, "%", '.', "49%"},
        {"one blank is no unit", 200, 50, 0, " ", '.', "25"},
        {"no unit", 200, 50, 0, "", '.', "25"},
        {"unit with its blank", 200, 50, 0, " V", '.', "25 V"},
    };
    for (const Case& c : cases) {
        FormatSettings().DecimalSeparator = c.separator;
        TGaugeModel m = Percent(c.max, c.progress);
        m.SetDigitsAfterPoint(c.digits);
        m.SetUnits(c.units);
        EXPECT_EQ(m.FormatValueText(), c.text) << c.name;
    }
}

TEST(GaugeModel, SettersKeepTheValueInsideTheRange) {
    TGaugeModel m;
    EXPECT_FALSE(m.SetProgress(0));  // unchanged: no repaint
    EXPECT_TRUE(m.SetProgress(150));
    // The default range clamps 150 to 100 and -5 to 0.
    EXPECT_EQ(m.Progress(), 100);
    m.SetProgress(-5);
    EXPECT_EQ(m.Progress(), 0);

    // A minimum above the maximum raises it, the shown range and the value.
    m.SetProgress(40);
    EXPECT_TRUE(m.SetMinValue(300));
    EXPECT_EQ(m.MaxValue(), 300);
    EXPECT_EQ(m.Progress(), 300);
    EXPECT_EQ(m.ShowMinValue(), 300);
    EXPECT_EQ(m.ShowMaxValue(), 300);

    // A maximum below the minimum lowers it, and the value with it.
    EXPECT_TRUE(m.SetMaxValue(-10));
    EXPECT_EQ(m.MinValue(), -10);
    EXPECT_EQ(m.Progress(), -10);
    EXPECT_EQ(m.ShowMinValue(), -10);

    // Without AutoShowVals the shown range stays.
    m.SetAutoShowVals(false);
    m.SetMaxValue(50);
    EXPECT_EQ(m.ShowMaxValue(), -10);

    EXPECT_FALSE(m.SetDigitsAfterPoint(-3));  // clamped to 0 .. 9: still 0
    EXPECT_EQ(m.DigitsAfterPoint(), 0);
    EXPECT_TRUE(m.SetDigitsAfterPoint(40));
    EXPECT_EQ(m.DigitsAfterPoint(), 9);
}

TEST(GaugeModel, WholeIntegerRangeWithoutOverflow) {
    TGaugeModel m;
    m.SetMinValue(INT32_MIN);
    m.SetMaxValue(INT32_MAX);
    m.SetProgress(INT32_MAX);
    // Max minus min is 2^32 - 1 here, more than int32 holds, yet the fraction comes out exact.
    EXPECT_DOUBLE_EQ(m.Fraction(), 1.0);
    EXPECT_DOUBLE_EQ(m.ProgressPercent(), 100);
    EXPECT_EQ(m.FormatValueText(), std::to_string(INT32_MAX) + "%");
    m.SetProgress(INT32_MIN);
    EXPECT_EQ(m.FormatValueText(), std::to_string(INT32_MIN) + "%");
    m.SetMinValue(INT32_MAX);  // empty range at the top
    // With min equal to max the fraction is the middle, 0.5, but the percent is 0.
    EXPECT_DOUBLE_EQ(m.Fraction(), 0.5);
    EXPECT_DOUBLE_EQ(m.ProgressPercent(), 0);
}

// FormatValueText's decimals against python3's "%.*f" of the same shown
// value: rounding of halves and of long fractions, negative values.
TEST(GaugeModel, DecimalsAsPythonFormatsThem) {
    // The fixed seed makes the 300 cases the same on every run; odd cases use the full int32
    // range, even ones stay within 1000 of zero.
    std::mt19937 random(21);
    std::uniform_int_distribution<std::int32_t> any(INT32_MIN, INT32_MAX), small(-1000, 1000), digits(1, 9);
    std::vector<std::string> ours;
    std::ostringstream script;
    script << "/usr/bin/python3 - <<'EOF'\nfor v, d in [";
    for (int i = 0; i < 300; ++i) {
        TGaugeModel m;
        m.SetAutoShowVals(false);
        const bool wide = i % 2;
        const std::int32_t a = wide ? any(random) : small(random), b = wide ? any(random) : small(random);
        m.SetMinValue(std::min(a, b));
        m.SetMaxValue(std::max(a, b));
        m.SetProgress(wide ? any(random) : small(random));
        m.SetShowMinValue(small(random));
        m.SetShowMaxValue(wide ? any(random) : small(random));
        m.SetDigitsAfterPoint(digits(random));
        m.SetUnits("");
        ours.push_back(m.FormatValueText());
        char hex[64];
        // %a writes the double in hex, which float.fromhex reads back bit for bit, so both sides
        // format the very same value.
        std::snprintf(hex, sizeof hex, "%a", m.ShownValue());
        script << "(float.fromhex('" << hex << "')," << m.DigitsAfterPoint() << "),";
    }
    script << "]:\n    print('%.*f' % (d, v))\nEOF\n";
    int status = -1;
    std::istringstream theirs(test::RunTool(script.str(), &status));
    // A nonzero status means the script failed, so its output cannot be compared.
    ASSERT_EQ(status, 0);
    std::string line;
    for (const std::string& text : ours) {
        // Python prints one line per case in order, so the nth line must match the nth text.
        ASSERT_TRUE(std::getline(theirs, line));
        EXPECT_EQ(text, line);
    }
}

// The pie's sector whose two ends round to one point: whole when it spans
// more than half a turn, else nothing (a sliver of progress is no full pie).
TEST(GaugeModel, PieSectorsAtTheEnds) {
    const auto ops = [](double fraction, bool shown) {
        TGaugeShapeInput in;
        in.Kind = VOrvGaugeKind::vgkPie;
        in.ForeColor = RGBColor(255, 0, 0);
        in.BackColor = RGBColor(0, 0, 255);
        in.Fraction = fraction;
        in.ProgressShown = shown;
        int fore = 0, back = 0;
        for (const TDrawOp& op : GaugeShapeOps(in)) {
            // Counts ops by brush colour, separating the fore sector from the back part of the
            // pie.
            fore += op.Brush == in.ForeColor;
            back += op.Brush == in.BackColor;
        }
        return std::pair{fore, back};
    };
    EXPECT_EQ(ops(0, false), std::pair(0, 1));
    EXPECT_EQ(ops(1, true), std::pair(1, 0));
    // 0.0005 and 0.9995 are the near-empty and near-full cases; 0.5 draws one sector of each
    // colour.
    EXPECT_EQ(ops(0.0005, true), std::pair(0, 1));
    EXPECT_EQ(ops(0.9995, true), std::pair(1, 0));
    EXPECT_EQ(ops(0.5, true), std::pair(1, 1));
}

}  // namespace
}  // namespace qv
