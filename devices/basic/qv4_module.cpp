/*
 * Describes the QV4 communicator to the shared pointer-table and row machinery: which option bytes
 * exist, how the phone, input and output rows map onto controls, file elements and report keys,
 * and how the general settings are bound. kModule03D302 ties the parts together. Its layout spec
 * gives the byte map. BindQV4 turns the layout's settings into control bindings and XML nodes
 * under the build's configuration. The report spec reads those same XML paths back. The row specs
 * are declared extern in the header, so BindQV4 and the list sections can use them before they are
 * defined near the end.
 */
#include "devices/basic/qv4_module.h"

#include "core/xml_tree.h"
#include "devices/basic/communicator.h"
#include "devices/kit/communicator_report.h"
#include "settings/constraints.h"
#include "settings/edit_bindings.h"

namespace qv {
namespace {

using O = TOptionByte;
using V = TRowValue;
using R = TReportValue;

// Every option byte from 32 to 62 is covered exactly once: seven bytes at 32-38, Reserved39
// spanning 8 bytes to 46, four bit bytes at 47-50, then Reserved51 spanning 12 bytes to 62. That
// makes 7 + 8 + 4 + 12 = 31, which must equal OptionsLength. Only ValidityPeriod carries a
// default.
constexpr TOptionByte kQV4Options[] = {
    {"FlagsA", qv4FlagsA, O::Bits},
    {"ValidityPeriod", qv4ValidityPeriod, O::Byte, 1, {}, kQV4DefaultValidityPeriod},
    {"AcceptCommands", qv4AcceptCommands, O::Bits},
    {"Unnamed35", qv4Unnamed35, O::Byte},
    {"SendEvents", qv4SendEvents, O::Bits},
    {"DinInState", qv4DinInState, O::Bits},
    {"DoutInState", qv4DoutInState, O::Bits},
    {"Reserved39", 39, O::Reserved, 8},
    {"DinLH", qv4DinLH, O::Bits},
    {"DinHL", qv4DinHL, O::Bits},
    {"DoutNegate", qv4DoutNegate, O::Bits},
    {"DinNegate", qv4DinNegate, O::Bits},
    {"Reserved51", 51, O::Reserved, 12},
};

constexpr auto kQV4Groups = CommunicatorTextGroups(0, qv4InitCount);

// Written after the last text group to close the configuration.
constexpr std::uint8_t kQV4Trailer[] = {0xFF, 0xFF};

// A phone without a number neither commands nor hears of events.
constexpr auto kQV4PhoneFields = CommunicatorPhoneFields(qv4TelNumbers, qv4AcceptCommands, qv4SendEvents);

// Field order is the column order of an input row. kQV4InputColumns refers to these entries by
// index, so inserting or moving a field shifts those indexes. The %1 in each Control and
// HintDefault is filled in per row.
constexpr TRowField kQV4InputFields[] = {
    {.Control = "EditDinName%1", .Template = "DInTemplName", .Element = "Name", .Value = V::Text,
     .Source = qv4DinNames, .Rules = rrReservedWords | rrNoNul, .ReportKey = "DIN_NAME", .Report = R::Text},
    {.Control = "EditDinStateL%1", .Template = "DInTemplStateL", .Element = "StateL", .Value = V::Text,
     .Source = qv4DinStateL, .Rules = rrNoNul, .ReportKey = "DIN_STATE_L", .Report = R::Text},
    {.Control = "EditDinStateH%1", .Template = "DInTemplStateH", .Element = "StateH", .Value = V::Text,
     .Source = qv4DinStateH, .Rules = rrNoNul, .ReportKey = "DIN_STATE_H", .Report = R::Text},
    {.Control = "CheckDinMessLH%1", .Template = "DInTemplCheckLH", .Element = "SendOnTransitionLH", .Value = V::Bit,
     .Source = qv4DinLH, .HintKey = "HintDigInLH", .HintDefault = "Dig. vstup %1 L->H", .ReportKey = "DIN_SEND_LH",
     .Report = R::YesNo},
    {.Control = "EditDinMessLH%1", .Template = "DInTemplMsgLH", .Element = "TextOnTransitionLH", .Value = V::Text,
     .Source = qv4MessInLH, .Rules = rrNoNul, .ReportKey = "DIN_TEXT_LH", .Report = R::TextIfFlag},
    {.Control = "CheckDinMessHL%1", .Template = "DInTemplCheckHL", .Element = "SendOnTransitionHL", .Value = V::Bit,
     .Source = qv4DinHL, .HintKey = "HintDigInHL", .HintDefault = "Dig. vstup %1 H->L", .ReportKey = "DIN_SEND_HL",
     .Report = R::YesNo},
    {.Control = "EditDinMessHL%1", .Template = "DInTemplMsgHL", .Element = "TextOnTransitionHL", .Value = V::Text,
     .Source = qv4MessInHL, .Rules = rrNoNul, .ReportKey = "DIN_TEXT_HL", .Report = R::TextIfFlag},
    {.Control = "CheckDigInCpl%1", .Template = "DInTemplCpl", .Element = "Negate", .Value = V::Bit,
     .Source = qv4DinNegate, .HintKey = "HintDigInCpl", .HintDefault = "Negovat dig. vstup %1",
     .ReportKey = "DIN_NEGATE", .Report = R::YesNo},
    {.Control = "CheckDigInMent%1", .Template = "DInTemplMent", .Element = "InStateMessage", .Value = V::Bit,
     .Source = qv4DinInState, .HintKey = "HintDigInMentS", .HintDefault = "Uv\xE1" "d\xECt dig. vstup %1",
     .ReportKey = "DIN_SHOW_IN_STATE", .Report = R::YesNo},
};
// The second value is an index into kQV4InputFields: 3 and 5 are the L->H and H->L send checks, 7
// is the negate check and 8 is the in-state check. The last two columns share one label control.
constexpr TGroupColumn kQV4InputColumns[] = {
    {"CheckDinLHAll", 3, "LabelDinAllMessLH", "V\x9A" "echny vstupy p\xF8i L->H"},
    {"CheckDinHLAll", 5, "LabelDinAllMessHL", "V\x9A" "echny vstupy p\xF8i H->L"},
    {"CheckDinCplAll", 7, "LabelDinAllNegMent", "Negovat v\x9A" "echny vstupy"},
    {"CheckDinMentionAll", 8, "LabelDinAllNegMent", "Uv\xE1" "d\xECt v\x9A" "echny vstupy"},
};

// Names and states lose their spaces; neither state name begins the other,
// no name another name.
constexpr TRowField kQV4OutputFields[] = {
    {.Control = "EditDoutName%1", .Template = "DOutTemplName", .Element = "Name", .Value = V::Text,
     .Source = qv4DOutNames, .Rules = rrReservedWords | rrNoSpaces | rrApartAcross, .ReportKey = "DOUT_NAME",
     .Report = R::Text},
    {.Control = "EditDoutStateL%1", .Template = "DOutTemplStateL", .Element = "StateL", .Value = V::Text,
     .Source = qv4OutStateL, .Rules = rrNoSpaces, .ReportKey = "DOUT_STATE_L", .Report = R::Text},
    {.Control = "EditDoutStateH%1", .Template = "DOutTemplStateH", .Element = "StateH", .Value = V::Text,
     .Source = qv4OutStateH, .Rules = rrNoSpaces, .DiffersFrom = 1u << 1, .ReportKey = "DOUT_STATE_H",
     .Report = R::Text},
    {.Control = "CheckDigOutCpl%1", .Template = "DOutTemplCpl", .Element = "Negate", .Value = V::Bit,
     .Source = qv4DoutNegate, .HintKey = "HintDigOutCpl", .HintDefault = "Negovat dig. v\xFDstup %1",
     .ReportKey = "DOUT_NEGATE", .Report = R::YesNo},
    {.Control = "CheckDigOutMent%1", .Template = "DOutTemplMent", .Element = "InStateMessage", .Value = V::Bit,
     .Source = qv4DoutInState, .HintKey = "HintDigOutMentS", .HintDefault = "Uv\xE1" "d\xECt dig. v\xFDstup %1",
     .ReportKey = "DOUT_SHOW_IN_STATE", .Report = R::YesNo},
};
// Indexes 3 and 4 point at the negate and in-state checks of kQV4OutputFields, and both columns
// again share one label.
constexpr TGroupColumn kQV4OutputColumns[] = {
    {"CheckDoutCplAll", 3, "LabelDoutAllNegMent", "Negovat v\x9A" "echny v\xFDstupy"},
    {"CheckDoutMentionAll", 4, "LabelDoutAllNegMent", "Uv\xE1" "d\xECt v\x9A" "echny v\xFDstupy"},
};

constexpr TDeviceEntry kQV4Devices[] = {{0x03D302, "QV4", {{1, 5}}}};

// Creates General and binds to it, in this order, the flag checks, the validity period, the
// InitStrings texts and the unauthorised-access event, and then builds the three lists. Of
// qv4FlagsA only bits 0, 5, 6 and 7 get a control here.
void BindQV4(const TModuleBuild& b) {
    const TPointerTableLayout& l = b.Layout;
    VOrvXmlNode& general = *b.Configuration.AddChild("General");
    b.Check("CheckNotAuth2", l.Bit(qv4FlagsA, 0), general, "SendNotAuthToT0");
    b.Check("CheckStateToT0", l.Bit(qv4FlagsA, 5), general, "SendStateToT0");
    b.Check("CheckPINAuth", l.Bit(qv4FlagsA, 7), general, "AuthenticationByPIN");
    // The validity period byte is shown through a converter, and its default is the 169 given in
    // kQV4Options.
    b.Bindings.Text("EditVP", l.Option(qv4ValidityPeriod)->MakeDependant<VSettingByte2ValidityPeriod>(nullptr))
        ->SetXmlNode(general.AddChild("ValidityPeriod"));

    VOrvXmlNode& inits = *general.AddChild("InitStrings");
    VSettingVarByteArray* station = l.Text(qv4Inits, qv4StationName);
    b.Edit("EditStationName", station, inits, "StationName");
    // A literal "\0" converts to an empty std::string, so the one-character string holding a NUL
    // is built with a count instead.
    station->MakeDependant<VSVBA_ConstraintSubChars>("", std::string(1, '\0'), true);
    VSettingVarByteArray* pin = l.Text(qv4Inits, qv4Pin);
    b.Edit("EditPIN", pin, inits, "PIN", 8);
    // The PIN's constraint gets the ten decimal digits as its character set.
    pin->MakeDependant<VSVBA_ConstraintSubChars>("0123456789", "", false);
    VSettingVarByteArray* sca = l.Text(qv4Inits, qv4Sca);
    b.Bindings.Combo("ComboSCA", sca->MakeDependant<TScaComboBinding>())->SetXmlNode(inits.AddChild("SCA"));
    sca->MakeDependant<VSVBA_ConstraintSubChar>('\0');
    // Bit 6 of qv4FlagsA switches the message on unauthorised access, and the fourth init text
    // holds that message. The element names SendNotAuthorized and TextNotAuthorized must match the
    // pair in kQV4Events, or the report will not find them.
    b.Event("CheckNotAuthorized", l.Bit(qv4FlagsA, 6), "SendNotAuthorized", "EditNotAuthorized",
            l.Text(qv4Inits, qv4TextNotAuthorized), "TextNotAuthorized", inits);

    // The input and output lists are made here, before the Phones list, which is made inside the
    // Rows call, even though the phone rows are bound first.
    VOrvXmlNode& inputs = b.List(b.Configuration, "DigitalInputs");
    VOrvXmlNode& outputs = b.List(b.Configuration, "DigitalOutputs");
    b.Rows(kQV4Phones, b.List(b.Configuration, "Phones"));
    b.Rows(kQV4Inputs, inputs);
    b.Rows(kQV4Outputs, outputs);
    b.InternationalNumbers(general, kQV4Phones, 0);
}

// Each path is relative to the General node built in BindQV4, so renaming an element there breaks
// the matching report row. The PIN row is marked Secret rather than Text.
constexpr TGeneralRow kQV4GeneralRows[] = {
    {"GEN_NAME", "InitStrings/StationName", TGeneralRow::Text},
    {"GEN_PIN", "InitStrings/PIN", TGeneralRow::Secret},
    {"GEN_SCA", "InitStrings/SCA", TGeneralRow::Text},
    {"GEN_SEND_STATE_TO_T0", "SendStateToT0", TGeneralRow::YesNo},
    {"GEN_SEND_NOT_AUTH_TO_T0", "SendNotAuthToT0", TGeneralRow::YesNo},
    {"GEN_AUTH_BY_PIN", "AuthenticationByPIN", TGeneralRow::YesNo},
    {"GEN_VALIDITY_PERIOD", "ValidityPeriod", TGeneralRow::Text},
};

constexpr TEventPair kQV4Events[] = {
    {"EV_SEND_NOT_AUTHORIZED", "SendNotAuthorized", "EV_TEXT_NOT_AUTHORIZED", "TextNotAuthorized"},
};

const TListSection kQV4Lists[] = {
    {"CAPTION_DIN", &kQV4Inputs, TListSection::EveryChild},
    {"CAPTION_DOUT", &kQV4Outputs, TListSection::NamedChildren},
    {"CAPTION_PHONEBOOK", &kQV4Phones, TListSection::NamedChildren},
};

}  // namespace

const TReportSpec kQV4Report = {.ClassName = "TReport_03D302_01_06",
                                .IdLow = {0x02, 0x02},
                                .IdMid = {0xD3, 0xD3},
                                .IdHigh = {0x03, 0x03},
                                .Minor = {0x06, 0xFF},
                                .Major = {0x01, 0x01},
                                .General = kQV4GeneralRows,
                                .Events = kQV4Events,
                                .Lists = kQV4Lists};

// The 32-byte head is 12 two-byte pointers at 0-23, the fixed bytes 1A 27 at 24-25, the checksum
// at 26, three reserved bytes at 27-29 and the used length at 30-31. The options then fill 32-62,
// and the text groups start at 63.
constexpr TPointerTableSpec kQV4Layout = {.Device = "03-D3-02",
                                          .HeadLength = 32,
                                          .ReservedBytes = 3,
                                          .OptionsLength = 31,
                                          .Options = kQV4Options,
                                          .Groups = kQV4Groups,
                                          .TableEnd = {0x1A, 0x27},
                                          .Trailer = kQV4Trailer};

// Phones T1 to T8, inputs and outputs labelled from 1.
constexpr TRowSpec kQV4Phones = CommunicatorPhoneRows(kQV4PhoneFields);
constexpr TRowSpec kQV4Inputs = CommunicatorInputRows(kQV4InputFields, kQV4InputColumns);
constexpr TRowSpec kQV4Outputs = CommunicatorOutputRows(kQV4OutputFields, kQV4OutputColumns);

// The station name is located by group and index: the first text of the inits group.
const TModuleSpec kModule03D302 = {.Table = {"03__D3__02", kQV4Devices},
                                   .Layout = &kQV4Layout,
                                   .ReservedWords = kCommunicatorReservedWords,
                                   .Bind = BindQV4,
                                   .Report = &kQV4Report,
                                   .StationGroup = qv4Inits,
                                   .StationIndex = qv4StationName};

}  // namespace qv
