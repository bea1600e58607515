// The automatic choice of the port: while the port is closed, every 1000 ms
// the first serial port whose driver name matches "*cyg_ser*", "*slab_ser*"
// or "VCP*" is taken, once; after that (or with /PORT=) the user's choice is
// never overridden.
#pragma once

#include <cstdint>
#include <functional>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/serial_devices.h"

namespace qv {

// The names of the serial device entries in a sysfs tree, in directory
// order: a cheap stamp of the port list.
std::vector<std::string> SerialDeviceNames(const std::filesystem::path& sysfsRoot);

// The first port of the list whose driver name matches one of the patterns.
std::optional<TSerialDeviceEntry> PickAutomaticPort(const std::vector<TSerialDeviceEntry>& ports);

class TPortPicker {
public:
    static constexpr std::uint32_t kInterval = 1000;
    // "No automatic search any more."
    static constexpr std::uint32_t kNever = 0xFFFFFFFFu;

    // A search reads every port's driver, which costs far more than an idle
    // tick may. Without a change of the names a stamp gives, a search that
    // found nothing is not repeated, except once every kRecheck in case a
    // port was replaced under the same name.
    static constexpr std::uint32_t kRecheck = 10000;

    using TLister = std::function<std::vector<TSerialDeviceEntry>()>;
    using TStamp = std::function<std::vector<std::string>()>;
    // Without a stamp every interval searches.
    explicit TPortPicker(TLister lister, TStamp stamp = {}) : lister_(std::move(lister)), stamp_(std::move(stamp)) {}

    // The running stage starts the clock.
    void Start(std::uint32_t now) { last_ = Tick(now); }
    // A port fixed by /PORT=: no automatic search any more.
    void Stop() { last_ = kNever; }
    bool Stopped() const { return last_ == kNever; }

    // One main tick: when the port is closed and more than kInterval has
    // passed since the last search, searches; a found port is returned once
    // and ends the searching.
    std::optional<TSerialDeviceEntry> Step(std::uint32_t now, bool portOpen);
    // How long from `now` until the next search may run (0: at the next
    // step); kNever once the search has ended.
    std::uint32_t WaitBefore(std::uint32_t now) const;

private:
    // A tick equal to the "never" mark is taken as one before it.
    static std::uint32_t Tick(std::uint32_t now) { return now == kNever ? kNever - 1 : now; }

    // Whether the names are those of the last search, which was recent.
    bool Unchanged(std::uint32_t now);

    TLister lister_;
    TStamp stamp_;
    std::uint32_t last_ = kNever;
    std::optional<std::vector<std::string>> searchedNames_;
    std::uint32_t searchedAt_ = 0;
};

}  // namespace qv
