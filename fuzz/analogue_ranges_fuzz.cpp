// Analogue range files as users install them: any bytes as a file, every
// key of its section read in both forms. A line taken is a range the scaled
// edits can divide by and show, and every level they show reads back as the
// same text, whatever the unit; a key the file lacks, or a line refused,
// gives the built-in line, which is always a range.
#include <string>

#include "devices/basic/analogue_ranges.h"
#include "fuzz/fuzz_util.h"
#include "settings/edit_bindings.h"
#include "tests/settings/fake_services.h"

namespace {

bool Usable(const qv::TAnalogueRange& r) {
    return r.Decimals >= 0 && r.Decimals <= 6 && r.High > r.Low && r.RawMax > r.RawMin &&
           static_cast<long long>(r.High) - r.Low <= 2147483647LL &&
           static_cast<long long>(r.RawMax) - r.RawMin <= 2147483647LL;
}

// The text of a level, read back, is a level of the same text.
template <typename TEdit>
void CheckReadsBack(const TEdit& edit, long long raw) {
    const std::string text = edit.ValueText(static_cast<typename TEdit::TNumber>(raw));
    bool error = true;
    const auto back = edit.TextToValue(text, error);
    QV_FUZZ_CHECK(!error && edit.ValueText(back) == text);
}

void CheckLevelTexts(const qv::TAnalogueRange& r) {
    static qv::test::FakeServices services;
    qv::VSettingTop top{services};
    const auto* bytes = top.Make<qv::VSettingByte>()->MakeDependant<qv::VSettingByte2IntervalShrinked>(
        nullptr, r.Low, r.High, r.Unit, r.Decimals, 0, 255);
    for (const long long raw : {0, 1, 128, 255}) CheckReadsBack(*bytes, raw);
    // Stored words hold 16 bits of the raw range.
    if (r.RawMin < -32768 || r.RawMax > 32767) return;
    const auto* words = top.Make<qv::VSettingWord>()->MakeDependant<qv::VSettingWord2IntervalShrinked>(
        nullptr, r.Unit, r.Decimals, r.Low, r.High, r.RawMin, r.RawMax);
    for (const long long raw : {static_cast<long long>(r.RawMin), static_cast<long long>(r.RawMax),
                                (static_cast<long long>(r.RawMin) + r.RawMax) / 2}) {
        CheckReadsBack(*words, raw < 0 ? raw + 65536 : raw);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const qv::TRangeFileSpec* spec : {&qv::kRanges30D382, &qv::kRanges23D382w}) {
        const qv::TAnalogueRangeFile file(*spec, text);
        for (int i = 0; i < 10; ++i) {
            const qv::TAnalogueRange range = file.Range(i);
            QV_FUZZ_CHECK(Usable(range));
            CheckLevelTexts(range);
        }
    }
    // A value on its own, as the parser meets it after the reader.
    for (const qv::TRangeForm form : {qv::TRangeForm::Byte, qv::TRangeForm::Word}) {
        qv::TAnalogueRange r;
        if (qv::ParseRangeValue(text, form, r)) QV_FUZZ_CHECK(Usable(r));
    }
    const std::optional<std::string> value = qv::IniValue(text, "Analog Inputs", "0");
    QV_FUZZ_CHECK(!value || value->size() <= qv::kMaxRangeValue);
    return 0;
}
