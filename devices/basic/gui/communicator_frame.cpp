/*
 * Holds the communicators' phone book, input and output sheet designs as constant TControlSpec
 * tables and publishes each through a span declared in the header. Every entry gives its kind,
 * object name, parent sheet, Czech caption and pixel bounds. Headings sit at top 6 and the "Vše"
 * labels at top 26. The hidden entries at top 50 are the row templates, from which further rows
 * are cloned 23 pixels apart. Each entry's parent is looked up by name, so the sheet it names has
 * to exist before a table is built.
 */
#include "devices/basic/gui/communicator_frame.h"

namespace qv {
namespace {

using L = TControlSpec;

// The phone book sheet (rows from top 50).
constexpr TControlSpec kNumbers[] = {
    {L::Label, "LabelTelPhone", "SheetNumbers", "Číslo", 44, 6, 150, 18},
    {L::Label, "LabelTelAccept", "SheetNumbers", "Přijímat SMS", 200, 6, 80, 18},
    {L::Label, "LabelTelSend", "SheetNumbers", "Odesílat události", 284, 6, 100, 18},
    {L::Label, "LabelTelPrefix", "SheetNumbers", "Prefix zpráv na toto číslo", 390, 6, 200, 18},
    {L::Label, "LabelTelsAllAccept", "SheetNumbers", "Vše", 200, 26, 28, 18},
    {L::Label, "LabelTelsAllSend", "SheetNumbers", "Vše", 294, 26, 28, 18},
    {L::Label, "TelTemplLabel", "SheetNumbers", "T0", 8, 50, 32, 21, true},
    {L::Edit, "TelTemplPhone", "SheetNumbers", "", 44, 50, 150, 21, true},
    {L::Check, "TelTemplAccept", "SheetNumbers", "", 230, 50, 20, 21, true},
    {L::Check, "TelTemplSend", "SheetNumbers", "", 324, 50, 20, 21, true},
    {L::Edit, "TelTemplPrefix", "SheetNumbers", "", 390, 50, 200, 21, true},
    {L::Label, "LabelInternationalPrefix", "SheetNumbers", "Mezinárodní předvolba", 8, 250, 150, 21},
    {L::Edit, "EditInternationalPrefix", "SheetNumbers", "", 160, 250, 80, 21},
    {L::Check, "CheckAlwaysInterNumber", "SheetNumbers", "Vždy mezinárodní tvar čísel", 8, 278, 300, 21},
};

// The input sheet (rows from top 50).
constexpr TControlSpec kInputs[] = {
    {L::Label, "LabelDinName", "SheetDIns", "Jméno", 30, 6, 90, 18},
    {L::Label, "LabelDinStateL", "SheetDIns", "Stav L", 124, 6, 60, 18},
    {L::Label, "LabelDinStateH", "SheetDIns", "Stav H", 188, 6, 60, 18},
    {L::Label, "LabelDinMessLH", "SheetDIns", "Zpráva L->H", 252, 6, 120, 18},
    {L::Label, "LabelDinMessHL", "SheetDIns", "Zpráva H->L", 376, 6, 120, 18},
    {L::Label, "LabelDinNegate", "SheetDIns", "Negace", 500, 6, 50, 18},
    {L::Label, "LabelDinMention", "SheetDIns", "Uvádět ve zprávě o stavu", 552, 6, 150, 18},
    {L::Label, "LabelDinAllMessLH", "SheetDIns", "Vše", 222, 26, 28, 18},
    {L::Label, "LabelDinAllMessHL", "SheetDIns", "Vše", 346, 26, 28, 18},
    {L::Label, "LabelDinAllNegMent", "SheetDIns", "Vše", 474, 26, 28, 18},
    {L::Label, "DInTemplLabel", "SheetDIns", "0", 8, 50, 18, 21, true},
    {L::Edit, "DInTemplName", "SheetDIns", "", 30, 50, 90, 21, true},
    {L::Edit, "DInTemplStateL", "SheetDIns", "", 124, 50, 60, 21, true},
    {L::Edit, "DInTemplStateH", "SheetDIns", "", 188, 50, 60, 21, true},
    {L::Check, "DInTemplCheckLH", "SheetDIns", "", 252, 50, 20, 21, true},
    {L::Edit, "DInTemplMsgLH", "SheetDIns", "", 272, 50, 100, 21, true},
    {L::Check, "DInTemplCheckHL", "SheetDIns", "", 376, 50, 20, 21, true},
    {L::Edit, "DInTemplMsgHL", "SheetDIns", "", 396, 50, 100, 21, true},
    {L::Check, "DInTemplCpl", "SheetDIns", "", 510, 50, 20, 21, true},
    {L::Check, "DInTemplMent", "SheetDIns", "", 560, 50, 20, 21, true},
};

// The output sheet (rows from top 50).
constexpr TControlSpec kOutputs[] = {
    {L::Label, "LabelDoutName", "SheetDOuts", "Jméno", 30, 6, 90, 18},
    {L::Label, "LabelDoutStateL", "SheetDOuts", "Stav L", 124, 6, 80, 18},
    {L::Label, "LabelDoutStateH", "SheetDOuts", "Stav H", 208, 6, 80, 18},
    {L::Label, "LabelDoutImpuls", "SheetDOuts", "Impuls", 292, 6, 80, 18},
    {L::Label, "LabelDoutNegate", "SheetDOuts", "Negace", 400, 6, 50, 18},
    {L::Label, "LabelDoutMention", "SheetDOuts", "Uvádět ve zprávě o stavu", 452, 6, 150, 18},
    {L::Label, "LabelDoutAllNegMent", "SheetDOuts", "Vše", 372, 26, 28, 18},
    {L::Label, "DOutTemplLabel", "SheetDOuts", "0", 8, 50, 18, 21, true},
    {L::Edit, "DOutTemplName", "SheetDOuts", "", 30, 50, 90, 21, true},
    {L::Edit, "DOutTemplStateL", "SheetDOuts", "", 124, 50, 80, 21, true},
    {L::Edit, "DOutTemplStateH", "SheetDOuts", "", 208, 50, 80, 21, true},
    {L::Edit, "DOutTemplImp", "SheetDOuts", "", 292, 50, 80, 21, true},
    {L::Check, "DOutTemplCpl", "SheetDOuts", "", 410, 50, 20, 21, true},
    {L::Check, "DOutTemplMent", "SheetDOuts", "", 460, 50, 20, 21, true},
    {L::Label, "LabelDoutImpulsLen", "SheetDOuts", "Délka výst. impulsů:", 8, 250, 130, 21},
    {L::Edit, "EditPulseTime", "SheetDOuts", "", 140, 250, 50, 21},
    {L::Label, "LabelPulseTimeUnits", "SheetDOuts", "(sek., 0-25)", 196, 250, 100, 21},
};

// Has a single heading and no hidden template, so building it puts one label on the analogue sheet
// and leaves nothing to clone rows from. The sheet itself stays hidden unless a frame lists it
// among the sheets it shows.
constexpr TControlSpec kAnalogue[] = {
    {L::Label, "LabelAinName", "SheetAIns", "Jméno", 30, 6, 90, 18},
};

}  // namespace

// Each span takes its length from its array, so adding or removing a table entry changes no count
// anywhere else. The arrays sit in an anonymous namespace, so other files reach them only through
// these spans. The spans are constant-initialised from constexpr arrays and are ready before any
// frame code reads them.
const std::span<const TControlSpec> kNumbersSheet = kNumbers;
const std::span<const TControlSpec> kInputsSheet = kInputs;
const std::span<const TControlSpec> kOutputsSheet = kOutputs;
const std::span<const TControlSpec> kAnalogueSheet = kAnalogue;

}  // namespace qv
