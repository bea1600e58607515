// The frame "FrameQV4" of the 03-D3-02 communicator: the page control
// "PageControlQV4" with the sheets of the general settings, the phone book
// (T1 to T8), the inputs and the outputs (counted from 1). Controls of the
// shared design that this device has no setting for stay invisible.
#include "devices/basic/gui/communicator_frame.h"
#include "devices/basic/qv4_module.h"

namespace qv {
namespace {

using L = TControlSpec;

constexpr TControlSpec kQV4General[] = {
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

constexpr TSheetSpec kQV4Sheets[] = {
    {"SheetGeneral", "Obecné", 4},
    {"SheetNumbers", "Telefonní seznam", 3},
    {"SheetDIns", "Logické vstupy", 1},
    {"SheetDOuts", "Logické výstupy", 2},
};

const std::span<const TControlSpec> kQV4Tables[] = {kQV4General, kNumbersSheet, kInputsSheet, kOutputsSheet};
const TRowSpec* const kQV4RowSpecs[] = {&kQV4Phones, &kQV4Inputs, &kQV4Outputs};
// No message prefixes, no pulse commands.
constexpr const char* kQV4Hidden[] = {"LabelTelPrefix", "LabelDoutImpuls", "LabelDoutImpulsLen", "EditPulseTime",
                                   "LabelPulseTimeUnits"};

// The group "GroupMsgSendOn" to the top left corner of its sheet.
void AdjustLayoutQV4(TDeviceFrame& frame) {
    frame.MoveControl("GroupMsgSendOn", kQV4MsgSendOnLeft, kQV4MsgSendOnTop);
}

}  // namespace

const TFrameSpec kFrameQV4 = {"FrameQV4",   "PageControlQV4", kQV4Sheets, kQV4Tables,
                              kQV4RowSpecs, kQV4Hidden,       AdjustLayoutQV4};

}  // namespace qv
