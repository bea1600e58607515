#include "devices/basic/gui/communicator_frame.h"

#include <QLabel>

#include <string>

#include "devices/basic/row_bindings.h"

namespace qv {
namespace {

constexpr int kFrameRows = 8;

constexpr std::array<TRowClone, 5> kPhoneRow = {{
    {"TelTemplLabel", "LabelPhoneNumber%1", "T%1"},
    {"TelTemplPhone", "EditPhoneNumber%1"},
    {"TelTemplAccept", "CheckAcceptSMSfrom%1"},
    {"TelTemplSend", "CheckEventsTo%1"},
    {"TelTemplPrefix", "EditPhonePrefix%1"},
}};

// Without the message prefix (devices that have none).
constexpr std::array<TRowClone, 4> kPhoneRowNoPrefix = {{
    kPhoneRow[0], kPhoneRow[1], kPhoneRow[2], kPhoneRow[3],
}};

constexpr std::array<TRowClone, 10> kInputRow = {{
    {"DInTemplLabel", "LabelDin%1", "%1"},
    {"DInTemplName", "EditDinName%1"},
    {"DInTemplStateL", "EditDinStateL%1"},
    {"DInTemplStateH", "EditDinStateH%1"},
    {"DInTemplCheckLH", "CheckDinMessLH%1"},
    {"DInTemplMsgLH", "EditDinMessLH%1"},
    {"DInTemplCheckHL", "CheckDinMessHL%1"},
    {"DInTemplMsgHL", "EditDinMessHL%1"},
    {"DInTemplCpl", "CheckDigInCpl%1"},
    {"DInTemplMent", "CheckDigInMent%1"},
}};

constexpr std::array<TRowClone, 7> kOutputRow = {{
    {"DOutTemplLabel", "LabelDout%1", "%1"},
    {"DOutTemplName", "EditDoutName%1"},
    {"DOutTemplStateL", "EditDoutStateL%1"},
    {"DOutTemplStateH", "EditDoutStateH%1"},
    {"DOutTemplImp", "EditDoutPulse%1"},
    {"DOutTemplCpl", "CheckDigOutCpl%1"},
    {"DOutTemplMent", "CheckDigOutMent%1"},
}};

// Without the pulse command (devices that have none).
constexpr std::array<TRowClone, 6> kOutputRowNoPulse = {{
    kOutputRow[0], kOutputRow[1], kOutputRow[2], kOutputRow[3], kOutputRow[5], kOutputRow[6],
}};

constexpr std::array<TGroupColumn, 8> kGroupColumns = {{
    {"CheckTelAcceptSMSAll", "TelTemplAccept", "LabelTelsAllAccept", "Ze všech telefonních čísel"},
    {"CheckTelSendEventsAll", "TelTemplSend", "LabelTelsAllSend", "Odesílat události na všechna čísla"},
    {"CheckDinLHAll", "DInTemplCheckLH", "LabelDinAllMessLH", "Všechny vstupy při L->H"},
    {"CheckDinHLAll", "DInTemplCheckHL", "LabelDinAllMessHL", "Všechny vstupy při H->L"},
    {"CheckDinCplAll", "DInTemplCpl", "LabelDinAllNegMent", "Negovat všechny vstupy"},
    {"CheckDinMentionAll", "DInTemplMent", "LabelDinAllNegMent", "Uvádět všechny vstupy"},
    {"CheckDoutCplAll", "DOutTemplCpl", "LabelDoutAllNegMent", "Negovat všechny výstupy"},
    {"CheckDoutMentionAll", "DOutTemplMent", "LabelDoutAllNegMent", "Uvádět všechny výstupy"},
}};

using L = TControlSpec;

// The phone book sheet (rows from top 50).
constexpr TControlSpec kNumbersSheet[] = {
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
constexpr TControlSpec kInputsSheet[] = {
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
constexpr TControlSpec kOutputsSheet[] = {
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

constexpr TControlSpec kAnalogueSheet[] = {
    {L::Label, "LabelAinName", "SheetAIns", "Jméno", 30, 6, 90, 18},
};

}  // namespace

TCommunicatorFrame::TCommunicatorFrame(const TDeviceFrameServices& services, const TCommunicatorDesign& design)
    : TDeviceFrame(services, design.FrameName, design.PageControlName) {
    AddSheet("SheetGeneral", "Obecné", 4);
    AddSheet("SheetNumbers", "Telefonní seznam", 3);
    AddSheet("SheetDIns", "Logické vstupy", 1);
    AddSheet("SheetDOuts", "Logické výstupy", 2);
    if (design.AnalogueSheet) AddSheet("SheetAIns", "Analogové vstupy", 11);
    AddControls(design.General, design.GeneralCount);
    AddControls(kNumbersSheet);
    AddControls(kInputsSheet);
    AddControls(kOutputsSheet);
    if (design.AnalogueSheet) AddControls(kAnalogueSheet);
    if (!design.Prefixes) SetControlVisible("LabelTelPrefix", false);
    if (!design.Pulses) {
        for (const char* name : {"LabelDoutImpuls", "LabelDoutImpulsLen", "EditPulseTime", "LabelPulseTimeUnits"})
            SetControlVisible(name, false);
    }
    // Row labels: transparent and centred vertically.
    for (const char* name : {"TelTemplLabel", "DInTemplLabel", "DOutTemplLabel"}) {
        if (auto* label = Control<QLabel>(name)) {
            label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            label->setAutoFillBackground(false);
        }
    }
    if (design.Prefixes) {
        CloneRows(kPhoneRow, kFrameRows, design.RowBase);
    } else {
        CloneRows(kPhoneRowNoPrefix, kFrameRows, design.RowBase);
    }
    CloneRows(kInputRow, kFrameRows, design.RowBase);
    if (design.Pulses) {
        CloneRows(kOutputRow, kFrameRows, design.RowBase);
    } else {
        CloneRows(kOutputRowNoPulse, kFrameRows, design.RowBase);
    }
    MakeGroupChecks(kGroupColumns);
    Finish({"SheetGeneral", "SheetNumbers", "SheetDIns", "SheetDOuts"});
}

namespace {

std::string RowName(const char* pattern, int row) {
    return QString::fromLatin1(pattern).arg(row).toStdString();
}

}  // namespace

void TCommunicatorFrame::BindRow(const TPhoneRow& b, int row) const {
    if (b.EditPhoneNumber) b.EditPhoneNumber->BindControl(TextControl(RowName("EditPhoneNumber%1", row)));
    if (b.CheckAcceptSMSfrom) b.CheckAcceptSMSfrom->BindControl(CheckControl(RowName("CheckAcceptSMSfrom%1", row)));
    if (b.CheckEventsTo) b.CheckEventsTo->BindControl(CheckControl(RowName("CheckEventsTo%1", row)));
    if (b.EditPhonePrefix) b.EditPhonePrefix->BindControl(TextControl(RowName("EditPhonePrefix%1", row)));
}

void TCommunicatorFrame::BindRow(const TDinRow& b, int row) const {
    const struct {
        VSVBA2TEdit* binding;
        const char* pattern;
    } texts[] = {{b.EditDinName, "EditDinName%1"},     {b.EditDinStateL, "EditDinStateL%1"},
                 {b.EditDinStateH, "EditDinStateH%1"}, {b.EditDinMessLH, "EditDinMessLH%1"},
                 {b.EditDinMessHL, "EditDinMessHL%1"}};
    for (const auto& t : texts) {
        if (t.binding) t.binding->BindControl(TextControl(RowName(t.pattern, row)));
    }
    const struct {
        VSettingBit2Check* binding;
        const char* pattern;
    } checks[] = {{b.CheckDinMessLH, "CheckDinMessLH%1"},
                  {b.CheckDinMessHL, "CheckDinMessHL%1"},
                  {b.CheckDigInCpl, "CheckDigInCpl%1"},
                  {b.CheckDigInMent, "CheckDigInMent%1"}};
    for (const auto& c : checks) {
        if (c.binding) c.binding->BindControl(CheckControl(RowName(c.pattern, row)));
    }
}

void TCommunicatorFrame::BindRow(const TDoutRow& b, int row) const {
    const struct {
        VSVBA2TEdit* binding;
        const char* pattern;
    } texts[] = {{b.EditDoutName, "EditDoutName%1"},
                 {b.EditDoutStateL, "EditDoutStateL%1"},
                 {b.EditDoutStateH, "EditDoutStateH%1"},
                 {b.EditDoutPulse, "EditDoutPulse%1"}};
    for (const auto& t : texts) {
        if (t.binding) t.binding->BindControl(TextControl(RowName(t.pattern, row)));
    }
    if (b.CheckDigOutCpl) b.CheckDigOutCpl->BindControl(CheckControl(RowName("CheckDigOutCpl%1", row)));
    if (b.CheckDigOutMent) b.CheckDigOutMent->BindControl(CheckControl(RowName("CheckDigOutMent%1", row)));
}

void TCommunicatorFrame::BindPrefixEdit(VSetting* prefixEdit) const {
    if (auto* edit = dynamic_cast<VSVBA2TEdit*>(prefixEdit)) edit->BindControl(TextControl("EditInternationalPrefix"));
}

}  // namespace qv
