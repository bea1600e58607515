// The frame "FrameHolvik" of the customer variant 23-D3-82: the page control
// "PageControlHolvik" with the general settings, the outputs (each with its
// pulse length), three analogue rows (the mention check and the name), the
// one message option and, for 1.x and 2.x, the phone book.
#pragma once

#include "devices/kit/gui/device_frame.h"

namespace qv {

extern const TFrameSpec kFrameHolvik;

class TFrameHolvik : public TDeviceFrame {
public:
    explicit TFrameHolvik(const TDeviceFrameServices& services);
};

}  // namespace qv
