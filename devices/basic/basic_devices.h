// The device modules of this library, for the composition root to register
// in the module table.
#pragma once

#include "devices/basic/analogue_ranges.h"

namespace qv {

class TModuleFactories;

// Registers "01DA0_123_01" (the 01-DA-0x communicators), "03__D3__02" and
// "08__D3__02" (the 07/08-D3-02 alarm communicators), "30__D3__82" (the
// terminal unit), "31__D3__82" (the DEDORU terminals), without frames. The
// analogue modules look for their range files in `ranges`.
void RegisterBasicDevices(TModuleFactories& factories, const TRangeFolders& ranges = {});

}  // namespace qv
