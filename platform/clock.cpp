#include "platform/clock.h"

#include <time.h>

#include <algorithm>

namespace qv {

namespace {
// `id`'s reading in units of 1/`per_second` s; callers take differences, so
// the count may wrap.
std::uint32_t Read(clockid_t id, std::uint64_t per_second) {
    timespec ts{};
    clock_gettime(id, &ts);
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ts.tv_sec) * per_second +
                                      static_cast<std::uint64_t>(ts.tv_nsec) / (1000000000u / per_second));
}
}  // namespace

std::uint32_t MonotonicClock::Ticks() const { return Read(CLOCK_MONOTONIC_COARSE, 1000); }

std::uint32_t MonotonicClock::MicroTicks() const { return Read(CLOCK_MONOTONIC, 1000000); }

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
