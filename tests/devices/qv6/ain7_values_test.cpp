// The conversions of the multi-level analogue inputs: a table of cases, and
// python3 computing the formulas for every raw value of every kind and for a
// grid of texts.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/format_settings.h"
#include "core/value_text.h"
#include "devices/qv6/ain7_values.h"
#include "tests/test_util.h"

namespace qv {
namespace {

TEST(Ain7Values, Conversions) {
    for (const char separator : {',', '.'}) {
        ScopedFormatSettings keep;
        FormatSettings().DecimalSeparator = separator;
        // Both passes check the same cases. Every comma in an expected text is swapped for the
        // separator under test, so "10,00" is expected as "10.00" on the '.' pass. Texts without a
        // decimal part stay the same for both.
        const auto sep = [separator](std::string text) {
            for (char& c : text) {
                if (c == ',') c = separator;
            }
            return text;
        };
        SCOPED_TRACE(std::string("separator ") + separator);
        // Raw to text.
        EXPECT_EQ(sep("0,00"), RawToText(0x8000, 0));
        EXPECT_EQ(sep("10,00"), RawToText(0x7FFF, 0));
        // 0xFFFF with the top bit flipped is 32767, and (1000 * 32767 + 32768) / 65535 truncates
        // to 500 hundredths, so the result is 5,00, the midpoint.
        EXPECT_EQ(sep("5,00"), RawToText(0xFFFF, 0));
        EXPECT_EQ(sep("20,0"), RawToText(0x7FFF, 1));
        // Kind 2 spans -50 to 100 in whole units, so its bottom shows as -50.
        EXPECT_EQ("-50", RawToText(0x8000, 2));
        EXPECT_EQ("200", RawToText(0x7FFF, 3));
        // Kind 4 has no decimal places, so its 0 to 10 range prints as whole numbers.
        EXPECT_EQ("0", RawToText(0x8000, 4));
        EXPECT_EQ("10", RawToText(0x7FFF, 4));
        EXPECT_EQ("5", RawToText(0xFFFF, 4));
        // An unknown kind shows nothing.
        EXPECT_EQ("", RawToText(0x1234, 7));

        // Text to raw: both separators read, clamped to the kind's range.
        EXPECT_EQ(0x7FFF, TextToRaw("25", 0x1111, 1));
        EXPECT_EQ(0x8000, TextToRaw("-3", 0x1111, 1));
        // 32767.5 rounds up to 32768, and flipping the top bit back gives 0x0000.
        EXPECT_EQ(0x0000, TextToRaw("10,0", 0x1111, 1));  // 32767.5 rounds away from 0
        // The same text with a dot gives the same raw value.
        EXPECT_EQ(0x0000, TextToRaw("10.0", 0x1111, 1));
        EXPECT_EQ(0x7FFF, TextToRaw("10", 0x1111, 0));
        EXPECT_EQ(0x7FFF, TextToRaw("10", 0x1111, 4));
        // -80 is exactly kind 3's lower end, so it maps to 0x8000 without clamping.
        EXPECT_EQ(0x8000, TextToRaw("-80", 0x1111, 3));
        // What does not read, or an unknown kind, keeps the value.
        EXPECT_EQ(0x1111, TextToRaw("abc", 0x1111, 0));
        EXPECT_EQ(0x1111, TextToRaw("", 0x1111, 0));
        EXPECT_EQ(0x1111, TextToRaw("5", 0x1111, 5));

        // User values.
        EXPECT_EQ(sep("327,66"), UserToText(32766, 2));
        // The user value is read as signed 16-bit, so 0x8000 is -32768, shown with two decimals.
        EXPECT_EQ(sep("-327,68"), UserToText(0x8000, 2));
        EXPECT_EQ("-1", UserToText(0xFFFF, 0));
        // A value smaller than one step is padded with zeros after the separator.
        EXPECT_EQ(sep("0,0001"), UserToText(1, 4));
        EXPECT_EQ(32766, TextToUser(sep("327,66"), 0, 2));
        EXPECT_EQ(32766, TextToUser("327.66", 0, 2));
        // -0,01 is -1 in hundredths, and that is stored in two's complement as 0xFFFF.
        EXPECT_EQ(0xFFFF, TextToUser("-0,01", 0, 2));
        EXPECT_EQ(0x7FFF, TextToUser("1000", 0, 2));  // clamped
        EXPECT_EQ(0x8000, TextToUser("-1000", 0, 2));
        EXPECT_EQ(3, TextToUser("2,5", 0, 0));  // half away from 0
        // -2,5 rounds to -3, and that is stored as 0xFFFD.
        EXPECT_EQ(0xFFFD, TextToUser("-2,5", 0, 0));
        EXPECT_EQ(77, TextToUser("x", 77, 2));
        EXPECT_EQ(77, TextToUser("inf", 77, 2));
    }
}

// Per line, "R" prints a raw value's text and "T" prints a text's raw value. Each kind tuple is
// low, high and decimals. The two agree with RawToText and TextToRaw only if this table matches
// AinKinds.
constexpr const char* kAin7Oracle = R"py(
import sys, math
kinds = [(0, 1000, 2), (0, 200, 1), (-50, 100, 0), (-80, 200, 0), (0, 10, -1)]

def fixed(v, d):
    if d <= 0:
        return str(v)
    s = str(abs(v)).rjust(d + 1, '0')
    return ('-' if v < 0 else '') + s[:-d] + ',' + s[-d:]

for line in open(sys.argv[1]):
    what, kind, arg = line.split()
    low, high, d = kinds[int(kind)]
    if what == 'R':
        x = int(arg) ^ 0x8000
        print(fixed(low + ((high - low) * x + 0x8000) // 0xFFFF, d))
    else:
        scale = 10 ** max(d, 0)
        lo, hi = low / scale, high / scale
        n = min(max(float(arg.replace(',', '.')), lo), hi)
        q = (n - lo) / (hi - lo) * 65535.0
        print(int(math.floor(q + 0.5)) ^ 0x8000)
)py";

TEST(Ain7Values, FormulasAgreeWithPython) {
    ScopedFormatSettings keep;
    // The oracle always writes a comma, so the separator is fixed to a comma for the comparison.
    FormatSettings().DecimalSeparator = ',';
    struct TCase {
        char what;
        int kind;
        std::string arg, ours;
    };
    std::vector<TCase> cases;
    for (int kind = 0; kind < kAinKindCount; ++kind) {
        // Each of the 65536 raw values is checked for every kind.
        for (int raw = 0; raw <= 0xFFFF; ++raw) {
            cases.push_back({'R', kind, std::to_string(raw), RawToText(static_cast<std::uint16_t>(raw), kind)});
        }
        // Texts one digit finer than the kind's steps, a little beyond both
        // ends.
        const TAinKind& k = AinKinds[static_cast<std::size_t>(kind)];
        // Negative decimals count as 0. With d + 1 places, v counts tenths of a step, so steps of
        // 3 fall between the kind's steps, and the 100 tenths past each end exercise the clamp.
        const int d = k.Decimals < 0 ? 0 : k.Decimals;
        for (int v = 10 * k.Low - 100; v <= 10 * k.High + 100; v += 3) {
            const std::string text = FixedPointToStr(v, d + 1);
            // 0x1234 is the kept value, so a text that failed to read would print 4660 and differ
            // from the oracle.
            cases.push_back({'T', kind, text, std::to_string(TextToRaw(text, 0x1234, kind))});
        }
    }
    test::TempDir dir;
    {
        // The inner scope closes both streams, flushing them before python3 opens the files.
        std::ofstream data(dir / "cases.txt");
        for (const TCase& c : cases) data << c.what << ' ' << c.kind << ' ' << c.arg << '\n';
        std::ofstream script(dir / "oracle.py");
        script << kAin7Oracle;
    }
    int status = -1;
    std::istringstream theirs(test::RunTool(
        "/usr/bin/python3 " + (dir / "oracle.py").string() + " " + (dir / "cases.txt").string(), &status));
    ASSERT_EQ(0, status);
    std::string line;
    int wrong = 0;
    // Python's lines are matched to the cases in order. A missing line stops the test at the
    // getline assertion.
    for (const TCase& c : cases) {
        ASSERT_TRUE(std::getline(theirs, line));
        if (c.ours == line) continue;
        ADD_FAILURE() << c.what << " kind " << c.kind << " of " << c.arg << ": ours " << c.ours << ", python "
                      << line;
        // The test reports at most 21 mismatches so a wrong formula doesn't flood the log.
        if (++wrong > 20) break;
    }
    // The raw cases alone give kinds × 65536, so this only passes with at least five kinds plus
    // text cases.
    EXPECT_GT(cases.size(), 5u * 65536u);
}

}  // namespace
}  // namespace qv
