#include "platform/clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace qv {
namespace {

// The tick moves forward (within a bound) and no faster than the time
// measured beside it; a loaded machine only makes the time beside it longer.
TEST(Clock, MonotonicTickMovesForward) {
    using namespace std::chrono;
    MonotonicClock clock;
    const auto start = steady_clock::now();
    const std::uint32_t a = clock.Ticks();
    std::uint32_t b = a;
    // Wrap-safe difference.
    while (static_cast<std::uint32_t>(b - a) < 20 && steady_clock::now() - start < seconds(10)) {
        std::this_thread::sleep_for(milliseconds(1));
        b = clock.Ticks();
    }
    const auto took = steady_clock::now() - start;
    ASSERT_GE(static_cast<std::uint32_t>(b - a), 20u) << "the tick did not move";
    // The coarse clock may lag a few milliseconds behind the precise one.
    EXPECT_GE(duration_cast<milliseconds>(took).count() + 10, static_cast<std::int64_t>(b - a));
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
