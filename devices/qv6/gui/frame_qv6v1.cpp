/*
 * Describes the QV6 firmware 1.x frame as data and registers it with its texts. Control tables
 * give each control's kind, name, parent, Czech caption, position and size; the sheet list, the
 * tables, the row specs and the hidden-control list are gathered into kFrameQV6, whose build
 * callback disables two controls. Registration adds the module's texts and then binds the module
 * to that frame.
 */
#include "devices/qv6/gui/frame_qv6v1.h"

#include <QWidget>

#include "app/module_table.h"
#include "devices/basic/gui/communicator_frame.h"
#include "devices/qv6/qv6v1_module.h"
#include "devices/qv6/qv6v1_texts.h"

namespace qv {
namespace {

using L = TControlSpec;

// The general page: station name, PIN, service centre and modem initialisation in GroupInit, two
// options, and the on/off and power-change messages, each a check box followed by its text field.
constexpr TControlSpec kQV6V1General[] = {
    {L::Group, "GroupInit", "SheetGeneral", "Inici", 8, 4, 360, 134},
    {L::Label, "LabelStationName", "GroupInit", "Jméno stanice:", 10, 20, 124, 21},
    {L::Edit, "EditStationName", "GroupInit", "", 140, 20, 200, 21},
    {L::Label, "LabelPIN", "GroupInit", "PIN:", 10, 46, 124, 21},
    {L::Edit, "EditPIN", "GroupInit", "", 140, 46, 80, 21},
    {L::Label, "LabelSCA", "GroupInit", "Servisní centrum:", 10, 72, 124, 21},
    {L::Combo, "ComboSCA", "GroupInit", "", 140, 72, 200, 21},
    {L::Label, "LabelModemInits", "GroupInit", "Inicializace modemu:", 10, 98, 124, 21},
    {L::Edit, "MemoModemInits", "GroupInit", "", 140, 98, 200, 21},
    {L::Group, "GroupOptionsQV6", "SheetGeneral", "", 8, 146, 360, 70},
    {L::Check, "CheckStateToT0", "GroupOptionsQV6", "Posílat stav vždy i na T0", 10, 16, 330, 21},
    {L::Check, "CheckPINAuth", "GroupOptionsQV6", "Vyžadovat autentifikaci PINem", 10, 40, 330, 21},
    {L::Group, "GroupMsgSendOnQV6", "SheetGeneral", "Zpráva při ...", 8, 224, 470, 76},
    {L::Label, "LabelOnOffQV6", "GroupMsgSendOnQV6", "Zapnutí/vypnutí", 10, 20, 110, 21},
    {L::Check, "CheckSendOnMsgQV6", "GroupMsgSendOnQV6", "", 126, 20, 20, 21},
    {L::Edit, "EditOnMsg", "GroupMsgSendOnQV6", "", 146, 20, 140, 21},
    {L::Check, "CheckSendOffMsgQV6", "GroupMsgSendOnQV6", "", 296, 20, 20, 21},
    {L::Edit, "EditOffMsg", "GroupMsgSendOnQV6", "", 316, 20, 140, 21},
    {L::Label, "LabelMainPwrQV6", "GroupMsgSendOnQV6", "Změně napájení", 10, 46, 110, 21},
    {L::Check, "CheckMainPwrOnQV6", "GroupMsgSendOnQV6", "", 126, 46, 20, 21},
    {L::Edit, "EditMainPwrOnMsg", "GroupMsgSendOnQV6", "", 146, 46, 140, 21},
    {L::Check, "CheckMainPwrOffQV6", "GroupMsgSendOnQV6", "", 296, 46, 20, 21},
    {L::Edit, "EditMainPwrOffMsg", "GroupMsgSendOnQV6", "", 316, 46, 140, 21},
};

// Five pages; the virtual-input page alone carries false as its fourth field, the page the header
// calls hidden.
constexpr TSheetSpec kQV6V1Sheets[] = {
    {"SheetGeneral", "Obecné", 4},
    {"SheetNumbers", "Telefonní seznam", 3},
    {"SheetDIns", "Logické vstupy", 1},
    {"SheetVDins", "Virtuální vstupy", 1, false},
    {"SheetDOuts", "Logické výstupy", 2},
};

// Control tables for general, numbers, inputs and outputs; the three row specs cover phones,
// inputs and outputs.
const std::span<const TControlSpec> kQV6V1Tables[] = {kQV6V1General, kNumbersSheet, kInputsSheet, kOutputsSheet};
const TRowSpec* const kQV6V1RowSpecs[] = {&kQV6V1Phones, &kQV6V1Inputs, &kQV6V1Outputs};
// No message prefixes.
constexpr const char* kQV6V1Hidden[] = {"LabelTelPrefix"};

// The service-centre box is filled from the SMS-centre list and the modem
// initialisation shown, but the device keeps neither: both are disabled, so
// that nothing typed there seems kept.
void BuildingQV6V1(TDeviceFrame& frame, const TModuleBuild&) {
    // Either control may be absent from a frame; each is disabled only when found.
    for (const char* name : {"ComboSCA", "MemoModemInits"}) {
        if (auto* control = frame.Control<QWidget>(name)) control->setEnabled(false);
    }
}

}  // namespace

const TFrameSpec kFrameQV6 = {"FrameQV6",       "PageControlQV6", kQV6V1Sheets, kQV6V1Tables, kQV6V1RowSpecs,
                              kQV6V1Hidden,     nullptr,          BuildingQV6V1};

void RegisterQv6V1DevicesGui(TModuleFactories& factories, const TDeviceFrameServices& services) {
    factories.AddTexts(QV6V1Texts());
    RegisterDeviceModule(factories, kModuleA0D302, kFrameQV6, services);
}

}  // namespace qv
