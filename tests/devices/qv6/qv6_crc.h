// The check sum of the QV6 version 2 and QVA7 memories, for the images the
// tests type by hand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qv::test {

// The MODBUS CRC-16 of bytes [from, to).
inline std::uint16_t Qv6Crc(const std::vector<std::uint8_t>& b, std::size_t from, std::size_t to) {
    std::uint16_t crc = 0xFFFF;
    for (std::size_t i = from; i < to; ++i) {
        crc ^= b[i];
        for (int k = 0; k < 8; ++k) crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001) : crc >> 1;
    }
    return crc;
}

}  // namespace qv::test
