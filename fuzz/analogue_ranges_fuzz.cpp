// Analogue range files as users install them: any bytes as a file, every
// key of its section read in both forms. A line taken is a range the scaled
// edits can divide by and show; a key the file lacks, or a line refused,
// gives the built-in line, which is always a range.
#include <string>

#include "devices/basic/analogue_ranges.h"
#include "fuzz/fuzz_util.h"

namespace {

bool Usable(const qv::TAnalogueRange& r) {
    return r.Decimals >= 0 && r.Decimals <= 6 && r.High > r.Low && r.RawMax > r.RawMin &&
           static_cast<long long>(r.High) - r.Low <= 2147483647LL &&
           static_cast<long long>(r.RawMax) - r.RawMin <= 2147483647LL;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const qv::TRangeFileSpec* spec : {&qv::kRanges30D382, &qv::kRanges23D382w}) {
        const qv::TAnalogueRangeFile file(*spec, text);
        for (int i = 0; i < 10; ++i) QV_FUZZ_CHECK(Usable(file.Range(i)));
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
