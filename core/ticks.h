// Time-outs on the program's 32-bit millisecond tick (qv::GetTickCount in
// platform/clock.h), safe across the wrap to 0 after about 49.7 days.
#pragma once

#include <cstdint>

#include "platform/clock.h"

namespace qv {

// Whether more than `interval` ms have passed from `start` to `now`. A `now`
// before `start` counts as a wrap of the tick when `start` lies in the upper
// and `now` in the lower half of the range; otherwise the clock went
// backwards and the time-out counts as passed.
bool TicksElapsed(std::uint32_t start, std::uint32_t interval, std::uint32_t now);

// Moves a tick stamp `amount` ms into the past, wrapping below 0, so that a
// wait started at `stamp` expires sooner. Throws EQvError ("Integer overflow")
// when the stamp cannot be back-dated that far: below 0 it must lie in the
// lower half of the range and `amount` may not exceed stamp + 2^31.
void DecCounter(std::uint32_t& stamp, std::uint32_t amount);

}  // namespace qv
