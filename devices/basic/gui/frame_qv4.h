// The frame of the 03-D3-02 communicator: the page control "PageControlQV4"
// with the sheets of the general settings, the phone book (T1 to T8), the
// inputs and the outputs (counted from 1). Controls of the shared design
// that this device has no setting for stay invisible.
#pragma once

#include "devices/basic/gui/communicator_frame.h"
#include "devices/basic/qv4_module.h"

namespace qv {

class TFrameQV4 : public TCommunicatorFrame, public IQV4Frame {
public:
    explicit TFrameQV4(const TDeviceFrameServices& services);

    IModuleFrame* Frame() override { return Widget(); }
    // Every binding to its control by name, and the "Vše" boxes to their
    // columns' bytes.
    void Bind(const TQV4Bindings& bindings, VSetting* prefixEdit) override;
    // The group "GroupMsgSendOn" to the top left corner of its sheet.
    void AdjustLayout() override;

    // The published dock-drop handler of the page control.
    void PageControlQV4DockDrop(QObject* sender, QObject* source, int x, int y) { DockDrop(sender, source, x, y); }
};

}  // namespace qv
