/*
 * Describes, as static data, the frame "FrameQV4X" with its page control "PageControlQV4X" and
 * five sheets: general settings, inputs, outputs, temperature control and the redirection windows.
 * Each control spec gives its kind, name, parent sheet or group by name, caption and position,
 * with a trailing true on the row templates, the input scroll bar and the seconds edits. Only the
 * input and output sheets grow rows, from kQV4XInputRows and kQV4XOutputRows, while the
 * temperature and bypass sheets are fixed. The bypass table is stamped out by macros that append
 * the window number to each name and parent, and these macros are undefined right after it.
 */
#include "devices/basic/gui/frame_qv4x.h"

#include "devices/basic/qv4x_module.h"

namespace qv {
namespace {

using L = TControlSpec;

// Two columns: settings on the left from x 8, with captions 126 wide and edits from x 140, and
// groups on the right from x 320. The right groups stack with an 8-pixel gap, 4 + 76 + 8 = 88 for
// the credit group, which ends at 88 + 136 = 224, level with the fax group at 144 + 80 = 224.
constexpr TControlSpec kQV4XGeneral[] = {
    {L::RZCheck, "CheckDeviceCode", "SheetGeneral", "Kód zařízení", 8, 8, 126, 21},
    {L::Edit, "EditDeviceCode", "SheetGeneral", "", 140, 8, 120, 21},
    {L::Label, "LabelPIN", "SheetGeneral", "PIN:", 8, 34, 126, 21},
    {L::Edit, "EditPIN", "SheetGeneral", "", 140, 34, 80, 21},
    {L::Label, "LabelSCA", "SheetGeneral", "Servisní centrum:", 8, 60, 126, 21},
    {L::Combo, "ComboSCA", "SheetGeneral", "", 140, 60, 160, 21},
    {L::Check, "CheckShowTime", "SheetGeneral", "Ve zprávě o události zobrazovat čas", 8, 88, 292, 21},
    {L::Label, "LabelVP", "SheetGeneral", "Doba platnosti zpráv:", 8, 114, 126, 21},
    {L::Edit, "EditVP", "SheetGeneral", "", 140, 114, 50, 21},
    {L::Label, "LabelVPUnits", "SheetGeneral", "(dny, 1-30)", 196, 114, 100, 21},
    {L::Group, "GroupBoxFax", "SheetGeneral", "Nastavení faxů", 8, 144, 300, 80},
    {L::Label, "LabelFaxGateway", "GroupBoxFax", "Faxová brána:", 10, 20, 170, 21},
    {L::Edit, "ComboFaxGateway", "GroupBoxFax", "", 184, 20, 106, 21},
    {L::Label, "LabelFaxPrefix", "GroupBoxFax", "Prefix před faxovou zprávou:", 10, 48, 170, 21},
    {L::Edit, "EditFaxPrefix", "GroupBoxFax", "", 184, 48, 106, 21},
    {L::Group, "GroupNrAttempts", "SheetGeneral", " Při problémech s odesláním SMS ", 320, 4, 300, 76},
    {L::Radio, "RBtnSMSTriesFull", "GroupNrAttempts", "Zkoušet stále", 10, 20, 200, 21},
    {L::Radio, "RBtnSMSTriesNumber", "GroupNrAttempts", "Omezit počet pokusů na", 10, 46, 170, 21},
    {L::Edit, "EditNrAttempts", "GroupNrAttempts", "", 184, 46, 40, 21},
    {L::Label, "LabelNrAttemptsUnits", "GroupNrAttempts", "(1-31)", 230, 46, 60, 21},
    {L::Group, "GroupBoxCredit", "SheetGeneral", " Testování zbývajícího kreditu ", 320, 88, 300, 136},
    {L::Radio, "RBtnCreditTestDisable", "GroupBoxCredit", "Vypnuto", 10, 20, 200, 21},
    {L::Radio, "RBtnCreditTestEnable", "GroupBoxCredit", "Testovat po", 10, 46, 90, 21},
    {L::Edit, "EditCreditTestAfter", "GroupBoxCredit", "", 104, 46, 40, 21},
    {L::Label, "LabelCreditTestUnits", "GroupBoxCredit", "událostech (1-255)", 150, 46, 140, 21},
    {L::Label, "LabelCreditDestination", "GroupBoxCredit", "Informaci zasílat na:", 10, 76, 130, 21},
    {L::Edit, "EditCreditDestination", "GroupBoxCredit", "", 144, 76, 146, 21},
    {L::Label, "LabelCreditQuestion", "GroupBoxCredit", "Text dotazu:", 10, 104, 130, 21},
    {L::Edit, "EditCreditQuestion", "GroupBoxCredit", "", 144, 104, 146, 21},
};

// Eight input rows from top 30, the scroll bar beside them.
constexpr TControlSpec kQV4XInputs[] = {
    {L::Label, "LabelDinMessLH", "SheetDIns", "Zpráva L->H", 30, 6, 150, 18},
    {L::Label, "LabelDinSendMsg", "SheetDIns", "Zaslat zprávu", 186, 6, 84, 18},
    {L::Label, "LabelDinSendFax", "SheetDIns", "Zaslat fax", 274, 6, 70, 18},
    {L::Label, "LabelDinNadisp", "SheetDIns", "Na displej", 384, 6, 80, 18},
    {L::Label, "DInTemplLabel", "SheetDIns", "0", 8, 30, 20, 21, true},
    {L::Edit, "DInTemplMsgLH", "SheetDIns", "", 30, 30, 150, 21, true},
    {L::Check, "DInTemplCheckLH", "SheetDIns", "", 210, 30, 20, 21, true},
    {L::Check, "DInTemplCheckFaxLH", "SheetDIns", "", 294, 30, 20, 21, true},
    {L::SpeedButton, "DInTemplTels", "SheetDIns", "...", 350, 30, 26, 21, true},
    {L::Check, "DInTemplNadisp", "SheetDIns", "", 408, 30, 20, 21, true},
    {L::ScrollBar, "SBarDigIn", "SheetDIns", "", 470, 30, 17, 7 * kRowPitch + 21, true},
};

// One template row of an impulse edit and a negation check, with its headings above at top 6; the
// pulse-length line at top 226 has no flag and no template name, so it appears once for the whole
// sheet.
constexpr TControlSpec kQV4XOutputs[] = {
    {L::Label, "LabelDoutImpuls", "SheetDOuts", "Impuls", 30, 6, 150, 18},
    {L::Label, "LabelDoutNegate", "SheetDOuts", "Negace", 186, 6, 60, 18},
    {L::Label, "DOutTemplLabel", "SheetDOuts", "0", 8, 30, 20, 21, true},
    {L::Edit, "DOutTemplImp", "SheetDOuts", "", 30, 30, 150, 21, true},
    {L::Check, "DOutTemplCpl", "SheetDOuts", "", 200, 30, 20, 21, true},
    {L::Label, "LabelPulseTime", "SheetDOuts", "Délka výst. impulsů:", 8, 226, 130, 21},
    {L::Edit, "EditPulseTime", "SheetDOuts", "", 140, 226, 50, 21},
    {L::Label, "LabelPulseTimeUnits", "SheetDOuts", "(sek., 0-25)", 196, 226, 100, 21},
};

// The bounds and the scale on the left, the four transitions beside them.
constexpr TControlSpec kQV4XTemperature[] = {
    {L::Label, "LabelTempBoundHi", "SheetTemp", "H", 8, 8, 16, 21},
    {L::Edit, "EditTempBoundHi", "SheetTemp", "", 26, 8, 44, 21},
    {L::Label, "LabelTempUnitsHi", "SheetTemp", "°C", 74, 8, 24, 21},
    {L::Label, "LabelTempBoundLo", "SheetTemp", "L", 8, 34, 16, 21},
    {L::Edit, "EditTempBoundLo", "SheetTemp", "", 26, 34, 44, 21},
    {L::Label, "LabelTempUnitsLo", "SheetTemp", "°C", 74, 34, 24, 21},
    {L::PaintBox, "PaintBoxTemps", "SheetTemp", "", 8, 62, 140, 210},
    {L::Label, "LabelTempLM", "SheetTemp", "Přechod nahoru přes L (Low->Medium)", 162, 4, 300, 18},
    {L::Edit, "EditTempMessLM", "SheetTemp", "", 162, 24, 200, 21},
    {L::RZCheck, "CheckSendTempLM", "SheetTemp", "Poslat zprávu", 370, 24, 110, 21},
    {L::RZCheck, "CheckSendTempFaxLM", "SheetTemp", "Poslat fax", 486, 24, 100, 21},
    {L::Label, "LabelTempMH", "SheetTemp", "Přechod nahoru přes H (Medium->High)", 162, 54, 300, 18},
    {L::Edit, "EditTempMessMH", "SheetTemp", "", 162, 74, 200, 21},
    {L::RZCheck, "CheckSendTempMH", "SheetTemp", "Poslat zprávu", 370, 74, 110, 21},
    {L::RZCheck, "CheckSendTempFaxMH", "SheetTemp", "Poslat fax", 486, 74, 100, 21},
    {L::Label, "LabelTempHM", "SheetTemp", "Přechod dolů přes H (High->Medium)", 162, 104, 300, 18},
    {L::Edit, "EditTempMessHM", "SheetTemp", "", 162, 124, 200, 21},
    {L::RZCheck, "CheckSendTempHM", "SheetTemp", "Poslat zprávu", 370, 124, 110, 21},
    {L::RZCheck, "CheckSendTempFaxHM", "SheetTemp", "Poslat fax", 486, 124, 100, 21},
    {L::Label, "LabelTempML", "SheetTemp", "Přechod dolů přes L (Medium->Low)", 162, 154, 300, 18},
    {L::Edit, "EditTempMessML", "SheetTemp", "", 162, 174, 200, 21},
    {L::RZCheck, "CheckSendTempML", "SheetTemp", "Poslat zprávu", 370, 174, 110, 21},
    {L::RZCheck, "CheckSendTempFaxML", "SheetTemp", "Poslat fax", 486, 174, 100, 21},
    {L::Check, "CheckSendTemp", "SheetTemp", "Ve zprávě o události zobrazovat teplotu", 162, 212, 320, 21},
};

// Seven day names, one per line, used as the item list of every day list in the bypass windows;
// each list's items follow this order, Monday first.
#define QV4X_DAYS "Pondělí\nÚterý\nStředa\nČtvrtek\nPátek\nSobota\nNeděle"
// Twenty-four input names, G1 to G24, split over two string literals that the compiler joins into
// one; this is the item list of each redirection input list.
#define QV4X_INPUTS                                                                                           \
    "G1\nG2\nG3\nG4\nG5\nG6\nG7\nG8\nG9\nG10\nG11\nG12\nG13\nG14\nG15\nG16\nG17\nG18\nG19\nG20\nG21\nG22\n" \
    "G23\nG24"

// One window's time controls on a line of its group: from (day, hours,
// minutes, hidden seconds), to (the same).
#define QV4X_WINDOW_TIMES(n, top)                                                                           \
    {L::Label, "LabelBypassTimeFrom" #n, "GroupBypass" #n, "v období od:", 10, top, 90, 21},                \
        {L::List, "ComboBypassStartDow" #n, "GroupBypass" #n, "", 104, top, 90, 21, false, QV4X_DAYS},       \
        {L::Edit, "BypassStartHours" #n, "GroupBypass" #n, "", 198, top, 28, 21},                            \
        {L::Label, "LabelBypassTimeFHM" #n, "GroupBypass" #n, ":", 228, top, 6, 21},                         \
        {L::Edit, "BypassStartMins" #n, "GroupBypass" #n, "", 236, top, 28, 21},                             \
        {L::Edit, "BypassStartSecs" #n, "GroupBypass" #n, "", 266, top, 28, 21, true},                       \
        {L::Label, "LabelBypassTimeTo" #n, "GroupBypass" #n, "do:", 298, top, 30, 21},                       \
        {L::List, "ComboBypassStopDow" #n, "GroupBypass" #n, "", 332, top, 90, 21, false, QV4X_DAYS},        \
        {L::Edit, "BypassStopHours" #n, "GroupBypass" #n, "", 426, top, 28, 21},                             \
        {L::Label, "LabelBypassTimeTHM" #n, "GroupBypass" #n, ":", 456, top, 6, 21},                         \
        {L::Edit, "BypassStopMins" #n, "GroupBypass" #n, "", 464, top, 28, 21},                              \
        {L::Edit, "BypassStopSecs" #n, "GroupBypass" #n, "", 494, top, 28, 21, true}

// Builds one window's input line; #n turns the argument into text that joins the literals, so
// QV4X_WINDOW_INPUTS(2) yields "ComboBypassInputFrom2" inside "GroupBypass2". Its top is fixed at
// 18, so a window that uses it must put its times one line lower.
#define QV4X_WINDOW_INPUTS(n)                                                                               \
    {L::Label, "LabelBypassInputFrom" #n, "GroupBypass" #n, "Přesměrovat vstup", 10, 18, 120, 21},          \
        {L::List, "ComboBypassInputFrom" #n, "GroupBypass" #n, "", 134, 18, 60, 21, false, QV4X_INPUTS},     \
        {L::Label, "LabelBypassInputTo" #n, "GroupBypass" #n, "na vstup", 198, 18, 60, 21},                 \
        {L::List, "ComboBypassInputTo" #n, "GroupBypass" #n, "", 262, 18, 60, 21, false, QV4X_INPUTS}

// Three windows, each an enabling check above its group: the groups sit at tops 26, 126 and 226,
// each check 22 pixels above its group. Windows 1 and 2 have the input line at 18 and the times at
// 44 = 18 + 26, in a group 74 high; window 3 has no input line, so its times sit at 18 in a group
// of 48 = 74 - 26.
constexpr TControlSpec kQV4XBypass[] = {
    {L::Check, "CheckBypassMaster1", "SheetBypass", "Povolit službu Přesměrování 1 ", 8, 4, 300, 21},
    {L::Group, "GroupBypass1", "SheetBypass", "", 8, 26, 600, 74},
    QV4X_WINDOW_INPUTS(1),
    QV4X_WINDOW_TIMES(1, 44),
    {L::Check, "CheckBypassMaster2", "SheetBypass", "Povolit službu Přesměrování 2 ", 8, 104, 300, 21},
    {L::Group, "GroupBypass2", "SheetBypass", "", 8, 126, 600, 74},
    QV4X_WINDOW_INPUTS(2),
    QV4X_WINDOW_TIMES(2, 44),
    {L::Check, "CheckBypassMaster3", "SheetBypass", "Povolit Tichý režim ", 8, 204, 300, 21},
    {L::Group, "GroupBypass3", "SheetBypass", "", 8, 226, 600, 48},
    QV4X_WINDOW_TIMES(3, 18),
};

#undef QV4X_WINDOW_INPUTS
#undef QV4X_WINDOW_TIMES
#undef QV4X_INPUTS
#undef QV4X_DAYS

// Five sheets and no phone book, unlike the QV2 and QV4 frames; none carries the false flag that
// the hidden sheets of the other frames have.
constexpr TSheetSpec kQV4XSheets[] = {
    {"SheetGeneral", "Obecné", 4},          {"SheetDIns", "Logické vstupy", 1},
    {"SheetDOuts", "Logické výstupy", 2},   {"SheetTemp", "Kontrola teploty", 9},
    {"SheetBypass", "Přesměrování", 8},
};

// All five tables belong to this file and are listed in sheet order; none of the shared tables
// such as kNumbersSheet is used, so changes to those do not reach this frame.
const std::span<const TControlSpec> kQV4XTables[] = {kQV4XGeneral, kQV4XInputs, kQV4XOutputs, kQV4XTemperature,
                                                    kQV4XBypass};
// Rows only for the input and output sheets; the temperature and bypass controls have no template
// and are placed once.
const TRowSpec* const kQV4XRowSpecs[] = {&kQV4XInputRows, &kQV4XOutputRows};

}  // namespace

// Same positional form as kFrameQV2: no hidden-name list and no layout step, so the spec itself
// moves or hides nothing after the tables are built.
const TFrameSpec kFrameQV4X = {"FrameQV4X", "PageControlQV4X", kQV4XSheets, kQV4XTables, kQV4XRowSpecs};

}  // namespace qv
