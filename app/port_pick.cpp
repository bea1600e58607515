/*
 * Picks the automatic port: PickAutomaticPort scans a list, SerialDeviceNames gives a cheap stamp
 * of it, and TPortPicker's Step gates each search by the interval, skips searches while the stamp
 * repeats and stops for good once a port is found.
 */
#include "app/port_pick.h"

#include <array>
#include <string_view>

#include "core/ticks.h"
#include "core/tokenizer.h"

namespace qv {

std::optional<TSerialDeviceEntry> PickAutomaticPort(const std::vector<TSerialDeviceEntry>& ports) {
    static constexpr std::array<std::string_view, 3> kPatterns{"*cyg_ser*", "*slab_ser*", "VCP*"};
    // Ports are the outer loop, so the earliest matching port in list order wins, whichever
    // pattern it matches.
    for (const TSerialDeviceEntry& port : ports)
        for (std::string_view pattern : kPatterns)
            if (MatchWildcard(pattern, port.DriverName)) return port;
    return std::nullopt;
}

std::vector<std::string> SerialDeviceNames(const std::filesystem::path& sysfsRoot) {
    std::vector<std::string> names;
    std::error_code ec;
    // An error opening or stepping the directory ends the loop and keeps the names read so far; a
    // missing tree gives none.
    for (std::filesystem::directory_iterator it(sysfsRoot / "class" / "tty", ec), end; !ec && it != end;
         it.increment(ec))
        names.push_back(it->path().filename().string());
    return names;
}

bool TPortPicker::Unchanged(std::uint32_t now) {
    if (!stamp_) return false;
    std::vector<std::string> names = stamp_();
    if (searchedNames_ && *searchedNames_ == names && !TicksElapsed(searchedAt_, kRecheck, now)) return true;
    searchedNames_ = std::move(names);
    searchedAt_ = now;
    return false;
}

std::optional<TSerialDeviceEntry> TPortPicker::Step(std::uint32_t now, bool portOpen) {
    // last_ starts as kNever, so nothing is searched before Start.
    if (portOpen || last_ == kNever || !TicksElapsed(last_, kInterval, now)) return std::nullopt;
    if (Unchanged(now)) {
        last_ = Tick(now);
        return std::nullopt;
    }
    std::optional<TSerialDeviceEntry> found = PickAutomaticPort(lister_());
    last_ = found ? kNever : Tick(now);
    return found;
}

std::uint32_t TPortPicker::WaitBefore(std::uint32_t now) const {
    if (last_ == kNever) return kNever;
    if (TicksElapsed(last_, kInterval, now)) return 0;
    // Not yet elapsed: `now` lies at most kInterval after the stamp.
    return kInterval + 1 - (now - last_);
}

}  // namespace qv
