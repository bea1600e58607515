/*
 * Compares and back-dates 32-bit millisecond tick stamps across the wrap.
 */
#include "core/ticks.h"

#include "core/error.h"

namespace qv {

namespace {
constexpr std::uint32_t kHalf = 0x80000000u;
}

bool TicksElapsed(std::uint32_t start, std::uint32_t interval, std::uint32_t now) {
    if (now < start) {
        if (now >= kHalf || start < kHalf) return true;
        // Shifting both by half the range keeps their distance: start 0xFFFFFF00 and now 0x100
        // become 0x7FFFFF00 and 0x80000100, 512 ms apart.
        now += kHalf;
        start -= kHalf;
    }
    return now - start > interval;
}

void DecCounter(std::uint32_t& stamp, std::uint32_t amount) {
    if (stamp >= amount) {
        stamp -= amount;
        return;
    }
    if (stamp < kHalf && amount - stamp <= kHalf) {
        stamp -= amount;  // wraps modulo 2^32
        return;
    }
    throw EQvError("Integer overflow");
}

}  // namespace qv
