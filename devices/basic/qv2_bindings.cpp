/*
 * Builds, through TQV2Builder, the bindings between the values of a TQV2Layout and the frame's
 * controls. Each binding is made as a dependant of its value, recorded in All by Keep and, except
 * the group checks, given a node in the configuration subtree; text values also get constraints,
 * which are not recorded. Build goes general options, phones, init strings, inputs, outputs, and
 * the order of the AddChild calls fixes the order of sibling nodes. With no IQV2Controls every
 * lookup gives null and the bindings stay without controls; the group checks are then not made at
 * all.
 */
#include "devices/basic/qv2_bindings.h"

#include "core/xml_tree.h"
#include "settings/byte_strings.h"
#include "settings/choice_bindings.h"
#include "settings/constraints.h"
#include "settings/edit_bindings.h"
#include "settings/string_bindings.h"
#include "settings/validators.h"
#include "settings/values.h"

namespace qv {

// Build slices this table by index with GroupChecks(0, 2), (2, 4) and (6, 2): phone columns, then
// input columns, then output columns; an entry's index is also its slot in
// TQV2Bindings::GroupChecks, so reordering it moves boxes between sheets.
const std::array<TQV2GroupCheck, 8> kQV2GroupChecks = {{
    {"CheckTelAcceptSMSAll", qv2AcceptCommands, "Ze v\x9A" "ech telefonn\xED" "ch \xE8\xEDsel"},
    {"CheckTelSendEventsAll", qv2SendEvents, "Odes\xEDlat ud\xE1losti na v\x9A" "echna \xE8\xEDsla"},
    {"CheckDinLHAll", qv2DinLH, "V\x9A" "echny vstupy p\xF8i L->H"},
    {"CheckDinHLAll", qv2DinHL, "V\x9A" "echny vstupy p\xF8i H->L"},
    {"CheckDinCplAll", qv2DinNegate, "Negovat v\x9A" "echny vstupy"},
    {"CheckDinMentionAll", qv2DinInState, "Uv\xE1" "d\xECt v\x9A" "echny vstupy"},
    {"CheckDoutCplAll", qv2DoutNegate, "Negovat v\x9A" "echny v\xFDstupy"},
    {"CheckDoutMentionAll", qv2DoutInState, "Uv\xE1" "d\xECt v\x9A" "echny v\xFDstupy"},
}};

namespace {

// The one-character NUL string, built with the count-and-char constructor because a "\0" literal
// would give an empty std::string; it is the character set passed for the station name.
const std::string kNul(1, '\0');

// Row("EditDinName", 3) gives "EditDinName3", the name a row control is asked for by.
std::string Row(const char* pattern, int i) { return pattern + std::to_string(i); }

// Makes the bindings in the order that fixes the order of the XML nodes.
class TQV2Builder {
public:
    TQV2Builder(TQV2Bindings& b, const TQV2Layout& layout, IQV2Controls* controls)
        : b_(b), layout_(layout), controls_(controls) {}

    // Without an IQV2Controls each of these returns null, so the binding is made with no control.
    TControlPtr<ICheckControl> Check(const std::string& name) { return controls_ ? controls_->Check(name) : nullptr; }
    TControlPtr<ITextControl> Text(const std::string& name) { return controls_ ? controls_->Text(name) : nullptr; }
    TControlPtr<IComboControl> Combo(const std::string& name) { return controls_ ? controls_->Combo(name) : nullptr; }

    // Records the binding in All in creation order and hands it back, so a call can be wrapped in
    // place.
    template <typename T>
    T* Keep(T* binding) {
        b_.All.push_back(binding);
        return binding;
    }

    // A check box of the general part: the frame's own caption and hint.
    VSettingBit2Check* GeneralCheck(VSettingBit* bit, const char* control, VOrvXmlNode* parent, const char* node) {
        // Passes an empty hint key and default and -1 where RowCheck passes its row's hint and
        // index.
        auto* check = Keep(bit->MakeDependant<VSettingBit2Check>(Check(control), "", "", -1));
        check->SetXmlNode(parent->AddChild(node));
        return check;
    }
    // A row check box with the hint of its row.
    VSettingBit2Check* RowCheck(TQV2Option byte, int i, const char* control, const char* hintKey,
                                const char* hintDefault, VOrvXmlNode* row, const char* node) {
        auto* check = Keep(layout_.Bit(byte, i)->MakeDependant<VSettingBit2Check>(Check(Row(control, i)), hintKey,
                                                                                  hintDefault, i));
        check->SetXmlNode(row->AddChild(node));
        return check;
    }
    VSVBA2TEdit* Edit(VSettingVarByteArray* value, const std::string& control, VOrvXmlNode* parent, const char* node,
                      int maxLength = 0) {
        auto* edit = Keep(value->MakeDependant<VSVBA2TEdit>(Text(control)));
        // maxLength 0 leaves the length alone, and the limit is set only when a control is bound.
        if (maxLength > 0 && edit->GetControl()) edit->GetControl()->SetMaxLength(maxLength);
        edit->SetXmlNode(parent->AddChild(node));
        return edit;
    }
    // An event text and the bit that sends it.
    void Event(TQV2Option byte, int bit, const char* check, const char* sendNode, TQV2Init text, const char* edit,
               const char* textNode, VOrvXmlNode* inits, VSettingBit2Check*& checkOut, VSVBA2TEdit*& editOut) {
        // The send bit's node is added before the text's node, so each event's pair keeps that
        // order under "InitStrings".
        checkOut = GeneralCheck(layout_.Bit(byte, bit), check, inits, sendNode);
        editOut = Edit(layout_.Inits[text], edit, inits, textNode);
        NoNul(layout_.Inits[text]);
    }
    // Like the space constraints of the output texts, this takes the NUL character out of the
    // value; it is not passed to Keep, so it is not in All.
    void NoNul(VSettingVarByteArray* value) { value->MakeDependant<VSVBA_ConstraintSubChar>('\0'); }
    void GroupChecks(size_t first, size_t count) {
        for (size_t g = first; g < first + count; ++g) {
            const TQV2GroupCheck& group = kQV2GroupChecks[g];
            // Entries the frame has no box for are skipped, leaving their slot in GroupChecks
            // null.
            TControlPtr<ICheckControl> box = Check(group.Name);
            if (!box) continue;
            // The hint is set before the box is moved into its binding, while box still holds it.
            box->SetHint(group.Hint);
            b_.GroupChecks[g] = Keep(layout_.Option(group.Byte)->MakeDependant<VSettingByte2GroupCheck>(std::move(box)));
        }
    }

    TQV2Bindings& b_;
    const TQV2Layout& layout_;
    IQV2Controls* controls_;
};

}  // namespace

void TQV2Bindings::Build(const TQV2Layout& layout, VSettingTop& settings, VOrvXmlNode& configuration,
                         const std::vector<std::string>& keywords, const std::string& intlPrefix,
                         VSetting* prefixEdit, IQV2Controls* controls) {
    TQV2Builder m(*this, layout, controls);
    // L(byte, bit) is shorthand for the layout's bit object, e.g. L(qv2FlagsA, 7) for the PIN
    // check.
    const auto L = [&](TQV2Option byte, int bit) { return layout.Bit(byte, bit); };

    // The option bytes.
    VOrvXmlNode* general = configuration.AddChild("General");
    // qv2FlagsA bits 0, 5 and 7 are plain checks here; bit 6 is the send bit of the not-authorized
    // event further down.
    CheckNotAuth2 = m.GeneralCheck(L(qv2FlagsA, 0), "CheckNotAuth2", general, "SendNotAuthToT0");
    CheckStateToT0 = m.GeneralCheck(L(qv2FlagsA, 5), "CheckStateToT0", general, "SendStateToT0");
    CheckPINAuth = m.GeneralCheck(L(qv2FlagsA, 7), "CheckPINAuth", general, "AuthenticationByPIN");
    EditVP = m.Keep(layout.Option(qv2ValidityPeriod)->MakeDependant<VSettingByte2ValidityPeriod>(m.Text("EditVP")));
    EditVP->SetXmlNode(general->AddChild("ValidityPeriod"));

    // Inputs and outputs are added to configuration here, before "Phones", so in the XML they
    // precede the phone rows even though the phones are bound first.
    VOrvXmlNode* inputs = configuration.AddChild("DigitalInputs");
    inputs->SetKeyAttribute("name");
    VOrvXmlNode* outputs = configuration.AddChild("DigitalOutputs");
    outputs->SetKeyAttribute("name");
    // "PulseLength" is added to the outputs node before any output row, so it comes first among
    // that node's children.
    EditPulseTime = m.Keep(layout.Option(qv2PulseLength)->MakeDependant<VSettingByte2Tenths>(m.Text("EditPulseTime"), ""));
    EditPulseTime->SetXmlNode(outputs->AddChild("PulseLength"));
    // The two radio buttons and the edit all bind to the one byte qv2SendAttempts.
    EditNrAttempts = m.Keep(layout.Option(qv2SendAttempts)
                                ->MakeDependant<VSettingByte2ButButEdit>(m.Check("RBtnSMSTriesFull"),
                                                                         m.Check("RBtnSMSTriesNumber"),
                                                                         m.Text("EditNrAttempts"), 31));
    EditNrAttempts->SetXmlNode(general->AddChild("SMSSendAttempts"));
    // The frame's smart-delimiter controls have no setting on these devices.
    if (TControlPtr<ITextControl> edit = m.Text("EditSmartDelimiters")) edit->SetVisible(false);
    if (TControlPtr<ICheckControl> check = m.Check("CheckSmartDelimiters")) check->SetVisible(false);

    // The phone rows.
    m.GroupChecks(0, 2);
    VOrvXmlNode* phones = configuration.AddChild("Phones");
    phones->SetKeyAttribute("name");
    for (int i = 0; i < kQV2Rows; ++i) {
        VSVBA_TelNumPDU* number = layout.Numbers[i];
        // For i = 3 the row node is Phone name="T3" and its controls are EditPhoneNumber3,
        // CheckAcceptSMSfrom3 and CheckEventsTo3.
        VOrvXmlNode* row = phones->AddChild("Phone name=\"T" + std::to_string(i) + "\"");
        EditPhoneNumber[i] = m.Keep(number->MakeDependant<VSVBA_TelNumPDU2TEdit>(m.Text(Row("EditPhoneNumber", i))));
        EditPhoneNumber[i]->SetXmlNode(row->AddChild("Phone"));
        CheckAcceptSMSfrom[i] = m.RowCheck(qv2AcceptCommands, i, "CheckAcceptSMSfrom", "HintAcceptSMSfrom",
                                           "P\xF8ij\xEDmat SMS z T%1", row, "AcceptSMSFrom");
        CheckEventsTo[i] = m.RowCheck(qv2SendEvents, i, "CheckEventsTo", "HintEventsTo", "Ud\xE1losti na T%1", row,
                                      "SendEventsTo");
        // A bit for an empty number falls back to 0.
        for (TQV2Option byte : {qv2AcceptCommands, qv2SendEvents}) {
            // The mask picks the row's own bit: for i = 2 it is 4, so only bit 2 of
            // qv2AcceptCommands and of qv2SendEvents is tied to Numbers[2].
            layout.Option(byte)->MakeDependant<VSB_ConstraintNStr2Bit>(
                static_cast<std::uint8_t>(1u << i), std::uint8_t{0}, std::vector<VSettingVarByteArray*>{number},
                false);
        }
        // "Prefix" is added last, after the two check nodes of the row.
        EditPhonePrefix[i] = m.Edit(layout.Prefixes[i], Row("EditPhonePrefix", i), row, "Prefix", kQV2PrefixLength);
    }

    // "eeInits" with the power-save bit and the event texts.
    VOrvXmlNode* inits = general->AddChild("InitStrings");
    // Its node goes to "General" after "InitStrings", so it follows that node in the XML.
    CheckPowerSaveMode = m.GeneralCheck(L(qv2FlagsB, 4), "CheckPowerSaveMode", general, "PowerSaveMode");
    VSVBA_ZeltString* station = layout.Inits[qv2StationName];
    EditStationName = m.Edit(station, "EditStationName", inits, "StationName");
    station->MakeDependant<VSVBA_ConstraintSubChars>("", kNul, true);
    VSVBA_ZeltString* pin = layout.Inits[qv2Pin];
    EditPIN = m.Edit(pin, "EditPIN", inits, "PIN", kQV2PinLength);
    pin->MakeDependant<VSVBA_ConstraintSubChars>("0123456789", "", false);
    VSVBA_ZeltString* sca = layout.Inits[qv2Sca];
    ComboSCA = m.Keep(sca->MakeDependant<VSVBA2TComboBox_SCA>(m.Combo("ComboSCA")));
    // The combo's length is set only when a control is bound; the NUL constraint follows the
    // binding.
    if (ComboSCA->GetControl()) ComboSCA->GetControl()->SetMaxLength(kQV2ScaLength);
    ComboSCA->SetXmlNode(inits->AddChild("SCA"));
    m.NoNul(sca);
    // The five events use qv2FlagsA bit 6 and qv2FlagsB bits 3 down to 0; each adds its send node
    // and its text node to "InitStrings".
    m.Event(qv2FlagsA, 6, "CheckNotAuthorized", "SendNotAuthorized", qv2TextNotAuthorized, "EditNotAuthorized",
            "TextNotAuthorized", inits, CheckNotAuthorized, EditNotAuthorized);
    m.Event(qv2FlagsB, 3, "CheckMainPwrOff", "SendMainPowerOff", qv2TextMainPowerOff, "EditACOffMsg",
            "TextMainPowerOff", inits, CheckMainPwrOff, EditACOffMsg);
    m.Event(qv2FlagsB, 2, "CheckMainPwrOn", "SendMainPowerOn", qv2TextMainPowerOn, "EditACOnMsg", "TextMainPowerOn",
            inits, CheckMainPwrOn, EditACOnMsg);
    m.Event(qv2FlagsB, 1, "CheckSendOffMsg", "SendDeviceOff", qv2TextDeviceOff, "EditOffMsg", "TextDeviceOff", inits,
            CheckSendOffMsg, EditOffMsg);
    m.Event(qv2FlagsB, 0, "CheckSendOnMsg", "SendDeviceOn", qv2TextDeviceOn, "EditOnMsg", "TextDeviceOn", inits,
            CheckSendOnMsg, EditOnMsg);

    // The input rows, named 1..8 in the file.
    m.GroupChecks(2, 4);
    for (int i = 0; i < kQV2Rows; ++i) {
        VOrvXmlNode* row = inputs->AddChild("DigitalInput name=\"" + std::to_string(i + 1) + "\"");
        // text(group) picks row i of a text group; it captures i by reference and lives only in
        // this iteration.
        auto text = [&](TQV2Texts group) { return layout.Texts[group][i]; };
        EditDinName[i] = m.Edit(text(qv2DinNames), Row("EditDinName", i), row, "Name");
        // Input names get the reserved-word constraint; the state and message texts get only the
        // NUL one.
        text(qv2DinNames)->MakeDependant<VSVBA_ConstraintSubstrIC>(keywords);
        m.NoNul(text(qv2DinNames));
        EditDinStateL[i] = m.Edit(text(qv2DinStateL), Row("EditDinStateL", i), row, "StateL");
        m.NoNul(text(qv2DinStateL));
        EditDinStateH[i] = m.Edit(text(qv2DinStateH), Row("EditDinStateH", i), row, "StateH");
        m.NoNul(text(qv2DinStateH));
        // The calls keep the node order Name, StateL, StateH, then each transition's send node
        // before its text node, then Negate and InStateMessage.
        CheckDinMessLH[i] = m.RowCheck(qv2DinLH, i, "CheckDinMessLH", "HintDigInLH", "Dig. vstup %1 L->H", row,
                                       "SendOnTransitionLH");
        EditDinMessLH[i] = m.Edit(text(qv2MessInLH), Row("EditDinMessLH", i), row, "TextOnTransitionLH");
        m.NoNul(text(qv2MessInLH));
        CheckDinMessHL[i] = m.RowCheck(qv2DinHL, i, "CheckDinMessHL", "HintDigInHL", "Dig. vstup %1 H->L", row,
                                       "SendOnTransitionHL");
        EditDinMessHL[i] = m.Edit(text(qv2MessInHL), Row("EditDinMessHL", i), row, "TextOnTransitionHL");
        m.NoNul(text(qv2MessInHL));
        CheckDigInCpl[i] = m.RowCheck(qv2DinNegate, i, "CheckDigInCpl", "HintDigInCpl", "Negovat dig. vstup %1", row,
                                      "Negate");
        CheckDigInMent[i] = m.RowCheck(qv2DinInState, i, "CheckDigInMent", "HintDigInMent",
                                       "Uv\xE1" "d\xECt dig. vstup %1", row, "InStateMessage");
    }

    // The output rows; names, states and pulse commands lose their spaces
    // and keep from beginning one another.
    m.GroupChecks(6, 2);
    // names collects every output name so that the check after the loop can compare each name with
    // all of them.
    std::vector<VSettingVarByteArray*> names;
    for (int i = 0; i < kQV2Rows; ++i) {
        VOrvXmlNode* row = outputs->AddChild("DigitalOutput name=\"" + std::to_string(i + 1) + "\"");
        VSVBA_ZeltString* name = layout.Texts[qv2DOutNames][i];
        VSVBA_ZeltString* low = layout.Texts[qv2OutStateL][i];
        VSVBA_ZeltString* high = layout.Texts[qv2OutStateH][i];
        VSVBA_ZeltString* pulse = layout.Texts[qv2OutImp][i];
        names.push_back(name);
        EditDoutName[i] = m.Edit(name, Row("EditDoutName", i), row, "Name");
        name->MakeDependant<VSVBA_ConstraintSubstrIC>(keywords);
        name->MakeDependant<VSVBA_ConstraintSubChar>(' ');
        EditDoutStateL[i] = m.Edit(low, Row("EditDoutStateL", i), row, "StateL");
        low->MakeDependant<VSVBA_ConstraintSubChar>(' ');
        EditDoutStateH[i] = m.Edit(high, Row("EditDoutStateH", i), row, "StateH");
        high->MakeDependant<VSVBA_ConstraintSubChar>(' ');
        // State H is checked against state L, and the pulse text against both; state L gets no
        // such check of its own.
        high->MakeDependant<VSVBA_ConstraintDifPref>(low);
        EditDoutPulse[i] = m.Edit(pulse, Row("EditDoutPulse", i), row, "Impulse");
        pulse->MakeDependant<VSVBA_ConstraintSubChar>(' ');
        pulse->MakeDependant<VSVBA_ConstraintDifPref>(low);
        pulse->MakeDependant<VSVBA_ConstraintDifPref>(high);
        CheckDigOutCpl[i] = m.RowCheck(qv2DoutNegate, i, "CheckDigOutCpl", "HintDigOutCpl",
                                       "Negovat dig. v\xFDstup %1", row, "Negate");
        CheckDigOutMent[i] = m.RowCheck(qv2DoutInState, i, "CheckDigOutMent", "HintDigOutMent",
                                        "Uv\xE1" "d\xECt dig. v\xFDstup %1", row, "InStateMessage");
    }
    // Added only after the loop, when names holds every row; inside the loop a name would see only
    // the rows before it.
    for (VSettingVarByteArray* name : names) name->MakeDependant<VSVBA_ConstraintDifPrefX>(names);

    // The controller's prefix in the frame's edit.
    if (auto* edit = dynamic_cast<VSVBA2TEdit*>(prefixEdit)) {
        if (TControlPtr<ITextControl> control = m.Text("EditInternationalPrefix")) edit->BindControl(std::move(control));
    }

    // Made from settings, not from the layout, and set to 1 before its check box is bound to it.
    AllPhonesInternational = settings.Make<VSettingBit>();
    AllPhonesInternational->LoadValue(1);
    CheckAlwaysInterNumber = m.GeneralCheck(AllPhonesInternational, "CheckAlwaysInterNumber", general,
                                            "AllPhonesInternational");
    // Each phone number gets a validator tied to this bit and to intlPrefix.
    for (VSVBA_TelNumPDU* number : layout.Numbers) {
        AllPhonesInternational->MakeDependant<VValidatorNumToInternumPDU>(number, intlPrefix);
    }
}

}  // namespace qv
