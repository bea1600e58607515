// The settings of the 01-DA-0x communicators as the user sees them: one
// binding per value, its XML node in the "configuration" subtree and the
// constraints that keep the configuration consistent. The bindings are made
// without windows; a frame hands its controls over through IQV2Controls while
// they are made, or binds them later through the pointers kept here, which
// carry the names of the frame's controls.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "devices/basic/qv2_layout.h"
#include "settings/controls.h"

namespace qv {

class VOrvXmlNode;
class VSetting;
class VSettingBit2Check;
class VSettingByte2ButButEdit;
class VSettingByte2GroupCheck;
class VSettingByte2Tenths;
class VSettingByte2ValidityPeriod;
class VSVBA2TComboBox_SCA;
class VSVBA2TEdit;
class VSVBA_TelNumPDU2TEdit;

// The frame's controls by name ("CheckPINAuth", "EditPhoneNumber3",
// "CheckTelAcceptSMSAll"); a row control is asked for once per row and made
// by the frame from its template. None: the binding stays without a control.
class IQV2Controls {
public:
    virtual ~IQV2Controls() = default;
    virtual TControlPtr<ICheckControl> Check(const std::string& name) = 0;
    virtual TControlPtr<ITextControl> Text(const std::string& name) = 0;
    virtual TControlPtr<IComboControl> Combo(const std::string& name) = 0;
};

// Edit lengths the device takes.
inline constexpr int kQV2PinLength = 8;
inline constexpr int kQV2ScaLength = 57;
inline constexpr int kQV2PrefixLength = 99;

// A column of row check boxes shown as one three-state box.
struct TQV2GroupCheck {
    const char* Name;
    TQV2Option Byte;
    const char* Hint;  // Windows-1250
};
extern const std::array<TQV2GroupCheck, 8> kQV2GroupChecks;

struct TQV2Bindings {
    // General sheet.
    VSettingBit2Check* CheckNotAuth2 = nullptr;
    VSettingBit2Check* CheckStateToT0 = nullptr;
    VSettingBit2Check* CheckPINAuth = nullptr;
    VSettingByte2ValidityPeriod* EditVP = nullptr;
    // With the radio buttons RBtnSMSTriesFull and RBtnSMSTriesNumber.
    VSettingByte2ButButEdit* EditNrAttempts = nullptr;
    VSettingByte2Tenths* EditPulseTime = nullptr;
    VSettingBit2Check* CheckPowerSaveMode = nullptr;
    VSVBA2TEdit* EditStationName = nullptr;
    VSVBA2TEdit* EditPIN = nullptr;
    VSVBA2TComboBox_SCA* ComboSCA = nullptr;
    VSettingBit2Check* CheckNotAuthorized = nullptr;
    VSVBA2TEdit* EditNotAuthorized = nullptr;
    VSettingBit2Check* CheckMainPwrOff = nullptr;
    VSVBA2TEdit* EditACOffMsg = nullptr;
    VSettingBit2Check* CheckMainPwrOn = nullptr;
    VSVBA2TEdit* EditACOnMsg = nullptr;
    VSettingBit2Check* CheckSendOffMsg = nullptr;
    VSVBA2TEdit* EditOffMsg = nullptr;
    VSettingBit2Check* CheckSendOnMsg = nullptr;
    VSVBA2TEdit* EditOnMsg = nullptr;
    // The program-side bit "AllPhonesInternational" (default set) and its
    // check box, shown above the basic user level only.
    VSettingBit* AllPhonesInternational = nullptr;
    VSettingBit2Check* CheckAlwaysInterNumber = nullptr;

    // Phone rows T0..T7.
    std::array<VSVBA_TelNumPDU2TEdit*, kQV2Rows> EditPhoneNumber{};
    std::array<VSettingBit2Check*, kQV2Rows> CheckAcceptSMSfrom{};
    std::array<VSettingBit2Check*, kQV2Rows> CheckEventsTo{};
    std::array<VSVBA2TEdit*, kQV2Rows> EditPhonePrefix{};

    // Input rows.
    std::array<VSVBA2TEdit*, kQV2Rows> EditDinName{};
    std::array<VSVBA2TEdit*, kQV2Rows> EditDinStateL{};
    std::array<VSVBA2TEdit*, kQV2Rows> EditDinStateH{};
    std::array<VSettingBit2Check*, kQV2Rows> CheckDinMessLH{};
    std::array<VSVBA2TEdit*, kQV2Rows> EditDinMessLH{};
    std::array<VSettingBit2Check*, kQV2Rows> CheckDinMessHL{};
    std::array<VSVBA2TEdit*, kQV2Rows> EditDinMessHL{};
    std::array<VSettingBit2Check*, kQV2Rows> CheckDigInCpl{};
    std::array<VSettingBit2Check*, kQV2Rows> CheckDigInMent{};

    // Output rows.
    std::array<VSVBA2TEdit*, kQV2Rows> EditDoutName{};
    std::array<VSVBA2TEdit*, kQV2Rows> EditDoutStateL{};
    std::array<VSVBA2TEdit*, kQV2Rows> EditDoutStateH{};
    std::array<VSVBA2TEdit*, kQV2Rows> EditDoutPulse{};
    std::array<VSettingBit2Check*, kQV2Rows> CheckDigOutCpl{};
    std::array<VSettingBit2Check*, kQV2Rows> CheckDigOutMent{};

    // The "Vše" boxes, in the order of kQV2GroupChecks; made only when the
    // frame has the check box.
    std::array<VSettingByte2GroupCheck*, 8> GroupChecks{};

    // Every binding made, in the order made (for the module to register).
    std::vector<VSetting*> All;

    // Makes the bindings of `layout`'s values, their nodes below
    // `configuration` and their constraints. `keywords` are the words names
    // must not contain, `intlPrefix` the controller's international prefix;
    // `prefixEdit`, when there is one, is the controller's binding of that
    // prefix, bound to the frame's "EditInternationalPrefix".
    void Build(const TQV2Layout& layout, VSettingTop& settings, VOrvXmlNode& configuration,
               const std::vector<std::string>& keywords, const std::string& intlPrefix, VSetting* prefixEdit,
               IQV2Controls* controls);
};

}  // namespace qv
