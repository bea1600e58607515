#pragma once
// Locale-free character tests for the parsers, and a text's raw bytes.

#include <cstdint>
#include <span>
#include <string_view>

namespace qv {

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

inline char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

inline std::span<const std::uint8_t> BytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace qv
