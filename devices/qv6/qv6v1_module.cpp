/*
 * Builds the device module for the QV6 with firmware 1.x from constant tables. The tables give the
 * twelve option bytes, the text groups, the input, output and phone rows, the printed report and
 * the memory layout. MakeBindings creates the configuration elements in file order and binds each
 * setting to its frame control and its element. Each input and output becomes a row record, kept
 * in DigInputs and DigOutputs for GetDigInput and GetDigOutput until Unplug clears them.
 * RegisterQv6V1Devices adds the built-in texts and then the module spec to the factories.
 */
#include "devices/qv6/qv6v1_module.h"

#include <string>
#include <vector>

#include "app/module_table.h"
#include "core/xml_tree.h"
#include "devices/basic/communicator.h"
#include "devices/qv6/qv6v1_texts.h"
#include "settings/channel_groups.h"
#include "settings/constraints.h"
#include "settings/edit_bindings.h"
#include "settings/time_values.h"

namespace qv {
namespace {

using O = TOptionByte;
using V = TRowValue;
using R = TReportValue;

// One entry per option byte, in address order from qv6FlagsA (32) to qv6PulseLength (43): twelve
// entries, matching OptionsLength in kQV6V1Layout. Only Unnamed34 is given the default
// kQV6V1Default34; the rest are plain bit sets or bytes.
constexpr TOptionByte kQV6V1Options[] = {
    {"FlagsA", qv6FlagsA, O::Bits},
    {"Events", qv6Events, O::Bits},
    {"Unnamed34", qv6Unnamed34, O::Byte, 1, {}, kQV6V1Default34},
    {"AcceptSms", qv6AcceptSms, O::Bits},
    {"SendEvents", qv6SendEvents, O::Bits},
    {"DinInState", qv6DinInState, O::Bits},
    {"DinLH", qv6DinLH, O::Bits},
    {"DinHL", qv6DinHL, O::Bits},
    {"DinNegate", qv6DinNegate, O::Bits},
    {"DoutInState", qv6DoutInState, O::Bits},
    {"DoutNegate", qv6DoutNegate, O::Bits},
    {"PulseLength", qv6PulseLength, O::Byte},
};

// The text groups are built at compile time from the row count (8) and from qv6InitCount, which is
// 7 because the eeInits enum lists seven texts before it.
constexpr auto kQV6V1Groups = CommunicatorTextGroups(kQV6V1Rows, qv6InitCount);

// Written after the phone numbers, as the header's memory map shows.
constexpr std::uint8_t kQV6V1Trailer[] = {0xFF, 0xFF};

// Each phone row takes its number from the qv6TelNumbers group and its two flags from option bytes
// 35 (qv6AcceptSms) and 36 (qv6SendEvents).
constexpr auto kQV6V1PhoneFields = CommunicatorPhoneFields(qv6TelNumbers, qv6AcceptSms, qv6SendEvents);

// The texts are bound by the input's record, which also keeps reserved
// words out of the name and folds every text.
constexpr TRowField kQV6V1InputFields[] = {
    {.Control = "EditDinName%1", .Template = "DInTemplName", .Element = "Name", .Value = V::Text,
     .Source = qv6DinNames, .ReportKey = "DIN_NAME", .Report = R::Text},
    {.Control = "EditDinStateL%1", .Template = "DInTemplStateL", .Element = "StateL", .Value = V::Text,
     .Source = qv6DinStateL, .ReportKey = "DIN_STATE_L", .Report = R::Text},
    {.Control = "EditDinStateH%1", .Template = "DInTemplStateH", .Element = "StateH", .Value = V::Text,
     .Source = qv6DinStateH, .ReportKey = "DIN_STATE_H", .Report = R::Text},
    {.Control = "CheckDigInMent%1", .Template = "DInTemplMent", .Element = "InStateMessage", .Value = V::Bit,
     .Source = qv6DinInState, .HintKey = "HintDigInMentS", .HintDefault = "Uv\xE1" "d\xECt dig. vstup %1",
     .ReportKey = "DIN_SHOW_IN_STATE", .Report = R::YesNo},
    {.Control = "CheckDigInCpl%1", .Template = "DInTemplCpl", .Element = "Negate", .Value = V::Bit,
     .Source = qv6DinNegate, .HintKey = "HintDigInCpl", .HintDefault = "Negovat dig. vstup %1",
     .ReportKey = "DIN_NEGATE", .Report = R::YesNo},
    {.Control = "CheckDinMessLH%1", .Template = "DInTemplCheckLH", .Element = "SendOnTransitionLH", .Value = V::Bit,
     .Source = qv6DinLH, .HintKey = "HintDigInLH", .HintDefault = "Dig. vstup %1 L->H", .ReportKey = "DIN_SEND_LH",
     .Report = R::YesNo},
    {.Control = "EditDinMessLH%1", .Template = "DInTemplMsgLH", .Element = "TextOnTransitionLH", .Value = V::Text,
     .Source = qv6MessInLH, .ReportKey = "DIN_TEXT_LH", .Report = R::TextIfFlag},
    {.Control = "CheckDinMessHL%1", .Template = "DInTemplCheckHL", .Element = "SendOnTransitionHL", .Value = V::Bit,
     .Source = qv6DinHL, .HintKey = "HintDigInHL", .HintDefault = "Dig. vstup %1 H->L", .ReportKey = "DIN_SEND_HL",
     .Report = R::YesNo},
    {.Control = "EditDinMessHL%1", .Template = "DInTemplMsgHL", .Element = "TextOnTransitionHL", .Value = V::Text,
     .Source = qv6MessInHL, .ReportKey = "DIN_TEXT_HL", .Report = R::TextIfFlag},
};
// Each column's Field selects a row field, and QV6V1GroupChecks binds the column's check to that
// field's Source byte. For example, CheckDinLHAll names qv6InSendLH, whose Source is qv6DinLH, so
// it drives byte 38. The last two columns share one label key.
constexpr TGroupColumn kQV6V1InputColumns[] = {
    {"CheckDinLHAll", qv6InSendLH, "LabelDinAllMessLH", "V\x9A" "echny vstupy p\xF8i L->H"},
    {"CheckDinHLAll", qv6InSendHL, "LabelDinAllMessHL", "V\x9A" "echny vstupy p\xF8i H->L"},
    {"CheckDinCplAll", qv6InNegate, "LabelDinAllNegMent", "Negovat v\x9A" "echny vstupy"},
    {"CheckDinMentionAll", qv6InMention, "LabelDinAllNegMent", "Uv\xE1" "d\xECt v\x9A" "echny vstupy"},
};

// Listed in TQV6V1OutputField order, because rows.Field(qv6OutF...) looks a field up by that enum.
// The pulse is kept as text, not as a bit.
constexpr TRowField kQV6V1OutputFields[] = {
    {.Control = "EditDoutName%1", .Template = "DOutTemplName", .Element = "Name", .Value = V::Text,
     .Source = qv6DOutNames, .ReportKey = "DOUT_NAME", .Report = R::Text},
    {.Control = "EditDoutStateL%1", .Template = "DOutTemplStateL", .Element = "StateL", .Value = V::Text,
     .Source = qv6OutStateL, .ReportKey = "DOUT_STATE_L", .Report = R::Text},
    {.Control = "EditDoutStateH%1", .Template = "DOutTemplStateH", .Element = "StateH", .Value = V::Text,
     .Source = qv6OutStateH, .ReportKey = "DOUT_STATE_H", .Report = R::Text},
    {.Control = "EditDoutPulse%1", .Template = "DOutTemplImp", .Element = "Impulse", .Value = V::Text,
     .Source = qv6OutImp, .ReportKey = "DOUT_IMPULSE", .Report = R::Text},
    {.Control = "CheckDigOutCpl%1", .Template = "DOutTemplCpl", .Element = "Negate", .Value = V::Bit,
     .Source = qv6DoutNegate, .HintKey = "HintDigOutCpl", .HintDefault = "Negovat dig. v\xFDstup %1",
     .ReportKey = "DOUT_NEGATE", .Report = R::YesNo},
    {.Control = "CheckDigOutMent%1", .Template = "DOutTemplMent", .Element = "InStateMessage", .Value = V::Bit,
     .Source = qv6DoutInState, .HintKey = "HintDigOutMentS", .HintDefault = "Uv\xE1" "d\xECt dig. v\xFDstup %1",
     .ReportKey = "DOUT_SHOW_IN_STATE", .Report = R::YesNo},
};
// CheckDoutCplAll goes through qv6OutFNegate to byte 42 (qv6DoutNegate), and CheckDoutMentionAll
// goes through qv6OutFMention to byte 41.
constexpr TGroupColumn kQV6V1OutputColumns[] = {
    {"CheckDoutCplAll", qv6OutFNegate, "LabelDoutAllNegMent", "Negovat v\x9A" "echny v\xFDstupy"},
    {"CheckDoutMentionAll", qv6OutFMention, "LabelDoutAllNegMent", "Uv\xE1" "d\xECt v\x9A" "echny v\xFDstupy"},
};

// One device, kQV6Id, with the single version pair {1, 0}.
constexpr TDeviceEntry kQV6V1Devices[] = {{kQV6Id, "QV6", {{1, 0}}}};

// The control of field `field` in visible row `row`.
TControlPtr<ITextControl> QV6V1RowText(IControlSource* controls, const TRowSpec& rows, int field, int row) {
    // Yields null when there is no control source, so a record can be built and bound without a
    // frame.
    return controls ? controls->Text(RowControlName(rows, field, row)) : nullptr;
}
TControlPtr<ICheckControl> QV6V1RowCheck(IControlSource* controls, const TRowSpec& rows, int field, int row) {
    return controls ? controls->Check(RowControlName(rows, field, row)) : nullptr;
}

// An input as a whole row of the frame: its name, state texts and messages
// and its four flags, in the order of the row's check boxes.
class TQV6V1InputRecord final : public VOneDigInput, public IRowRecord {
public:
    // The position in this array is the index into TRow::Checks. It must match checks[0..3] in
    // BindInputs: mention, negate, L->H, H->L.
    static constexpr int kFlagFields[] = {qv6InMention, qv6InNegate, qv6InSendLH, qv6InSendHL};

    // The null arguments leave those slots of the base class unset. The channel is named "din"
    // plus its index, so input 3 is "din3".
    TQV6V1InputRecord(IMessageSink& messages, int index, const std::vector<std::string>* words,
                      VSettingVarByteArray* name, VSettingVarByteArray* stateL, VSettingVarByteArray* stateH,
                      VSettingVarByteArray* textLH, VSettingVarByteArray* textHL,
                      std::array<VSettingBit2Check*, 8> checks)
        : VOneDigInput(messages, index, words, nullptr, nullptr, name, stateL, stateH, nullptr, textLH, textHL,
                       nullptr, checks, {0, 0, 0}, {}, "din" + std::to_string(index), nullptr, nullptr, nullptr,
                       nullptr, nullptr, nullptr) {}

    // Looks up the five text controls and the four check controls of the visible row. It binds
    // whatever it found and reports success only when there is no control source or all nine
    // controls exist.
    bool BindRow(IControlSource* controls, int row) override {
        const TRowSpec& rows = kQV6V1Inputs;
        TRow r;
        r.Name = QV6V1RowText(controls, rows, qv6InName, row);
        r.StateL = QV6V1RowText(controls, rows, qv6InStateL, row);
        r.StateH = QV6V1RowText(controls, rows, qv6InStateH, row);
        r.TextLH = QV6V1RowText(controls, rows, qv6InTextLH, row);
        r.TextHL = QV6V1RowText(controls, rows, qv6InTextHL, row);
        bool found = r.Name && r.StateL && r.StateH && r.TextLH && r.TextHL;
        for (std::size_t k = 0; k < std::size(kFlagFields); ++k) {
            r.Checks[k] = QV6V1RowCheck(controls, rows, kFlagFields[k], row);
            found = found && r.Checks[k];
        }
        // Binding happens before the result is returned, so a row with some controls missing is
        // still bound partly.
        BindControls(std::move(r));
        return !controls || found;
    }
};

// An output as a row: its name, state and pulse texts, its negate and
// mention flags. The pulse text may begin a state text: the device tells
// them apart by their place in a command.
class TQV6V1OutputRecord final : public VOneDigOutput, public IRowRecord {
public:
    // Order must match checks[0] (negate) and checks[1] (mention) in BindOutputs.
    static constexpr int kFlagFields[] = {qv6OutFNegate, qv6OutFMention};

    // The channel is named "dout" plus its index, for example "dout0".
    TQV6V1OutputRecord(IMessageSink& messages, int index, const std::vector<std::string>* words,
                       VSettingVarByteArray* name, VSettingVarByteArray* stateL, VSettingVarByteArray* stateH,
                       VSettingVarByteArray* impulse, std::array<VSettingBit2Check*, 8> checks)
        : VOneDigOutput(messages, index, words, nullptr, name, stateL, stateH, impulse, nullptr, checks, {},
                        "dout" + std::to_string(index), nullptr, nullptr, false) {}

    // As for inputs, but six controls are needed: four texts and two checks.
    bool BindRow(IControlSource* controls, int row) override {
        const TRowSpec& rows = kQV6V1Outputs;
        TRow r;
        r.Name = QV6V1RowText(controls, rows, qv6OutFName, row);
        r.StateL = QV6V1RowText(controls, rows, qv6OutFStateL, row);
        r.StateH = QV6V1RowText(controls, rows, qv6OutFStateH, row);
        r.Impulse = QV6V1RowText(controls, rows, qv6OutFImpulse, row);
        bool found = r.Name && r.StateL && r.StateH && r.Impulse;
        for (std::size_t k = 0; k < std::size(kFlagFields); ++k) {
            r.Checks[k] = QV6V1RowCheck(controls, rows, kFlagFields[k], row);
            found = found && r.Checks[k];
        }
        BindControls(std::move(r));
        return !controls || found;
    }
};

// A channel's element keyed by its number, below the list.
VOrvXmlNode& QV6V1ChannelNode(VOrvXmlNode& list, const TRowSpec& rows, int channel) {
    // Every call adds a new child, so calling it twice for one channel gives two elements. The key
    // uses channel + KeyBase, so channel 0 is keyed by KeyBase itself.
    VOrvXmlNode& node = *list.AddChild(rows.Row);
    node.SetAttributeStr("name", RowText(rows.KeyPattern, channel + rows.KeyBase));
    return node;
}

// The "Vše" boxes of rows bound by records.
void QV6V1GroupChecks(const TModuleBuild& b, const TRowSpec& rows) {
    // Each column's check becomes a dependant of the whole option byte of its field, not of one
    // bit.
    for (const TGroupColumn& g : rows.GroupColumns) {
        b.Bindings.Check(g.Name, b.Layout.Option(rows.Field(g.Field).Source)->MakeDependant<TGroupCheckBinding>(g.Hint));
    }
}

// A text field of a channel: its value with its file element.
VSettingVarByteArray* QV6V1ChannelText(const TModuleBuild& b, const TRowSpec& rows, int field, int channel,
                                  VOrvXmlNode& node) {
    // Takes text number `channel` of the field's group and gives it a new child element. Elements
    // therefore appear in the order these helpers are called.
    const TRowField& f = rows.Field(field);
    VSettingVarByteArray* text = b.Layout.Text(f.Source, channel);
    text->SetXmlNode(node.AddChild(f.Element));
    return text;
}

// A bit field of a channel: its check binding with the field's hint.
VSettingBit2Check* QV6V1ChannelBit(const TModuleBuild& b, const TRowSpec& rows, int field, int channel,
                              VOrvXmlNode& node) {
    const TRowField& f = rows.Field(field);
    // The hint number is channel + HintBase; it fills the %1 of the field's default hint.
    auto* check =
        b.Layout.Bit(f.Source, channel)
            ->MakeDependant<VSettingBit2Check>(nullptr, f.HintKey, f.HintDefault, channel + rows.HintBase);
    check->SetXmlNode(node.AddChild(f.Element));
    return check;
}

std::unique_ptr<VDeviceModule> MakeQV6V1(IDeviceController& owner, int edition, const TModuleSpec& spec,
                                         TDeviceFrameMaker frameMaker) {
    // Every module built from kModuleA0D302 is this one class, whatever the edition.
    return std::make_unique<VPluggedMemoryMapA0__D3__02>(owner, edition, spec, std::move(frameMaker));
}

// The paths are relative to the General element. The PIN is printed as a secret rather than as its
// text.
constexpr TGeneralRow kQV6V1GeneralRows[] = {
    {"GEN_NAME", "InitStrings/StationName", TGeneralRow::Text},
    {"GEN_PIN", "InitStrings/PIN", TGeneralRow::Secret},
    {"GEN_SEND_STATE_TO_T0", "SendStateToT0", TGeneralRow::YesNo},
    {"GEN_AUTH_BY_PIN", "AuthenticationByPIN", TGeneralRow::YesNo},
};

// Each event pairs its flag element with its text element under General/InitStrings. Each also has
// a report key for the flag and one for the text.
constexpr TEventPair kQV6V1Events[] = {
    {"EV_SEND_DEVICE_ON", "SendDeviceOn", "EV_TEXT_DEVICE_ON", "TextDeviceOn"},
    {"EV_SEND_DEVICE_OFF", "SendDeviceOff", "EV_TEXT_DEVICE_OFF", "TextDeviceOff"},
    {"EV_SEND_MAIN_POWER_ON", "SendMainPowerOn", "EV_TEXT_MAIN_POWER_ON", "TextMainPowerOn"},
    {"EV_SEND_MAIN_POWER_OFF", "SendMainPowerOff", "EV_TEXT_MAIN_POWER_OFF", "TextMainPowerOff"},
};

// A missing list prints as an empty one; the outputs' pulse length, when
// missing, as the empty marker.
const TListSection kQV6V1Lists[] = {
    {.CaptionKey = "CAPTION_DIN", .Rows = &kQV6V1Inputs, .Style = TListSection::EveryChild,
     .MissingIsEmpty = true},
    {.CaptionKey = "CAPTION_DOUT", .Rows = &kQV6V1Outputs, .Style = TListSection::NamedChildren,
     .LeadKey = "DOUT_PULSE_LENGTH", .LeadElement = "PulseLength", .LeadUnit = " s", .MissingIsEmpty = true,
     .LeadOptional = true},
    {.CaptionKey = "CAPTION_PHONEBOOK", .Rows = &kQV6V1Phones, .Style = TListSection::NamedChildren,
     .MissingIsEmpty = true, .NamedFrom = 1},
};

}  // namespace

VPluggedMemoryMapA0__D3__02::VPluggedMemoryMapA0__D3__02(IDeviceController& owner, int edition,
                                                         const TModuleSpec& spec, TFrameMaker frameMaker)
    : VDeviceModule(owner, edition, spec, std::move(frameMaker)) {}

VPluggedMemoryMapA0__D3__02::~VPluggedMemoryMapA0__D3__02() = default;

// The record pointers are cleared before the base class unplugs, so GetDigInput and GetDigOutput
// return null afterwards instead of a stale record.
void VPluggedMemoryMapA0__D3__02::Unplug() {
    DigInputs.fill(nullptr);
    DigOutputs.fill(nullptr);
    VDeviceModule::Unplug();
}

VOneDigInput* VPluggedMemoryMapA0__D3__02::GetDigInput(int index) {
    // Only indexes 0..7 are valid; any other index, negative ones included, gives null.
    if (index < 0 || index >= kQV6V1Rows) return nullptr;
    return DigInputs[static_cast<std::size_t>(index)];
}

VOneDigOutput* VPluggedMemoryMapA0__D3__02::GetDigOutput(int index) {
    if (index < 0 || index >= kQV6V1Rows) return nullptr;
    return DigOutputs[static_cast<std::size_t>(index)];
}

void VPluggedMemoryMapA0__D3__02::MakeBindings(const TModuleBuild& b) {
    const TPointerTableLayout& l = b.Layout;
    // The elements are made in the order of the file; their settings load
    // in the order made, the phone numbers before their flags.
    VOrvXmlNode& general = *b.Configuration.AddChild("General");
    // Bits 5 and 7 of byte 32, as the enum comment in the header lists them.
    b.Check("CheckStateToT0", l.Bit(qv6FlagsA, 5), general, "SendStateToT0");
    b.Check("CheckPINAuth", l.Bit(qv6FlagsA, 7), general, "AuthenticationByPIN");
    VOrvXmlNode& inits = *general.AddChild("InitStrings");
    VOrvXmlNode& inputs = b.List(b.Configuration, "DigitalInputs");
    VOrvXmlNode& outputs = b.List(b.Configuration, "DigitalOutputs");
    // Byte 43 counts tenths of a second, so a stored 25 means 2.5 s. Its element sits first under
    // DigitalOutputs, ahead of the output channels added later.
    b.Bindings.Text("EditPulseTime", l.Option(qv6PulseLength)->MakeDependant<VSettingByte2Tenths>(nullptr, ""))
        ->SetXmlNode(outputs.AddChild("PulseLength"));

    VSettingVarByteArray* station = l.Text(qv6Inits, qv6StationName);
    b.Edit("EditStationName", station, inits, "StationName");
    station->MakeDependant<VSVBA_ConstraintSubChars>("", std::string(1, '\0'), true);
    VSettingVarByteArray* pin = l.Text(qv6Inits, qv6Pin);
    b.Edit("EditPIN", pin, inits, "PIN", 8);
    pin->MakeDependant<VSVBA_ConstraintSubChars>("0123456789", "", false);
    // The events are made in memory order of their texts: main power on and off, then device on
    // and off. Their bits are 2, 3, 0, 1, so the bit numbers do not follow that order.
    b.Event("CheckMainPwrOnQV6", l.Bit(qv6Events, 2), "SendMainPowerOn", "EditMainPwrOnMsg",
            l.Text(qv6Inits, qv6TextMainPowerOn), "TextMainPowerOn", inits);
    b.Event("CheckMainPwrOffQV6", l.Bit(qv6Events, 3), "SendMainPowerOff", "EditMainPwrOffMsg",
            l.Text(qv6Inits, qv6TextMainPowerOff), "TextMainPowerOff", inits);
    b.Event("CheckSendOnMsgQV6", l.Bit(qv6Events, 0), "SendDeviceOn", "EditOnMsg", l.Text(qv6Inits, qv6TextDeviceOn),
            "TextDeviceOn", inits);
    b.Event("CheckSendOffMsgQV6", l.Bit(qv6Events, 1), "SendDeviceOff", "EditOffMsg",
            l.Text(qv6Inits, qv6TextDeviceOff), "TextDeviceOff", inits);

    // Phones are bound before inputs and outputs, and InternationalNumbers runs last, once the
    // phone rows exist.
    b.Rows(kQV6V1Phones, b.List(b.Configuration, "Phones"));
    BindInputs(b, inputs);
    BindOutputs(b, outputs);
    b.InternationalNumbers(general, kQV6V1Phones, 0);
}

void VPluggedMemoryMapA0__D3__02::BindInputs(const TModuleBuild& b, VOrvXmlNode& list) {
    const TRowSpec& rows = kQV6V1Inputs;
    QV6V1GroupChecks(b, rows);
    // The helpers are called in TQV6V1InputField order, so the child elements follow the file and
    // report order: name, StateL, StateH, mention, negate, L->H flag and text, H->L flag and text.
    // Only the first four of the eight check slots are used; the rest stay null.
    for (int i = 0; i < rows.Channels; ++i) {
        VOrvXmlNode& node = QV6V1ChannelNode(list, rows, i);
        VSettingVarByteArray* name = QV6V1ChannelText(b, rows, qv6InName, i, node);
        VSettingVarByteArray* stateL = QV6V1ChannelText(b, rows, qv6InStateL, i, node);
        VSettingVarByteArray* stateH = QV6V1ChannelText(b, rows, qv6InStateH, i, node);
        std::array<VSettingBit2Check*, 8> checks{};
        checks[0] = QV6V1ChannelBit(b, rows, qv6InMention, i, node);
        checks[1] = QV6V1ChannelBit(b, rows, qv6InNegate, i, node);
        checks[2] = QV6V1ChannelBit(b, rows, qv6InSendLH, i, node);
        VSettingVarByteArray* textLH = QV6V1ChannelText(b, rows, qv6InTextLH, i, node);
        checks[3] = QV6V1ChannelBit(b, rows, qv6InSendHL, i, node);
        VSettingVarByteArray* textHL = QV6V1ChannelText(b, rows, qv6InTextHL, i, node);
        // The record is made through the EEPROM settings and its row is bound. It is kept in
        // DigInputs so that GetDigInput can return it.
        auto* record =
            b.Host.EepSettings().Make<TQV6V1InputRecord>(i, &b.Keywords, name, stateL, stateH, textLH, textHL, checks);
        b.Bindings.RowRecord(rows, i, record);
        DigInputs[static_cast<std::size_t>(i)] = record;
    }
}

void VPluggedMemoryMapA0__D3__02::BindOutputs(const TModuleBuild& b, VOrvXmlNode& list) {
    const TRowSpec& rows = kQV6V1Outputs;
    QV6V1GroupChecks(b, rows);
    // Names are collected across the loop, because the prefix constraint needs the full list
    // before it can be attached.
    std::vector<VSettingVarByteArray*> names;
    for (int j = 0; j < rows.Channels; ++j) {
        VOrvXmlNode& node = QV6V1ChannelNode(list, rows, j);
        VSettingVarByteArray* name = QV6V1ChannelText(b, rows, qv6OutFName, j, node);
        VSettingVarByteArray* stateL = QV6V1ChannelText(b, rows, qv6OutFStateL, j, node);
        VSettingVarByteArray* stateH = QV6V1ChannelText(b, rows, qv6OutFStateH, j, node);
        VSettingVarByteArray* impulse = QV6V1ChannelText(b, rows, qv6OutFImpulse, j, node);
        std::array<VSettingBit2Check*, 8> checks{};
        checks[0] = QV6V1ChannelBit(b, rows, qv6OutFNegate, j, node);
        checks[1] = QV6V1ChannelBit(b, rows, qv6OutFMention, j, node);
        // The record keeps reserved words out of the name, spaces out of the
        // name and state texts and the state texts apart; the pulse text
        // loses its spaces as well.
        auto* record =
            b.Host.EepSettings().Make<TQV6V1OutputRecord>(j, &b.Keywords, name, stateL, stateH, impulse, checks);
        // Attached after the record is made, so the pulse text also has its spaces removed.
        impulse->MakeDependant<VSVBA_ConstraintSubChar>(' ');
        b.Bindings.RowRecord(rows, j, record);
        DigOutputs[static_cast<std::size_t>(j)] = record;
        names.push_back(name);
    }
    // No output name begins another.
    for (VSettingVarByteArray* name : names) name->MakeDependant<VSVBA_ConstraintDifPrefX>(names);
}

// The identification must be A0 D3 02 with major version 1; any minor version from 00 to FF
// matches, so this report covers every 1.x file.
const TReportSpec kQV6V1Report = {.ClassName = "TReport_A0D302_01_00",
                                  .IdLow = {0x02, 0x02},
                                  .IdMid = {0xD3, 0xD3},
                                  .IdHigh = {0xA0, 0xA0},
                                  .Minor = {0x00, 0xFF},
                                  .Major = {0x01, 0x01},
                                  .General = kQV6V1GeneralRows,
                                  .Events = kQV6V1Events,
                                  .Lists = kQV6V1Lists};

// The 32-byte head holds 3 reserved bytes, the 12 option bytes start at 32, and the pointer table
// ends with the bytes 1A 37, as the header's map shows.
constexpr TPointerTableSpec kQV6V1Layout = {.Device = "A0-D3-02",
                                            .HeadLength = 32,
                                            .ReservedBytes = 3,
                                            .OptionsLength = 12,
                                            .Options = kQV6V1Options,
                                            .Groups = kQV6V1Groups,
                                            .TableEnd = {0x1A, 0x37},
                                            .Trailer = kQV6V1Trailer};

// These are defined here from the field and column tables above. Code earlier in the file reaches
// them through the extern declarations in the header.
constexpr TRowSpec kQV6V1Phones = CommunicatorPhoneRows(kQV6V1PhoneFields);
constexpr TRowSpec kQV6V1Inputs = CommunicatorInputRows(kQV6V1InputFields, kQV6V1InputColumns);
constexpr TRowSpec kQV6V1Outputs = CommunicatorOutputRows(kQV6V1OutputFields, kQV6V1OutputColumns);

// The station name is text qv6StationName (0) of the eeInits group. Bind is null, and the module
// is made through MakeQV6V1.
const TModuleSpec kModuleA0D302 = {.Table = {"A0__D3__02", kQV6V1Devices},
                                   .Layout = &kQV6V1Layout,
                                   .ReservedWords = kCommunicatorReservedWords,
                                   .Bind = nullptr,
                                   .Report = &kQV6V1Report,
                                   .StationGroup = qv6Inits,
                                   .StationIndex = qv6StationName,
                                   .MakeModule = MakeQV6V1};

void RegisterQv6V1Devices(TModuleFactories& factories) {
    // The texts are added before the module is registered.
    factories.AddTexts(QV6V1Texts());
    RegisterDeviceModule(factories, kModuleA0D302);
}

}  // namespace qv
