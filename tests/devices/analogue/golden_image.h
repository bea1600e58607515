// A device's expected memory image, typed piece by piece from its field
// table. Each piece names the address the table gives it; a piece that does
// not start where the one before it ended fails the test that asks for the
// image, so that a miscount in the typing shows as one and not as a fault
// of the module.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace qv::test {

class TGoldenImage {
public:
    // Bytes from `address` on.
    TGoldenImage& Bytes(int address, const std::vector<int>& bytes) {
        At(address);
        for (int b : bytes) bytes_.push_back(static_cast<std::uint8_t>(b));
        return *this;
    }
    // A 16-bit word, low byte first.
    TGoldenImage& WordLH(int address, int word) { return Bytes(address, {word & 0xFF, (word >> 8) & 0xFF}); }
    // `count` bytes 0: a reserved run.
    TGoldenImage& Zeros(int address, int count) {
        At(address);
        bytes_.insert(bytes_.end(), static_cast<std::size_t>(count), 0);
        return *this;
    }
    // Texts one after another, each followed by a 0 byte.
    TGoldenImage& Zelt(int address, const std::vector<std::string>& texts) {
        At(address);
        for (const std::string& t : texts) {
            bytes_.insert(bytes_.end(), t.begin(), t.end());
            bytes_.push_back(0);
        }
        return *this;
    }
    // Texts one after another, each after its length byte.
    TGoldenImage& Hask(int address, const std::vector<std::string>& texts) {
        At(address);
        for (const std::string& t : texts) {
            bytes_.push_back(static_cast<std::uint8_t>(t.size()));
            bytes_.insert(bytes_.end(), t.begin(), t.end());
        }
        return *this;
    }
    // The image; its length is the used length.
    std::vector<std::uint8_t> Image(int length) const {
        EXPECT_EQ(length, static_cast<int>(bytes_.size())) << "the typed image ends elsewhere than its used length";
        return bytes_;
    }

private:
    void At(int address) {
        EXPECT_EQ(address, static_cast<int>(bytes_.size())) << "a piece typed at " << address;
    }

    std::vector<std::uint8_t> bytes_;
};

}  // namespace qv::test
