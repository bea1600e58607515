// Validators: rules on bits that follow other settings. The crossing bits of
// a time window that spans the week end, and the rewriting of national
// phone numbers into international ones.
#pragma once

#include <cstdint>
#include <string>

#include "settings/byte_strings.h"
#include "settings/time_values.h"
#include "settings/values.h"

namespace qv {

// Keeps the masked bits of a byte set while a week window ends before it
// starts (it spans the week end), and clear otherwise.
class VSettingBitValidatorBypassOverSunday : public VSettingByteDependant {
public:
    VSettingBitValidatorBypassOverSunday(VSettingByte* value, std::uint8_t mask, VSVBA_4* start, VSVBA_4* stop)
        : VSettingByteDependant(value), Mask(mask), Start(start), Stop(stop) {}
    // The byte with the masked bits as the window asks.
    std::uint8_t GetViewValue() const override;
    bool SetViewValue(std::uint8_t /*value*/) override { return false; }
    bool ApplyConstraint() override;

private:
    std::uint8_t Mask;
    VSVBA_4* Start;
    VSVBA_4* Stop;
};

// While the bit is set, or always at the basic user level, rewrites a
// national phone number into the international form: the digits of the
// prefix (an international prefix such as "+420", its "+" skipped) before
// the number's digits, type of number $91. Without prefix digits nothing is
// rewritten: the number would lose its country.
class VValidatorNumToInternum : public VSettingBitDependant {
public:
    std::uint8_t GetViewValue() const override;
    bool SetViewValue(std::uint8_t /*value*/) override { return false; }

protected:
    VValidatorNumToInternum(VSettingBit* bit, VSettingVarByteArray* number, std::string prefix);
    // The prefix is the setting's text whenever the rule runs (the user may
    // change it while the configuration is open).
    VValidatorNumToInternum(VSettingBit* bit, VSettingVarByteArray* number, const VSettingVarByteArray* prefix);
    // Whether the rule applies now; the semi-octet values of the prefix.
    bool Active(std::string& prefixDigits) const;

    VSettingVarByteArray* Number;
    std::string Prefix;
    const VSettingVarByteArray* PrefixSetting = nullptr;
};

// On a number in the stored semi-octet form (every byte inverted, then 0).
class VValidatorNumToInternumPDU : public VValidatorNumToInternum {
public:
    VValidatorNumToInternumPDU(VSettingBit* bit, VSettingVarByteArray* number, std::string prefix)
        : VValidatorNumToInternum(bit, number, std::move(prefix)) {}
    VValidatorNumToInternumPDU(VSettingBit* bit, VSettingVarByteArray* number, const VSettingVarByteArray* prefix)
        : VValidatorNumToInternum(bit, number, prefix) {}
    bool ApplyConstraint() override;
};

// On a number in the hexadecimal digit text form (then 0).
class VValidatorNumToInternumOpen : public VValidatorNumToInternum {
public:
    VValidatorNumToInternumOpen(VSettingBit* bit, VSettingVarByteArray* number, std::string prefix)
        : VValidatorNumToInternum(bit, number, std::move(prefix)) {}
    VValidatorNumToInternumOpen(VSettingBit* bit, VSettingVarByteArray* number, const VSettingVarByteArray* prefix)
        : VValidatorNumToInternum(bit, number, prefix) {}
    bool ApplyConstraint() override;
    // Numbers of fewer digits stay as typed; 0 keeps the text form's own
    // rule, under which eight digits suffice.
    void SetMinimumDigits(int digits) { MinimumDigits = digits; }

private:
    int MinimumDigits = 0;
};

}  // namespace qv
