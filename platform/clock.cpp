#include "platform/clock.h"

#include <time.h>

#include <algorithm>

namespace qv {

std::uint32_t MonotonicClock::Ticks() const {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    const std::uint64_t ms = static_cast<std::uint64_t>(ts.tv_sec) * 1000u +
                             static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
    return static_cast<std::uint32_t>(ms);
}

std::uint32_t MonotonicClock::MicroTicks() const {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const std::uint64_t us = static_cast<std::uint64_t>(ts.tv_sec) * 1000000u +
                             static_cast<std::uint64_t>(ts.tv_nsec) / 1000u;
    return static_cast<std::uint32_t>(us);
}

std::uint32_t MonotonicClock::MicroStep() const {
    timespec res{};
    if (clock_getres(CLOCK_MONOTONIC, &res) != 0) return 1000;
    const std::uint64_t ns = static_cast<std::uint64_t>(res.tv_sec) * 1000000000u + static_cast<std::uint64_t>(res.tv_nsec);
    // A reading floors to the microsecond: never less than one.
    return static_cast<std::uint32_t>(std::max<std::uint64_t>(1, (ns + 999) / 1000));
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
std::uint32_t GetMicroTicks() { return CurrentClock().MicroTicks(); }
std::uint32_t GetMicroStep() { return CurrentClock().MicroStep(); }

}  // namespace qv
