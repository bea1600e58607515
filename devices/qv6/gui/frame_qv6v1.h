// The frame of the QV6 with firmware 1.x, and the module's registration for
// a program with windows.
#pragma once

#include "devices/kit/gui/device_frame.h"

namespace qv {

class TModuleFactories;

// The frame "FrameQV6": the page control "PageControlQV6" with the general
// page, the phone book (T1 to T8), the inputs, the hidden page of virtual
// inputs and the outputs.
extern const TFrameSpec kFrameQV6;

// Registers "A0__D3__02" with its frame and texts; its frames dock the
// services' terminal.
void RegisterQv6V1DevicesGui(TModuleFactories& factories, const TDeviceFrameServices& services);

}  // namespace qv
