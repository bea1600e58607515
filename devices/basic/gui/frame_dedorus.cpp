// The frame "FrameDEDORUs" of the DEDORU terminals: the page control
// "PageControlDEDORUs" with the general settings, the phone book, the
// messages and, from firmware 2, the send events; the output page is
// designed but never shown. Which phone columns, GPRS controls and event
// rows a device has is decided when it is built.
#include "devices/basic/gui/frame_dedorus.h"

#include "devices/basic/dedorus_module.h"

namespace qv {
namespace {

using L = TControlSpec;

// The GPRS controls show from firmware 3 on.
constexpr TControlSpec kDedGeneral[] = {
    {L::Group, "GroupDevice", "SheetGeneral", "Zařízení", 8, 4, 300, 106},
    {L::Label, "LabelStationName", "GroupDevice", "Jméno stanice:", 10, 20, 100, 21},
    {L::Edit, "EditStationName", "GroupDevice", "", 112, 20, 178, 21},
    {L::Label, "LabelPIN", "GroupDevice", "PIN:", 10, 46, 100, 21},
    {L::Edit, "EditPIN", "GroupDevice", "", 112, 46, 80, 21},
    {L::Label, "LabelQVLanguage", "GroupDevice", "Jazyk zařízení", 10, 72, 100, 21},
    {L::Combo, "ComboQVLanguage", "GroupDevice", "cze (Čeština)\nenu (Angličtina)", 112, 72, 178, 21},
    {L::Group, "GroupDataCalls", "SheetGeneral", " Datová volání ", 316, 4, 300, 106},
    {L::Check, "CheckDataCallsEnable", "GroupDataCalls", "Povolit příjem datových spojení", 10, 20, 280, 21},
    {L::Label, "LabelGprsEnable", "GroupDataCalls", "Způsob datového spojení:", 10, 46, 140, 21, true},
    {L::Combo, "ComboGprsEnable", "GroupDataCalls", "", 152, 46, 138, 21, true},
    {L::Label, "LabelGprsApn", "GroupDataCalls", "APN:", 10, 72, 140, 21, true},
    {L::Edit, "EditGprsApn", "GroupDataCalls", "", 152, 72, 138, 21, true},
};

// Rows from top 30; the send-events column of firmware 1 is shown when
// such a device is built.
constexpr TControlSpec kDedNumbers[] = {
    {L::Label, "LabelTelPhone", "SheetNumbers", "Telefonní číslo", 44, 6, 150, 18},
    {L::Label, "LabelTelAccept", "SheetNumbers", "Přijímat příkazy", 200, 6, 90, 18},
    {L::Label, "LabelTelSend", "SheetNumbers", "Zasílat stav", 294, 6, 90, 18, true},
    {L::Label, "TelTemplLabel", "SheetNumbers", "T0", 8, 30, 32, 21, true},
    {L::Edit, "TelTemplPhone", "SheetNumbers", "", 44, 30, 150, 21, true},
    {L::Check, "TelTemplAccept", "SheetNumbers", "", 230, 30, 20, 21, true},
    {L::Check, "TelTemplSend", "SheetNumbers", "", 324, 30, 20, 21, true},
    {L::Label, "LabelInternationalPrefix", "SheetNumbers", "Mezinárodní předvolba", 8, 230, 150, 21},
    {L::Edit, "EditInternationalPrefix", "SheetNumbers", "", 160, 230, 80, 21},
    {L::Check, "CheckAlwaysInterNumber", "SheetNumbers", "Vždy mezinárodní tvar čísel", 8, 256, 300, 21},
};

// One group on the messages sheet, its lines stepping by 26 from top 20 (20, 46, 72); the validity
// line puts label, edit and units side by side at x 10, 142 and 208, the edit ending at 202 so the
// units start 6 pixels after it.
constexpr TControlSpec kDedMessages[] = {
    {L::Group, "GroupMsgOther", "SheetMsg", "Ostatní", 8, 4, 400, 106},
    {L::Check, "CheckSendAlwaysToT0", "GroupMsgOther", "Zprávu odesílat vždy i na T1", 10, 20, 380, 21},
    {L::Check, "CheckPINAuth", "GroupMsgOther", "Vyžadovat autentifikaci PINem", 10, 46, 380, 21},
    {L::Label, "LabelVP", "GroupMsgOther", "Doba platnosti zpráv:", 10, 72, 130, 21},
    {L::Edit, "EditVP", "GroupMsgOther", "", 142, 72, 60, 21},
    {L::Label, "LabelVPUnits", "GroupMsgOther", "(dny, 1-30)", 208, 72, 100, 21},
};

// The outputs keep their settings without a row; the page is never shown.
constexpr TControlSpec kDedOutputs[] = {
    {L::Label, "LabelDoutName", "SheetDOuts", "Jméno", 30, 6, 90, 18},
    {L::Label, "LabelDoutStateL", "SheetDOuts", "Stav L", 124, 6, 60, 18},
    {L::Label, "LabelDoutStateH", "SheetDOuts", "Stav H", 188, 6, 60, 18},
    {L::Label, "LabelDoutImpuls", "SheetDOuts", "Impuls", 252, 6, 60, 18},
    {L::Label, "LabelDoutImpulsLen", "SheetDOuts", "Délka [s]", 316, 6, 60, 18},
    {L::Label, "LabelDoutNegate", "SheetDOuts", "Negace", 380, 6, 50, 18},
    {L::Label, "LabelDoutMention", "SheetDOuts", "Uvádět ve zprávě o stavu", 434, 6, 150, 18},
    {L::Label, "DOutTemplLabel", "SheetDOuts", "0", 8, 30, 18, 21, true},
    {L::Edit, "DOutTemplName", "SheetDOuts", "", 30, 30, 90, 21, true},
    {L::Edit, "DOutTemplStateL", "SheetDOuts", "", 124, 30, 60, 21, true},
    {L::Edit, "DOutTemplStateH", "SheetDOuts", "", 188, 30, 60, 21, true},
    {L::Edit, "DOutTemplImp", "SheetDOuts", "", 252, 30, 60, 21, true},
    {L::Edit, "DOutTemplImpLen", "SheetDOuts", "", 316, 30, 60, 21, true},
    {L::Check, "DOutTemplCpl", "SheetDOuts", "", 390, 30, 20, 21, true},
    {L::Check, "DOutTemplMent", "SheetDOuts", "", 444, 30, 20, 21, true},
};

// Rows from top 46; the phone columns T1 .. T8 are 16 pixels apart, each
// row's check boxes cloned from the template of its column.
constexpr TControlSpec kDedSendEvents[] = {
    {L::Label, "LabelSEvtDesc", "SheetSendEvents", "Událost", 34, 6, 290, 18},
    {L::Label, "LabelSEvtPhone", "SheetSendEvents", "Telefonní číslo", 330, 6, 128, 18},
    {L::Label, "LabelEventsT1", "SheetSendEvents", "T1", 330, 26, 16, 18},
    {L::Label, "Label1", "SheetSendEvents", "T2", 346, 26, 16, 18},
    {L::Label, "Label2", "SheetSendEvents", "T3", 362, 26, 16, 18},
    {L::Label, "Label3", "SheetSendEvents", "T4", 378, 26, 16, 18},
    {L::Label, "Label4", "SheetSendEvents", "T5", 394, 26, 16, 18},
    {L::Label, "Label5", "SheetSendEvents", "T6", 410, 26, 16, 18},
    {L::Label, "Label6", "SheetSendEvents", "T7", 426, 26, 16, 18},
    {L::Label, "Label7", "SheetSendEvents", "T8", 442, 26, 16, 18},
    {L::Label, "EventsTemplId", "SheetSendEvents", "", 8, 46, 24, 21, true},
    {L::Display, "EventsTemplComm", "SheetSendEvents", "", 34, 46, 290, 21, true},
    {L::Check, "EventsTemplT1", "SheetSendEvents", "", 330, 46, 16, 21, true},
    {L::Check, "EventsTemplT2", "SheetSendEvents", "", 346, 46, 16, 21, true},
    {L::Check, "EventsTemplT3", "SheetSendEvents", "", 362, 46, 16, 21, true},
    {L::Check, "EventsTemplT4", "SheetSendEvents", "", 378, 46, 16, 21, true},
    {L::Check, "EventsTemplT5", "SheetSendEvents", "", 394, 46, 16, 21, true},
    {L::Check, "EventsTemplT6", "SheetSendEvents", "", 410, 46, 16, 21, true},
    {L::Check, "EventsTemplT7", "SheetSendEvents", "", 426, 46, 16, 21, true},
    {L::Check, "EventsTemplT8", "SheetSendEvents", "", 442, 46, 16, 21, true},
    {L::ScrollBar, "SBarSendEvents", "SheetSendEvents", "", 462, 46, 17, 182, true},
};

// The fourth field is false only for the outputs and the send events; DedorusBuilding switches
// "SheetSendEvents" by generation, while nothing in this file ever shows "SheetDOuts".
constexpr TSheetSpec kDedSheets[] = {
    {"SheetGeneral", "Obecné", 4},
    {"SheetNumbers", "Telefonní seznam", 3},
    {"SheetMsg", "SMS zprávy", 14},
    {"SheetDOuts", "Logické výstupy", 2, false},
    {"SheetSendEvents", "Události", 16, false},
};

// The five tables in the same order as kDedSheets, general first; each control also names its own
// parent sheet or group.
const std::span<const TControlSpec> kDedTables[] = {kDedGeneral, kDedNumbers, kDedMessages, kDedOutputs, kDedSendEvents};

// The phone columns, GPRS controls and send events of the device built.
void DedorusBuilding(TDeviceFrame& frame, const TModuleBuild& build) {
    // Every choice below is made from this one generation number, derived from the major firmware
    // number of the build; the static tables above stay the same for every device, and only the
    // rows and visibility differ.
    const int generation = DedorusGeneration(build.Major);
    // Generation 1 gets kDedorusPhonesV1 and every other generation gets kDedorusPhonesV2; the
    // spec's Rows field is empty, so this call is where the phone book gets its rows.
    frame.AddRows(generation == 1 ? kDedorusPhonesV1 : kDedorusPhonesV2);
    // The heading of the send column shows only for generation 1, matching the V1 phone rows; for
    // generation 2 or 3 it stays hidden, and the send events get their own sheet below instead.
    frame.ShowControl("LabelTelSend", generation == 1);
    // From generation 3 the label of the connection mode shows; for generation 2 the test 2 >= 3
    // fails and the label stays as flagged in kDedGeneral.
    frame.ShowControl("LabelGprsEnable", generation >= 3);
    // Same condition as the line above, so the two GPRS labels always switch together.
    frame.ShowControl("LabelGprsApn", generation >= 3);
    // The event rows depend on the device id as well as the generation, and are added only from
    // generation 2; a generation 1 device gets no event rows at all.
    if (generation >= 2) frame.AddRows(SendEventRowsOf(build.Id));
    // Shown on exactly the condition under which the rows above were added, so a visible events
    // sheet always has its rows and a generation 1 device never shows the sheet.
    frame.ShowSheet("SheetSendEvents", generation >= 2);
}

}  // namespace

// Unlike the positional kFrameQV2 and kFrameQV4, this spec names its fields; Rows is empty because
// every row set of these devices depends on the generation and is added by Building.
const TFrameSpec kFrameDEDORUs = {.FrameName = "FrameDEDORUs",
                                  .PageControlName = "PageControlDEDORUs",
                                  .Sheets = kDedSheets,
                                  .Controls = kDedTables,
                                  .Rows = {},
                                  .Building = DedorusBuilding};

}  // namespace qv
