// The kinds of a multi-level analogue input and the conversions between its
// stored values and their texts: a raw value (16-bit offset binary over the
// kind's measuring range) and a user value (signed 16-bit, in units of the
// input's decimal places). Pure functions; the window and the XML writer
// both use them. Texts use the locale's decimal separator and read "," and
// "." alike.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

// One row of the kinds table: what is measured and how the jumpers are set.
// Low and High are in units of the last decimal; Decimals -1 is a plain
// integer. Extra is a small set the device module passes on.
struct TAinKind {
    std::u32string_view ComboText;
    // Windows-1250.
    std::string_view Unit;
    int Low;
    int High;
    int Decimals;
    std::array<int, 1> Extra;
    int ExtraCount;
};

inline constexpr int kAinKindCount = 5;
extern const std::array<TAinKind, kAinKindCount> AinKinds;

// The row of a kind, or none for a kind byte outside the table (kept as read,
// shown as no kind).
const TAinKind* AinKind(int kind);
// The kind's unit, empty for none.
std::string AinKindUnit(int kind);

// The raw value as measured with the kind; empty for an unknown kind.
std::string RawToText(std::uint16_t raw, int kind);
// The text read with the kind and clamped to its range; a text that does
// not read, or an unknown kind, keeps `current`. Rounds half away from 0.
std::uint16_t TextToRaw(std::string_view text, std::uint16_t current, int kind);
// The signed 16-bit value with `decimals` places.
std::string UserToText(std::uint16_t value, int decimals);
// The text times 10^decimals, clamped to -32768..32767 and rounded half away
// from 0, as a 16-bit two's complement word; a text that does not read keeps
// `current`.
std::uint16_t TextToUser(std::string_view text, std::uint16_t current, int decimals);

}  // namespace qv
