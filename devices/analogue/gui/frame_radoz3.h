// The frame "FrameRADOZ3" of the analogue-input unit 19-D3-82: the page
// control "PageControlRADOZ3" with the general settings, the phone book
// (1.x, 2.x) or the global user list in a tree with its three buttons
// (3.x), the messages with their users' buttons (3.x), the counter, the
// inputs, the outputs and the analogue inputs over the five coloured bands
// of their states, headed by turned labels. Which rows, columns and sheets a
// device has is decided when it is built.
#pragma once

#include <QPointer>

#include "devices/analogue/radoz3_module.h"
#include "devices/kit/gui/device_frame.h"

class QTreeView;

namespace qv {

class VGlobalUserList2VTV;

extern const TFrameSpec kFrameRADOZ3;
// Tables the reduced frame of the customer variant shares: the general
// sheet, the phone book, and the output rows with their headings (without
// output 1's single pulse length).
extern const std::span<const TControlSpec> kR3GeneralControls;
extern const std::span<const TControlSpec> kR3NumbersControls;
extern const std::span<const TControlSpec> kR3OutputRowControls;

class TFrameRADOZ3 : public TDeviceFrame, public IRadoz3Frame {
public:
    explicit TFrameRADOZ3(const TDeviceFrameServices& services);
    ~TFrameRADOZ3() override;

    void BindGlobalUsers(VGlobalUserList* users) override;
    QTreeView* UserTree() const { return tree_.data(); }
    // The tree's binding while a 3.x configuration is plugged.
    VGlobalUserList2VTV* UserTreeBinding() const { return users_; }

private:
    QPointer<QTreeView> tree_;
    VGlobalUserList2VTV* users_ = nullptr;
};

}  // namespace qv
