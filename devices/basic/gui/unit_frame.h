// What the frames of the units with analogue inputs (the 30-D3-82 terminal
// unit and the 19-D3-82 family) share: the general sheet and the phone book,
// which differ only in a few built-in captions and defaults, the headings of
// the input rows, the output rows with their headings, the left columns of
// the analogue rows, and what the frames do to them when built (wrapped
// headings, the coloured bands of the analogue sheet, the rows' details
// button).
#pragma once

#include <array>

#include "devices/kit/gui/device_frame.h"

class QWidget;

namespace qv {

// The general sheet: the device group with the station name, the PIN and
// the service centre with its recommendation below (wrapped when built).
constexpr std::array<TControlSpec, 8> UnitGeneralControls(const char* groupCaption, const char* stationCaption) {
    using L = TControlSpec;
    return {{
        {L::Group, "GroupDevice", "SheetGeneral", groupCaption, 8, 4, 610, 180},
        {L::Label, "LabelStationName", "GroupDevice", stationCaption, 10, 20, 120, 21},
        {L::Edit, "EditStationName", "GroupDevice", "", 134, 20, 200, 21},
        {L::Label, "LabelPIN", "GroupDevice", "PIN:", 10, 46, 120, 21},
        {L::Edit, "EditPIN", "GroupDevice", "", 134, 46, 80, 21},
        {L::Label, "LabelSCA", "GroupDevice", "Servisní centrum:", 10, 72, 120, 21},
        {L::Combo, "ComboSCA", "GroupDevice", "", 134, 72, 200, 21},
        {L::Label, "LabelSCADesc", "GroupDevice",
         "(Doporučení: Doporučujeme, aby jste se seznámil(a) s kapitolou v návodu k použití týkající se této "
         "položky. Pokud toto pole necháte prázdné, použije se SCA nastavené na vaší SIM kartě.)",
         10, 100, 590, 70},
    }};
}

// The phone book: rows from top 30, the international prefix (with its
// built-in text) below them.
constexpr std::array<TControlSpec, 10> UnitNumbersControls(const char* prefixText) {
    using L = TControlSpec;
    return {{
        {L::Label, "LabelTelPhone", "SheetNumbers", "Telefonní číslo", 44, 6, 150, 18},
        {L::Label, "LabelTelAccept", "SheetNumbers", "Přijímat příkazy", 200, 6, 100, 18},
        {L::Label, "LabelTelSend", "SheetNumbers", "Zasílat stav", 304, 6, 100, 18},
        {L::Label, "TelTemplLabel", "SheetNumbers", "T0", 8, 30, 32, 21, true},
        {L::Edit, "TelTemplPhone", "SheetNumbers", "", 44, 30, 150, 21, true},
        {L::Check, "TelTemplAccept", "SheetNumbers", "", 240, 30, 20, 21, true},
        {L::Check, "TelTemplSend", "SheetNumbers", "", 344, 30, 20, 21, true},
        {L::Label, "LabelInternationalPrefix", "SheetNumbers", "Mezinárodní předvolba", 8, 224, 150, 21},
        {L::Edit, "EditInternationalPrefix", "SheetNumbers", prefixText, 160, 224, 80, 21},
        {L::Check, "CheckAlwaysInterNumber", "SheetNumbers", "Vždy mezinárodní tvar čísel", 8, 250, 300, 21},
    }};
}

// The headings of the input rows (from top 50); the last one is wrapped.
inline constexpr TControlSpec kUnitInputHeadings[] = {
    {TControlSpec::Label, "LabelDinName", "SheetDIns", "Jméno", 28, 30, 84, 18},
    {TControlSpec::Label, "LabelDinStateL", "SheetDIns", "Stav L", 116, 30, 56, 18},
    {TControlSpec::Label, "LabelDinStateH", "SheetDIns", "Stav H", 176, 30, 56, 18},
    {TControlSpec::Label, "LabelDinMessLH", "SheetDIns", "Zpráva L->H", 236, 30, 116, 18},
    {TControlSpec::Label, "LabelDinMessHL", "SheetDIns", "Zpráva H->L", 356, 30, 116, 18},
    {TControlSpec::Label, "LabelDinNegate", "SheetDIns", "Negace", 476, 30, 56, 18},
    {TControlSpec::Label, "LabelDinMention", "SheetDIns", "Uvádět ve zprávě o stavu", 536, 2, 86, 46},
};

// The output rows from top 50 with their headings; the heading of the
// pulse lengths hidden as designed where not every device has them.
constexpr std::array<TControlSpec, 15> UnitOutputControls(bool lengthHeadingHidden) {
    using L = TControlSpec;
    return {{
        {L::Label, "LabelDoutName", "SheetDOuts", "Jméno", 28, 30, 90, 18},
        {L::Label, "LabelDoutStateL", "SheetDOuts", "Stav L", 122, 30, 64, 18},
        {L::Label, "LabelDoutStateH", "SheetDOuts", "Stav H", 190, 30, 64, 18},
        {L::Label, "LabelDoutImpuls", "SheetDOuts", "Impuls", 258, 30, 90, 18},
        {L::Label, "LabelDoutImpulsLen", "SheetDOuts", "Délka [s]", 352, 2, 60, 46, lengthHeadingHidden},
        {L::Label, "LabelDoutNegate", "SheetDOuts", "Negace", 416, 2, 54, 46},
        {L::Label, "LabelDoutMention", "SheetDOuts", "Uvádět ve zprávě o stavu", 474, 2, 110, 46},
        {L::Label, "DOutTemplLabel", "SheetDOuts", "0", 4, 50, 22, 21, true},
        {L::Edit, "DOutTemplName", "SheetDOuts", "", 28, 50, 90, 21, true},
        {L::Edit, "DOutTemplStateL", "SheetDOuts", "", 122, 50, 64, 21, true},
        {L::Edit, "DOutTemplStateH", "SheetDOuts", "", 190, 50, 64, 21, true},
        {L::Edit, "DOutTemplImp", "SheetDOuts", "", 258, 50, 90, 21, true},
        {L::Edit, "DOutTemplImpLen", "SheetDOuts", "", 352, 50, 60, 21, true},
        {L::Check, "DOutTemplCpl", "SheetDOuts", "", 432, 50, 20, 21, true},
        {L::Check, "DOutTemplMent", "SheetDOuts", "", 510, 50, 20, 21, true},
    }};
}

// The analogue rows from this top, over the bands of their states.
inline constexpr int kUnitAnaTop = 98;

// The left columns of the analogue sheet, headings and row templates: the
// mention checks (value and state) under turned headings, the name, the
// invert check and the name of the low state, in the low band. The frames
// add the columns right of it, and the band shapes before it.
inline constexpr TControlSpec kUnitAnalogueLeft[] = {
    {TControlSpec::Label, "LabelAinMention", "SheetAIns", "Uvádět", 20, 2, 60, 18},
    {TControlSpec::RotateLabel, "RLabelAInMentV", "SheetAIns", "Hodnotu", 22, 22, 18, 72},
    {TControlSpec::RotateLabel, "RLabelAInMentS", "SheetAIns", "Stav", 40, 22, 18, 72},
    {TControlSpec::Label, "LabelAinName", "SheetAIns", "Jméno", 60, 76, 70, 18},
    {TControlSpec::RotateLabel, "RLabelAInCpl", "SheetAIns", "Invertovat", 131, 22, 18, 72},
    {TControlSpec::Label, "LabelAinLowLevel", "SheetAIns", "Nízká úroveň", 152, 2, 54, 44},
    {TControlSpec::Label, "LabelAinLowLevel2", "SheetAIns", "Název", 152, 76, 52, 18},
    {TControlSpec::Label, "AInTemplLabel", "SheetAIns", "0", 2, kUnitAnaTop, 18, 21, true},
    {TControlSpec::Check, "AInTemplMentV", "SheetAIns", "", 22, kUnitAnaTop, 16, 21, true},
    {TControlSpec::Check, "AInTemplMentS", "SheetAIns", "", 40, kUnitAnaTop, 16, 21, true},
    {TControlSpec::Edit, "AInTemplName", "SheetAIns", "", 58, kUnitAnaTop, 70, 21, true},
    {TControlSpec::Check, "AInTemplCpl", "SheetAIns", "", 132, kUnitAnaTop, 16, 21, true},
    {TControlSpec::Edit, "AInTemplStateL", "SheetAIns", "", 152, kUnitAnaTop, 52, 21, true},
};

// The bands of the analogue sheet's states and transitions, low to high.
inline constexpr int kUnitBands = 5;

// Fills `widget` with the colour of band `band` (0 .. kUnitBands - 1).
void FillUnitBand(QWidget* widget, int band);

// The long headings of a unit's frame (those it has) wrap over their lines
// rather than grow.
void WrapUnitLabels(TDeviceFrame& frame);

// Done to a unit's frame when it is built: the long headings wrap over their
// lines, the band shapes ("ShapeAnaL" .. "ShapeAnaH") take their colours
// behind the rows, and the template of the rows' details button becomes a
// plain button with its picture.
void BuildUnitFrame(TDeviceFrame& frame);

}  // namespace qv
