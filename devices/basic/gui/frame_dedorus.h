// The frame of the DEDORU terminals (31-D3-82, 32-D3-82).
#pragma once

#include "devices/kit/gui/device_frame.h"

namespace qv {

extern const TFrameSpec kFrameDEDORUs;

}  // namespace qv
