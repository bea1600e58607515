// A module's devices as data: each identification with its display name and
// the firmware versions the new-configuration menu offers, and the rule that
// scores a device's version. The module base answers DeviceId, VersionCode,
// DeviceName and the score of construct from it.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>

#include "app/plugged_memory_map.h"

namespace qv {

// The versions of one identification, lowest first (at most four).
struct TVersionList {
    static constexpr int kCapacity = 4;
    constexpr TVersionList(std::initializer_list<TVersionNumber> versions) {
        for (const TVersionNumber& v : versions) {
            if (count < kCapacity) items[static_cast<std::size_t>(count++)] = v;
        }
    }
    std::array<TVersionNumber, kCapacity> items{};
    int count = 0;

    constexpr const TVersionNumber& Lowest() const { return items[0]; }
    constexpr const TVersionNumber& Highest() const { return items[static_cast<std::size_t>(count - 1)]; }
};

inline constexpr int kAnyEdition = -1;

struct TDeviceEntry {
    // The identification; a variant byte above the three bytes makes an
    // entry of its own, else any variant of the three bytes matches.
    std::uint32_t Id;
    const char* Name;
    TVersionList Versions;
    // Offered in the new-configuration menu (DeviceId lists it); a device
    // that is only recognised is not.
    bool Listed = true;
    // The module edition the name belongs to; kAnyEdition for all.
    int Edition = kAnyEdition;
};

// The score of firmware major.minor on an entry's device.
using TScoreRule = int (*)(const TDeviceEntry& device, int major, int minor);

// Below the lowest listed version: older; a major number above the highest
// listed one: newer; anything between: supported.
int ListedVersionsScore(const TDeviceEntry& device, int major, int minor);

struct TDeviceTable {
    // The module class as Options\Devices names it (the class name without
    // its prefix "VPluggedMemoryMap").
    const char* ClassName;
    std::span<const TDeviceEntry> Devices;
    TScoreRule Score = ListedVersionsScore;
    // An entry without a variant stands for every variant of its three
    // bytes; false: each identification only for itself.
    bool AnyVariant = true;

    // The entry of an identification (an exact one first, then one of the
    // same three bytes without a variant), or none.
    const TDeviceEntry* Find(std::uint32_t id) const;
    // The i-th listed identification, kNoDevice past the last.
    std::uint32_t ListedId(int i) const;
    // The i-th version code of an identification, -1 past the last.
    int VersionCode(std::uint32_t id, int i) const;
    // The name of an identification for a module edition; none unknown.
    const TDeviceEntry* Named(std::uint32_t id, int edition) const;
    // The match score (0 for a device of another module).
    int MatchScore(std::uint32_t id, int major, int minor) const;
};

}  // namespace qv
