// The frames of the communicators (01-DA-0x, 03-D3-02) share one design:
// a sheet of general settings of their own, and the phone book, input and
// output sheets with their row templates. The rows a device has come from
// its row specifications; a column the device lacks keeps its template
// (and, in the frame's list of hidden controls, its heading) invisible.
#pragma once

#include <span>

#include "devices/kit/gui/device_frame.h"

namespace qv {

extern const std::span<const TControlSpec> kNumbersSheet;
extern const std::span<const TControlSpec> kInputsSheet;
extern const std::span<const TControlSpec> kOutputsSheet;
// The sheet of the analogue inputs, which these devices do not have.
extern const std::span<const TControlSpec> kAnalogueSheet;

}  // namespace qv

namespace qv {

// The frames of the 01-DA-0x communicators and of the 03-D3-02 communicator.
extern const TFrameSpec kFrameQV2;
extern const TFrameSpec kFrameQV4;

}  // namespace qv
