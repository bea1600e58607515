// The device modules of the analogue-input units, for the composition root
// to register in the module table.
#pragma once

#include "devices/basic/analogue_ranges.h"

namespace qv {

class TModuleFactories;

// Registers "19__D3__82" (the analogue-input unit 19-D3-82) without a frame;
// its range files are looked for in `ranges`.
void RegisterAnalogueDevices(TModuleFactories& factories, const TRangeFolders& ranges = {});

}  // namespace qv
