// The device modules of the basic library with their frames, for the
// composition root of a program with windows (in place of
// RegisterBasicDevices, whose modules build no frame).
#pragma once

#include "devices/kit/gui/device_frame.h"

namespace qv {

class TModuleFactories;

// Registers "01DA0_123_01", "03__D3__02", "08__D3__02" and "31__D3__82";
// every frame they build docks the services' terminal.
void RegisterBasicDevicesGui(TModuleFactories& factories, const TDeviceFrameServices& services);

}  // namespace qv
