// An image typed by hand from a device's field table: runs of bytes, each
// begun at the address a reviewer reads beside it. A run typed at another
// address than the one written beside it fails where it is typed, so the
// addresses in the comments are checked and never drift from the bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qv::test {

class TGoldenImage {
public:
    // The next run begins at `address`; the test stops when it does not.
    TGoldenImage& At(std::size_t address) {
        if (address != bytes_.size()) {
            throw std::logic_error("the typed image is out of step: address " + std::to_string(address) +
                                   " written beside the bytes at " + std::to_string(bytes_.size()));
        }
        return *this;
    }
    TGoldenImage& Bytes(std::initializer_list<int> values) {
        for (const int v : values) bytes_.push_back(static_cast<std::uint8_t>(v));
        return *this;
    }
    TGoldenImage& Zeros(std::size_t count) {
        bytes_.insert(bytes_.end(), count, 0);
        return *this;
    }
    // Low byte first.
    TGoldenImage& Word(int value) { return Bytes({value & 0xFF, value >> 8 & 0xFF}); }
    // A length byte and the text.
    TGoldenImage& Counted(std::string_view text) {
        bytes_.push_back(static_cast<std::uint8_t>(text.size()));
        return Chars(text);
    }
    // The text and a 0 byte.
    TGoldenImage& Terminated(std::string_view text) {
        Chars(text);
        bytes_.push_back(0);
        return *this;
    }
    TGoldenImage& Chars(std::string_view text) {
        bytes_.insert(bytes_.end(), text.begin(), text.end());
        return *this;
    }
    // Puts a word (low byte first) at an address already typed: a checksum
    // over the bytes after it.
    void SetWord(std::size_t address, int value) {
        bytes_.at(address) = static_cast<std::uint8_t>(value & 0xFF);
        bytes_.at(address + 1) = static_cast<std::uint8_t>(value >> 8 & 0xFF);
    }
    std::vector<std::uint8_t>& Image() { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

// The MODBUS CRC-16 of bytes [from, to).
inline std::uint16_t Qv6Crc(const std::vector<std::uint8_t>& b, size_t from, size_t to) {
    std::uint16_t crc = 0xFFFF;
    for (size_t i = from; i < to; ++i) {
        crc ^= b[i];
        for (int k = 0; k < 8; ++k) crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001) : crc >> 1;
    }
    return crc;
}

}  // namespace qv::test
