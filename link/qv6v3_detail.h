// Small helpers shared by the generation-3 engine's source files: reading
// received frames and writing values as hexadecimal digits.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/hex_text.h"

namespace qv::qv3 {

// The byte at i, 0 past the end.
inline std::uint8_t At(std::string_view f, std::size_t i) {
    return i < f.size() ? static_cast<std::uint8_t>(f[i]) : 0;
}

// A frame of the given code and at least minLength bytes.
inline bool Is(std::string_view f, std::uint8_t code, std::size_t minLength = 3) {
    return f.size() >= minLength && At(f, 0) == code;
}

// Two or four upper-case hexadecimal digits, high first.
inline std::string Hex2(unsigned v) {
    const std::uint8_t b = static_cast<std::uint8_t>(v);
    return BinToHex(&b, 1);
}
inline std::string Hex4(unsigned v) {
    const std::uint8_t b[2] = {static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
    return BinToHex(b, 2);
}

}  // namespace qv::qv3
