#include "devices/basic/gui/frame_qv4.h"

#include <iterator>

#include "settings/edit_bindings.h"

namespace qv {
namespace {

using L = TControlSpec;

constexpr TControlSpec kQV4GeneralSheet[] = {
    {L::Group, "GroupInit", "SheetGeneral", "Inici", 300, 4, 340, 100},
    {L::Label, "LabelStationName", "GroupInit", "Jméno stanice:", 10, 20, 120, 21},
    {L::Edit, "EditStationName", "GroupInit", "", 130, 20, 200, 21},
    {L::Label, "LabelPIN", "GroupInit", "PIN:", 10, 46, 120, 21},
    {L::Edit, "EditPIN", "GroupInit", "", 130, 46, 80, 21},
    {L::Label, "LabelSCA", "GroupInit", "Servisní centrum:", 10, 72, 120, 21},
    {L::Combo, "ComboSCA", "GroupInit", "", 130, 72, 200, 21},
    {L::Group, "GroupOptions", "SheetGeneral", "", 300, 108, 340, 120},
    {L::Label, "LabelVP", "GroupOptions", "Doba platnosti zpráv:", 10, 14, 120, 21},
    {L::Edit, "EditVP", "GroupOptions", "", 130, 14, 40, 21},
    {L::Label, "LabelVPUnits", "GroupOptions", "(dny, 1-30)", 176, 14, 100, 21},
    {L::Check, "CheckStateToT0", "GroupOptions", "Posílat zprávu o stavu vždy i na T1", 10, 40, 320, 21},
    {L::Check, "CheckNotAuth2", "GroupOptions", "Posílat zprávu o nepovoleném přístupu na T1", 10, 64, 320, 21},
    {L::Check, "CheckPINAuth", "GroupOptions", "Vyžadovat PIN v příkazových zprávách", 10, 88, 320, 21},
    {L::Group, "GroupMsgSendOn", "SheetGeneral", "Zpráva při ...", 300, 236, 290, 52},
    {L::Check, "CheckNotAuthorized", "GroupMsgSendOn", "nepovoleném přístupu", 10, 20, 130, 21},
    {L::Edit, "EditNotAuthorized", "GroupMsgSendOn", "", 144, 20, 136, 21},
    // Of the shared design; this device has no such settings.
    {L::Group, "GroupNrAttempts", "SheetGeneral", "Při problémech s odesláním SMS", 8, 300, 330, 76, true},
    {L::Radio, "RBtnSMSTriesFull", "GroupNrAttempts", "Zkoušet stále", 10, 20, 200, 21},
    {L::Radio, "RBtnSMSTriesNumber", "GroupNrAttempts", "Omezit počet pokusů na", 10, 46, 170, 21},
    {L::Edit, "EditNrAttempts", "GroupNrAttempts", "", 184, 46, 40, 21},
    {L::Label, "LabelNrAttemptsUnits", "GroupNrAttempts", "(1-31)", 230, 46, 60, 21},
    {L::Check, "CheckPublicMode", "SheetGeneral", "", 350, 300, 200, 21, true},
    {L::Check, "CheckExist", "SheetGeneral", "", 350, 324, 200, 21, true},
    {L::Check, "CheckPowerSaveMode", "SheetGeneral", "Šetřící mód při vybití baterie", 350, 348, 250, 21, true},
};

constexpr TCommunicatorDesign kQV4Design = {"FrameQV4", "PageControlQV4", kQV4GeneralSheet, std::size(kQV4GeneralSheet), 1,
                                          false, false, false};

}  // namespace

TFrameQV4::TFrameQV4(const TDeviceFrameServices& services) : TCommunicatorFrame(services, kQV4Design) {}

void TFrameQV4::Bind(const TQV4Bindings& b, VSetting* prefixEdit) {
    const struct {
        VSettingBit2Check* binding;
        const char* name;
    } checks[] = {{b.CheckNotAuth2, "CheckNotAuth2"},
                  {b.CheckStateToT0, "CheckStateToT0"},
                  {b.CheckPINAuth, "CheckPINAuth"},
                  {b.CheckNotAuthorized, "CheckNotAuthorized"},
                  {b.CheckAlwaysInterNumber, "CheckAlwaysInterNumber"}};
    for (const auto& c : checks) c.binding->BindControl(CheckControl(c.name));
    b.EditVP->BindControl(TextControl("EditVP"));
    b.EditStationName->BindControl(TextControl("EditStationName"));
    b.EditPIN->BindControl(TextControl("EditPIN"));
    b.ComboSCA->BindControl(ComboControl("ComboSCA"));
    b.EditNotAuthorized->BindControl(TextControl("EditNotAuthorized"));
    for (int i = 0; i < kRowCount; ++i) {
        const auto at = static_cast<std::size_t>(i);
        BindRow(b.Phones[at], i);
        BindRow(b.Inputs[at], i);
        BindRow(b.Outputs[at], i);
    }
    const struct {
        TGroupCheckBinding* binding;
        const char* name;
    } groups[] = {{b.CheckTelAcceptSMSAll, "CheckTelAcceptSMSAll"}, {b.CheckTelSendEventsAll, "CheckTelSendEventsAll"},
                  {b.CheckDinLHAll, "CheckDinLHAll"},               {b.CheckDinHLAll, "CheckDinHLAll"},
                  {b.CheckDinCplAll, "CheckDinCplAll"},             {b.CheckDinMentionAll, "CheckDinMentionAll"},
                  {b.CheckDoutCplAll, "CheckDoutCplAll"},           {b.CheckDoutMentionAll, "CheckDoutMentionAll"}};
    for (const auto& g : groups) g.binding->BindControl(CheckControl(g.name));
    BindPrefixEdit(prefixEdit);
}

void TFrameQV4::AdjustLayout() {
    if (auto* group = Control<QWidget>("GroupMsgSendOn")) group->move(kQV4MsgSendOnLeft, kQV4MsgSendOnTop);
}

}  // namespace qv
