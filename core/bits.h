// Bit and choice helpers.
#pragma once

#include <bit>
#include <cstdint>
#include <string>

namespace qv {

inline void IncludeBits(std::uint8_t& b, std::uint8_t mask) { b |= mask; }

// Sets the `mask` bits when `state`, else clears them.
inline void SetBitState(std::uint8_t& b, std::uint8_t mask, bool state) {
    b = state ? static_cast<std::uint8_t>(b | mask) : static_cast<std::uint8_t>(b & ~mask);
}

// Index of the highest set bit (0 to 31); -1 for 0.
constexpr int HighestBit(std::uint32_t v) { return static_cast<int>(std::bit_width(v)) - 1; }

inline std::uint8_t IfThenByte(bool cond, std::uint8_t a, std::uint8_t b) { return cond ? a : b; }
inline int IfThenInt(bool cond, int a, int b) { return cond ? a : b; }
inline std::string IfThenStr(bool cond, const std::string& a, const std::string& b) {
    return cond ? a : b;
}

}  // namespace qv
