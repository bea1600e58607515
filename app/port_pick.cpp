#include "app/port_pick.h"

#include <array>
#include <string_view>

#include "core/ticks.h"
#include "core/tokenizer.h"

namespace qv {

std::optional<TSerialDeviceEntry> PickAutomaticPort(const std::vector<TSerialDeviceEntry>& ports) {
    static constexpr std::array<std::string_view, 3> kPatterns{"*cyg_ser*", "*slab_ser*", "VCP*"};
    for (const TSerialDeviceEntry& port : ports)
        for (std::string_view pattern : kPatterns)
            if (MatchWildcard(pattern, port.DriverName)) return port;
    return std::nullopt;
}

std::optional<TSerialDeviceEntry> TPortPicker::Step(std::uint32_t now, bool portOpen) {
    if (portOpen || last_ == kNever || !TicksElapsed(last_, kInterval, now)) return std::nullopt;
    std::optional<TSerialDeviceEntry> found = PickAutomaticPort(lister_());
    last_ = found ? kNever : Tick(now);
    return found;
}

}  // namespace qv
