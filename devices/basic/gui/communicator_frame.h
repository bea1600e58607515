// The frames of the communicators (01-DA-0x, 03-D3-02) share one design:
// a sheet of general settings of their own, and the phone book, input and
// output sheets with their row templates, eight cloned rows each and the
// "Vše" group checks. A device without message prefixes or pulse commands
// keeps those columns invisible.
#pragma once

#include <cstddef>

#include "devices/basic/gui/frame_base.h"

namespace qv {

class VSetting;
struct TDinRow;
struct TDoutRow;
struct TPhoneRow;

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

    // Binds row `row`'s controls to a row's bindings (the ones it has).
    void BindRow(const TPhoneRow& bindings, int row) const;
    void BindRow(const TDinRow& bindings, int row) const;
    void BindRow(const TDoutRow& bindings, int row) const;
    // The controller's binding of the international prefix to
    // "EditInternationalPrefix" (nothing without one).
    void BindPrefixEdit(VSetting* prefixEdit) const;
};

}  // namespace qv
