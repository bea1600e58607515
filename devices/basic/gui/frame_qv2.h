// The frame of the 01-DA-0x communicators: the page control
// "PageControlQV2" with the sheets of the general settings, the phone book,
// the inputs and the outputs, and the hidden sheet of the analogue inputs
// these devices do not have.
#pragma once

#include "devices/basic/gui/communicator_frame.h"

namespace qv {

class TFrameQV2 : public TCommunicatorFrame {
public:
    explicit TFrameQV2(const TDeviceFrameServices& services);

    // The published dock-drop handler of the page control.
    void PageControlQV2DockDrop(QObject* sender, QObject* source, int x, int y) { DockDrop(sender, source, x, y); }
};

}  // namespace qv
