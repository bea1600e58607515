// The device modules of the analogue library with their frames, for the
// composition root of a program with windows (in place of
// RegisterAnalogueDevices, whose modules build no frame).
#pragma once

#include "devices/basic/analogue_ranges.h"
#include "devices/kit/gui/device_frame.h"

namespace qv {

class TModuleFactories;

// Registers "19__D3__82"; every frame it builds docks the services'
// terminal. Range files are looked for in `ranges`.
void RegisterAnalogueDevicesGui(TModuleFactories& factories, const TDeviceFrameServices& services,
                                const TRangeFolders& ranges = {});

}  // namespace qv
