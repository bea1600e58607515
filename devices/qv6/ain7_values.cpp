/*
 * Converts between the 16-bit words a multi-level analogue input stores and the texts shown for
 * them. Raw words are mapped linearly onto the range of a row of the kinds table, and user words
 * are read as signed fixed-point numbers. Every kind-dependent function looks the kind up through
 * AinKind first, so a kind outside the table yields an empty text or leaves the current word
 * unchanged.
 */
#include "devices/qv6/ain7_values.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/value_text.h"

namespace qv {

// Low and High count in the row's last decimal. For example, the first row with 2 decimals spans
// 0.00 to 10.00, while Decimals -1 in the last row spans the integers 0 to 10.
const std::array<TAinKind, kAinKindCount> AinKinds = {{
    {U"Napětí 0-10 V", "V", 0, 1000, 2, {0}, 0},
    {U"Proud 0-20 mA", "mA", 0, 200, 1, {0}, 0},
    {U"Teplota KTY81-210", "\xB0" "C", -50, 100, 0, {0}, 0},
    {U"Teplota Ni 5000", "\xB0" "C", -80, 200, 0, {0}, 0},
    {U"Izol. log. vstup", "", 0, 10, -1, {5}, 1},
}};

namespace {

// A number, or none for a text that does not read (infinities included).
bool AinReadNumber(std::string_view text, double& number) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The NaN default makes an unreadable text fail the isfinite test, and so does a text that
    // reads as an infinity.
    number = StrToFloatAnySep(text, nan);
    return std::isfinite(number);
}

double AinScale(int decimals) { return std::pow(10.0, decimals); }

}  // namespace

const TAinKind* AinKind(int kind) {
    return kind >= 0 && kind < kAinKindCount ? &AinKinds[static_cast<std::size_t>(kind)] : nullptr;
}

std::string AinKindUnit(int kind) {
    const TAinKind* row = AinKind(kind);
    return row ? std::string(row->Unit) : std::string();
}

std::string RawToText(std::uint16_t raw, int kind) {
    const TAinKind* row = AinKind(kind);
    if (!row) return {};
    // Flipping the top bit turns offset binary into 0..65535, with 0x8000 becoming 0 and 0xFFFF
    // becoming 32767.
    const std::int64_t x = raw ^ 0x8000;
    // Adding half the divisor rounds the linear scaling. For the first kind, raw 0xFFFF gives x
    // 32767 and (1000*32767 + 32768) / 65535 = 500, shown as 5.00.
    const std::int64_t v = row->Low + ((row->High - row->Low) * x + 0x8000) / 0xFFFF;
    if (row->Decimals < 0) return std::to_string(v);
    return FixedPointToStr(static_cast<std::int32_t>(v), row->Decimals);
}

std::uint16_t TextToRaw(std::string_view text, std::uint16_t current, int kind) {
    const TAinKind* row = AinKind(kind);
    double number = 0;
    if (!row || !AinReadNumber(text, number)) return current;
    // An integer kind (Decimals -1) scales by 1.
    const double scale = AinScale(std::max(row->Decimals, 0));
    const double lo = row->Low / scale;
    const double hi = row->High / scale;
    number = std::clamp(number, lo, hi);
    // For the first kind, "5" gives 0.5 * 65535 = 32767.5, which rounds to 32768 and is stored as
    // 0x0000; RawToText turns that word back into 5.00.
    const auto g = static_cast<long>(std::round((number - lo) / (hi - lo) * 65535.0));
    return static_cast<std::uint16_t>(std::clamp(g, 0L, 65535L) ^ 0x8000);
}

std::string UserToText(std::uint16_t value, int decimals) {
    // The word is reinterpreted as signed, so 0xFFFF with one decimal is the value -1 with one
    // place.
    return FixedPointToStr(static_cast<std::int16_t>(value), std::clamp(decimals, 0, 9));
}

std::uint16_t TextToUser(std::string_view text, std::uint16_t current, int decimals) {
    double number = 0;
    if (!AinReadNumber(text, number)) return current;
    // For example, "-3.25" with 2 decimals gives -325, stored as the word 0xFEBB.
    const double scaled = std::clamp(number * AinScale(std::clamp(decimals, 0, 9)), -32768.0, 32767.0);
    return static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(scaled)));
}

}  // namespace qv
