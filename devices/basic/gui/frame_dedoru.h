// The frame "FrameDEDORU" of the 30-D3-82 terminal unit: the page control
// "PageControlDEDORU" with the general settings, the phone book, the inputs
// (eight rows and the scroll bar "SBarDigIn"), the outputs (five rows
// shown), the analogue inputs (nine rows over coloured zones, with turned
// column headings and a details button a row) and the messages.
#pragma once

#include "devices/kit/gui/device_frame.h"

namespace qv {

extern const TFrameSpec kFrameDEDORU;

}  // namespace qv
