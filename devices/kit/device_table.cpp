/*
 * Looks up device entries by identification and edition and scores firmware versions against an
 * entry's listed versions. Named does the lookup that Find, VersionCode and MatchScore rely on.
 */
#include "devices/kit/device_table.h"

namespace qv {

namespace {

bool Below(int major, int minor, const TVersionNumber& v) {
    // Strictly below: 2.5 is below 3.0 and 2.6, but not below 2.5.
    return major < v.Major || (major == v.Major && minor < v.Minor);
}

}  // namespace

int ListedVersionsScore(const TDeviceEntry& device, int major, int minor) {
    const TVersionList& v = device.Versions;
    // An entry with no versions scores 0, as if unknown.
    if (v.count == 0) return 0;
    if (Below(major, minor, v.Lowest())) return OlderScore(v.Lowest());
    // Only the major number decides "newer": with a highest version of 3.2, firmware 3.9 still
    // counts as supported.
    if (major > v.Highest().Major) return NewerScore(v.Highest());
    return kScoreSupported;
}

const TDeviceEntry* TDeviceTable::Find(std::uint32_t id) const { return Named(id, kAnyEdition); }

std::uint32_t TDeviceTable::ListedId(int i) const {
    if (i < 0) return kNoDevice;
    for (const TDeviceEntry& d : Devices) {
        // Counts only listed entries: for listed, unlisted, listed, i = 1 gives the third entry's
        // identification.
        if (d.Listed && i-- == 0) return d.Id;
    }
    return kNoDevice;
}

int TDeviceTable::VersionCode(std::uint32_t id, int i) const {
    const TDeviceEntry* d = Find(id);
    if (!d || !d->Listed || i < 0 || i >= d->Versions.count) return -1;
    const TVersionNumber& v = d->Versions.items[static_cast<std::size_t>(i)];
    // 2.10 gives 2 * 256 + 10 = 522; an unlisted entry gives -1.
    return v.Major * 256 + v.Minor;
}

const TDeviceEntry* TDeviceTable::Named(std::uint32_t id, int edition) const {
    // An exact identification before the three bytes alone; within either,
    // the entry of the edition before one for every edition.
    for (const bool exact : {true, false}) {
        // The second pass, matching a variant-free entry on the three bytes, runs only when
        // AnyVariant is set.
        if (!exact && !AnyVariant) break;
        const TDeviceEntry* any = nullptr;
        for (const TDeviceEntry& d : Devices) {
            const bool same = exact ? d.Id == id : IdVariant(d.Id) == 0 && d.Id == IdBytes(id);
            if (!same) continue;
            if (d.Edition == edition) return &d;
            // The first entry for every edition, or any entry when asking for every edition, is
            // kept as a fallback; an exact edition match returns at once.
            if ((edition == kAnyEdition || d.Edition == kAnyEdition) && !any) any = &d;
        }
        if (any) return any;
    }
    return nullptr;
}

int TDeviceTable::MatchScore(std::uint32_t id, int major, int minor) const {
    const TDeviceEntry* d = Find(id);
    // An unknown identification scores 0.
    return d ? Score(*d, major, minor) : 0;
}

}  // namespace qv
