/*
 * Builds the settings bindings of the communicator rows before any control exists. Each helper
 * makes a binding dependant on its value, hangs an XML node below the given parent and adds the
 * value's constraints, and the row builders repeat this for eight keyed rows. The three
 * BindControl methods attach a control later and push its length, visibility and current value to
 * it. The output rows need BindDoutNamesApart to be called afterwards with the same name column.
 */
#include "devices/basic/row_bindings.h"

#include "core/xml_tree.h"
#include "settings/byte_strings.h"
#include "settings/constraints.h"
#include "settings/values.h"

namespace qv {

// The base call replaces the control, so the maximum length is applied after it; a null control is
// left alone.
void TLimitedEdit::BindControl(TControlPtr<ITextControl> edit) {
    VSVBA2TEdit::BindControl(std::move(edit));
    if (Control) Control->SetMaxLength(MaxLength);
}

void TScaComboBinding::BindControl(TControlPtr<IComboControl> combo) {
    LetGo();
    TakeOver(std::move(combo));
    // Binding a null control only releases the earlier one.
    if (!Control) return;
    Control->SetMaxLength(kMaxLength);
    Control->SetVisible(true);
    Control->SetEnabled(true);
    // The value is shown only after length, visibility and enabling are set, and the colour is
    // applied last.
    UpdateView();
    ApplyColor();
}

void TGroupCheckBinding::BindControl(TControlPtr<ICheckControl> checkBox) {
    LetGo();
    TakeOver(std::move(checkBox));
    // As with the combo box, a null control only releases the earlier one; the check is made
    // visible before its state is drawn.
    if (!Control) return;
    Control->SetVisible(true);
    UpdateView();
    ApplyColor();
}

VOrvXmlNode* KeyedList(VOrvXmlNode& parent, const char* name) {
    VOrvXmlNode* list = parent.AddChild(name);
    // Children of this list are told apart by the "name" attribute that KeyedRow fills.
    list->SetKeyAttribute("name");
    return list;
}

VOrvXmlNode* KeyedRow(VOrvXmlNode& list, const char* name, const std::string& key) {
    VOrvXmlNode* row = list.AddChild(name);
    // The row builders pass the row's number as text, "1" to "8".
    row->SetAttributeStr("name", key);
    return row;
}

VSVBA2TEdit* BindText(VSVBA_ZeltString* text, VOrvXmlNode& parent, const char* node) {
    // The binding starts without a control; the frame binds one later through BindControl.
    auto* edit = text->MakeDependant<VSVBA2TEdit>(nullptr);
    edit->SetXmlNode(parent.AddChild(node));
    return edit;
}

VSVBA2TEdit* BindMessageText(VSVBA_ZeltString* text, VOrvXmlNode& parent, const char* node) {
    VSVBA2TEdit* edit = BindText(text, parent, node);
    // The constraint hangs on the text value itself, beside the edit made above.
    text->MakeDependant<VSVBA_ConstraintSubChar>('\0');
    return edit;
}

VSettingBit2Check* BindCheck(VSettingBit* bit, VOrvXmlNode& parent, const char* node, THint hint, int number) {
    // A hint left at THint{} has a null key and default, which are passed as empty strings;
    // `number` is the channel the hint text gets, 0-based in the row builders.
    auto* check = bit->MakeDependant<VSettingBit2Check>(nullptr, hint.Key ? hint.Key : "",
                                                        hint.Default ? hint.Default : "", number);
    check->SetXmlNode(parent.AddChild(node));
    return check;
}

std::array<TDinRow, kRowCount> BindDinRows(const TDinStorage& s, VOrvXmlNode& inputs,
                                           const std::vector<std::string>& reservedWords) {
    static constexpr THint kLH{"HintDigInLH", "Dig. vstup %1 L->H"};
    static constexpr THint kHL{"HintDigInHL", "Dig. vstup %1 H->L"};
    static constexpr THint kNegate{"HintDigInCpl", "Negovat dig. vstup %1"};
    std::array<TDinRow, kRowCount> rows;
    // Row i (0 .. 7) is keyed i + 1 in the XML but passes hint number i, so the row keyed "3"
    // gives its checks 2.
    for (int i = 0; i < kRowCount; ++i) {
        const auto at = static_cast<size_t>(i);
        TDinRow& r = rows[at];
        VOrvXmlNode& row = *KeyedRow(inputs, "DigitalInput", std::to_string(i + 1));
        VSVBA_ZeltString* name = (*s.Names)[at];
        r.EditDinName = BindText(name, row, "Name");
        // Unlike the state and message texts, names also lose the reserved words, before the
        // character 0.
        name->MakeDependant<VSVBA_ConstraintSubstrIC>(reservedWords);
        name->MakeDependant<VSVBA_ConstraintSubChar>('\0');
        r.EditDinStateL = BindMessageText((*s.StateL)[at], row, "StateL");
        r.EditDinStateH = BindMessageText((*s.StateH)[at], row, "StateH");
        r.CheckDinMessLH = BindCheck(s.LH->GetBit(i), row, "SendOnTransitionLH", kLH, i);
        r.EditDinMessLH = BindMessageText((*s.MessLH)[at], row, "TextOnTransitionLH");
        r.CheckDinMessHL = BindCheck(s.HL->GetBit(i), row, "SendOnTransitionHL", kHL, i);
        r.EditDinMessHL = BindMessageText((*s.MessHL)[at], row, "TextOnTransitionHL");
        r.CheckDigInCpl = BindCheck(s.Negate->GetBit(i), row, "Negate", kNegate, i);
        r.CheckDigInMent = BindCheck(s.InState->GetBit(i), row, "InStateMessage", s.InStateHint, i);
    }
    return rows;
}

std::array<TDoutRow, kRowCount> BindDoutRows(const TDoutStorage& s, VOrvXmlNode& outputs,
                                             const std::vector<std::string>& reservedWords) {
    std::array<TDoutRow, kRowCount> rows;
    // Spaces end a word in a command message: these names lose them.
    auto spaceless = [](VSVBA_ZeltString* text, VOrvXmlNode& row, const char* node) {
        VSVBA2TEdit* edit = BindText(text, row, node);
        text->MakeDependant<VSVBA_ConstraintSubChar>(' ');
        return edit;
    };
    for (int i = 0; i < kRowCount; ++i) {
        const auto at = static_cast<size_t>(i);
        TDoutRow& r = rows[at];
        VOrvXmlNode& row = *KeyedRow(outputs, "DigitalOutput", std::to_string(i + 1));
        VSVBA_ZeltString* name = (*s.Names)[at];
        VSVBA_ZeltString* stateL = (*s.StateL)[at];
        VSVBA_ZeltString* stateH = (*s.StateH)[at];
        r.EditDoutName = BindText(name, row, "Name");
        name->MakeDependant<VSVBA_ConstraintSubstrIC>(reservedWords);
        name->MakeDependant<VSVBA_ConstraintSubChar>(' ');
        r.EditDoutStateL = spaceless(stateL, row, "StateL");
        r.EditDoutStateH = spaceless(stateH, row, "StateH");
        // Only the high state carries the prefix constraint, against the low state of the same
        // row.
        stateH->MakeDependant<VSVBA_ConstraintDifPref>(stateL);
        // Devices without pulse commands leave Pulse null, and the row's EditDoutPulse then stays
        // nullptr.
        if (s.Pulse) {
            VSVBA_ZeltString* pulse = (*s.Pulse)[at];
            r.EditDoutPulse = spaceless(pulse, row, "Impulse");
            // The pulse command is checked against both state names of its row.
            pulse->MakeDependant<VSVBA_ConstraintDifPref>(stateL);
            pulse->MakeDependant<VSVBA_ConstraintDifPref>(stateH);
        }
        r.CheckDigOutCpl = BindCheck(s.Negate->GetBit(i), row, "Negate", s.NegateHint, i);
        r.CheckDigOutMent = BindCheck(s.InState->GetBit(i), row, "InStateMessage", s.InStateHint, i);
    }
    return rows;
}

void BindDoutNamesApart(const TTextColumn& names) {
    // The column is copied as base-class pointers; each name's constraint gets all eight names,
    // itself included.
    const std::vector<VSettingVarByteArray*> all(names.begin(), names.end());
    for (VSVBA_ZeltString* name : names) name->MakeDependant<VSVBA_ConstraintDifPrefX>(all);
}

}  // namespace qv
