#include "platform/clock.h"

#include <time.h>

namespace qv {

std::uint32_t MonotonicClock::Ticks() const {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    const std::uint64_t ms = static_cast<std::uint64_t>(ts.tv_sec) * 1000u +
                             static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
    return static_cast<std::uint32_t>(ms);
}

namespace {
MonotonicClock g_monotonic;
std::atomic<IClock*> g_clock{&g_monotonic};
}  // namespace

IClock& CurrentClock() { return *g_clock.load(std::memory_order_acquire); }

void SetCurrentClock(IClock* clock) {
    g_clock.store(clock ? clock : &g_monotonic, std::memory_order_release);
}

std::uint32_t GetTickCount() { return CurrentClock().Ticks(); }

}  // namespace qv
