/*
 * Describes the 19-D3-82 frame as data: each sheet's controls are TControlSpec rows naming kind,
 * object name, parent, caption and geometry, and kR3Tables with kR3Sheets make up kFrameRADOZ3.
 * When a device is built, R3Building chooses the rows by firmware line (3.x, the eight-output
 * version-1 maps, or the rest), shows or hides sheets and controls, and adjusts buttons and tab
 * order. The constructor adds the user tree to the users sheet, and BindGlobalUsers later ties a
 * global user list to that tree and its three buttons. Three tables are exported for the reduced
 * frame.
 */
#include "devices/analogue/gui/frame_radoz3.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>
#include <QTreeView>

#include <string>

#include "devices/basic/gui/unit_frame.h"
#include "settings/gui/global_user_tree.h"

namespace qv {
namespace {

using L = TControlSpec;

// The general, numbers and output tables are made at compile time by the shared unit helpers, each
// with this unit's captions or prefix.
constexpr auto kR3SheetGeneral = UnitGeneralControls(" Zařízení ", "Název stanice:");
// 1.x, 2.x.
constexpr auto kR3SheetNumbers = UnitNumbersControls("+420");
// The heading of the pulse lengths only in 3.x.
constexpr auto kR3SheetOutputs = UnitOutputControls(true);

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

// Eight input rows from top 50 under the shared headings, the scroll bar
// beside them; the users' buttons of the two transitions after their
// messages (3.x).
constexpr TControlSpec kR3SheetInputs[] = {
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

// Below the output rows, the pulse length of output 1 (1.x, 2.x; 3.x has
// one a row): not in the reduced frame.
constexpr TControlSpec kR3SheetPulse[] = {
    {L::Label, "LabelPulseTime", "SheetDOuts", "Délka výst. impulsů:", 8, 250, 150, 21},
    {L::Edit, "EditPulseTime", "SheetDOuts", "", 162, 250, 60, 21},
    {L::Label, "LabelPulseTimeUnits", "SheetDOuts", "(sek., 0-25)", 228, 250, 100, 21},
};

// Eight analogue rows over the five bands of the states: the bands, the
// shared left columns, then the levels and hystereses under turned
// headings, the other states and the details button. A level or hysteresis
// field holds a range file's value with its unit ("16.0 bar").
constexpr TControlSpec kR3SheetBands[] = {
    {L::PaintBox, "ShapeAnaL", "SheetAIns", "", 150, 0, 56, 300},
    {L::PaintBox, "ShapeAnaLM", "SheetAIns", "", 206, 0, 126, 300},
    {L::PaintBox, "ShapeAnaM", "SheetAIns", "", 332, 0, 56, 300},
    {L::PaintBox, "ShapeAnaMH", "SheetAIns", "", 388, 0, 126, 300},
    {L::PaintBox, "ShapeAnaH", "SheetAIns", "", 514, 0, 56, 300},
};
// The edits line up under the bands: the low-mid band spans x 206 to 332, holding the level edit
// at 208 to 268 and the hysteresis at 270 to 330. Each scroll bar is 7 * kRowPitch + 21 high, from
// the top of the first row to the bottom of the eighth.
constexpr TControlSpec kR3SheetAnalogue[] = {
    {L::Label, "LabelAinLowMid", "SheetAIns", "Nízká - Střední", 208, 2, 122, 18},
    {L::RotateLabel, "RLabelAInLMLevel", "SheetAIns", "Úroveň", 228, 22, 18, 72},
    {L::RotateLabel, "RLabelAInLMHyst", "SheetAIns", "Hystereze", 291, 22, 18, 72},
    {L::Label, "LabelAinMidLevel", "SheetAIns", "Střední úroveň", 334, 2, 54, 44},
    {L::Label, "LabelAinMidLevel2", "SheetAIns", "Název", 334, 76, 52, 18},
    {L::Label, "LabelAinMidHigh", "SheetAIns", "Střední - Vysoká", 390, 2, 122, 18},
    {L::RotateLabel, "RLabelAInMHLevel", "SheetAIns", "Úroveň", 410, 22, 18, 72},
    {L::RotateLabel, "RLabelAInMHHyst", "SheetAIns", "Hystereze", 473, 22, 18, 72},
    {L::Label, "LabelAinHighLevel", "SheetAIns", "Vysoká úroveň", 516, 2, 54, 44},
    {L::Label, "LabelAinHighLevel2", "SheetAIns", "Název", 516, 76, 52, 18},
    {L::Edit, "AInTemplLMLevel", "SheetAIns", "", 208, kUnitAnaTop, 60, 21, true},
    {L::Edit, "AInTemplLMHyst", "SheetAIns", "", 270, kUnitAnaTop, 60, 21, true},
    {L::Edit, "AInTemplStateM", "SheetAIns", "", 334, kUnitAnaTop, 52, 21, true},
    {L::Edit, "AInTemplMHLevel", "SheetAIns", "", 390, kUnitAnaTop, 60, 21, true},
    {L::Edit, "AInTemplMHHyst", "SheetAIns", "", 452, kUnitAnaTop, 60, 21, true},
    {L::Edit, "AInTemplStateH", "SheetAIns", "", 516, kUnitAnaTop, 52, 21, true},
    {L::SpeedButton, "AInTemplDetail", "SheetAIns", "", 574, kUnitAnaTop, 22, 21, true},
    {L::ScrollBar, "SBarAnaIn", "SheetAIns", "", 600, kUnitAnaTop, 17, 7 * kRowPitch + 21, true},
};

}  // namespace

// The exported spans view arrays of the unnamed namespace, which have static storage, so the views
// stay valid for the program's life.
const std::span<const TControlSpec> kR3GeneralControls = kR3SheetGeneral;
const std::span<const TControlSpec> kR3NumbersControls = kR3SheetNumbers;
const std::span<const TControlSpec> kR3OutputRowControls = kR3SheetOutputs;

namespace {

// The credit test sheet of the design is never shown: not built.
constexpr TSheetSpec kR3Sheets[] = {
    {"SheetGeneral", "Ob", 4}, {"SheetNumbers", "Telc", 3}, {"SheetUsers", "SheetUsers", 15},
    {"SheetMsg", "SMS", 14},   {"SheetCounters", "Čítače", 12}, {"SheetDIns", "LogIn", 1},
    {"SheetDOuts", "LogOut", 2}, {"SheetAIns", "AnaIn", 11},
};

// The bands come before the edits and shared analogue columns that lie over them, and each group
// box precedes the controls it parents.
const std::span<const TControlSpec> kR3Tables[] = {
    kR3SheetGeneral,  kR3SheetNumbers, kR3SheetUsers,   kR3SheetMessages, kR3SheetCounters,  kUnitInputHeadings,
    kR3SheetInputs,   kR3SheetOutputs, kR3SheetPulse,   kR3SheetBands,    kUnitAnalogueLeft, kR3SheetAnalogue};

// Buttons that open a window rather than stay down.
constexpr const char* kR3PlainButtons[] = {"BtnAddGlobalUser", "BtnDelGlobalUser", "BtnEditGlobalUser"};
constexpr const char* kR3ListButtons[] = {"DinTemplUlistLH", "DinTemplUlistHL", "BtnPowerUp", "BtnPowerDown",
                                          "BtnSwitchOn", "BtnSwitchOff"};

// Controls are found by the object names from the tables; a button that is not found is skipped.
void R3Building(TDeviceFrame& frame, const TModuleBuild& build) {
    const TPointerTableSpec& layout = build.Layout.Spec();
    // The qva37 flag below is true for a non-3.x layout whose output-name group holds more than
    // kR3Outputs entries.
    const bool v3 = &layout == &kR3LayoutV3;
    // The version-1 maps: eight outputs, fewer option bits, no counters.
    const bool qva37 = !v3 && layout.Groups[r3DoutNames].Count > kR3Outputs;
    BuildUnitFrame(frame);
    for (const char* name : kR3PlainButtons) {
        if (auto* button = frame.Control<QToolButton>(name)) button->setCheckable(false);
    }
    for (const char* name : kR3ListButtons) {
        if (auto* button = frame.Control<QToolButton>(name)) {
            // The icon comes from the application style, so it follows the platform look.
            button->setIcon(QApplication::style()->standardIcon(QStyle::SP_FileDialogListView));
        }
    }
    // For a version-1 map (v3 false, qva37 true) this adds kR3InputRows, kR3OutputRows8,
    // kR3AnaRowsQva37, kR3CounterRows and kR3PhoneRows. Counter rows are added for every line,
    // even where the counters sheet is hidden below.
    frame.AddRows(v3 ? kR3InputRowsV3 : kR3InputRows);
    frame.AddRows(v3 ? kR3OutputRowsV3 : qva37 ? kR3OutputRows8 : kR3OutputRows);
    frame.AddRows(qva37 ? kR3AnaRowsQva37 : kR3AnaRows);
    frame.AddRows(kR3CounterRows);
    if (!v3) frame.AddRows(kR3PhoneRows);

    // 3.x swaps the phone book for the users sheet, and the version-1 maps lose the counters
    // sheet. So 1.x and 2.x of 19-D3-82 show numbers and counters but not users.
    frame.ShowSheet("SheetNumbers", !v3);
    frame.ShowSheet("SheetUsers", v3);
    frame.ShowSheet("SheetCounters", !qva37);
    // The power-save options and the per-row pulse heading appear only in 3.x, and output 1's
    // single pulse length only before it. The version-1 maps also hide the second
    // unauthorised-report check, the low-battery check and RLabelAInCpl.
    for (const char* name : {"CheckPowerSave", "CheckPSOutOff", "LabelDoutImpulsLen"}) frame.ShowControl(name, v3);
    for (const char* name : {"LabelPulseTime", "EditPulseTime", "LabelPulseTimeUnits"}) frame.ShowControl(name, !v3);
    for (const char* name : {"CheckNotAuth2", "CheckOffOnLowBat", "RLabelAInCpl"}) frame.ShowControl(name, !qva37);

    // The suppress-zeros box comes last in the tab order, after the rows.
    if (auto* last = frame.Control<QWidget>("CheckSuppressZeros")) {
        // Searches the counters sheet for the last tab-focusable widget other than the box, in the
        // order findChildren returns them, and links the box after it. With none found, the tab
        // order is left alone.
        QWidget* sheet = frame.Control<QWidget>("SheetCounters");
        QWidget* previous = nullptr;
        for (QWidget* w : sheet->findChildren<QWidget*>()) {
            if (w != last && (w->focusPolicy() & Qt::TabFocus)) previous = w;
        }
        if (previous) QWidget::setTabOrder(previous, last);
    }
}

}  // namespace

// Rows stay empty here because R3Building adds them for each build.
const TFrameSpec kFrameRADOZ3 = {.FrameName = "FrameRADOZ3",
                                 .PageControlName = "PageControlRADOZ3",
                                 .Sheets = kR3Sheets,
                                 .Controls = kR3Tables,
                                 .Rows = {},
                                 .Building = R3Building};

// The base builds the sheets first, so SheetUsers can be found; without that sheet, tree_ stays
// null. The tree is a child of the sheet, which owns and deletes it, and the QPointer then turns
// null. Placed at 8, 8 and 280 high, it ends at y 288, above the buttons at 296.
TFrameRADOZ3::TFrameRADOZ3(const TDeviceFrameServices& services) : TDeviceFrame(services, kFrameRADOZ3) {
    if (QWidget* sheet = Control<QWidget>("SheetUsers")) {
        tree_ = new QTreeView(sheet);
        tree_->setObjectName(QStringLiteral("VSTGlobalUserList"));
        tree_->setGeometry(8, 8, 610, 280);
        tree_->setRootIsDecorated(false);
    }
}

// The tree belongs to its sheet, so nothing is freed here.
TFrameRADOZ3::~TFrameRADOZ3() = default;

// Rebinding first forgets the previous binding without deleting it, and a null list leaves the
// tree unbound. Otherwise the list makes a new binding, which drives the tree and the add, delete
// and edit buttons.
void TFrameRADOZ3::BindGlobalUsers(VGlobalUserList* users) {
    // The binding belongs to the list: it goes with it.
    users_ = nullptr;
    if (!users) return;
    users_ = users->MakeBinding<VGlobalUserList2VTV>();
    users_->BindTree(tree_, Control<QAbstractButton>("BtnAddGlobalUser"), Control<QAbstractButton>("BtnDelGlobalUser"),
                     Control<QAbstractButton>("BtnEditGlobalUser"));
}

}  // namespace qv
