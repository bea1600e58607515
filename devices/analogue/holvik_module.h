// The customer variant 23-D3-82 ("RADOZ3 HOLVIK") of the analogue-input unit
// 19-D3-82: the same memory of all three firmware lines (radoz3_layout.h,
// radoz3_layout_v3.h) behind a reduced frame. Only the "state to T1" option
// is shown; the other option bits, byte B and the validity period are
// written back as read. Inputs and counters keep their settings and file
// elements but have no rows; every output shows its own pulse length; the
// analogue sheet has rows for three inputs only; the four message texts are
// kept but neither edited nor saved; 3.x users come from the device or the
// file only. The range files are looked for in the working directory.
#pragma once

#include <cstdint>

#include "devices/analogue/radoz3_module.h"

namespace qv {

inline constexpr std::uint32_t kHolvikId = 0x23D382;

// The module as the program registers it, and the specification of each
// firmware line it builds.
extern const TModuleSpec kModule23D382;
extern const TModuleSpec kHolvikModuleV1;
extern const TModuleSpec kHolvikModuleV2;
extern const TModuleSpec kHolvikModuleV3;

class VPluggedMemoryMap23__D3__82 : public VPluggedMemoryMapRadoz3 {
public:
    VPluggedMemoryMap23__D3__82(IDeviceController& owner, int edition, const TModuleSpec& spec,
                                TFrameMaker frameMaker, TRangeFolders ranges = {});

    // "Cf23D382.cfg" (byte levels, also 3.x) or "Cf23D382w.cfg" (2.x words).
    const TRangeFileSpec& RangeFile(TR3Variant variant) const override;
};

// Makes the module with the range folders the composition root gives.
TModuleMaker HolvikModuleMaker(TRangeFolders ranges);

}  // namespace qv
