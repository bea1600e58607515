// The value texts that edit fields, files and language files give: fixed
// point numbers, floating point numbers, durations with unit letters from a
// language file, Boolean texts and dates. A value written as text reads back
// as the same value.
#include <climits>
#include <string>

#include "core/format_settings.h"
#include "core/value_text.h"
#include "fuzz/fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qv::fuzz::TInput in(data, size);
    qv::ScopedFormatSettings settings;
    qv::FormatSettings().DecimalSeparator = in.Bool() ? ',' : '.';
    const int decimals = in.Pick(0, 10);
    const bool decimalOnly = in.Bool();
    const auto value = static_cast<std::int32_t>(in.Word32());
    const int month = in.Pick(-2, 14), day = in.Pick(-2, 33);
    const std::string_view units = in.Piece();
    const std::string_view text = in.Rest();

    // Fixed point: any value reads back; a text that reads, written and read
    // again, is the same value.
    bool error = false;
    if (decimals <= 9) {
        const std::string written = qv::FixedPointToStr(value, decimals);
        QV_FUZZ_CHECK(qv::StrToFixedPoint(written, decimals, error, 0) == value && !error);
    }
    const std::int32_t read = qv::StrToFixedPoint(text, decimals, error, 12345, decimalOnly);
    if (!error) {
        QV_FUZZ_CHECK(qv::StrToFixedPoint(qv::FixedPointToStr(read, decimals), decimals, error, 0) == read);
        QV_FUZZ_CHECK(!error);
    }

    // Durations: with the built-in unit letters every value but the one
    // below -2147483647 reads back; translated letters are only read.
    if (value != INT_MIN) {
        const std::int32_t back = qv::TextHMStoInt(qv::DurationToStr(value, qv::kDefaultTimeUnits), error,
                                                   qv::kDefaultTimeUnits, 7);
        QV_FUZZ_CHECK(back == value && !error);
    }
    for (const int defaultUnits : {1, 4, 5, 7}) {
        const std::int32_t seconds = qv::TextHMStoInt(text, error, qv::kDefaultTimeUnits, defaultUnits);
        if (!error) {
            QV_FUZZ_CHECK(qv::TextHMStoInt(qv::DurationToStr(seconds, qv::kDefaultTimeUnits), error,
                                           qv::kDefaultTimeUnits, 7) == seconds);
        }
        (void)qv::TextHMStoInt(text, error, units, defaultUnits);
    }
    (void)qv::DurationToStr(value, units);

    (void)qv::StrToFloatAnySep(text, 0.5);
    (void)qv::StrToBoolDef(text, true);
    (void)qv::TimeToHmsStr(decimals, decimalOnly, static_cast<double>(value) / 997.0);
    (void)qv::SafeEncodeDateEx(static_cast<int>(value), month, day, error, 45000.0);
    return 0;
}
