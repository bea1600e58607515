#include "platform/clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace qv {
namespace {

TEST(Clock, MonotonicTickMovesForward) {
    MonotonicClock clock;
    const std::uint32_t a = clock.Ticks();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const std::uint32_t b = clock.Ticks();
    // Wrap-safe difference.
    EXPECT_GE(static_cast<std::uint32_t>(b - a), 15u);
    EXPECT_LT(static_cast<std::uint32_t>(b - a), 5000u);
}

TEST(Clock, ScopedFakeClockReplacesAndRestores) {
    IClock* before = &CurrentClock();
    {
        FakeClock fake(0xFFFFFFF0u);
        ScopedClock scope(fake);
        EXPECT_EQ(GetTickCount(), 0xFFFFFFF0u);
        fake.Advance(0x20);
        EXPECT_EQ(GetTickCount(), 0x10u);  // wraps like the 32-bit tick
    }
    EXPECT_EQ(&CurrentClock(), before);
}

}  // namespace
}  // namespace qv
