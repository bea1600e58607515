#include "devices/analogue/gui/frame_radoz3.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>
#include <QTreeView>

#include <string>

#include "settings/gui/global_user_tree.h"

namespace qv {
namespace {

using L = TControlSpec;

}  // namespace

constexpr TControlSpec kR3SheetGeneral[] = {
    {L::Group, "GroupDevice", "SheetGeneral", " Zařízení ", 8, 4, 610, 180},
    {L::Label, "LabelStationName", "GroupDevice", "Název stanice:", 10, 20, 120, 21},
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

// Phone rows from top 30 (1.x, 2.x).
constexpr TControlSpec kR3SheetNumbers[] = {
    {L::Label, "LabelTelPhone", "SheetNumbers", "Telefonní číslo", 44, 6, 150, 18},
    {L::Label, "LabelTelAccept", "SheetNumbers", "Přijímat příkazy", 200, 6, 100, 18},
    {L::Label, "LabelTelSend", "SheetNumbers", "Zasílat stav", 304, 6, 100, 18},
    {L::Label, "TelTemplLabel", "SheetNumbers", "T0", 8, 30, 32, 21, true},
    {L::Edit, "TelTemplPhone", "SheetNumbers", "", 44, 30, 150, 21, true},
    {L::Check, "TelTemplAccept", "SheetNumbers", "", 240, 30, 20, 21, true},
    {L::Check, "TelTemplSend", "SheetNumbers", "", 344, 30, 20, 21, true},
    {L::Label, "LabelInternationalPrefix", "SheetNumbers", "Mezinárodní předvolba", 8, 224, 150, 21},
    {L::Edit, "EditInternationalPrefix", "SheetNumbers", "+420", 160, 224, 80, 21},
    {L::Check, "CheckAlwaysInterNumber", "SheetNumbers", "Vždy mezinárodní tvar čísel", 8, 250, 300, 21},
};

namespace {

// The tree of the global user list is made with the frame (3.x).
constexpr TControlSpec kR3SheetUsers[] = {
    {L::SpeedButton, "BtnAddGlobalUser", "SheetUsers", "Přidat", 8, 296, 90, 23},
    {L::SpeedButton, "BtnDelGlobalUser", "SheetUsers", "Odebrat", 102, 296, 90, 23},
    {L::SpeedButton, "BtnEditGlobalUser", "SheetUsers", "Upravit", 196, 296, 90, 23},
};

// The message edits with their users' buttons (3.x) at their right.
constexpr TControlSpec kR3SheetMessages[] = {
    {L::Group, "GroupMsgSendOn", "SheetMsg", " Zpráva při ... ", 8, 4, 610, 130},
    {L::Check, "CheckPowerReport", "GroupMsgSendOn", "Změně napájení", 10, 20, 260, 21},
    {L::Label, "LabelPowerUp", "GroupMsgSendOn", "Zapnutí:", 20, 44, 80, 21},
    {L::Edit, "EditPowerUp", "GroupMsgSendOn", "", 104, 44, 200, 21},
    {L::SpeedButton, "BtnPowerUp", "GroupMsgSendOn", "", 306, 44, 22, 21, true},
    {L::Label, "LabelPowerDown", "GroupMsgSendOn", "Vypnutí:", 20, 70, 80, 21},
    {L::Edit, "EditPowerDown", "GroupMsgSendOn", "", 104, 70, 200, 21},
    {L::SpeedButton, "BtnPowerDown", "GroupMsgSendOn", "", 306, 70, 22, 21, true},
    {L::Check, "CheckSwitchReport", "GroupMsgSendOn", "Zapnutí/vypnutí", 340, 20, 260, 21},
    {L::Label, "LabelSwitchOn", "GroupMsgSendOn", "Zapnutí:", 340, 44, 60, 21},
    {L::Edit, "EditSwitchOn", "GroupMsgSendOn", "", 404, 44, 170, 21},
    {L::SpeedButton, "BtnSwitchOn", "GroupMsgSendOn", "", 576, 44, 22, 21, true},
    {L::Label, "LabelSwitchOff", "GroupMsgSendOn", "Vypnutí:", 340, 70, 60, 21},
    {L::Edit, "EditSwitchOff", "GroupMsgSendOn", "", 404, 70, 170, 21},
    {L::SpeedButton, "BtnSwitchOff", "GroupMsgSendOn", "", 576, 70, 22, 21, true},
    {L::Group, "GroupMsgOther", "SheetMsg", " Ostatní ", 8, 138, 610, 180},
    {L::Label, "LabelVP", "GroupMsgOther", "Doba platnosti zpráv:", 10, 20, 140, 21},
    {L::Edit, "EditVP", "GroupMsgOther", "", 154, 20, 60, 21},
    {L::Label, "LabelVPUnits", "GroupMsgOther", "(dny, 1-30)", 220, 20, 100, 21},
    {L::RZCheck, "CheckPINAuth", "GroupMsgOther", "Vyžadovat v příkazech PIN", 10, 46, 280, 21},
    {L::Check, "CheckOffOnLowBat", "GroupMsgOther", "Vypnout se při nízkém napětí baterie", 10, 72, 400, 21},
    {L::Check, "CheckSendAlwaysToT0", "GroupMsgOther", "Zprávu o stavu odesílat vždy i na T1", 10, 98, 400, 21},
    {L::RZCheck, "CheckNotAuth2", "GroupMsgOther", "Neoprávněné příkazy hlásit na T1", 10, 124, 400, 21},
    {L::Check, "CheckPowerSave", "GroupMsgOther", "Úsporný režim", 10, 150, 200, 21},
    {L::RZCheck, "CheckPSOutOff", "GroupMsgOther", "V úsporném režimu vypnout výstupy", 300, 150, 300, 21},
};

// One counter row from top 30, the scroll bar beside it.
constexpr TControlSpec kR3SheetCounters[] = {
    {L::Label, "LabelCntName", "SheetCounters", "Jméno", 28, 6, 150, 18},
    {L::Label, "LabelCntMention", "SheetCounters", "Uvádět hodnotu ve zprávě o stavu", 184, 6, 220, 18},
    {L::Label, "CntTemplLabel", "SheetCounters", "0", 4, 30, 22, 21, true},
    {L::Edit, "CntTemplName", "SheetCounters", "", 28, 30, 150, 21, true},
    {L::Check, "CntTemplMentV", "SheetCounters", "", 184, 30, 20, 21, true},
    {L::ScrollBar, "SBarCounters", "SheetCounters", "", 604, 30, 17, 21, true},
    {L::Check, "CheckSuppressZeros", "SheetCounters", "Potlačit vedoucí nuly", 8, 80, 300, 21},
};

// Eight input rows from top 50, the scroll bar beside them; the users'
// buttons of the two transitions after their messages (3.x).
constexpr TControlSpec kR3SheetInputs[] = {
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
    {L::Edit, "DInTemplMsgLH", "SheetDIns", "", 256, 50, 76, 21, true},
    {L::SpeedButton, "DinTemplUlistLH", "SheetDIns", "", 333, 50, 20, 21, true},
    {L::Check, "DInTemplCheckHL", "SheetDIns", "", 356, 50, 20, 21, true},
    {L::Edit, "DInTemplMsgHL", "SheetDIns", "", 376, 50, 76, 21, true},
    {L::SpeedButton, "DinTemplUlistHL", "SheetDIns", "", 453, 50, 20, 21, true},
    {L::Check, "DInTemplCpl", "SheetDIns", "", 492, 50, 20, 21, true},
    {L::Check, "DinTemplMent", "SheetDIns", "", 556, 50, 20, 21, true},
    {L::ScrollBar, "SBarDigIn", "SheetDIns", "", 604, 50, 17, 7 * kRowPitch + 21, true},
};

// Output rows from top 50; the pulse length of output 1 below them (1.x,
// 2.x), or one a row (3.x).
constexpr TControlSpec kR3SheetOutputs[] = {
    {L::Label, "LabelDoutName", "SheetDOuts", "Jméno", 28, 30, 90, 18},
    {L::Label, "LabelDoutStateL", "SheetDOuts", "Stav L", 122, 30, 64, 18},
    {L::Label, "LabelDoutStateH", "SheetDOuts", "Stav H", 190, 30, 64, 18},
    {L::Label, "LabelDoutImpuls", "SheetDOuts", "Impuls", 258, 30, 90, 18},
    {L::Label, "LabelDoutImpulsLen", "SheetDOuts", "Délka [s]", 352, 2, 60, 46, true},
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
    // Output 1's pulse length (1.x, 2.x): not in the reduced frame.
    {L::Label, "LabelPulseTime", "SheetDOuts", "Délka výst. impulsů:", 8, 250, 150, 21},
    {L::Edit, "EditPulseTime", "SheetDOuts", "", 162, 250, 60, 21},
    {L::Label, "LabelPulseTimeUnits", "SheetDOuts", "(sek., 0-25)", 228, 250, 100, 21},
};

// Eight analogue rows from top 98 over the five bands of the states; the
// narrow columns are headed by turned labels.
constexpr int kR3AnaTop = 98;
constexpr TControlSpec kR3SheetAnalogue[] = {
    {L::PaintBox, "ShapeAnaL", "SheetAIns", "", 150, 0, 56, 300},
    {L::PaintBox, "ShapeAnaLM", "SheetAIns", "", 206, 0, 116, 300},
    {L::PaintBox, "ShapeAnaM", "SheetAIns", "", 322, 0, 56, 300},
    {L::PaintBox, "ShapeAnaMH", "SheetAIns", "", 378, 0, 116, 300},
    {L::PaintBox, "ShapeAnaH", "SheetAIns", "", 494, 0, 56, 300},
    {L::Label, "LabelAinMention", "SheetAIns", "Uvádět", 20, 2, 60, 18},
    {L::RotateLabel, "RLabelAInMentV", "SheetAIns", "Hodnotu", 22, 22, 18, 72},
    {L::RotateLabel, "RLabelAInMentS", "SheetAIns", "Stav", 40, 22, 18, 72},
    {L::Label, "LabelAinName", "SheetAIns", "Jméno", 60, 76, 70, 18},
    {L::RotateLabel, "RLabelAInCpl", "SheetAIns", "Invertovat", 131, 22, 18, 72},
    {L::Label, "LabelAinLowLevel", "SheetAIns", "Nízká úroveň", 152, 2, 54, 44},
    {L::Label, "LabelAinLowLevel2", "SheetAIns", "Název", 152, 76, 52, 18},
    {L::Label, "LabelAinLowMid", "SheetAIns", "Nízká - Střední", 208, 2, 112, 18},
    {L::RotateLabel, "RLabelAInLMLevel", "SheetAIns", "Úroveň", 228, 22, 18, 72},
    {L::RotateLabel, "RLabelAInLMHyst", "SheetAIns", "Hystereze", 286, 22, 18, 72},
    {L::Label, "LabelAinMidLevel", "SheetAIns", "Střední úroveň", 324, 2, 54, 44},
    {L::Label, "LabelAinMidLevel2", "SheetAIns", "Název", 324, 76, 52, 18},
    {L::Label, "LabelAinMidHigh", "SheetAIns", "Střední - Vysoká", 380, 2, 112, 18},
    {L::RotateLabel, "RLabelAInMHLevel", "SheetAIns", "Úroveň", 400, 22, 18, 72},
    {L::RotateLabel, "RLabelAInMHHyst", "SheetAIns", "Hystereze", 458, 22, 18, 72},
    {L::Label, "LabelAinHighLevel", "SheetAIns", "Vysoká úroveň", 496, 2, 54, 44},
    {L::Label, "LabelAinHighLevel2", "SheetAIns", "Název", 496, 76, 52, 18},
    {L::Label, "AInTemplLabel", "SheetAIns", "0", 2, kR3AnaTop, 18, 21, true},
    {L::Check, "AInTemplMentV", "SheetAIns", "", 22, kR3AnaTop, 16, 21, true},
    {L::Check, "AInTemplMentS", "SheetAIns", "", 40, kR3AnaTop, 16, 21, true},
    {L::Edit, "AInTemplName", "SheetAIns", "", 58, kR3AnaTop, 70, 21, true},
    {L::Check, "AInTemplCpl", "SheetAIns", "", 132, kR3AnaTop, 16, 21, true},
    {L::Edit, "AInTemplStateL", "SheetAIns", "", 152, kR3AnaTop, 52, 21, true},
    {L::Edit, "AInTemplLMLevel", "SheetAIns", "", 208, kR3AnaTop, 60, 21, true},
    {L::Edit, "AInTemplLMHyst", "SheetAIns", "", 270, kR3AnaTop, 50, 21, true},
    {L::Edit, "AInTemplStateM", "SheetAIns", "", 324, kR3AnaTop, 52, 21, true},
    {L::Edit, "AInTemplMHLevel", "SheetAIns", "", 380, kR3AnaTop, 60, 21, true},
    {L::Edit, "AInTemplMHHyst", "SheetAIns", "", 442, kR3AnaTop, 50, 21, true},
    {L::Edit, "AInTemplStateH", "SheetAIns", "", 496, kR3AnaTop, 52, 21, true},
    {L::SpeedButton, "AInTemplDetail", "SheetAIns", "", 554, kR3AnaTop, 22, 21, true},
    {L::ScrollBar, "SBarAnaIn", "SheetAIns", "", 580, kR3AnaTop, 17, 7 * kRowPitch + 21, true},
};

}  // namespace

const std::span<const TControlSpec> kR3GeneralControls = kR3SheetGeneral;
const std::span<const TControlSpec> kR3NumbersControls = kR3SheetNumbers;
const std::span<const TControlSpec> kR3OutputRowControls = std::span<const TControlSpec>(kR3SheetOutputs).first(15);

namespace {

// The credit test sheet of the design is never shown: not built.
constexpr TSheetSpec kR3Sheets[] = {
    {"SheetGeneral", "Ob", 4}, {"SheetNumbers", "Telc", 3}, {"SheetUsers", "SheetUsers", 15},
    {"SheetMsg", "SMS", 14},   {"SheetCounters", "Čítače", 12}, {"SheetDIns", "LogIn", 1},
    {"SheetDOuts", "LogOut", 2}, {"SheetAIns", "AnaIn", 11},
};

const std::span<const TControlSpec> kR3Tables[] = {kR3SheetGeneral, kR3SheetNumbers, kR3SheetUsers,  kR3SheetMessages,
                                                  kR3SheetCounters, kR3SheetInputs, kR3SheetOutputs, kR3SheetAnalogue};

// Labels whose captions wrap over their lines rather than grow.
constexpr const char* kR3Wrapped[] = {"LabelSCADesc",     "LabelDinMention",  "LabelDoutImpulsLen",
                                      "LabelDoutNegate",  "LabelDoutMention", "LabelAinLowLevel",
                                      "LabelAinMidLevel", "LabelAinHighLevel"};

// The bands of the analogue sheet, low to high.
struct TR3Band {
    const char* Shape;
    QColor Color;
};
const TR3Band kR3Bands[] = {
    {"ShapeAnaL", QColor(206, 224, 255)},  {"ShapeAnaLM", QColor(214, 238, 238)},
    {"ShapeAnaM", QColor(220, 244, 212)},  {"ShapeAnaMH", QColor(246, 238, 204)},
    {"ShapeAnaH", QColor(255, 218, 208)},
};

// Buttons that open a window rather than stay down.
constexpr const char* kR3PlainButtons[] = {"BtnAddGlobalUser", "BtnDelGlobalUser", "BtnEditGlobalUser",
                                           "AInTemplDetail"};
constexpr const char* kR3ListButtons[] = {"DinTemplUlistLH", "DinTemplUlistHL", "BtnPowerUp", "BtnPowerDown",
                                          "BtnSwitchOn", "BtnSwitchOff"};

void R3Fill(QWidget* w, const QColor& color) {
    QPalette palette = w->palette();
    palette.setColor(QPalette::Window, color);
    w->setPalette(palette);
    w->setAutoFillBackground(true);
}

void R3Building(TDeviceFrame& frame, const TModuleBuild& build) {
    const TPointerTableSpec& layout = build.Layout.Spec();
    const bool v3 = &layout == &kR3LayoutV3;
    // The version-1 maps: eight outputs, fewer option bits, no counters.
    const bool qva37 = !v3 && layout.Groups[r3DoutNames].Count > kR3Outputs;
    for (const char* name : kR3Wrapped) {
        if (auto* label = frame.Control<QLabel>(name)) label->setWordWrap(true);
    }
    for (const TR3Band& band : kR3Bands) {
        if (auto* shape = frame.Control<QWidget>(band.Shape)) {
            R3Fill(shape, band.Color);
            shape->lower();
        }
    }
    for (const char* name : kR3PlainButtons) {
        if (auto* button = frame.Control<QToolButton>(name)) button->setCheckable(false);
    }
    if (auto* detail = frame.Control<QToolButton>("AInTemplDetail")) {
        detail->setIcon(QApplication::style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    }
    for (const char* name : kR3ListButtons) {
        if (auto* button = frame.Control<QToolButton>(name)) {
            button->setIcon(QApplication::style()->standardIcon(QStyle::SP_FileDialogListView));
        }
    }
    frame.AddRows(v3 ? kR3InputRowsV3 : kR3InputRows);
    frame.AddRows(v3 ? kR3OutputRowsV3 : qva37 ? kR3OutputRows8 : kR3OutputRows);
    frame.AddRows(qva37 ? kR3AnaRowsQva37 : kR3AnaRows);
    frame.AddRows(kR3CounterRows);
    if (!v3) frame.AddRows(kR3PhoneRows);

    frame.ShowSheet("SheetNumbers", !v3);
    frame.ShowSheet("SheetUsers", v3);
    frame.ShowSheet("SheetCounters", !qva37);
    for (const char* name : {"CheckPowerSave", "CheckPSOutOff", "LabelDoutImpulsLen"}) frame.ShowControl(name, v3);
    for (const char* name : {"LabelPulseTime", "EditPulseTime", "LabelPulseTimeUnits"}) frame.ShowControl(name, !v3);
    for (const char* name : {"CheckNotAuth2", "CheckOffOnLowBat", "RLabelAInCpl"}) frame.ShowControl(name, !qva37);

    // The suppress-zeros box comes last in the tab order, after the rows.
    if (auto* last = frame.Control<QWidget>("CheckSuppressZeros")) {
        QWidget* sheet = frame.Control<QWidget>("SheetCounters");
        QWidget* previous = nullptr;
        for (QWidget* w : sheet->findChildren<QWidget*>()) {
            if (w != last && (w->focusPolicy() & Qt::TabFocus)) previous = w;
        }
        if (previous) QWidget::setTabOrder(previous, last);
    }
}

}  // namespace

const TFrameSpec kFrameRADOZ3 = {.FrameName = "FrameRADOZ3",
                                 .PageControlName = "PageControlRADOZ3",
                                 .Sheets = kR3Sheets,
                                 .Controls = kR3Tables,
                                 .Rows = {},
                                 .Building = R3Building};

TFrameRADOZ3::TFrameRADOZ3(const TDeviceFrameServices& services) : TDeviceFrame(services, kFrameRADOZ3) {
    if (QWidget* sheet = Control<QWidget>("SheetUsers")) {
        tree_ = new QTreeView(sheet);
        tree_->setObjectName(QStringLiteral("VSTGlobalUserList"));
        tree_->setGeometry(8, 8, 610, 280);
        tree_->setRootIsDecorated(false);
    }
}

TFrameRADOZ3::~TFrameRADOZ3() = default;

void TFrameRADOZ3::BindGlobalUsers(VGlobalUserList* users) {
    // The binding belongs to the list: it goes with it.
    users_ = nullptr;
    if (!users) return;
    users_ = users->MakeBinding<VGlobalUserList2VTV>();
    users_->BindTree(tree_, Control<QAbstractButton>("BtnAddGlobalUser"), Control<QAbstractButton>("BtnDelGlobalUser"),
                     Control<QAbstractButton>("BtnEditGlobalUser"));
}

}  // namespace qv
