#include "devices/basic/gui/frame_dedoru.h"

#include <QApplication>
#include <QLabel>
#include <QStyle>
#include <QToolButton>

#include <string>

#include "devices/basic/dedoru_module.h"

namespace qv {
namespace {

using L = TControlSpec;

constexpr TControlSpec kD30General[] = {
    {L::Group, "GroupDevice", "SheetGeneral", "Zařízení", 8, 4, 610, 180},
    {L::Label, "LabelStationName", "GroupDevice", "Jméno stanice:", 10, 20, 120, 21},
    {L::Edit, "EditStationName", "GroupDevice", "", 134, 20, 200, 21},
    {L::Label, "LabelPIN", "GroupDevice", "PIN:", 10, 46, 120, 21},
    {L::Edit, "EditPIN", "GroupDevice", "", 134, 46, 80, 21},
    {L::Label, "LabelSCA", "GroupDevice", "Servisní centrum:", 10, 72, 120, 21},
    {L::Combo, "ComboSCA", "GroupDevice", "", 134, 72, 200, 21},
    // Wrapped when the frame is built.
    {L::Label, "LabelSCADesc", "GroupDevice",
     "(Doporučení: Doporučujeme, aby jste se seznámil(a) s kapitolou v návodu k použití týkající se této položky. "
     "Pokud toto pole necháte prázdné, použije se SCA nastavené na vaší SIM kartě.)",
     10, 100, 590, 70},
};

// Phone rows from top 30.
constexpr TControlSpec kD30Numbers[] = {
    {L::Label, "LabelTelPhone", "SheetNumbers", "Telefonní číslo", 44, 6, 150, 18},
    {L::Label, "LabelTelAccept", "SheetNumbers", "Přijímat příkazy", 200, 6, 100, 18},
    {L::Label, "LabelTelSend", "SheetNumbers", "Zasílat stav", 304, 6, 100, 18},
    {L::Label, "TelTemplLabel", "SheetNumbers", "T0", 8, 30, 32, 21, true},
    {L::Edit, "TelTemplPhone", "SheetNumbers", "", 44, 30, 150, 21, true},
    {L::Check, "TelTemplAccept", "SheetNumbers", "", 240, 30, 20, 21, true},
    {L::Check, "TelTemplSend", "SheetNumbers", "", 344, 30, 20, 21, true},
    {L::Label, "LabelInternationalPrefix", "SheetNumbers", "Mezinárodní předvolba", 8, 224, 150, 21},
    {L::Edit, "EditInternationalPrefix", "SheetNumbers", "", 160, 224, 80, 21},
    {L::Check, "CheckAlwaysInterNumber", "SheetNumbers", "Vždy mezinárodní tvar čísel", 8, 250, 300, 21},
};

// Eight input rows from top 50, the scroll bar beside them; the heading of
// the last column is wrapped.
constexpr TControlSpec kD30Inputs[] = {
    {L::Label, "LabelDinName", "SheetDIns", "Jméno", 28, 30, 84, 18},
    {L::Label, "LabelDinStateL", "SheetDIns", "Stav L", 116, 30, 56, 18},
    {L::Label, "LabelDinStateH", "SheetDIns", "Stav H", 176, 30, 56, 18},
    {L::Label, "LabelDinMessLH", "SheetDIns", "Zpráva L->H", 236, 30, 116, 18},
    {L::Label, "LabelDinMessHL", "SheetDIns", "Zpráva H->L", 356, 30, 116, 18},
    {L::Label, "LabelDinNegate", "SheetDIns", "Negace", 476, 30, 56, 18},
    {L::Label, "LabelDinMention", "SheetDIns", "Uvádět ve zprávě o stavu", 536, 2, 86, 46},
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

// Output rows from top 50.
constexpr TControlSpec kD30Outputs[] = {
    {L::Label, "LabelDoutName", "SheetDOuts", "Jméno", 28, 30, 90, 18},
    {L::Label, "LabelDoutStateL", "SheetDOuts", "Stav L", 122, 30, 64, 18},
    {L::Label, "LabelDoutStateH", "SheetDOuts", "Stav H", 190, 30, 64, 18},
    {L::Label, "LabelDoutImpuls", "SheetDOuts", "Impuls", 258, 30, 90, 18},
    {L::Label, "LabelDoutImpulsLen", "SheetDOuts", "Délka [s]", 352, 2, 60, 46},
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
};

// Nine analogue rows from top 98 over the five zones of the states and
// transitions; the narrow columns are headed by turned labels.
constexpr int kD30AnaTop = 98;
constexpr TControlSpec kD30Analogue[] = {
    {L::PaintBox, "ShapeAnaL", "SheetAIns", "", 150, 0, 56, 310},
    {L::PaintBox, "ShapeAnaLM", "SheetAIns", "", 206, 0, 140, 310},
    {L::PaintBox, "ShapeAnaM", "SheetAIns", "", 346, 0, 56, 310},
    {L::PaintBox, "ShapeAnaMH", "SheetAIns", "", 402, 0, 140, 310},
    {L::PaintBox, "ShapeAnaH", "SheetAIns", "", 542, 0, 56, 310},
    {L::Label, "LabelAinMention", "SheetAIns", "Uvádět", 20, 2, 60, 18},
    {L::RotateLabel, "RLabelAInMentV", "SheetAIns", "Hodnotu", 22, 22, 18, 72},
    {L::RotateLabel, "RLabelAInMentS", "SheetAIns", "Stav", 40, 22, 18, 72},
    {L::Label, "LabelAinName", "SheetAIns", "Jméno", 60, 76, 70, 18},
    {L::RotateLabel, "RLabelAInCpl", "SheetAIns", "Invertovat", 131, 22, 18, 72},
    {L::Label, "LabelAinLowLevel", "SheetAIns", "Nízká úroveň", 152, 2, 54, 44},
    {L::Label, "LabelAinLowLevel2", "SheetAIns", "Název", 152, 76, 52, 18},
    {L::Label, "LabelAinLowMid", "SheetAIns", "Nízká - Střední", 208, 2, 136, 18},
    {L::RotateLabel, "RLabelAInLM", "SheetAIns", "Nahoru", 207, 22, 18, 72},
    {L::RotateLabel, "RLabelAInML", "SheetAIns", "Dolů", 225, 22, 18, 72},
    {L::RotateLabel, "RLabelAInLMLevel", "SheetAIns", "Úroveň", 262, 22, 18, 72},
    {L::RotateLabel, "RLabelAInLMHyst", "SheetAIns", "Hystereze", 313, 22, 18, 72},
    {L::Label, "LabelAinMidLevel", "SheetAIns", "Střední úroveň", 348, 2, 54, 44},
    {L::Label, "LabelAinMidLevel2", "SheetAIns", "Název", 348, 76, 52, 18},
    {L::Label, "LabelAinMidHigh", "SheetAIns", "Střední - Vysoká", 404, 2, 136, 18},
    {L::RotateLabel, "RLabelAInMH", "SheetAIns", "Nahoru", 403, 22, 18, 72},
    {L::RotateLabel, "RLabelAInHM", "SheetAIns", "Dolů", 421, 22, 18, 72},
    {L::RotateLabel, "RLabelAInMHLevel", "SheetAIns", "Úroveň", 458, 22, 18, 72},
    {L::RotateLabel, "RLabelAInMHHyst", "SheetAIns", "Hystereze", 509, 22, 18, 72},
    {L::Label, "LabelAinHighLevel", "SheetAIns", "Vysoká úroveň", 544, 2, 54, 44},
    {L::Label, "LabelAinHighLevel2", "SheetAIns", "Název", 544, 76, 52, 18},
    {L::Label, "AInTemplLabel", "SheetAIns", "0", 2, kD30AnaTop, 18, 21, true},
    {L::Check, "AInTemplMentV", "SheetAIns", "", 22, kD30AnaTop, 16, 21, true},
    {L::Check, "AInTemplMentS", "SheetAIns", "", 40, kD30AnaTop, 16, 21, true},
    {L::Edit, "AInTemplName", "SheetAIns", "", 58, kD30AnaTop, 70, 21, true},
    {L::Check, "AInTemplCpl", "SheetAIns", "", 132, kD30AnaTop, 16, 21, true},
    {L::Edit, "AInTemplStateL", "SheetAIns", "", 152, kD30AnaTop, 52, 21, true},
    {L::Check, "AInTemplLMUp", "SheetAIns", "", 208, kD30AnaTop, 16, 21, true},
    {L::Check, "AInTemplLMDown", "SheetAIns", "", 226, kD30AnaTop, 16, 21, true},
    {L::Edit, "AInTemplLMLevel", "SheetAIns", "", 244, kD30AnaTop, 54, 21, true},
    {L::Edit, "AInTemplLMHyst", "SheetAIns", "", 300, kD30AnaTop, 44, 21, true},
    {L::Edit, "AInTemplStateM", "SheetAIns", "", 348, kD30AnaTop, 52, 21, true},
    {L::Check, "AInTemplMHUp", "SheetAIns", "", 404, kD30AnaTop, 16, 21, true},
    {L::Check, "AInTemplMHDown", "SheetAIns", "", 422, kD30AnaTop, 16, 21, true},
    {L::Edit, "AInTemplMHLevel", "SheetAIns", "", 440, kD30AnaTop, 54, 21, true},
    {L::Edit, "AInTemplMHHyst", "SheetAIns", "", 496, kD30AnaTop, 44, 21, true},
    {L::Edit, "AInTemplStateH", "SheetAIns", "", 544, kD30AnaTop, 52, 21, true},
    {L::SpeedButton, "AInTemplDetail", "SheetAIns", "", 600, kD30AnaTop, 22, 21, true},
    {L::ScrollBar, "SBarAnaIn", "SheetAIns", "", 606, kD30AnaTop, 17, 8 * kRowPitch + 21, true},
};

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

constexpr TSheetSpec kD30Sheets[] = {
    {"SheetGeneral", "Obecné", 4},          {"SheetNumbers", "Telefonní seznam", 3},
    {"SheetDIns", "Logické vstupy", 1},     {"SheetDOuts", "Logické výstupy", 2},
    {"SheetAIns", "Analogové vstupy", 11},  {"SheetMsg", "SMS zprávy", 14},
};

const std::span<const TControlSpec> kD30Tables[] = {kD30General, kD30Numbers, kD30Inputs,
                                                   kD30Outputs, kD30Analogue, kD30Messages};
// The analogue rows are cloned once their templates have their colours.
const TRowSpec* const kD30RowSpecs[] = {&kD30InputRows, &kD30OutputRows, &kD30PhoneRows};

// Labels whose captions wrap over their lines rather than grow.
constexpr const char* kD30Wrapped[] = {"LabelSCADesc",     "LabelDinMention",  "LabelDoutImpulsLen",
                                       "LabelDoutNegate",  "LabelDoutMention", "LabelAinLowLevel",
                                       "LabelAinMidLevel", "LabelAinHighLevel"};

// The zones of the analogue sheet, low to high, and the transitions' checks
// in the colour of the zone behind them.
struct TD30Zone {
    const char* Shape;
    QColor Color;
};
const TD30Zone kD30Zones[] = {
    {"ShapeAnaL", QColor(206, 224, 255)},  {"ShapeAnaLM", QColor(214, 238, 238)},
    {"ShapeAnaM", QColor(220, 244, 212)},  {"ShapeAnaMH", QColor(246, 238, 204)},
    {"ShapeAnaH", QColor(255, 218, 208)},
};
const struct {
    const char* Template;
    int Zone;
} kD30ZoneChecks[] = {{"AInTemplLMUp", 1}, {"AInTemplLMDown", 1}, {"AInTemplMHUp", 3}, {"AInTemplMHDown", 3}};

void D30Fill(QWidget* w, const QColor& color) {
    QPalette palette = w->palette();
    palette.setColor(QPalette::Window, color);
    w->setPalette(palette);
    w->setAutoFillBackground(true);
}

void D30Building(TDeviceFrame& frame, const TModuleBuild&) {
    for (const char* name : kD30Wrapped) {
        if (auto* label = frame.Control<QLabel>(name)) label->setWordWrap(true);
    }
    for (const TD30Zone& zone : kD30Zones) {
        if (auto* shape = frame.Control<QWidget>(zone.Shape)) {
            D30Fill(shape, zone.Color);
            shape->lower();
        }
    }
    for (const auto& check : kD30ZoneChecks) {
        if (auto* box = frame.Control<QWidget>(check.Template)) D30Fill(box, kD30Zones[check.Zone].Color);
    }
    if (auto* detail = frame.Control<QToolButton>("AInTemplDetail")) {
        detail->setCheckable(false);
        detail->setIcon(QApplication::style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    }
    frame.AddRows(kD30AnaRows);
    // Outputs 6 to 8 have no row: their row labels stay hidden with the rest.
    for (int row = kD30OutputRowsShown; row < kD30OutputRows.Shown; ++row) {
        frame.ShowControl(RowText(kD30OutputRows.LabelControl, row).c_str(), false);
    }
}

}  // namespace

const TFrameSpec kFrameDEDORU = {.FrameName = "FrameDEDORU",
                                 .PageControlName = "PageControlDEDORU",
                                 .Sheets = kD30Sheets,
                                 .Controls = kD30Tables,
                                 .Rows = kD30RowSpecs,
                                 .Building = D30Building};

}  // namespace qv
