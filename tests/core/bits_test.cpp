/*
 * Checks HighestBit, which gives the index of the top set bit or -1 for zero, and the masked bit
 * setters.
 */
#include "core/bits.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(Bits, HighestBitAndBitStates) {
    const struct {
        std::uint32_t value;
        int expected;
    } highest[] = {{0, -1}, {1, 0}, {2, 1}, {3, 1}, {0x7FFFFFFF, 30}, {0x80000000u, 31}, {0xFFFFFFFFu, 31}};
    for (const auto& c : highest) EXPECT_EQ(HighestBit(c.value), c.expected) << c.value;

    std::uint8_t b = 0x81;
    SetBitState(b, 0x0F, true);
    EXPECT_EQ(b, 0x8F);
    // Clearing the mask 0x83 from 0x8F takes bits 7, 1 and 0 and leaves 0x0C.
    SetBitState(b, 0x83, false);
    EXPECT_EQ(b, 0x0C);
    IncludeBits(b, 0xF0);
    EXPECT_EQ(b, 0xFC);
}

}  // namespace
}  // namespace qv
