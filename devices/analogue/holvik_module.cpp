/*
 * Derives the 23-D3-82 specifications by copying each 19-D3-82 line spec and replacing its table
 * entry, version selector, configuration name and factory. HolvikSpecFor maps a firmware major to
 * one of the three copies. MakeHolvik and HolvikModuleMaker both build
 * VPluggedMemoryMap23__D3__82, which passes true to the RADOZ3 base and chooses its own range
 * files.
 */
#include "devices/analogue/holvik_module.h"

#include <memory>
#include <utility>

#include "devices/analogue/radoz3_layout.h"
#include "devices/analogue/radoz3_layout_v3.h"

namespace qv {
namespace {

// The new-configuration menu offers 1.7 and 2.0; 3.x is built when a device
// has it.
constexpr TDeviceEntry kHolvikDevices[] = {
    {kHolvikId, "RADOZ3 HOLVIK", {{1, 7}, {2, 0}}},
    {kHolvikId, "MV 36 TQ-2", {{1, 7}, {2, 0}}, false, 1},
};

// The id and minor are ignored: major 1 gives the 1.x spec, 3 the 3.x spec, and any other, such as
// 0 or 4, the 2.x spec.
const TModuleSpec* HolvikSpecFor(std::uint32_t, int major, int) {
    if (major == 1) return &kHolvikModuleV1;
    if (major == 3) return &kHolvikModuleV3;
    return &kHolvikModuleV2;
}

std::unique_ptr<VDeviceModule> MakeHolvik(IDeviceController& owner, int edition, const TModuleSpec& spec,
                                          TDeviceFrameMaker frameMaker) {
    // Built without range folders; HolvikModuleMaker passes them.
    return std::make_unique<VPluggedMemoryMap23__D3__82>(owner, edition, spec, std::move(frameMaker));
}

// The 19-D3-82 line's specification under this identification and name.
TModuleSpec HolvikSpec(const TModuleSpec& line) {
    TModuleSpec spec = line;
    spec.Table = {"23__D3__82", kHolvikDevices, R3Score};
    spec.ForVersion = HolvikSpecFor;
    spec.ConfigName = "RADOZ3 HOLVIK";
    spec.MakeModule = MakeHolvik;
    return spec;
}

}  // namespace

const TModuleSpec kHolvikModuleV1 = HolvikSpec(kR3ModuleV1);
const TModuleSpec kHolvikModuleV2 = HolvikSpec(kR3ModuleV2);
const TModuleSpec kHolvikModuleV3 = HolvikSpec(kR3ModuleV3);
// Any of them serves; the version picks the one a build uses.
const TModuleSpec kModule23D382 = HolvikSpec(kR3ModuleV2);

VPluggedMemoryMap23__D3__82::VPluggedMemoryMap23__D3__82(IDeviceController& owner, int edition,
                                                         const TModuleSpec& spec, TFrameMaker frameMaker,
                                                         TRangeFolders ranges)
    : VPluggedMemoryMapRadoz3(owner, edition, spec, std::move(frameMaker), std::move(ranges), true) {}

const TRangeFileSpec& VPluggedMemoryMap23__D3__82::RangeFile(TR3Variant variant) const {
    // Only the word variant before 3.x uses the word file; a 3.x build takes the byte file
    // whatever its variant.
    return variant == TR3Variant::Words && !IsV3() ? kRanges23D382w : kRanges23D382;
}

TModuleMaker HolvikModuleMaker(TRangeFolders ranges) {
    return [ranges](IDeviceController& owner, int edition, const TModuleSpec& spec,
                    TDeviceFrameMaker frameMaker) -> std::unique_ptr<VDeviceModule> {
        // Each module gets a copy of the folders captured by the maker.
        return std::make_unique<VPluggedMemoryMap23__D3__82>(owner, edition, spec, std::move(frameMaker), ranges);
    };
}

}  // namespace qv
