/*
 * Describes the DEDORU unit's frame as data together with one building step. Six sheets, nine
 * control tables and three row specifications are tied together in kFrameDEDORU. The general,
 * phone book and output tables come from shared unit helpers; the input, analogue and message
 * tables are written out here with Czech captions and pixel bounds. D30Building runs the shared
 * unit building, colours the analogue transition checks by band, adds the analogue rows from their
 * templates and hides output row labels past those shown.
 */
#include "devices/basic/gui/frame_dedoru.h"

#include <QWidget>

#include <string>

#include "devices/basic/dedoru_module.h"
#include "devices/basic/gui/unit_frame.h"

namespace qv {
namespace {

using L = TControlSpec;

// Built at compile time by the shared unit helpers. This unit passes them two Czech captions, an
// empty string for the phone book table and false for the outputs.
constexpr auto kD30General = UnitGeneralControls("Zařízení", "Jméno stanice:");
constexpr auto kD30Numbers = UnitNumbersControls("");

// Eight input rows from top 50 under the shared headings, the scroll bar
// beside them.
constexpr TControlSpec kD30Inputs[] = {
    {L::Label, "DInTemplLabel", "SheetDIns", "0", 4, 50, 22, 21, true},
    {L::Edit, "DInTemplName", "SheetDIns", "", 28, 50, 84, 21, true},
    {L::Edit, "DInTemplStateL", "SheetDIns", "", 116, 50, 56, 21, true},
    {L::Edit, "DInTemplStateH", "SheetDIns", "", 176, 50, 56, 21, true},
    {L::Check, "DInTemplCheckLH", "SheetDIns", "", 236, 50, 20, 21, true},
    {L::Edit, "DInTemplMsgLH", "SheetDIns", "", 256, 50, 96, 21, true},
    {L::Check, "DInTemplCheckHL", "SheetDIns", "", 356, 50, 20, 21, true},
    {L::Edit, "DInTemplMsgHL", "SheetDIns", "", 376, 50, 96, 21, true},
    {L::Check, "DInTemplCpl", "SheetDIns", "", 492, 50, 20, 21, true},
    {L::Check, "DinTemplMent", "SheetDIns", "", 556, 50, 20, 21, true},
    {L::ScrollBar, "SBarDigIn", "SheetDIns", "", 604, 50, 17, 7 * kRowPitch + 21, true},
};

constexpr auto kD30Outputs = UnitOutputControls(false);

// Nine analogue rows over the five bands of the states and transitions:
// the bands, the shared left columns, then the transitions' up and down
// checks, levels and hystereses under turned headings, the other states
// and the details button. A level or hysteresis field holds a range file's
// value with its unit ("16.0 bar").
constexpr TControlSpec kD30AnaBands[] = {
    {L::PaintBox, "ShapeAnaL", "SheetAIns", "", 150, 0, 56, 310},
    {L::PaintBox, "ShapeAnaLM", "SheetAIns", "", 206, 0, 162, 310},
    {L::PaintBox, "ShapeAnaM", "SheetAIns", "", 368, 0, 56, 310},
    {L::PaintBox, "ShapeAnaMH", "SheetAIns", "", 424, 0, 162, 310},
    {L::PaintBox, "ShapeAnaH", "SheetAIns", "", 586, 0, 56, 310},
};
// Each column lies inside the band behind it. The low-middle controls span 208 to 366 within
// ShapeAnaLM at 206 to 368, and the middle state spans 370 to 422 within ShapeAnaM at 368 to 424.
// The middle-high controls span 426 to 584 within 424 to 586, and the high state 588 to 640 within
// 586 to 642. The scroll bar is 8 x 23 + 21 = 205 pixels high, reaching to the bottom of a ninth
// row.
constexpr TControlSpec kD30Analogue[] = {
    {L::Label, "LabelAinLowMid", "SheetAIns", "Nízká - Střední", 208, 2, 158, 18},
    {L::RotateLabel, "RLabelAInLM", "SheetAIns", "Nahoru", 207, 22, 18, 72},
    {L::RotateLabel, "RLabelAInML", "SheetAIns", "Dolů", 225, 22, 18, 72},
    {L::RotateLabel, "RLabelAInLMLevel", "SheetAIns", "Úroveň", 265, 22, 18, 72},
    {L::RotateLabel, "RLabelAInLMHyst", "SheetAIns", "Hystereze", 327, 22, 18, 72},
    {L::Label, "LabelAinMidLevel", "SheetAIns", "Střední úroveň", 370, 2, 54, 44},
    {L::Label, "LabelAinMidLevel2", "SheetAIns", "Název", 370, 76, 52, 18},
    {L::Label, "LabelAinMidHigh", "SheetAIns", "Střední - Vysoká", 426, 2, 158, 18},
    {L::RotateLabel, "RLabelAInMH", "SheetAIns", "Nahoru", 425, 22, 18, 72},
    {L::RotateLabel, "RLabelAInHM", "SheetAIns", "Dolů", 443, 22, 18, 72},
    {L::RotateLabel, "RLabelAInMHLevel", "SheetAIns", "Úroveň", 483, 22, 18, 72},
    {L::RotateLabel, "RLabelAInMHHyst", "SheetAIns", "Hystereze", 545, 22, 18, 72},
    {L::Label, "LabelAinHighLevel", "SheetAIns", "Vysoká úroveň", 588, 2, 54, 44},
    {L::Label, "LabelAinHighLevel2", "SheetAIns", "Název", 588, 76, 52, 18},
    {L::Check, "AInTemplLMUp", "SheetAIns", "", 208, kUnitAnaTop, 16, 21, true},
    {L::Check, "AInTemplLMDown", "SheetAIns", "", 226, kUnitAnaTop, 16, 21, true},
    {L::Edit, "AInTemplLMLevel", "SheetAIns", "", 244, kUnitAnaTop, 60, 21, true},
    {L::Edit, "AInTemplLMHyst", "SheetAIns", "", 306, kUnitAnaTop, 60, 21, true},
    {L::Edit, "AInTemplStateM", "SheetAIns", "", 370, kUnitAnaTop, 52, 21, true},
    {L::Check, "AInTemplMHUp", "SheetAIns", "", 426, kUnitAnaTop, 16, 21, true},
    {L::Check, "AInTemplMHDown", "SheetAIns", "", 444, kUnitAnaTop, 16, 21, true},
    {L::Edit, "AInTemplMHLevel", "SheetAIns", "", 462, kUnitAnaTop, 60, 21, true},
    {L::Edit, "AInTemplMHHyst", "SheetAIns", "", 524, kUnitAnaTop, 60, 21, true},
    {L::Edit, "AInTemplStateH", "SheetAIns", "", 588, kUnitAnaTop, 52, 21, true},
    {L::SpeedButton, "AInTemplDetail", "SheetAIns", "", 644, kUnitAnaTop, 22, 21, true},
    {L::ScrollBar, "SBarAnaIn", "SheetAIns", "", 650, kUnitAnaTop, 17, 8 * kRowPitch + 21, true},
};

// Coordinates inside a group box are relative to it. The four label and edit pairs are 26 pixels
// apart (20, 46, 72, 98). The second group starts at 164 = 4 + 156 + 4, just under the first. Each
// group comes before the controls inside it, because a parent is looked up by name.
constexpr TControlSpec kD30Messages[] = {
    {L::Group, "GroupMsgSendOn", "SheetMsg", " Zpráva při ... ", 8, 4, 610, 156},
    {L::Label, "LabelPowerUp", "GroupMsgSendOn", "Obnovení napájení:", 10, 20, 130, 21},
    {L::Edit, "EditPowerUp", "GroupMsgSendOn", "", 144, 20, 320, 21},
    {L::Label, "LabelPowerDown", "GroupMsgSendOn", "Výpadku napájení:", 10, 46, 130, 21},
    {L::Edit, "EditPowerDown", "GroupMsgSendOn", "", 144, 46, 320, 21},
    {L::Label, "LabelSwitchOn", "GroupMsgSendOn", "Zapnutí:", 10, 72, 130, 21},
    {L::Edit, "EditSwitchOn", "GroupMsgSendOn", "", 144, 72, 320, 21},
    {L::Label, "LabelSwitchOff", "GroupMsgSendOn", "Vypnutí:", 10, 98, 130, 21},
    {L::Edit, "EditSwitchOff", "GroupMsgSendOn", "", 144, 98, 320, 21},
    {L::Check, "CheckSwitchReport", "GroupMsgSendOn", "zapnutí/vypnutí zařízení", 10, 126, 280, 21},
    {L::Check, "CheckPowerReport", "GroupMsgSendOn", "změně napájení (pouze BOX verze)", 300, 126, 300, 21},
    {L::Group, "GroupMsgOther", "SheetMsg", "Ostatní", 8, 164, 610, 104},
    {L::Label, "LabelVP", "GroupMsgOther", "Doba platnosti zpráv:", 10, 20, 140, 21},
    {L::Edit, "EditVP", "GroupMsgOther", "", 154, 20, 60, 21},
    {L::Label, "LabelVPUnits", "GroupMsgOther", "(dny, 1-30)", 220, 20, 100, 21},
    {L::Check, "CheckSendAlwaysToT0", "GroupMsgOther", "Zprávu odesílat vždy i na T1", 10, 48, 280, 21},
    {L::Check, "CheckOffOnLowBat", "GroupMsgOther", "Vypnout zařízení při vybití baterie", 300, 48, 300, 21},
    {L::Check, "CheckEnableDataCalls", "GroupMsgOther", "Povolit datová volání", 10, 74, 280, 21},
    {L::RZCheck, "CheckPINAuth", "GroupMsgOther", "Vyžadovat autentifikaci PINem", 300, 74, 300, 21},
};

// Each entry gives a sheet's object name, which the tables use as a parent, its Czech caption and
// its tab image index.
constexpr TSheetSpec kD30Sheets[] = {
    {"SheetGeneral", "Obecné", 4},          {"SheetNumbers", "Telefonní seznam", 3},
    {"SheetDIns", "Logické vstupy", 1},     {"SheetDOuts", "Logické výstupy", 2},
    {"SheetAIns", "Analogové vstupy", 11},  {"SheetMsg", "SMS zprávy", 14},
};

// Spans over the tables in the order given. In Qt a later sibling widget is drawn above an earlier
// one, so the bands, listed ahead of the analogue columns, stay behind them when built in this
// order.
const std::span<const TControlSpec> kD30Tables[] = {
    kD30General,  kD30Numbers,       kUnitInputHeadings, kD30Inputs,  kD30Outputs,
    kD30AnaBands, kUnitAnalogueLeft, kD30Analogue,       kD30Messages};
// The analogue rows are cloned once their templates have their colours.
const TRowSpec* const kD30RowSpecs[] = {&kD30InputRows, &kD30OutputRows, &kD30PhoneRows};

// The transitions' checks in the colour of the band behind them.
constexpr struct {
    const char* Template;
    // 1 and 3 are the zero-based positions of ShapeAnaLM and ShapeAnaMH in kD30AnaBands, matching
    // the LM and MH in the template names.
    int Band;
} kD30BandChecks[] = {{"AInTemplLMUp", 1}, {"AInTemplLMDown", 1}, {"AInTemplMHUp", 3}, {"AInTemplMHDown", 3}};

// A band-check template that is not found is left uncoloured without raising an error.
void D30Building(TDeviceFrame& frame, const TModuleBuild&) {
    BuildUnitFrame(frame);
    for (const auto& check : kD30BandChecks) {
        if (auto* box = frame.Control<QWidget>(check.Template)) FillUnitBand(box, check.Band);
    }
    frame.AddRows(kD30AnaRows);
    // Outputs 6 to 8 have no row: their row labels stay hidden with the rest.
    for (int row = kD30OutputRowsShown; row < kD30OutputRows.Shown; ++row) {
        frame.ShowControl(RowText(kD30OutputRows.LabelControl, row).c_str(), false);
    }
}

}  // namespace

// Members not named here take their default initializers.
const TFrameSpec kFrameDEDORU = {.FrameName = "FrameDEDORU",
                                 .PageControlName = "PageControlDEDORU",
                                 .Sheets = kD30Sheets,
                                 .Controls = kD30Tables,
                                 .Rows = kD30RowSpecs,
                                 .Building = D30Building};

}  // namespace qv
