// The frame "FrameQV4X" of the 07/08-D3-02 alarm communicators: the page
// control "PageControlQV4X" with the sheets of the general settings, the
// inputs (eight rows and the scroll bar "SBarDigIn"), the outputs, the
// temperature check with its scale and the bypass and quiet windows.
#pragma once

#include "devices/kit/gui/device_frame.h"

namespace qv {

extern const TFrameSpec kFrameQV4X;

}  // namespace qv
