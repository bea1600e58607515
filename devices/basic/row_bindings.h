// The bindings the communicator modules of this library share: the rows of
// phones, inputs and outputs, the general texts and the control kinds the
// settings library binds only at creation. Every binding works without a
// control (values, constraints and XML); the frame binds its controls
// afterwards through BindControl. The fields are named as the frame's
// controls, row fields without their row number.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "settings/choice_bindings.h"
#include "settings/string_bindings.h"

namespace qv {

class VOrvXmlNode;
class VSettingBitByte;
class VSVBA_ZeltString;

inline constexpr int kRowCount = 8;

// An edit with its own maximum length, set again whenever a control is bound.
class TLimitedEdit : public VSVBA2TEdit {
public:
    TLimitedEdit(VSettingVarByteArray* value, int maxLength)
        : VSVBA2TEdit(value, nullptr), MaxLength(maxLength) {}
    void BindControl(TControlPtr<ITextControl> edit);

private:
    int MaxLength;
};

// The service-centre combo box, bound to its control after it was made.
class TScaComboBinding : public VSVBA2TComboBox_SCA {
public:
    static constexpr int kMaxLength = 57;
    explicit TScaComboBinding(VSettingVarByteArray* value) : VSVBA2TComboBox_SCA(value, nullptr) {}
    void BindControl(TControlPtr<IComboControl> combo);
};

// A "Vše" check box over a column of row check boxes: ticked when every bit
// of the byte is set, clear when none is, greyed otherwise; a click sets or
// clears the column. Bound to its control after it was made.
class TGroupCheckBinding : public VSettingByte2GroupCheck {
public:
    explicit TGroupCheckBinding(VSettingByte* value) : VSettingByte2GroupCheck(value, nullptr) {}
    void BindControl(TControlPtr<ICheckControl> checkBox);
};

// A check box whose hint is a text of section "EEPROM" with the row's number.
struct THint {
    const char* Key;
    const char* Default;
};

struct TPhoneRow {
    VSVBA2TEdit* EditPhoneNumber = nullptr;
    VSettingBit2Check* CheckAcceptSMSfrom = nullptr;
    VSettingBit2Check* CheckEventsTo = nullptr;
    VSVBA2TEdit* EditPhonePrefix = nullptr;  // none on devices without message prefixes
};

struct TDinRow {
    VSVBA2TEdit* EditDinName = nullptr;
    VSVBA2TEdit* EditDinStateL = nullptr;
    VSVBA2TEdit* EditDinStateH = nullptr;
    VSettingBit2Check* CheckDinMessLH = nullptr;
    VSVBA2TEdit* EditDinMessLH = nullptr;
    VSettingBit2Check* CheckDinMessHL = nullptr;
    VSVBA2TEdit* EditDinMessHL = nullptr;
    VSettingBit2Check* CheckDigInCpl = nullptr;
    VSettingBit2Check* CheckDigInMent = nullptr;
};

struct TDoutRow {
    VSVBA2TEdit* EditDoutName = nullptr;
    VSVBA2TEdit* EditDoutStateL = nullptr;
    VSVBA2TEdit* EditDoutStateH = nullptr;
    VSVBA2TEdit* EditDoutPulse = nullptr;  // none on devices without pulse commands
    VSettingBit2Check* CheckDigOutCpl = nullptr;
    VSettingBit2Check* CheckDigOutMent = nullptr;
};

using TTextColumn = std::array<VSVBA_ZeltString*, kRowCount>;

// Where the input rows keep their values, and the hint of the named-in-state
// check (its key differs between devices).
struct TDinStorage {
    const TTextColumn* Names = nullptr;
    const TTextColumn* StateL = nullptr;
    const TTextColumn* StateH = nullptr;
    const TTextColumn* MessLH = nullptr;
    const TTextColumn* MessHL = nullptr;
    VSettingBitByte* LH = nullptr;
    VSettingBitByte* HL = nullptr;
    VSettingBitByte* Negate = nullptr;
    VSettingBitByte* InState = nullptr;
    THint InStateHint{};
};

struct TDoutStorage {
    const TTextColumn* Names = nullptr;
    const TTextColumn* StateL = nullptr;
    const TTextColumn* StateH = nullptr;
    const TTextColumn* Pulse = nullptr;  // none: no pulse commands
    VSettingBitByte* Negate = nullptr;
    VSettingBitByte* InState = nullptr;
    THint NegateHint{};
    THint InStateHint{};
};

// A keyed list element of the XML tree: `name` below `parent`, its children
// told apart by their attribute "name".
VOrvXmlNode* KeyedList(VOrvXmlNode& parent, const char* name);
// A row element of such a list.
VOrvXmlNode* KeyedRow(VOrvXmlNode& list, const char* name, const std::string& key);

// A text edit with its XML node below `parent`; `text` gets no constraint.
VSVBA2TEdit* BindText(VSVBA_ZeltString* text, VOrvXmlNode& parent, const char* node);
// A text edit whose text loses the character 0 (and folds the characters
// from $80), as every message text.
VSVBA2TEdit* BindMessageText(VSVBA_ZeltString* text, VOrvXmlNode& parent, const char* node);
// A check box with its XML node below `parent`.
VSettingBit2Check* BindCheck(VSettingBit* bit, VOrvXmlNode& parent, const char* node, THint hint = {},
                             int number = 0);

// The eight input rows below "DigitalInputs" ("DigitalInput" name 1 to 8),
// hint channel i; names lose the reserved words.
std::array<TDinRow, kRowCount> BindDinRows(const TDinStorage& s, VOrvXmlNode& inputs,
                                           const std::vector<std::string>& reservedWords);
// The eight output rows below "DigitalOutputs" ("DigitalOutput" name 1 to 8),
// hint channel i; names lose the reserved words and spaces, state names and
// pulse commands their spaces, and neither of a row's state names (nor its
// pulse command) begins another. BindDoutNamesApart keeps the names from
// beginning one another; the builder makes it after the rows.
std::array<TDoutRow, kRowCount> BindDoutRows(const TDoutStorage& s, VOrvXmlNode& outputs,
                                             const std::vector<std::string>& reservedWords);
void BindDoutNamesApart(const TTextColumn& names);

}  // namespace qv
