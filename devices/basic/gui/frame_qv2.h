// The frame of the 01-DA-0x communicators: the page control
// "PageControlQV2" with the sheets of the general settings, the phone book,
// the inputs and the outputs, and the hidden sheet of the analogue inputs
// these devices do not have.
#pragma once

#include "devices/basic/gui/communicator_frame.h"
#include "devices/basic/qv2_module.h"

namespace qv {

// The module's bindings take their controls by name while they are made.
class TFrameQV2 : public TCommunicatorFrame, public IQV2Frame {
public:
    explicit TFrameQV2(const TDeviceFrameServices& services);

    IModuleFrame* Frame() override { return Widget(); }
    TControlPtr<ICheckControl> Check(const std::string& name) override { return CheckControl(name); }
    TControlPtr<ITextControl> Text(const std::string& name) override { return TextControl(name); }
    TControlPtr<IComboControl> Combo(const std::string& name) override { return ComboControl(name); }

    // The published dock-drop handler of the page control.
    void PageControlQV2DockDrop(QObject* sender, QObject* source, int x, int y) { DockDrop(sender, source, x, y); }
};

}  // namespace qv
