// The frames of the communicators (01-DA-0x, 03-D3-02) share one design:
// a sheet of general settings of their own, and the phone book, input and
// output sheets with their row templates, eight cloned rows each and the
// "Vše" group checks. A device without message prefixes or pulse commands
// keeps those columns invisible.
#pragma once

#include <cstddef>

#include "devices/basic/gui/frame_base.h"

namespace qv {

struct TCommunicatorDesign {
    const char* FrameName;
    const char* PageControlName;
    // The general sheet's controls.
    const TControlSpec* General;
    std::size_t GeneralCount;
    // What the first row's labels read (0 or 1).
    int RowBase;
    bool Prefixes;
    bool Pulses;
    // The analogue-input sheet, kept hidden.
    bool AnalogueSheet;
};

class TCommunicatorFrame : public TDeviceFrame {
protected:
    TCommunicatorFrame(const TDeviceFrameServices& services, const TCommunicatorDesign& design);
};

}  // namespace qv
