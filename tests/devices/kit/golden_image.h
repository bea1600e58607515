// A device's expected memory image, typed by hand from its field table in
// runs, each begun at the address a reviewer reads beside it. A run typed at
// another address than the one the runs before it reach fails the test that
// types it, so the addresses in the comments never drift from the bytes and
// a miscount in the typing shows as one, not as a fault of the module.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace qv::test {

class TGoldenImage {
public:
    // The next run begins at `address`.
    TGoldenImage& At(std::size_t address) {
        if (address != bytes_.size())
            ADD_FAILURE() << "the typed image reaches " << bytes_.size() << " where a run is typed at " << address;
        return *this;
    }

    // Bytes, each 0-255.
    TGoldenImage& Bytes(std::initializer_list<int> values) {
        for (const int v : values) Push(v);
        return *this;
    }
    TGoldenImage& Bytes(std::size_t address, const std::vector<int>& values) {
        At(address);
        for (const int v : values) Push(v);
        return *this;
    }
    TGoldenImage& Zeros(std::size_t count) {
        bytes_.insert(bytes_.end(), count, 0);
        return *this;
    }
    TGoldenImage& Zeros(std::size_t address, std::size_t count) { return At(address).Zeros(count); }

    // 16-bit values, low byte first.
    TGoldenImage& Word(int value) { return Bytes({value & 0xFF, value >> 8 & 0xFF}); }
    TGoldenImage& Words(std::initializer_list<std::uint16_t> words) {
        for (const std::uint16_t w : words) Word(w);
        return *this;
    }
    TGoldenImage& WordLH(std::size_t address, int value) { return At(address).Word(value); }

    // Texts (Windows-1250 bytes): as they are, after their length byte, or
    // followed by a 0 byte.
    TGoldenImage& Chars(std::string_view text) {
        bytes_.insert(bytes_.end(), text.begin(), text.end());
        return *this;
    }
    TGoldenImage& Counted(std::string_view text) {
        Push(static_cast<int>(text.size()));
        return Chars(text);
    }
    TGoldenImage& Terminated(std::string_view text) {
        Chars(text);
        bytes_.push_back(0);
        return *this;
    }
    TGoldenImage& Texts(std::initializer_list<std::string_view> texts) {
        for (const std::string_view t : texts) Terminated(t);
        return *this;
    }
    TGoldenImage& Zelt(std::size_t address, const std::vector<std::string>& texts) {
        At(address);
        for (const std::string& t : texts) Terminated(t);
        return *this;
    }
    TGoldenImage& Hask(std::size_t address, const std::vector<std::string>& texts) {
        At(address);
        for (const std::string& t : texts) Counted(t);
        return *this;
    }

    // Puts a word (low byte first) at an address already typed: a checksum
    // over the bytes after it.
    void SetWord(std::size_t address, int value) {
        bytes_.at(address) = static_cast<std::uint8_t>(value & 0xFF);
        bytes_.at(address + 1) = static_cast<std::uint8_t>(value >> 8 & 0xFF);
    }

    std::vector<std::uint8_t>& Image() { return bytes_; }
    // The image, which ends at the used length.
    std::vector<std::uint8_t> Image(std::size_t length) const {
        EXPECT_EQ(length, bytes_.size()) << "the typed image ends elsewhere than its used length";
        return bytes_;
    }
    std::vector<std::uint8_t> Take() { return std::move(bytes_); }

private:
    void Push(int value) {
        if (value < 0 || value > 0xFF) ADD_FAILURE() << "not a byte: " << value << " at " << bytes_.size();
        bytes_.push_back(static_cast<std::uint8_t>(value));
    }

    std::vector<std::uint8_t> bytes_;
};

}  // namespace qv::test
