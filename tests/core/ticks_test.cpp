/*
 * Tests the 32-bit millisecond tick helpers. TicksElapsed(start, interval, now) says whether
 * strictly more than interval ms lie between start and now, across the counter wrap. DecCounter
 * moves a stamp back by an amount or throws EQvError. Fixed cases pin the edges, and a seeded
 * random sweep checks the rule for any start.
 */
#include "core/ticks.h"

#include <random>

#include <gtest/gtest.h>

#include "core/error.h"

namespace qv {
namespace {

// Every case agrees with (now - start) mod 2^32 > interval. Start 4294967000 and now 800 give 296
// + 800 = 1096 > 1000. A clock that went back gives a huge difference, which counts as elapsed.
TEST(TicksElapsed, StrictlyMoreThanTheIntervalAcrossTheWrap) {
    const struct {
        std::uint32_t start, interval, now;
        bool expected;
    } cases[] = {
        {1000, 1000, 2000, false},
        {1000, 1000, 2001, true},
        {1000, 0, 1000, false},
        {1000, 0, 1001, true},
        {4294967000u, 1000, 500, false},  // 796 ms across the wrap
        {4294967000u, 1000, 800, true},
        {0x80000000u, 10, 5, true},       // 2^31 + 5 ms
        {5000, 100, 4000, true},          // the clock went backwards
        {0xF0000000u, 100, 0x90000000u, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TicksElapsed(c.start, c.interval, c.now), c.expected)
            << c.start << " + " << c.interval << " at " << c.now;

    // Any start: after e < 2^31 ms the interval has passed exactly when e > interval.
    std::mt19937 rng(3);
    for (int n = 0; n < 100000; ++n) {
        const std::uint32_t start = rng();
        const std::uint32_t elapsed = rng() >> 1;
        // Odd rounds put the interval within one of elapsed to probe the strict edge; even rounds
        // take any interval below 2^31.
        const std::uint32_t interval = n % 2 ? elapsed - 1 + (rng() % 3) : rng() >> 1;
        ASSERT_EQ(TicksElapsed(start, interval, start + elapsed), elapsed > interval)
            << start << " " << interval << " " << elapsed;
    }
}

TEST(DecCounter, BackDatesAcrossZeroOrThrows) {
    const struct {
        std::uint32_t stamp, amount, expected;
    } cases[] = {
        {5000, 3000, 2000},
        {3000, 3000, 0},
        {3000, 5000, 4294965296u},
        {100, 100 + 0x80000000u, 0x80000000u},
    };
    for (const auto& c : cases) {
        std::uint32_t stamp = c.stamp;
        // Moving 3000 back by 5000 wraps to 4294965296. The original stamp must then lie at least
        // amount ms after the new one.
        DecCounter(stamp, c.amount);
        EXPECT_EQ(stamp, c.expected);
        EXPECT_TRUE(TicksElapsed(stamp, c.amount - 1, c.stamp));
    }
    for (auto [stamp, amount] : {std::pair<std::uint32_t, std::uint32_t>{100, 101 + 0x80000000u},
                                 {0x80000001u, 0x80000002u}}) {
        EXPECT_THROW(DecCounter(stamp, amount), EQvError) << stamp << " - " << amount;
    }
}

}  // namespace
}  // namespace qv
