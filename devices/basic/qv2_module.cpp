/*
 * Describes the 01-DA-0x module as constant tables: the option bytes and groups of the pointer
 * table, the fields of the phone, input and output rows with their all-rows check columns, the
 * general and event report rows and the list sections. BindQV2 ties the non-row controls to the
 * layout's option bytes, bits and init texts, fills the General node of the configuration tree,
 * then hands the three row specs to the builder. kModule01DA0x joins these into one module spec.
 */
#include "devices/basic/qv2_module.h"

#include "core/xml_tree.h"
#include "devices/basic/communicator.h"
#include "devices/kit/communicator_report.h"
#include "settings/constraints.h"
#include "settings/edit_bindings.h"

namespace qv {
namespace {

using O = TOptionByte;
using G = TTextGroup;
using V = TRowValue;
using R = TReportValue;

// Follows the layout's option order: SendAttempts carries the 0-31 range that its editor also caps
// at 31, ValidityPeriod its device default, and the ten other bytes are bit fields.
constexpr TOptionByte kQV2Options[] = {
    {"FlagsA", qv2FlagsA, O::Bits},
    {"FlagsB", qv2FlagsB, O::Bits},
    {"ValidityPeriod", qv2ValidityPeriod, O::Byte, 1, {}, kQV2DefaultValidityPeriod},
    {"AcceptCommands", qv2AcceptCommands, O::Bits},
    {"SendEvents", qv2SendEvents, O::Bits},
    {"DinInState", qv2DinInState, O::Bits},
    {"DinLH", qv2DinLH, O::Bits},
    {"DinHL", qv2DinHL, O::Bits},
    {"DinNegate", qv2DinNegate, O::Bits},
    {"DoutInState", qv2DoutInState, O::Bits},
    {"DoutNegate", qv2DoutNegate, O::Bits},
    {"PulseLength", qv2PulseLength, O::Byte},
    {"SendAttempts", qv2SendAttempts, O::Byte, 1, {0, 31}},
};

// Twelve groups in pointer order: nine text groups of eight rows, then the numbers, the prefixes
// and eeInits, whose count is qv2InitCount.
constexpr TTextGroup kQV2Groups[] = {
    {"eeDinNames", G::Texts, kQV2Rows},   {"eeDinStateL", G::Texts, kQV2Rows}, {"eeDinStateH", G::Texts, kQV2Rows},
    {"eeMessInLH", G::Texts, kQV2Rows},   {"eeMessInHL", G::Texts, kQV2Rows},  {"eeDOutNames", G::Texts, kQV2Rows},
    {"eeOutStateL", G::Texts, kQV2Rows},  {"eeOutStateH", G::Texts, kQV2Rows}, {"eeOutImp", G::Texts, kQV2Rows},
    {"eeTelNumbers", G::PhonesPDU, kQV2Rows}, {"eePrefixes", G::Texts, kQV2Rows}, {"eeInits", G::Texts, qv2InitCount},
};

// A phone row binds the number, its bit in the AcceptCommands and SendEvents bytes, and the prefix
// text capped at kQV2PrefixLength; for both checks RequiresText names field 0, the number.
constexpr TRowField kQV2PhoneFields[] = {
    {.Control = "EditPhoneNumber%1", .Template = "TelTemplPhone", .Element = "Phone", .Value = V::PhonePDU,
     .Source = qv2TelNumbers, .ReportKey = "PB_NUMBER", .Report = R::Text},
    {.Control = "CheckAcceptSMSfrom%1", .Template = "TelTemplAccept", .Element = "AcceptSMSFrom", .Value = V::Bit,
     .Source = qv2AcceptCommands, .HintKey = "HintAcceptSMSfrom", .HintDefault = "P\xF8ij\xEDmat SMS z T%1",
     .RequiresText = 0, .ReportKey = "PB_ACCEPT", .Report = R::YesNo},
    {.Control = "CheckEventsTo%1", .Template = "TelTemplSend", .Element = "SendEventsTo", .Value = V::Bit,
     .Source = qv2SendEvents, .HintKey = "HintEventsTo", .HintDefault = "Ud\xE1losti na T%1", .RequiresText = 0,
     .ReportKey = "PB_SEND_EVENTS", .Report = R::YesNo},
    {.Control = "EditPhonePrefix%1", .Template = "TelTemplPrefix", .Element = "Prefix", .Value = V::Text,
     .Source = qv2Prefixes, .MaxLength = kQV2PrefixLength},
};
// The second value is the index of the field the column sets on every row: 1 is the accept check,
// 2 the send check.
constexpr TGroupColumn kQV2PhoneColumns[] = {
    {"CheckTelAcceptSMSAll", 1, "LabelTelsAllAccept", "Ze v\x9A" "ech telefonn\xED" "ch \xE8\xEDsel"},
    {"CheckTelSendEventsAll", 2, "LabelTelsAllSend", "Odes\xEDlat ud\xE1losti na v\x9A" "echna \xE8\xEDsla"},
};

// Only the name is checked against reserved words; all five input texts carry rrNoNul, and the two
// transition texts are reported as TextIfFlag.
constexpr TRowField kQV2InputFields[] = {
    {.Control = "EditDinName%1", .Template = "DInTemplName", .Element = "Name", .Value = V::Text,
     .Source = qv2DinNames, .Rules = rrReservedWords | rrNoNul, .ReportKey = "DIN_NAME", .Report = R::Text},
    {.Control = "EditDinStateL%1", .Template = "DInTemplStateL", .Element = "StateL", .Value = V::Text,
     .Source = qv2DinStateL, .Rules = rrNoNul, .ReportKey = "DIN_STATE_L", .Report = R::Text},
    {.Control = "EditDinStateH%1", .Template = "DInTemplStateH", .Element = "StateH", .Value = V::Text,
     .Source = qv2DinStateH, .Rules = rrNoNul, .ReportKey = "DIN_STATE_H", .Report = R::Text},
    {.Control = "CheckDinMessLH%1", .Template = "DInTemplCheckLH", .Element = "SendOnTransitionLH", .Value = V::Bit,
     .Source = qv2DinLH, .HintKey = "HintDigInLH", .HintDefault = "Dig. vstup %1 L->H", .ReportKey = "DIN_SEND_LH",
     .Report = R::YesNo},
    {.Control = "EditDinMessLH%1", .Template = "DInTemplMsgLH", .Element = "TextOnTransitionLH", .Value = V::Text,
     .Source = qv2MessInLH, .Rules = rrNoNul, .ReportKey = "DIN_TEXT_LH", .Report = R::TextIfFlag},
    {.Control = "CheckDinMessHL%1", .Template = "DInTemplCheckHL", .Element = "SendOnTransitionHL", .Value = V::Bit,
     .Source = qv2DinHL, .HintKey = "HintDigInHL", .HintDefault = "Dig. vstup %1 H->L", .ReportKey = "DIN_SEND_HL",
     .Report = R::YesNo},
    {.Control = "EditDinMessHL%1", .Template = "DInTemplMsgHL", .Element = "TextOnTransitionHL", .Value = V::Text,
     .Source = qv2MessInHL, .Rules = rrNoNul, .ReportKey = "DIN_TEXT_HL", .Report = R::TextIfFlag},
    {.Control = "CheckDigInCpl%1", .Template = "DInTemplCpl", .Element = "Negate", .Value = V::Bit,
     .Source = qv2DinNegate, .HintKey = "HintDigInCpl", .HintDefault = "Negovat dig. vstup %1",
     .ReportKey = "DIN_NEGATE", .Report = R::YesNo},
    {.Control = "CheckDigInMent%1", .Template = "DInTemplMent", .Element = "InStateMessage", .Value = V::Bit,
     .Source = qv2DinInState, .HintKey = "HintDigInMent", .HintDefault = "Uv\xE1" "d\xECt dig. vstup %1",
     .ReportKey = "DIN_SHOW_IN_STATE", .Report = R::YesNo},
};
// Indices count into kQV2InputFields: 3 and 5 are the L->H and H->L checks, 7 the negate check and
// 8 the in-state check; the last two share one label.
constexpr TGroupColumn kQV2InputColumns[] = {
    {"CheckDinLHAll", 3, "LabelDinAllMessLH", "V\x9A" "echny vstupy p\xF8i L->H"},
    {"CheckDinHLAll", 5, "LabelDinAllMessHL", "V\x9A" "echny vstupy p\xF8i H->L"},
    {"CheckDinCplAll", 7, "LabelDinAllNegMent", "Negovat v\x9A" "echny vstupy"},
    {"CheckDinMentionAll", 8, "LabelDinAllNegMent", "Uv\xE1" "d\xECt v\x9A" "echny vstupy"},
};

// Names, states and pulse commands lose their spaces; neither state name
// (nor the pulse command) begins another of the row, no name another name.
constexpr TRowField kQV2OutputFields[] = {
    {.Control = "EditDoutName%1", .Template = "DOutTemplName", .Element = "Name", .Value = V::Text,
     .Source = qv2DOutNames, .Rules = rrReservedWords | rrNoSpaces | rrApartAcross, .ReportKey = "DOUT_NAME",
     .Report = R::Text},
    {.Control = "EditDoutStateL%1", .Template = "DOutTemplStateL", .Element = "StateL", .Value = V::Text,
     .Source = qv2OutStateL, .Rules = rrNoSpaces, .ReportKey = "DOUT_STATE_L", .Report = R::Text},
    {.Control = "EditDoutStateH%1", .Template = "DOutTemplStateH", .Element = "StateH", .Value = V::Text,
     .Source = qv2OutStateH, .Rules = rrNoSpaces, .DiffersFrom = 1u << 1, .ReportKey = "DOUT_STATE_H",
     .Report = R::Text},
    {.Control = "EditDoutPulse%1", .Template = "DOutTemplImp", .Element = "Impulse", .Value = V::Text,
     .Source = qv2OutImp, .Rules = rrNoSpaces, .DiffersFrom = 1u << 1 | 1u << 2, .ReportKey = "DOUT_IMPULSE",
     .Report = R::Text},
    {.Control = "CheckDigOutCpl%1", .Template = "DOutTemplCpl", .Element = "Negate", .Value = V::Bit,
     .Source = qv2DoutNegate, .HintKey = "HintDigOutCpl", .HintDefault = "Negovat dig. v\xFDstup %1",
     .ReportKey = "DOUT_NEGATE", .Report = R::YesNo},
    {.Control = "CheckDigOutMent%1", .Template = "DOutTemplMent", .Element = "InStateMessage", .Value = V::Bit,
     .Source = qv2DoutInState, .HintKey = "HintDigOutMent", .HintDefault = "Uv\xE1" "d\xECt dig. v\xFDstup %1",
     .ReportKey = "DOUT_SHOW_IN_STATE", .Report = R::YesNo},
};
// Indices 4 and 5 are the negate and in-state checks after the four texts. DiffersFrom above is a
// mask of field indices in the same way: 1u << 1 (2) names StateL, and 1u << 1 | 1u << 2 (6) names
// both state fields.
constexpr TGroupColumn kQV2OutputColumns[] = {
    {"CheckDoutCplAll", 4, "LabelDoutAllNegMent", "Negovat v\x9A" "echny v\xFDstupy"},
    {"CheckDoutMentionAll", 5, "LabelDoutAllNegMent", "Uv\xE1" "d\xECt v\x9A" "echny v\xFDstupy"},
};

// The three device codes that share this module; e.g. 0x01DA02 splits into high 0x01, middle 0xDA
// and low 0x02, all within kQV2Report's ranges.
constexpr TDeviceEntry kQV2Devices[] = {
    {0x01DA01, "QV0 Siemens M1", {{1, 8}}},
    {0x01DA02, "QV2 Siemens xC35", {{2, 0}}},
    {0x01DA03, "QV1 Siemens A1/TC35", {{1, 8}}},
};

// Binds every control that is not a row field: the general flag checks, three option bytes through
// dependant views, the init texts with their constraints and the five event check and text pairs,
// then the phone, input and output rows.
void BindQV2(const TModuleBuild& b) {
    const TPointerTableLayout& l = b.Layout;
    VOrvXmlNode& general = *b.Configuration.AddChild("General");
    // Flag A bits 0, 5 and 7 are plain checks and bit 6 an event; flag B bits 0 to 3 drive events
    // and bit 4 the power-save check.
    b.Check("CheckNotAuth2", l.Bit(qv2FlagsA, 0), general, "SendNotAuthToT0");
    b.Check("CheckStateToT0", l.Bit(qv2FlagsA, 5), general, "SendStateToT0");
    b.Check("CheckPINAuth", l.Bit(qv2FlagsA, 7), general, "AuthenticationByPIN");
    // The edit binds a dependant made on the raw byte, not the byte itself; its node sits under
    // General.
    b.Bindings.Text("EditVP", l.Option(qv2ValidityPeriod)->MakeDependant<VSettingByte2ValidityPeriod>(nullptr))
        ->SetXmlNode(general.AddChild("ValidityPeriod"));

    // Both lists exist from here on, so the PulseLength node is added to the outputs node before
    // the output rows are bound at the end.
    VOrvXmlNode& inputs = b.List(b.Configuration, "DigitalInputs");
    VOrvXmlNode& outputs = b.List(b.Configuration, "DigitalOutputs");
    b.Bindings.Text("EditPulseTime", l.Option(qv2PulseLength)->MakeDependant<VSettingByte2Tenths>(nullptr, ""))
        ->SetXmlNode(outputs.AddChild("PulseLength"));
    // Two radio buttons and one edit share the SendAttempts byte; the 31 given to the dependant
    // matches the record's 0-31 range.
    b.Bindings
        .RadioEdit("RBtnSMSTriesFull", "RBtnSMSTriesNumber", "EditNrAttempts",
                   l.Option(qv2SendAttempts)->MakeDependant<VSettingByte2ButButEdit>(nullptr, nullptr, nullptr, 31))
        ->SetXmlNode(general.AddChild("SMSSendAttempts"));

    b.Rows(kQV2Phones, b.List(b.Configuration, "Phones"));

    VOrvXmlNode& inits = *general.AddChild("InitStrings");
    b.Check("CheckPowerSaveMode", l.Bit(qv2FlagsB, 4), general, "PowerSaveMode");
    VSettingVarByteArray* station = l.Text(qv2Inits, qv2StationName);
    b.Edit("EditStationName", station, inits, "StationName");
    // std::string(1, '\0') gives a one-character string holding NUL; a "\0" literal would convert
    // to an empty std::string.
    station->MakeDependant<VSVBA_ConstraintSubChars>("", std::string(1, '\0'), true);
    VSettingVarByteArray* pin = l.Text(qv2Inits, qv2Pin);
    // The PIN edit is capped at kQV2PinLength characters, and its constraint is given the ten
    // decimal digits.
    b.Edit("EditPIN", pin, inits, "PIN", kQV2PinLength);
    pin->MakeDependant<VSVBA_ConstraintSubChars>("0123456789", "", false);
    VSettingVarByteArray* sca = l.Text(qv2Inits, qv2Sca);
    // The SCA combo binds a dependant of the text, and the same text also gets a single-character
    // constraint with NUL.
    b.Bindings.Combo("ComboSCA", sca->MakeDependant<TScaComboBinding>())->SetXmlNode(inits.AddChild("SCA"));
    sca->MakeDependant<VSVBA_ConstraintSubChar>('\0');
    const auto text = [&](TQV2Init init) { return l.Text(qv2Inits, init); };
    // Each event pairs a flag bit with its eeInits text and names both XML nodes; the names are
    // those kQV2Events reports.
    b.Event("CheckNotAuthorized", l.Bit(qv2FlagsA, 6), "SendNotAuthorized", "EditNotAuthorized",
            text(qv2TextNotAuthorized), "TextNotAuthorized", inits);
    b.Event("CheckMainPwrOff", l.Bit(qv2FlagsB, 3), "SendMainPowerOff", "EditACOffMsg", text(qv2TextMainPowerOff),
            "TextMainPowerOff", inits);
    b.Event("CheckMainPwrOn", l.Bit(qv2FlagsB, 2), "SendMainPowerOn", "EditACOnMsg", text(qv2TextMainPowerOn),
            "TextMainPowerOn", inits);
    b.Event("CheckSendOffMsg", l.Bit(qv2FlagsB, 1), "SendDeviceOff", "EditOffMsg", text(qv2TextDeviceOff),
            "TextDeviceOff", inits);
    b.Event("CheckSendOnMsg", l.Bit(qv2FlagsB, 0), "SendDeviceOn", "EditOnMsg", text(qv2TextDeviceOn), "TextDeviceOn",
            inits);

    // Inputs and outputs are bound into the lists made above; the outputs node already holds
    // PulseLength, which kQV2Lists reports as a named child.
    b.Rows(kQV2Inputs, inputs);
    b.Rows(kQV2Outputs, outputs);
    b.InternationalNumbers(general, kQV2Phones, 0);
}

// Each row pairs a report key with a path under the General node, InitStrings entries one level
// deeper; the PIN is reported with the Secret kind.
constexpr TGeneralRow kQV2GeneralRows[] = {
    {"GEN_NAME", "InitStrings/StationName", TGeneralRow::Text},
    {"GEN_PIN", "InitStrings/PIN", TGeneralRow::Secret},
    {"GEN_SCA", "InitStrings/SCA", TGeneralRow::Text},
    {"GEN_SEND_STATE_TO_T0", "SendStateToT0", TGeneralRow::YesNo},
    {"GEN_SEND_NOT_AUTH_TO_T0", "SendNotAuthToT0", TGeneralRow::YesNo},
    {"GEN_POWER_SAVE_MODE", "PowerSaveMode", TGeneralRow::YesNo},
    {"GEN_AUTH_BY_PIN", "AuthenticationByPIN", TGeneralRow::YesNo},
    {"GEN_SMS_SEND_ATTEMPS", "SmsSendAttempts", TGeneralRow::Attempts},
};

// Each entry pairs the XML names of an event's flag and text as BindQV2 writes them, here from
// device on back to not authorised.
constexpr TEventPair kQV2Events[] = {
    {"EV_SEND_DEVICE_ON", "SendDeviceOn", "EV_TEXT_DEVICE_ON", "TextDeviceOn"},
    {"EV_SEND_DEVICE_OFF", "SendDeviceOff", "EV_TEXT_DEVICE_OFF", "TextDeviceOff"},
    {"EV_SEND_MAIN_POWER_ON", "SendMainPowerOn", "EV_TEXT_MAIN_POWER_ON", "TextMainPowerOn"},
    {"EV_SEND_MAIN_POWER_OFF", "SendMainPowerOff", "EV_TEXT_MAIN_POWER_OFF", "TextMainPowerOff"},
    {"EV_SEND_NOT_AUTHORIZED", "SendNotAuthorized", "EV_TEXT_NOT_AUTHORIZED", "TextNotAuthorized"},
};

// Reaches the row specs through their header declarations, as they are defined further down;
// outputs also report PulseLength with a " s" suffix.
const TListSection kQV2Lists[] = {
    {"CAPTION_DIN", &kQV2Inputs, TListSection::EveryChild},
    {"CAPTION_DOUT", &kQV2Outputs, TListSection::NamedChildren, "DOUT_PULSE_LENGTH", "PulseLength", " s"},
    {"CAPTION_PHONEBOOK", &kQV2Phones, TListSection::NamedChildren},
};

}  // namespace

// The ranges of the devices and versions the module builds for.
const TReportSpec kQV2Report = {.ClassName = "TReport_01DA01_01_10",
                                .IdLow = {0x01, 0x03},
                                .IdMid = {0xDA, 0xDA},
                                .IdHigh = {0x01, 0x01},
                                .Minor = {0x00, 0xFF},
                                .Major = {0x01, 0x02},
                                .General = kQV2GeneralRows,
                                .Events = kQV2Events,
                                .Lists = kQV2Lists};

// Matches the layout built for these devices: a 32-byte head, one reserved byte, 13 option bytes
// and the end bytes 3F F5 that close the pointer table.
constexpr TPointerTableSpec kQV2Layout = {.Device = "01-DA-0x",
                                          .HeadLength = 32,
                                          .ReservedBytes = 1,
                                          .OptionsLength = 13,
                                          .Options = kQV2Options,
                                          .Groups = kQV2Groups,
                                          .TableEnd = {0x3F, 0xF5}};

// The three row specs differ in list and element names, label patterns and the fourth value, 0 for
// phones and 1 for inputs and outputs; each has kQV2Rows rows.
constexpr TRowSpec kQV2Phones = {"Phones", "Phone", "T%1", 0, kQV2Rows, kQV2Rows, 0, "TelTemplLabel",
                                 "LabelPhoneNumber%1", "T%1", 0, kQV2PhoneFields, kQV2PhoneColumns};
constexpr TRowSpec kQV2Inputs = {"DigitalInputs", "DigitalInput", "%1", 1, kQV2Rows, kQV2Rows, 0, "DInTemplLabel",
                                 "LabelDin%1", "%1", 0, kQV2InputFields, kQV2InputColumns};
constexpr TRowSpec kQV2Outputs = {"DigitalOutputs", "DigitalOutput", "%1", 1, kQV2Rows, kQV2Rows, 0, "DOutTemplLabel",
                                  "LabelDout%1", "%1", 0, kQV2OutputFields, kQV2OutputColumns};

// StationGroup and StationIndex point at the station name, the first eeInits text; the reserved
// words come from the shared communicator list.
const TModuleSpec kModule01DA0x = {.Table = {"01DA0_123_01", kQV2Devices},
                                   .Layout = &kQV2Layout,
                                   .ReservedWords = kCommunicatorReservedWords,
                                   .Bind = BindQV2,
                                   .Report = &kQV2Report,
                                   .StationGroup = qv2Inits,
                                   .StationIndex = qv2StationName};

}  // namespace qv
