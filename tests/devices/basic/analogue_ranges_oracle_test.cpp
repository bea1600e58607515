// The scaled edits of the built-in range tables against python3 computing
// the range files' formulas in integers (divisions truncating toward zero):
// the shown value of every raw byte of tables A and K and of 1,000 raw words
// of tables W and T (levels and hystereses), and the raw value of every
// shown step, under a decimal comma.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/format_settings.h"
#include "core/value_text.h"
#include "devices/basic/analogue_ranges.h"
#include "settings/edit_bindings.h"
#include "settings/setting.h"
#include "settings/values.h"
#include "tests/settings/fake_services.h"
#include "tests/test_util.h"

namespace qv {
namespace {

// Python reference for the edits. div truncates toward zero, as C++ integer division does. fixed
// zero-pads to at least d+1 digits and puts a comma before the last d, so fixed(5, 2) gives "0,05"
// and fixed(-150, 1) gives "-15,0". 'S' rounds by adding half the raw span. 'W' clamps to the
// int16 range and masks to 16 bits. 'B' prints the raw value unclamped.
constexpr const char* kRangeOracle = R"py(
import sys

def div(a, b):
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b > 0) else -q

def fixed(v, d):
    s = str(abs(v)).rjust(d + 1, '0')
    text = s if d == 0 else s[:-d] + ',' + s[-d:]
    return ('-' if v < 0 else '') + text

for line in open(sys.argv[1]):
    kind, r0, r1, lo, hi, d, v = line.split()
    r0, r1, lo, hi, d, v = int(r0), int(r1), int(lo), int(hi), int(d), int(v)
    if kind == 'S':
        print(fixed(div((v - r0) * (hi - lo) + div(r1 - r0, 2), r1 - r0) + lo, d))
    else:
        raw = div((r1 - r0) * (v - lo) + div(hi - lo, 2), hi - lo) + r0
        print(max(-32768, min(32767, raw)) & 0xFFFF if kind == 'W' else raw)
)py";

// One conversion: 'S' a raw value shown, 'B' or 'W' a shown step taken as
// a byte or a word; what the edit gave.
struct TCase {
    // 'S', 'B' or 'W', which picks the oracle's formula.
    char kind;
    // Raw range r0..r1, shown range lo..hi with its decimals, and the input: a raw value for 'S',
    // a shown step for 'B' and 'W'.
    std::int64_t r0, r1, lo, hi, decimals, value;
    // The shown text without its unit for 'S', or the raw result in decimal for 'B' and 'W'.
    std::string ours;
};

// Collects every case first, then runs python3 once over all of them and compares its output line
// by line, in the same order.
TEST(RangeOracle, TheEditsComputeTheFormulas) {
    ScopedFormatSettings keep;
    // The oracle's fixed() always writes a comma, so the edits must format with one as well.
    FormatSettings().DecimalSeparator = ',';
    test::FakeServices services;
    VSettingTop top{services};
    auto* byte = top.Make<VSettingByte>();
    auto* word = top.Make<VSettingWord>();
    std::vector<TCase> cases;
    // Checks that the shown text ends in the range's unit and cuts it off, so only the number is
    // compared with the oracle.
    const auto strip = [](std::string text, const std::string& unit) {
        EXPECT_EQ(unit, text.substr(text.size() - unit.size()));
        return text.substr(0, text.size() - unit.size());
    };
    std::string text;
    // The error flag is not checked here; only the raw value each edit returns is compared.
    bool error = false;

    for (const TRangeFileSpec* spec : {&kRangesA2D380v1, &kRangesA3D380v1}) {
        for (int i = 0; i < static_cast<int>(spec->Defaults.size()); ++i) {
            const TAnalogueRange r = TAnalogueRangeFile(*spec, std::nullopt).Range(i);
            // Byte edit over raw 0..255. Every raw byte is shown, and every step from Low to High
            // is parsed back.
            auto* edit = byte->MakeDependant<VSettingByte2IntervalShrinked>(nullptr, r.Low, r.High, r.Unit,
                                                                            r.Decimals, std::uint8_t{0},
                                                                            std::uint8_t{255});
            for (int raw = 0; raw <= 255; ++raw) {
                edit->ValueToText(static_cast<std::uint8_t>(raw), text);
                cases.push_back({'S', 0, 255, r.Low, r.High, r.Decimals, raw, strip(text, r.Unit)});
            }
            for (int x = r.Low; x <= r.High; ++x) {
                // Each step x is written with r.Decimals and parsed back, giving the raw byte.
                const int raw = edit->TextToValue(FixedPointToStr(x, r.Decimals), error);
                cases.push_back({'B', 0, 255, r.Low, r.High, r.Decimals, x, std::to_string(raw)});
            }
        }
    }

    // A fixed seed keeps the sampled words the same on every run.
    std::mt19937 random(30);
    std::uniform_int_distribution<int> anyWord(0, 0xFFFF);
    for (const TRangeFileSpec* spec : {&kRanges23D382w, &kRanges30D382}) {
        const int inputs = static_cast<int>(spec->Defaults.size());
        for (int i = 0; i < inputs; ++i) {
            const TAnalogueRange r = TAnalogueRangeFile(*spec, std::nullopt).Range(i);
            // The level over the raw range, the hysteresis over its width.
            const std::int64_t span = std::int64_t{r.RawMax} - r.RawMin, width = std::int64_t{r.High} - r.Low;
            auto* level = word->MakeDependant<VSettingWord2IntervalShrinked>(nullptr, r.Unit, r.Decimals, r.Low,
                                                                             r.High, r.RawMin, r.RawMax);
            auto* hyst = word->MakeDependant<VSettingWord2IntervalShrinked>(
                nullptr, r.Unit, r.Decimals, 0, static_cast<int>(width), 0, static_cast<int>(span));
            // With 8 inputs this is 126 words each and with 9 inputs 112 words each, 1,008 in both
            // cases, so every table gets at least 1,000 samples.
            for (int n = 0; n < 1000 / inputs + 1; ++n) {
                const int raw = anyWord(random);
                // A level's word reads signed over a raw range below 0.
                const std::int64_t signedRaw = r.RawMin < 0 && raw > 0x7FFF ? raw - 0x10000 : raw;
                level->ValueToText(static_cast<std::uint16_t>(raw), text);
                cases.push_back({'S', r.RawMin, r.RawMax, r.Low, r.High, r.Decimals, signedRaw, strip(text, r.Unit)});
                hyst->ValueToText(static_cast<std::uint16_t>(raw), text);
                // The hysteresis maps raw 0..span onto shown 0..width.
                cases.push_back({'S', 0, span, 0, width, r.Decimals, raw, strip(text, r.Unit)});
            }
            for (std::int64_t x = r.Low; x <= r.High; ++x) {
                const int raw = level->TextToValue(FixedPointToStr(static_cast<std::int32_t>(x), r.Decimals), error);
                // The oracle masks 'W' results to 16 bits, so a raw -4000 is expected as 61536.
                cases.push_back({'W', r.RawMin, r.RawMax, r.Low, r.High, r.Decimals, x, std::to_string(raw)});
            }
            for (std::int64_t x = 0; x <= width; ++x) {
                const int raw = hyst->TextToValue(FixedPointToStr(static_cast<std::int32_t>(x), r.Decimals), error);
                cases.push_back({'W', 0, span, 0, width, r.Decimals, x, std::to_string(raw)});
            }
        }
    }

    test::TempDir dir;
    {
        // The inner block closes both streams, which flushes the files before python3 reads them.
        std::ofstream data(dir / "cases.txt");
        for (const TCase& c : cases) {
            data << c.kind << ' ' << c.r0 << ' ' << c.r1 << ' ' << c.lo << ' ' << c.hi << ' ' << c.decimals << ' '
                 << c.value << '\n';
        }
        std::ofstream script(dir / "oracle.py");
        script << kRangeOracle;
    }
    int status = -1;
    std::istringstream theirs(
        test::RunTool("/usr/bin/python3 " + (dir / "oracle.py").string() + " " + (dir / "cases.txt").string(),
                      &status));
    // A failing script stops the test before any comparison.
    ASSERT_EQ(0, status);
    std::string line;
    int wrong = 0;
    for (const TCase& c : cases) {
        // The script prints exactly one line per case, so running out of lines means its output is
        // short.
        ASSERT_TRUE(std::getline(theirs, line));
        if (c.ours == line) continue;
        ADD_FAILURE() << c.kind << " " << c.r0 << ".." << c.r1 << " as " << c.lo << ".." << c.hi << "/" << c.decimals
                      << " of " << c.value << ": ours " << c.ours << ", python " << line;
        // Stops after 21 mismatches to keep the failure output bounded.
        if (++wrong > 20) break;
    }
    // Guards against the loops yielding too few cases, which would let the comparison pass with
    // little checked.
    EXPECT_GT(cases.size(), 200000u);
}

}  // namespace
}  // namespace qv
