// The frame "FrameQV2" of the 01-DA-0x communicators: the page control
// "PageControlQV2" with the sheets of the general settings, the phone book,
// the inputs and the outputs, and the hidden sheet of the analogue inputs
// these devices do not have.
#include "devices/basic/gui/communicator_frame.h"
#include "devices/basic/qv2_module.h"

namespace qv {
namespace {

using L = TControlSpec;

// The smart-delimiter controls have no setting on these devices.
constexpr TControlSpec kQV2General[] = {
    {L::Label, "LabelStationName", "SheetGeneral", "Jméno stanice:", 8, 10, 120, 21},
    {L::Edit, "EditStationName", "SheetGeneral", "", 130, 10, 200, 21},
    {L::Label, "LabelPIN", "SheetGeneral", "PIN:", 8, 36, 120, 21},
    {L::Edit, "EditPIN", "SheetGeneral", "", 130, 36, 80, 21},
    {L::Label, "LabelSCA", "SheetGeneral", "Servisní centrum:", 8, 62, 120, 21},
    {L::Combo, "ComboSCA", "SheetGeneral", "", 130, 62, 200, 21},
    {L::Label, "LabelVP", "SheetGeneral", "Doba platnosti zpráv:", 8, 88, 120, 21},
    {L::Edit, "EditVP", "SheetGeneral", "", 130, 88, 40, 21},
    {L::Label, "LabelVPUnits", "SheetGeneral", "(dny, 1-30)", 176, 88, 100, 21},
    {L::Check, "CheckStateToT0", "SheetGeneral", "Posílat zprávu o stavu vždy i na T0", 8, 118, 330, 21},
    {L::Check, "CheckNotAuth2", "SheetGeneral", "Posílat zprávu o nepovoleném přístupu na T0", 8, 142, 330, 21},
    {L::Check, "CheckPINAuth", "SheetGeneral", "Vyžadovat PIN v příkazových zprávách", 8, 166, 330, 21},
    {L::Check, "CheckPowerSaveMode", "SheetGeneral", "Šetřící mód při vybití baterie", 8, 190, 330, 21},
    {L::Edit, "EditSmartDelimiters", "SheetGeneral", "", 8, 214, 80, 21, true},
    {L::Check, "CheckSmartDelimiters", "SheetGeneral", "Oddělovače", 96, 214, 200, 21, true},
    {L::Group, "GroupNrAttempts", "SheetGeneral", "Při problémech s odesláním SMS", 8, 244, 330, 76},
    {L::Radio, "RBtnSMSTriesFull", "GroupNrAttempts", "Zkoušet stále", 10, 20, 200, 21},
    {L::Radio, "RBtnSMSTriesNumber", "GroupNrAttempts", "Omezit počet pokusů na", 10, 46, 170, 21},
    {L::Edit, "EditNrAttempts", "GroupNrAttempts", "", 184, 46, 40, 21},
    {L::Label, "LabelNrAttemptsUnits", "GroupNrAttempts", "(1-31)", 230, 46, 60, 21},
    {L::Group, "GroupMsgSendOn", "SheetGeneral", "Zpráva při ...", 350, 4, 290, 156},
    {L::Check, "CheckNotAuthorized", "GroupMsgSendOn", "nepovoleném přístupu", 10, 20, 130, 21},
    {L::Edit, "EditNotAuthorized", "GroupMsgSendOn", "", 144, 20, 136, 21},
    {L::Check, "CheckMainPwrOff", "GroupMsgSendOn", "výpadku napájení", 10, 46, 130, 21},
    {L::Edit, "EditACOffMsg", "GroupMsgSendOn", "", 144, 46, 136, 21},
    {L::Check, "CheckMainPwrOn", "GroupMsgSendOn", "obnovení napájení", 10, 72, 130, 21},
    {L::Edit, "EditACOnMsg", "GroupMsgSendOn", "", 144, 72, 136, 21},
    {L::Check, "CheckSendOffMsg", "GroupMsgSendOn", "vypnutí", 10, 98, 130, 21},
    {L::Edit, "EditOffMsg", "GroupMsgSendOn", "", 144, 98, 136, 21},
    {L::Check, "CheckSendOnMsg", "GroupMsgSendOn", "zapnutí", 10, 124, 130, 21},
    {L::Edit, "EditOnMsg", "GroupMsgSendOn", "", 144, 124, 136, 21},
    {L::Group, "GroupBoxFax", "SheetGeneral", "Nastavení faxů", 350, 170, 290, 60, true},
    {L::Check, "CheckInactivityMode", "SheetGeneral", "Režim nečinnosti", 350, 240, 200, 21, true},
};

// Five sheets, four shown; the analogue sheet carries false as its fourth field, the same flag the
// DEDORU outputs page has, since these devices have no analogue inputs.
constexpr TSheetSpec kQV2Sheets[] = {
    {"SheetGeneral", "Obecné", 4},           {"SheetNumbers", "Telefonní seznam", 3},
    {"SheetDIns", "Logické vstupy", 1},      {"SheetDOuts", "Logické výstupy", 2},
    {"SheetAIns", "Analogové vstupy", 11, false},
};

// Only the general table belongs to this file; the phone book, inputs, outputs and analogue
// controls come from the shared tables, listed in the same order as kQV2Sheets. A change to a
// shared table therefore reaches every frame that lists it, kFrameQV4 included.
const std::span<const TControlSpec> kQV2Tables[] = {kQV2General, kNumbersSheet, kInputsSheet, kOutputsSheet,
                                                   kAnalogueSheet};
// Three row sets, for the phone book, the inputs and the outputs; the analogue sheet gets none.
// These row specs are fixed here, whereas the DEDORU frame picks its rows while a device is built.
const TRowSpec* const kQV2RowSpecs[] = {&kQV2Phones, &kQV2Inputs, &kQV2Outputs};

}  // namespace

// Positional fields: frame name, page control name, sheets, tables and rows. Unlike kFrameQV4, it
// passes no list of hidden control names and no layout step, so the smart-delimiter, fax and
// inactivity controls stay as their flags in kQV2General leave them.
const TFrameSpec kFrameQV2 = {"FrameQV2", "PageControlQV2", kQV2Sheets, kQV2Tables, kQV2RowSpecs};

}  // namespace qv
