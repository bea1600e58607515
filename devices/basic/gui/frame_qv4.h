// The frame of the 03-D3-02 communicator: the page control "PageControlQV4"
// with the sheets of the general settings, the phone book (T1 to T8), the
// inputs and the outputs (counted from 1). Controls of the shared design
// that this device has no setting for stay invisible.
#pragma once

#include "devices/basic/gui/communicator_frame.h"

namespace qv {

class TFrameQV4 : public TCommunicatorFrame {
public:
    explicit TFrameQV4(const TDeviceFrameServices& services);

    // The group "GroupMsgSendOn" to the top left corner of its sheet.
    void AdjustLayout();

    // The published dock-drop handler of the page control.
    void PageControlQV4DockDrop(QObject* sender, QObject* source, int x, int y) { DockDrop(sender, source, x, y); }
};

}  // namespace qv
