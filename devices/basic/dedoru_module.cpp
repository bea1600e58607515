/*
 * Builds the settings module of the 30-D3-82 terminal over its pointer-table memory layout.
 * Constant tables of row fields name, for each column of the input, output, analogue and phone
 * rows, the control, the file element and the memory source: a text group for texts, an option
 * address for bits. MakeBindings ties every layout setting to its control and to an element of the
 * configuration tree. It makes one record per input, output and analogue input and keeps pointers
 * to them for lookup by index until Unplug clears them. The module spec gathers the table entry,
 * layout, reserved words, report description and maker.
 */
#include "devices/basic/dedoru_module.h"

#include <string>
#include <utility>
#include <vector>

#include "core/xml_tree.h"
#include "devices/basic/report_07d302.h"
#include "devices/basic/unit_records.h"
#include "settings/analogue_inputs.h"
#include "settings/byte_strings.h"
#include "settings/channel_groups.h"
#include "settings/choice_bindings.h"
#include "settings/constraints.h"
#include "settings/edit_bindings.h"
#include "settings/layout.h"
#include "settings/values.h"

namespace qv {
namespace {

using V = TRowValue;

// Names of inputs and outputs must not contain these command words.
constexpr const char* kD30ReservedWords[] = {"STATE", "STAV", "BACK", "ZPET", "NOBACK", "NEZPET"};

// Source means a text group (TD30Group) for Text values and an option byte address (TD30Option)
// for Bit values. For example, EditDinName's 0 is the names group and CheckDinLH's 137 is the
// first L->H byte. BindInputs looks entries up by the uIn indices, so the order of the entries is
// what those indices address.
constexpr TRowField kD30InputFields[] = {
    {.Control = "EditDinName%1", .Template = "DInTemplName", .Element = "Name", .Value = V::Text,
     .Source = d30DinNames},
    {.Control = "EditDinStateL%1", .Template = "DInTemplStateL", .Element = "StateL", .Value = V::Text,
     .Source = d30DinStatesL},
    {.Control = "EditDinStateH%1", .Template = "DInTemplStateH", .Element = "StateH", .Value = V::Text,
     .Source = d30DinStatesH},
    {.Control = "CheckDinLH%1", .Template = "DInTemplCheckLH", .Element = "SendOnTransitionLH", .Value = V::Bit,
     .Source = d30DinLH, .HintKey = "HintDigInLH",
     .HintDefault = "Pos\xEDlat zpr\xE1vu p\xF8i p\xF8" "echodu L->H dig. vstupu %1"},
    {.Control = "EditDinMsgLH%1", .Template = "DInTemplMsgLH", .Element = "MessageLH", .Value = V::Text,
     .Source = d30DinMsgsLH},
    {.Control = "CheckDinHL%1", .Template = "DInTemplCheckHL", .Element = "SendOnTransitionHL", .Value = V::Bit,
     .Source = d30DinHL, .HintKey = "HintDigInHL",
     .HintDefault = "Pos\xEDlat zpr\xE1vu p\xF8i p\xF8" "echodu H->L dig. vstupu %1"},
    {.Control = "EditDinMsgHL%1", .Template = "DInTemplMsgHL", .Element = "MessageHL", .Value = V::Text,
     .Source = d30DinMsgsHL},
    {.Control = "CheckDinCpl%1", .Template = "DInTemplCpl", .Element = "Invert", .Value = V::Bit,
     .Source = d30DinInvert, .HintKey = "HintDigInCpl", .HintDefault = "Prohodit stavy L a H dig. vstupu %1"},
    {.Control = "CheckDinMent%1", .Template = "DinTemplMent", .Element = "MentionInState", .Value = V::Bit,
     .Source = d30DinInState, .HintKey = "HintDigInMentS",
     .HintDefault = "Uv\xE1" "d\xECt dig. vstup %1 ve zpr\xE1v\xEC o stavu"},
};

// Looked up by the d30Out row indices in BindOutputs and BindRow, so the order is what they
// address. The impulse-length entry supplies only the control and element; its byte is taken
// directly from d30ImpulseLength + i.
constexpr TRowField kD30OutputFields[] = {
    {.Control = "EditDoutName%1", .Template = "DOutTemplName", .Element = "Name", .Value = V::Text,
     .Source = d30DoutNames},
    {.Control = "EditDoutStateL%1", .Template = "DOutTemplStateL", .Element = "StateL", .Value = V::Text,
     .Source = d30DoutStatesL},
    {.Control = "EditDoutStateH%1", .Template = "DOutTemplStateH", .Element = "StateH", .Value = V::Text,
     .Source = d30DoutStatesH},
    {.Control = "EditDoutImp%1", .Template = "DOutTemplImp", .Element = "ImpulseCommand", .Value = V::Text,
     .Source = d30DoutImps, .ReportKey = "DOUT_IMPULSE", .Report = TReportValue::Text},
    {.Control = "EditDoutImpLen%1", .Template = "DOutTemplImpLen", .Element = "ImpulseLength", .Value = V::Text,
     .Source = d30ImpulseLength},
    {.Control = "CheckDoutCpl%1", .Template = "DOutTemplCpl", .Element = "Negate", .Value = V::Bit,
     .Source = d30DoutNegate, .HintKey = "HintDigOutCpl", .HintDefault = "Negovat dig. v\xFDstup %1",
     .ReportKey = "DOUT_NEGATE", .Report = TReportValue::YesNo},
    {.Control = "CheckDoutMent%1", .Template = "DOutTemplMent", .Element = "MentionInState", .Value = V::Bit,
     .Source = d30DoutInState, .HintKey = "HintDigOutMentS",
     .HintDefault = "Uv\xE1" "d\xECt dig. v\xFDstup %1 ve zpr\xE1v\xEC o stavu"},
};

// The analogue record makes its check bindings with their hints; the
// fields name the controls and where the values lie.
constexpr TRowField kD30AnaFields[] = {
    {.Control = "CheckAinMentV%1", .Template = "AInTemplMentV", .Element = "ValueInState", .Value = V::Bit,
     .Source = d30AinValueInState},
    {.Control = "CheckAinMentS%1", .Template = "AInTemplMentS", .Element = "MentionInState", .Value = V::Bit,
     .Source = d30AinInState},
    {.Control = "EditAinName%1", .Template = "AInTemplName", .Element = "Name", .Value = V::Text,
     .Source = d30AinNames},
    {.Control = "CheckAinCpl%1", .Template = "AInTemplCpl", .Element = "Negate", .Value = V::Bit,
     .Source = d30AinInvert},
    {.Control = "EditAinStateL%1", .Template = "AInTemplStateL", .Element = "StateL", .Value = V::Text,
     .Source = d30AinStatesL},
    {.Control = "CheckAinLMUp%1", .Template = "AInTemplLMUp", .Element = "SendOnTransitionLM", .Value = V::Bit,
     .Source = d30AinLM},
    {.Control = "CheckAinLMDown%1", .Template = "AInTemplLMDown", .Element = "SendOnTransitionML", .Value = V::Bit,
     .Source = d30AinML},
    {.Control = "EditAinLMLevel%1", .Template = "AInTemplLMLevel", .Element = "Level1", .Value = V::Text,
     .Source = d30AinLevel1},
    {.Control = "EditAinLMHyst%1", .Template = "AInTemplLMHyst", .Element = "Hyst1", .Value = V::Text,
     .Source = d30AinHyst1},
    {.Control = "EditAinStateM%1", .Template = "AInTemplStateM", .Element = "StateM", .Value = V::Text,
     .Source = d30AinStatesM},
    {.Control = "CheckAinMHUp%1", .Template = "AInTemplMHUp", .Element = "SendOnTransitionMH", .Value = V::Bit,
     .Source = d30AinMH},
    {.Control = "CheckAinMHDown%1", .Template = "AInTemplMHDown", .Element = "SendOnTransitionHM", .Value = V::Bit,
     .Source = d30AinHM},
    {.Control = "EditAinMHLevel%1", .Template = "AInTemplMHLevel", .Element = "Level2", .Value = V::Text,
     .Source = d30AinLevel2},
    {.Control = "EditAinMHHyst%1", .Template = "AInTemplMHHyst", .Element = "Hyst2", .Value = V::Text,
     .Source = d30AinHyst2},
    {.Control = "EditAinStateH%1", .Template = "AInTemplStateH", .Element = "StateH", .Value = V::Text,
     .Source = d30AinStatesH},
    // Opens the details window on the row's input.
    {.Control = "ButtonAinDetail%1", .Template = "AInTemplDetail", .Element = "", .Value = V::Text, .Source = 0},
};

// A phone without a number neither commands nor hears of events. The
// controls are named by the row (0 .. 7), the labels and hints by the
// phone's number (T1 .. T8), the file's nodes "T0" .. "T7".
constexpr TRowField kD30PhoneFields[] = {
    {.Control = "EditPhoneNumber%1", .Template = "TelTemplPhone", .Element = "Phone", .Value = V::PhonePDU,
     .Source = d30TelNumbers},
    {.Control = "CheckAcceptSMSfrom%1", .Template = "TelTemplAccept", .Element = "AcceptSMSFrom", .Value = V::Bit,
     .Source = d30AcceptCommands, .HintKey = "HintAcceptSMSfrom", .HintDefault = "P\xF8ij\xEDmat SMS z T%1",
     .RequiresText = 0},
    {.Control = "CheckEventsTo%1", .Template = "TelTemplSend", .Element = "SendEventsTo", .Value = V::Bit,
     .Source = d30SendEvents, .HintKey = "HintEventsTo", .HintDefault = "Ud\xE1losti na T%1", .RequiresText = 0},
};

// An output as a row: name, state texts, impulse command and length,
// negate and in-state.
class TD30OutputRecord final : public VOneDigOutput, public IRowRecord {
public:
    // Checks in the order negate, in-state.
    TD30OutputRecord(IMessageSink& messages, int index, const std::vector<std::string>* words,
                     const std::array<VSettingVarByteArray*, 4>& texts, std::array<VSettingBit2Check*, 8> checks,
                     VSettingByte2Tenths* length)
        : VOneDigOutput(messages, index, words, nullptr, texts[0], texts[1], texts[2], texts[3], nullptr, checks, {},
                        "dout" + std::to_string(index), length, nullptr) {}

    // Fills a TRow from this row's controls, found through kD30OutputRows. Checks[0] and Checks[1]
    // take negate and in-state, the same slots the constructor receives from BindOutputs.
    bool BindRow(IControlSource* controls, int row) override {
        TRowControlFinder find(controls, kD30OutputRows, row);
        TRow r;
        r.Name = find.Text(d30OutName);
        r.StateL = find.Text(d30OutStateL);
        r.StateH = find.Text(d30OutStateH);
        r.Impulse = find.Text(d30OutImpulse);
        r.Duration = find.Text(d30OutImpulseLength);
        r.Checks[0] = find.Check(d30OutNegate);
        r.Checks[1] = find.Check(d30OutInState);
        BindControls(std::move(r));
        return find.Found();
    }
};

// The settings of one analogue input, in the order the record takes them.
struct TD30AnaSettings {
    // BindAnaInputs fills these three arrays in the orders given, and TD30AnaRecord's constructor
    // picks from them by index, so reordering one side without the other swaps settings.
    std::array<VSettingVarByteArray*, 8> Texts;  // name, L, M, H, L->M, M->L, M->H, H->M
    std::array<VSettingWord*, 4> Levels;         // level 1, hysteresis 1, level 2, hysteresis 2
    std::array<VSettingBit*, 7> Bits;            // in state, value, invert, L->M, M->L, M->H, H->M
};

// An analogue input as a row: its bits, texts, level and hysteresis edits
// in the range file's units, and the details button. The unit's new
// configuration holds all four levels at 0, not yet set; they stay so, in a
// file saved and loaded again too, until one of them is set.
class TD30AnaRecord final : public VOneAnaInputW, public IRowRecord {
public:
    // Maps the settings onto the base's parameters in this order: the L state, level 1 and
    // hysteresis 1, the L->M and M->L messages, the M state, level 2 and hysteresis 2, the M->H
    // and H->M messages, and the H state. The range file's entry supplies the TRange and the raw
    // bounds. Index 0 gives the key "ainW0", and TZeroLevels::Kept keeps the all-zero levels
    // described for the class.
    TD30AnaRecord(IMessageSink& messages, int index, const TD30AnaSettings& s, const TAnalogueRange& range,
                  VOrvXmlNode* node)
        : VOneAnaInputW(messages, index, nullptr, s.Texts[0], s.Texts[1], s.Levels[0], s.Levels[1], s.Texts[4],
                        s.Texts[5], s.Texts[2], s.Levels[2], s.Levels[3], s.Texts[6], s.Texts[7], s.Texts[3],
                        s.Bits[0], s.Bits[1], s.Bits[2], nullptr, s.Bits[3], s.Bits[4], s.Bits[5], s.Bits[6], nullptr,
                        TRange{range.Unit, range.Decimals, range.Low, range.High}, range.RawMin, range.RawMax, node,
                        0, "ainW" + std::to_string(index), TZeroLevels::Kept) {}

    // Same pattern as the output row, but the TRow goes to VOneAnaInput::BindRow and includes the
    // details button.
    bool BindRow(IControlSource* controls, int row) override {
        TRowControlFinder find(controls, kD30AnaRows, row);
        TRow r;
        r.MentionValue = find.Check(d30AnaValueInState);
        r.MentionState = find.Check(d30AnaInState);
        r.Name = find.Text(d30AnaName);
        r.Swap = find.Check(d30AnaInvert);
        r.StateL = find.Text(d30AnaStateL);
        r.SendLM = find.Check(d30AnaLM);
        r.SendML = find.Check(d30AnaML);
        r.Level1 = find.Text(d30AnaLevel1);
        r.Hyst1 = find.Text(d30AnaHyst1);
        r.StateM = find.Text(d30AnaStateM);
        r.SendMH = find.Check(d30AnaMH);
        r.SendHM = find.Check(d30AnaHM);
        r.Level2 = find.Text(d30AnaLevel2);
        r.Hyst2 = find.Text(d30AnaHyst2);
        r.StateH = find.Text(d30AnaStateH);
        r.Detail = find.Button(d30AnaDetail);
        VOneAnaInput::BindRow(std::move(r));
        return find.Found();
    }
};

// One device entry, with version 1.0 as its only listed version.
constexpr TDeviceEntry kD30Devices[] = {
    {kD30Id, "DE Doru", {{1, 0}}},
};

// The spec's maker: it makes a module without range folders, whereas D30ModuleMaker gives one that
// carries them.
std::unique_ptr<VDeviceModule> MakeD30(IDeviceController& owner, int edition, const TModuleSpec& spec,
                                       TDeviceFrameMaker frameMaker) {
    return std::make_unique<VPluggedMemoryMap30__D3__82>(owner, edition, spec, std::move(frameMaker));
}

// Node names count from 1: channel 0 gives "1" and channel 31 gives "32".
std::string D30Key(int channel) { return std::to_string(channel + 1); }

}  // namespace

// Inputs 1 .. 32 eight at a time under "SBarDigIn"; outputs 1 .. 8 on eight
// rows of which five are bound; analogue inputs 1 .. 9; phones T1 .. T8.
constexpr TRowSpec kD30InputRows = DigitalInputRows(kD30Inputs, 8, kD30InputFields, "SBarDigIn");
constexpr TRowSpec kD30OutputRows = DigitalOutputRows(kD30Outputs, kD30OutputFields);
constexpr TRowSpec kD30AnaRows = NumberedRows("AnalogInputs", "AnalogInput", kD30AnaInputs, "AInTemplLabel",
                                              "LabelAin%1", kD30AnaFields, "SBarAnaIn");
constexpr TRowSpec kD30PhoneRows = PhoneBookRows(kD30Phones, 0, kD30PhoneFields);

// The alarm communicators' report, with the sections of what the unit has:
// its general settings, its inputs' messages and its outputs.
constexpr TGeneralRow kD30GeneralRows[] = {
    {"GEN_NAME", "InitStrings/StationName", TGeneralRow::Text},
    {"GEN_PIN", "InitStrings/PIN", TGeneralRow::Secret},
    {"GEN_SCA", "InitStrings/SCA", TGeneralRow::Text},
    {"GEN_VALIDITY_PERIOD", "ValidityPeriod", TGeneralRow::Days},
};
constexpr TListSection kD30ReportLists[] = {
    {.CaptionKey = "CAPTION_DOUT", .Rows = &kD30OutputRows, .Style = TListSection::NamedChildren},
};
// Each ID pair holds one value, so the report matches identification 30 D3 82 only, with major
// version 1 and any minor version from 0 to 255. It has the general rows above, no event pairs,
// and the output list as its only list.
constexpr TReportSpec kReport30D382 = {.ClassName = "TReport_07D302_07_00",
                                       .IdLow = {0x82, 0x82},
                                       .IdMid = {0xD3, 0xD3},
                                       .IdHigh = {0x30, 0x30},
                                       .Minor = {0, 255},
                                       .Major = {1, 1},
                                       .General = kD30GeneralRows,
                                       .Events = {},
                                       .Lists = kD30ReportLists};

// Modules made through this spec come from MakeD30, without range folders.
constexpr TModuleSpec kModule30D382 = {.Table = {"30__D3__82", kD30Devices, ListedVersionsScore, false},
                                       .Layout = &kD30Layout,
                                       .ReservedWords = kD30ReservedWords,
                                       .Bind = nullptr,
                                       .Report = &kReport30D382,
                                       .MakeReport = MakeReport30D382,
                                       .ConfigName = "DEDORU",
                                       .MakeModule = MakeD30};

// The lambda holds its own copy of ranges, so the folders outlive this call, and each module it
// makes receives a further copy.
TModuleMaker D30ModuleMaker(TRangeFolders ranges) {
    return [ranges](IDeviceController& owner, int edition, const TModuleSpec& spec,
                    TDeviceFrameMaker frameMaker) -> std::unique_ptr<VDeviceModule> {
        return std::make_unique<VPluggedMemoryMap30__D3__82>(owner, edition, spec, std::move(frameMaker), ranges);
    };
}

// ---------------------------------------------------------------- the module

VPluggedMemoryMap30__D3__82::VPluggedMemoryMap30__D3__82(IDeviceController& owner, int edition,
                                                         const TModuleSpec& spec, TFrameMaker frameMaker,
                                                         TRangeFolders ranges)
    : VDeviceModule(owner, edition, spec, std::move(frameMaker)), ranges_(std::move(ranges)) {}

// Defaulted: the record arrays hold pointers to records owned elsewhere, so nothing is freed here.
VPluggedMemoryMap30__D3__82::~VPluggedMemoryMap30__D3__82() = default;

// Clearing the arrays first means DigInputRecord and the other lookups return nullptr once the
// base has freed the records, rather than a dangling pointer.
void VPluggedMemoryMap30__D3__82::Unplug() {
    // The records go with the layout elements the base frees.
    DigInputs.fill(nullptr);
    DigOutputs.fill(nullptr);
    AnaInputsW.fill(nullptr);
    VDeviceModule::Unplug();
}

// Valid indices are 0 .. 31; -1 or 32 gives nullptr, as does any index after Unplug.
VOneDigInput* VPluggedMemoryMap30__D3__82::DigInputRecord(int index) const {
    return index >= 0 && index < kD30Inputs ? DigInputs[static_cast<std::size_t>(index)] : nullptr;
}

// 0 .. 7, including the outputs that have no row.
VOneDigOutput* VPluggedMemoryMap30__D3__82::DigOutputRecord(int index) const {
    return index >= 0 && index < kD30Outputs ? DigOutputs[static_cast<std::size_t>(index)] : nullptr;
}

// 0 .. 8 for the nine analogue inputs.
VOneAnaInputW* VPluggedMemoryMap30__D3__82::AnaInputRecord(int index) const {
    return index >= 0 && index < kD30AnaInputs ? AnaInputsW[static_cast<std::size_t>(index)] : nullptr;
}

// General is made once here and shared. The option flags and the validity period go directly below
// it, the init texts below its InitStrings child, and the phones' international-number settings
// are attached through it. The input, output and analogue lists are added below Configuration
// between those calls.
void VPluggedMemoryMap30__D3__82::MakeBindings(const TModuleBuild& b) {
    VOrvXmlNode& general = *b.Configuration.AddChild("General");
    BindOptions(b, general);
    BindInputs(b);
    BindOutputs(b);
    BindAnaInputs(b);
    BindInits(b, general);
    BindPhones(b, general);
}

void VPluggedMemoryMap30__D3__82::BindOptions(const TModuleBuild& b, VOrvXmlNode& general) {
    const TPointerTableLayout& l = b.Layout;
    // Bits the firmware does not know are always written as 0.
    l.Option(d30Options1)->MakeDependant<VSettingByteMask>(kD30Options1Unknown, std::uint8_t{0});
    l.Option(d30Options2)->MakeDependant<VSettingByteMask>(kD30Options2Unknown, std::uint8_t{0});
    // Each Check binds a control to one bit of an option byte and to a child of General that holds
    // the flag.
    b.Check("CheckSendAlwaysToT0", l.Bit(d30Options1, 2), general, "SendAlwaysToT0");
    b.Check("CheckSwitchReport", l.Bit(d30Options1, 3), general, "SendSwitchReport");
    b.Check("CheckPowerReport", l.Bit(d30Options1, 4), general, "SendPowerReport");
    b.Check("CheckOffOnLowBat", l.Bit(d30Options1, 5), general, "OffOnLowBat");
    b.Check("CheckEnableDataCalls", l.Bit(d30Options1, 7), general, "EnableDataCalls");
    // The file keeps the name it always had for the PIN authentication.
    b.Check("CheckPINAuth", l.Bit(d30Options2, 7), general, "UseDeviceCode");
    // The validity byte is shown in EditVP through VSettingByte2ValidityPeriod and saved as
    // General/ValidityPeriod.
    b.Bindings.Text("EditVP", l.Option(d30ValidityPeriod)->MakeDependant<VSettingByte2ValidityPeriod>(nullptr))
        ->SetXmlNode(general.AddChild("ValidityPeriod"));
}

// For each of the 32 inputs: a node named "1" .. "32", its text settings bound to elements, and
// its four checks. A record is then made, kept in DigInputs and registered as that row's record.
void VPluggedMemoryMap30__D3__82::BindInputs(const TModuleBuild& b) {
    const TPointerTableLayout& l = b.Layout;
    const TRowSpec& rows = kD30InputRows;
    VOrvXmlNode& list = b.List(b.Configuration, rows.List);
    for (int i = 0; i < kD30Inputs; ++i) {
        VOrvXmlNode& node = *list.AddChild(rows.Row);
        node.SetAttributeStr("name", D30Key(i));
        // No X state.
        const std::array<VSettingVarByteArray*, 6> texts = {l.Text(d30DinNames, i),   l.Text(d30DinStatesL, i),
                                                            l.Text(d30DinStatesH, i), nullptr,
                                                            l.Text(d30DinMsgsLH, i),  l.Text(d30DinMsgsHL, i)};
        // Looks the text settings up again through each field's Source, the same lookups that
        // filled texts; the X state has no field here, matching its nullptr slot.
        for (int f : {uInName, uInStateL, uInStateH, uInMsgLH, uInMsgHL}) {
            const TRowField& field = rows.Field(f);
            l.Text(field.Source, i)->SetXmlNode(node.AddChild(field.Element));
        }
        // The file's order: in-state, L->H, H->L, invert; the record's: L->H,
        // H->L, invert, in-state.
        std::array<VSettingBit2Check*, 8> checks{};
        // Pairs of field index and record slot: the loop runs in the file's order while each check
        // lands where the record expects it, e.g. the in-state check in slot 3.
        const std::pair<int, std::size_t> flags[] = {{uInInState, 3}, {uInCheckLH, 0}, {uInCheckHL, 1}, {uInNegate, 2}};
        for (const auto& [f, at] : flags) checks[at] = UnitRowCheck(l, rows, f, i, node);
        auto* record =
            b.Host.EepSettings().Make<TUnitInputRecord>(i, &b.Keywords, texts, checks, nullptr, nullptr, rows);
        DigInputs[static_cast<std::size_t>(i)] = record;
        b.Bindings.RowRecord(rows, i, record);
    }
}

void VPluggedMemoryMap30__D3__82::BindOutputs(const TModuleBuild& b) {
    const TPointerTableLayout& l = b.Layout;
    const TRowSpec& rows = kD30OutputRows;
    VOrvXmlNode& list = b.List(b.Configuration, rows.List);
    std::vector<VSettingVarByteArray*> names;
    for (int i = 0; i < kD30Outputs; ++i) {
        VOrvXmlNode& node = *list.AddChild(rows.Row);
        node.SetAttributeStr("name", D30Key(i));
        const std::array<VSettingVarByteArray*, 4> texts = {l.Text(d30DoutNames, i), l.Text(d30DoutStatesL, i),
                                                            l.Text(d30DoutStatesH, i), l.Text(d30DoutImps, i)};
        // d30OutName and its siblings index kD30OutputFields, not the text groups; the group comes
        // from each field's Source.
        for (int f : {d30OutName, d30OutStateL, d30OutStateH, d30OutImpulse}) {
            const TRowField& field = rows.Field(f);
            l.Text(field.Source, i)->SetXmlNode(node.AddChild(field.Element));
        }
        VSettingBit2Check* inState = UnitRowCheck(l, rows, d30OutInState, i, node);
        // Output i's impulse length is the byte d30ImpulseLength + i, shown in tenths of a second;
        // output 3 (i = 2) uses byte 239.
        auto* length = l.Option(d30ImpulseLength + i)->MakeDependant<VSettingByte2Tenths>(nullptr, "");
        length->SetXmlNode(node.AddChild(rows.Field(d30OutImpulseLength).Element));
        VSettingBit2Check* negate = UnitRowCheck(l, rows, d30OutNegate, i, node);
        auto* record = b.Host.EepSettings().Make<TD30OutputRecord>(
            i, &b.Keywords, texts, std::array<VSettingBit2Check*, 8>{negate, inState}, length);
        DigOutputs[static_cast<std::size_t>(i)] = record;
        // Outputs past the fifth keep their values and elements, without a row.
        if (i < kD30OutputRowsShown) b.Bindings.RowRecord(rows, i, record);
        // All eight names are collected, including those without a row, so the prefix rule covers
        // every output.
        names.push_back(texts[0]);
    }
    // No output name begins another.
    for (VSettingVarByteArray* name : names) name->MakeDependant<VSVBA_ConstraintDifPrefX>(names);
}

void VPluggedMemoryMap30__D3__82::BindAnaInputs(const TModuleBuild& b) {
    const TPointerTableLayout& l = b.Layout;
    const TRowSpec& rows = kD30AnaRows;
    VOrvXmlNode& list = b.List(b.Configuration, rows.List);
    // The range file is read once, from kRanges30D382 and the folders given to this module, and
    // each input takes its entry by index.
    const TAnalogueRangeFile ranges(kRanges30D382, ranges_);
    for (int i = 0; i < kD30AnaInputs; ++i) {
        VOrvXmlNode& node = *list.AddChild(rows.Row);
        node.SetAttributeStr("name", D30Key(i));
        TD30AnaSettings s{};
        s.Texts = {l.Text(d30AinNames, i),  l.Text(d30AinStatesL, i), l.Text(d30AinStatesM, i),
                   l.Text(d30AinStatesH, i), l.Text(d30AinMsgsLM, i),  l.Text(d30AinMsgsML, i),
                   l.Text(d30AinMsgsMH, i),  l.Text(d30AinMsgsHM, i)};
        // Each word takes two bytes, so input i's word sits at base + 2 * i. Input 3 (i = 2) has
        // level 1 at 167 and hysteresis 1 at 203, and input 9 (i = 8) ends level 1 at byte 180,
        // just below d30AinLevel2.
        s.Levels = {l.Word(d30AinLevel1 + 2 * i), l.Word(d30AinHyst1 + 2 * i), l.Word(d30AinLevel2 + 2 * i),
                    l.Word(d30AinHyst2 + 2 * i)};
        // Inputs 1 .. 8 use bits 0 .. 7 of each pair's first byte, and input 9 (i = 8) uses bit 0
        // of the second; e.g. its in-state bit is in byte 152.
        const int bit = D30BitOf(i);
        s.Bits = {l.Bit(D30ByteOf(d30AinInState, i), bit), l.Bit(D30ByteOf(d30AinValueInState, i), bit),
                  l.Bit(D30ByteOf(d30AinInvert, i), bit),  l.Bit(D30ByteOf(d30AinLM, i), bit),
                  l.Bit(D30ByteOf(d30AinML, i), bit),      l.Bit(D30ByteOf(d30AinMH, i), bit),
                  l.Bit(D30ByteOf(d30AinHM, i), bit)};
        auto* record = b.Host.EepSettings().Make<TD30AnaRecord>(i, s, ranges.Range(i), &node);
        AnaInputsW[static_cast<std::size_t>(i)] = record;
        b.Bindings.RowRecord(rows, i, record);
    }
}

void VPluggedMemoryMap30__D3__82::BindInits(const TModuleBuild& b, VOrvXmlNode& general) {
    const TPointerTableLayout& l = b.Layout;
    VOrvXmlNode& inits = *general.AddChild("InitStrings");
    // A string of one NUL character, the terminator of the texts in memory, handed to the station
    // name's character constraint.
    const std::string nul(1, '\0');
    VSettingVarByteArray* station = l.Text(d30Inits, d30StationName);
    b.Edit("EditStationName", station, inits, "StationName");
    station->MakeDependant<VSVBA_ConstraintSubChars>("", nul, true);
    VSettingVarByteArray* pin = l.Text(d30Inits, d30Pin);
    // The PIN's constraint is built on the ten decimal digits, and its edit binding gets 8 as an
    // extra argument.
    b.Edit("EditPIN", pin, inits, "PIN", 8);
    pin->MakeDependant<VSVBA_ConstraintSubChars>("0123456789", "", false);
    // The service-centre number is edited in a combo: TScaComboBinding is made on the SCA text and
    // saved as InitStrings/SCA.
    b.Bindings.Combo("ComboSCA", l.Text(d30Inits, d30Sca)->MakeDependant<TScaComboBinding>())
        ->SetXmlNode(inits.AddChild("SCA"));
    // The four event messages, each with its control, its index in eeInits and its element, bound
    // by one loop below.
    const struct {
        const char* control;
        int text;
        const char* element;
    } messages[] = {{"EditPowerUp", d30MsgPowerUp, "MsgOnPowerUp"},
                    {"EditPowerDown", d30MsgPowerDown, "MsgOnPowerDown"},
                    {"EditSwitchOn", d30MsgSwitchOn, "MsgOnSwitchOn"},
                    {"EditSwitchOff", d30MsgSwitchOff, "MsgOnSwitchOff"}};
    for (const auto& m : messages) b.Edit(m.control, l.Text(d30Inits, m.text), inits, m.element);
}

// Phones need no records: b.Rows binds the phone rows straight from kD30PhoneFields, and the
// international-number settings are then added through General.
void VPluggedMemoryMap30__D3__82::BindPhones(const TModuleBuild& b, VOrvXmlNode& general) {
    b.Rows(kD30PhoneRows, b.List(b.Configuration, kD30PhoneRows.List));
    b.InternationalNumbers(general, kD30PhoneRows, 0);
}

}  // namespace qv
