// The program's millisecond tick. Every time-out in QV Init is measured on a
// 32-bit tick that wraps after about 49.7 days; the tick comes from a clock
// that tests replace with a fake one, so nothing has to sleep.
#pragma once

#include <atomic>
#include <cstdint>

namespace qv {

class IClock {
public:
    virtual ~IClock() = default;
    // Milliseconds on a monotonic scale, wrapping at 2^32.
    virtual std::uint32_t Ticks() const = 0;
    // Microseconds on the same scale, wrapping at 2^32 (about 71 minutes),
    // for measuring what the tick is too coarse for; and the step in which
    // they move. By default the tick's.
    virtual std::uint32_t MicroTicks() const { return Ticks() * 1000u; }
    virtual std::uint32_t MicroStep() const { return 1000; }
};

// The monotonic system clock, unaffected by changes of the wall-clock time.
// It reads the coarse clock (a few milliseconds of resolution, finer than the
// tick the time-outs were designed for): every arriving byte reads the tick,
// and the coarse clock costs a tenth of the precise one.
class MonotonicClock final : public IClock {
public:
    std::uint32_t Ticks() const override;
    // The precise clock: read only where a few milliseconds matter.
    std::uint32_t MicroTicks() const override;
    std::uint32_t MicroStep() const override;
};

// A clock that only moves when told to; thread-safe.
class FakeClock final : public IClock {
public:
    explicit FakeClock(std::uint32_t start = 0) : now_(start) {}
    std::uint32_t Ticks() const override { return now_.load(std::memory_order_relaxed); }
    void Set(std::uint32_t ticks) { now_.store(ticks, std::memory_order_relaxed); }
    void Advance(std::uint32_t ms) { now_.fetch_add(ms, std::memory_order_relaxed); }

private:
    std::atomic<std::uint32_t> now_;
};

// The clock the program reads its tick from; the monotonic clock unless a
// test has installed another one.
IClock& CurrentClock();
// Installs a clock (nullptr restores the monotonic one). The caller keeps
// ownership and must keep it alive while installed.
void SetCurrentClock(IClock* clock);

// The current tick of the installed clock.
std::uint32_t GetTickCount();
// The installed clock's microseconds and their step.
std::uint32_t GetMicroTicks();
std::uint32_t GetMicroStep();

// Installs a clock for the lifetime of a scope (tests).
class ScopedClock {
public:
    explicit ScopedClock(IClock& clock) : previous_(&CurrentClock()) { SetCurrentClock(&clock); }
    ~ScopedClock() { SetCurrentClock(previous_); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    IClock* previous_;
};

}  // namespace qv
