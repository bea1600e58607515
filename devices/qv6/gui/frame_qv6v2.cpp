/*
 * Builds the QV6 v2 frame, mostly from the control tables here, plus a user table and its buttons
 * made in code, and hosts the monitoring window as a dockable page. One filter object feeds Watch,
 * which translates the user table's headers when it shows, swaps the reserved-input picture when
 * its imageIndex property changes, turns clicks on that picture into track bar positions and
 * follows the monitoring window between floating and docked. DockDrop and UnDock keep that
 * window's tab place, icon and undock button in step. The destructor removes the filter first and
 * takes the monitoring window out of the page control that goes with the frame.
 */
#include "devices/qv6/gui/frame_qv6v2.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeView>

#include <array>

#include "app/gui/monitoring_window.h"
#include "app/module_table.h"
#include "core/language.h"
#include "core/gui/qt_text.h"
#include "devices/qv6/gui/qv6_glyphs.h"
#include "settings/gui/control_adapters.h"
#include "settings/gui/tree_control.h"

namespace qv {
namespace {

using L = TControlSpec;

// Rows and columns start at these tops; each row or column is a pitch on.
constexpr int kInputTop = kQv6v2InputTop;
constexpr int kOutputTop = kQv6v2OutputTop;

// General page; each time is typed as hours, minutes and seconds in three edits, e.g. on the PWB
// row edits at 360, 394 and 428 (26, 26 and 34 wide) with colon labels at 387 and 421 between
// them, then the action button at 466.
constexpr TControlSpec kGeneral[] = {
    {L::Group, "GroupInit", "SheetGeneral", " Inici", 8, 4, 360, 104},
    {L::Label, "LabelStationName", "GroupInit", "Jméno stanice:", 10, 20, 110, 21},
    {L::Edit, "EditStationName", "GroupInit", "", 124, 20, 200, 21},
    {L::Label, "LabelPIN", "GroupInit", "PIN:", 10, 46, 110, 21},
    {L::Edit, "EditPIN", "GroupInit", "", 124, 46, 80, 21},
    {L::Check, "CheckStationName", "GroupInit", "Uvádět ve zprávách jméno stanice", 10, 74, 330, 21},
    {L::Group, "GroupSpecialActions", "SheetGeneral", "Speciální akce", 380, 4, 300, 104},
    {L::SpeedButton, "SBtnSwitchOn", "GroupSpecialActions", "", 10, 20, 23, 22},
    {L::Label, "LabelSwitchOn", "GroupSpecialActions", "Zapnutí zařízení", 38, 20, 200, 21},
    {L::SpeedButton, "SBtnSwitchOff", "GroupSpecialActions", "", 10, 46, 23, 22},
    {L::Label, "LabelSwitchOff", "GroupSpecialActions", "Vypnutí zařízení", 38, 46, 200, 21},
    {L::SpeedButton, "SBtnLowCredit", "GroupSpecialActions", "", 10, 72, 23, 22},
    {L::Label, "LabelLowCredit", "GroupSpecialActions", "Nízký kredit", 38, 72, 200, 21},
    {L::Group, "GroupInternalInputs", "SheetGeneral", " Vnitřní vstupy (pouze BOX verze) ", 8, 116, 740, 100},
    {L::Label, "LabelIntName", "GroupInternalInputs", "Jméno", 56, 18, 100, 18},
    {L::Label, "LabelIntStateL", "GroupInternalInputs", "Stav L", 160, 18, 80, 18},
    {L::Label, "LabelIntStateH", "GroupInternalInputs", "Stav H", 244, 18, 80, 18},
    {L::Label, "LabelIntLH", "GroupInternalInputs", "L->H", 360, 18, 110, 18},
    {L::Label, "LabelIntHL", "GroupInternalInputs", "H->L", 500, 18, 110, 18},
    // BOX PWR
    {L::Label, "LabelPwrBoxLabel", "GroupInternalInputs", "PWB", 10, 40, 40, 21},
    {L::Check, "CheckPwrBoxCpl", "GroupInternalInputs", "", 36, 40, 18, 21, true},
    {L::Edit, "EditPwrBoxName", "GroupInternalInputs", "", 56, 40, 100, 21},
    {L::Edit, "EditPwrBoxStateL", "GroupInternalInputs", "", 160, 40, 80, 21},
    {L::Edit, "EditPwrBoxStateH", "GroupInternalInputs", "", 244, 40, 80, 21},
    {L::RZCheck, "CheckPwrBoxMentS", "GroupInternalInputs", "", 330, 40, 21, 21},
    {L::Edit, "EditPwrBoxLH1", "GroupInternalInputs", "", 360, 40, 26, 21},
    {L::Label, "LabelPwrBoxLHS1", "GroupInternalInputs", ":", 387, 40, 6, 21},
    {L::Edit, "EditPwrBoxLH2", "GroupInternalInputs", "", 394, 40, 26, 21},
    {L::Label, "LabelPwrBoxLHS2", "GroupInternalInputs", ":", 421, 40, 6, 21},
    {L::Edit, "EditPwrBoxLH3", "GroupInternalInputs", "", 428, 40, 34, 21},
    {L::SpeedButton, "SBtnPwrBoxLH", "GroupInternalInputs", "", 466, 40, 23, 22},
    {L::Edit, "EditPwrBoxHL1", "GroupInternalInputs", "", 500, 40, 26, 21},
    {L::Label, "LabelPwrBoxHLS1", "GroupInternalInputs", ":", 527, 40, 6, 21},
    {L::Edit, "EditPwrBoxHL2", "GroupInternalInputs", "", 534, 40, 26, 21},
    {L::Label, "LabelPwrBoxHLS2", "GroupInternalInputs", ":", 561, 40, 6, 21},
    {L::Edit, "EditPwrBoxHL3", "GroupInternalInputs", "", 568, 40, 34, 21},
    {L::SpeedButton, "SBtnPwrBoxHL", "GroupInternalInputs", "", 606, 40, 23, 22},
    // BATT: its L->H time and the battery-restored list only in the file.
    {L::Label, "LabelBattLabel", "GroupInternalInputs", "BAT", 10, 66, 40, 21},
    {L::Check, "CheckBattCpl", "GroupInternalInputs", "", 36, 66, 18, 21, true},
    {L::Edit, "EditBattName", "GroupInternalInputs", "", 56, 66, 100, 21},
    {L::Edit, "EditBattStateL", "GroupInternalInputs", "", 160, 66, 80, 21},
    {L::Edit, "EditBattStateH", "GroupInternalInputs", "", 244, 66, 80, 21},
    {L::RZCheck, "CheckBattMentS", "GroupInternalInputs", "", 330, 66, 21, 21},
    {L::Edit, "EditBattLH1", "GroupInternalInputs", "", 360, 66, 26, 21, true},
    {L::Edit, "EditBattLH2", "GroupInternalInputs", "", 394, 66, 26, 21, true},
    {L::Edit, "EditBattLH3", "GroupInternalInputs", "", 428, 66, 34, 21, true},
    {L::SpeedButton, "SBtnBatteryOK", "GroupInternalInputs", "", 466, 66, 23, 22, true},
    {L::Edit, "EditBattHL1", "GroupInternalInputs", "", 500, 66, 26, 21},
    {L::Label, "LabelBattHLS1", "GroupInternalInputs", ":", 527, 66, 6, 21},
    {L::Edit, "EditBattHL2", "GroupInternalInputs", "", 534, 66, 26, 21},
    {L::Label, "LabelBattHLS2", "GroupInternalInputs", ":", 561, 66, 6, 21},
    {L::Edit, "EditBattHL3", "GroupInternalInputs", "", 568, 66, 34, 21},
    {L::SpeedButton, "SBtnBatteryLow", "GroupInternalInputs", "", 606, 66, 23, 22},
};

// The input sheet: headings, the template row (rows from kInputTop), the
// scroll bar and the reserved inputs' explanation.
constexpr TControlSpec kInputs[] = {
    {L::Label, "LabelDinNegate", "SheetDIns", "Neg.", 40, 8, 28, 18},
    {L::Label, "LabelDinName", "SheetDIns", "Jméno", 70, 8, 120, 18},
    {L::Label, "LabelDinStateL", "SheetDIns", "Stav L", 194, 8, 90, 18},
    {L::Label, "LabelDinStateH", "SheetDIns", "Stav H", 288, 8, 90, 18},
    {L::Label, "LabelDinMention", "SheetDIns", "Zpráva", 382, 8, 28, 18},
    {L::Label, "LabelDinLH", "SheetDIns", "L->H", 414, 8, 120, 18},
    {L::Label, "LabelDinHL", "SheetDIns", "H->L", 546, 8, 120, 18},
    {L::Label, "DInTemplLabel", "SheetDIns", "", 8, kInputTop, 30, 21, true},
    {L::Check, "DInTemplCpl", "SheetDIns", "", 44, kInputTop, 20, 21, true},
    {L::Edit, "DInTemplName", "SheetDIns", "", 70, kInputTop, 120, 21, true},
    {L::Edit, "DInTemplStateL", "SheetDIns", "", 194, kInputTop, 90, 21, true},
    {L::Edit, "DInTemplStateH", "SheetDIns", "", 288, kInputTop, 90, 21, true},
    {L::RZCheck, "DInTemplMent", "SheetDIns", "", 386, kInputTop, 21, 21, true},
    {L::Edit, "DInTemplTimeLH1", "SheetDIns", "", 414, kInputTop, 26, 21, true},
    {L::Label, "DInTemplLHS1", "SheetDIns", ":", 441, kInputTop, 6, 21, true},
    {L::Edit, "DInTemplTimeLH2", "SheetDIns", "", 448, kInputTop, 26, 21, true},
    {L::Label, "DInTemplLHS2", "SheetDIns", ":", 475, kInputTop, 6, 21, true},
    {L::Edit, "DInTemplTimeLH3", "SheetDIns", "", 482, kInputTop, 34, 21, true},
    {L::SpeedButton, "DInTemplActLH", "SheetDIns", "", 518, kInputTop, 23, 22, true},
    {L::Edit, "DInTemplTimeHL1", "SheetDIns", "", 546, kInputTop, 26, 21, true},
    {L::Label, "DInTemplHLS1", "SheetDIns", ":", 573, kInputTop, 6, 21, true},
    {L::Edit, "DInTemplTimeHL2", "SheetDIns", "", 580, kInputTop, 26, 21, true},
    {L::Label, "DInTemplHLS2", "SheetDIns", ":", 607, kInputTop, 6, 21, true},
    {L::Edit, "DInTemplTimeHL3", "SheetDIns", "", 614, kInputTop, 34, 21, true},
    {L::SpeedButton, "DInTemplActHL", "SheetDIns", "", 650, kInputTop, 23, 22, true},
    {L::ScrollBar, "SBarDigIn", "SheetDIns", "", 680, kInputTop, 16, 9 * kRowPitch},
    {L::Label, "LabelReservedExplain", "SheetDIns", "* - vstupy rezervované pro číslované události", 8,
     kInputTop + 9 * kRowPitch + 8, 500, 18, true},
};

// Output sheet: headings and the template row from kOutputTop, whose pulse length is again split
// into three fields; its scroll bar spans eight row pitches, against nine on the input sheet.
constexpr TControlSpec kOutputs[] = {
    {L::Label, "LabelDoutNegate", "SheetDOuts", "Neg.", 38, 8, 28, 18},
    {L::Label, "LabelDoutName", "SheetDOuts", "Jméno", 64, 8, 120, 18},
    {L::Label, "LabelDoutStateL", "SheetDOuts", "Stav L", 188, 8, 90, 18},
    {L::Label, "LabelDoutStateH", "SheetDOuts", "Stav H", 282, 8, 90, 18},
    {L::Label, "LabelDoutMention", "SheetDOuts", "Zpráva", 376, 8, 28, 18},
    {L::Label, "LabelDoutImpuls", "SheetDOuts", "Impuls", 408, 8, 90, 18},
    {L::Label, "LabelDoutImpulsLen", "SheetDOuts", "Délka impulsu", 504, 8, 100, 18},
    {L::Label, "DOutTemplLabel", "SheetDOuts", "", 8, kOutputTop, 28, 21, true},
    {L::Check, "DOutTemplCpl", "SheetDOuts", "", 40, kOutputTop, 20, 21, true},
    {L::Edit, "DOutTemplName", "SheetDOuts", "", 64, kOutputTop, 120, 21, true},
    {L::Edit, "DOutTemplStateL", "SheetDOuts", "", 188, kOutputTop, 90, 21, true},
    {L::Edit, "DOutTemplStateH", "SheetDOuts", "", 282, kOutputTop, 90, 21, true},
    {L::RZCheck, "DOutTemplMent", "SheetDOuts", "", 380, kOutputTop, 21, 21, true},
    {L::Edit, "DOutTemplImp", "SheetDOuts", "", 408, kOutputTop, 90, 21, true},
    {L::Edit, "DOutTemplImpLen1", "SheetDOuts", "", 504, kOutputTop, 26, 21, true},
    {L::Label, "DOutTemplImpS1", "SheetDOuts", ":", 531, kOutputTop, 6, 21, true},
    {L::Edit, "DOutTemplImpLen2", "SheetDOuts", "", 538, kOutputTop, 26, 21, true},
    {L::Label, "DOutTemplImpS2", "SheetDOuts", ":", 565, kOutputTop, 6, 21, true},
    {L::Edit, "DOutTemplImpLen3", "SheetDOuts", "", 572, kOutputTop, 34, 21, true},
    {L::ScrollBar, "SBarDigOut", "SheetDOuts", "", 612, kOutputTop, 16, 8 * kRowPitch},
};

// Users sheet parts given as data, placed at y 330 and 356 just under the user table, which the
// constructor makes at y 8 with height 312 and so ends at 320.
constexpr TControlSpec kUsers[] = {
    {L::SpeedButton, "SBtnUsersNotify", "SheetUsers", "", 8, 330, 23, 22},
    {L::Label, "LabelUsersNotify", "SheetUsers", "Zasílat kopie STATUS", 36, 330, 250, 21},
    {L::SpeedButton, "SBtnUsersCanConfig", "SheetUsers", "", 8, 356, 23, 22},
    {L::Label, "LabelUsersCanConfig", "SheetUsers", "Mohou konfigurovat", 36, 356, 250, 21},
};

// Advanced page: modem settings, SMS and DTMF retry limits (1 to 31) and the numbered events;
// SBarVDigIn is 16 row pitches less one pixel wide and 16 high, a bar the constructor turns
// horizontal, and the track bar and the picture under it are both 168 wide.
constexpr TControlSpec kAdvanced[] = {
    {L::Group, "GroupModem", "SheetAdvanced", " Expertní nastavení modemu ", 8, 4, 360, 180},
    {L::Label, "LabelSCA", "GroupModem", "Servisní centrum:", 10, 20, 120, 21},
    {L::Combo, "ComboSCA", "GroupModem", "", 134, 20, 210, 21},
    {L::Label, "LabelModemInits", "GroupModem", "Inicializace modemu:", 10, 46, 200, 21},
    {L::Memo, "MemoModemInits", "GroupModem", "", 10, 70, 334, 100},
    {L::Group, "GroupNrAttempts", "SheetAdvanced", "Při problémech s odesláním SMS", 380, 4, 360, 84},
    {L::Radio, "RBtnSMSTriesFull", "GroupNrAttempts", "Zkoušet stále", 10, 22, 200, 21},
    {L::Radio, "RBtnSMSTriesNumber", "GroupNrAttempts", "Omezit počet pokusů na", 10, 50, 170, 21},
    {L::Edit, "EditNrAttempts", "GroupNrAttempts", "", 184, 50, 40, 21},
    {L::Label, "LabelNrAttemptsUnits", "GroupNrAttempts", "(1-31)", 230, 50, 60, 21},
    {L::Group, "GroupNrAttemptsC", "SheetAdvanced", "Při problémech s voláním DTMF", 380, 96, 360, 84},
    {L::Radio, "RBtnSMSTriesFullC", "GroupNrAttemptsC", "Zkoušet stále", 10, 22, 200, 21},
    {L::Radio, "RBtnSMSTriesNumberC", "GroupNrAttemptsC", "Omezit počet pokusů na", 10, 50, 170, 21},
    {L::Edit, "EditNrAttemptsC", "GroupNrAttemptsC", "", 184, 50, 40, 21},
    {L::Label, "LabelNrAttemptsUnitsC", "GroupNrAttemptsC", "(1-31)", 230, 50, 60, 21},
    {L::Group, "GroupNumberedEvents", "SheetAdvanced", " Číslované události ", 8, 190, 740, 112},
    {L::Label, "VDInTemplLabel", "GroupNumberedEvents", "", 10, 20, 22, 18, true},
    {L::SpeedButton, "VDInTemplTels", "GroupNumberedEvents", "", 10, 40, 22, 22, true},
    {L::ScrollBar, "SBarVDigIn", "GroupNumberedEvents", "", 10, 66, 16 * kRowPitch - 1, 16},
    {L::Label, "LabelReserved", "GroupNumberedEvents", "Vstupy pro číslované události:", 400, 18, 240, 18},
    {L::TrackBar, "VDinTBarReserved", "GroupNumberedEvents", "", 400, 40, 168, 30},
    {L::Edit, "VDinEditReserved", "GroupNumberedEvents", "", 576, 44, 40, 21},
    {L::Picture, "VDinImage", "GroupNumberedEvents", "", 400, 76, 168, 24},
};

constexpr TSheetSpec kSheets[] = {
    {"SheetGeneral", "Obecné", 4},
    {"SheetDIns", "Logické vstupy", 1},
    {"SheetDOuts", "Logické výstupy", 2},
    {"SheetUsers", "Uživatelé", 3},
    {"SheetAdvanced", "Pokročilé", 4},
};

// Here the five tables line up with the five pages by name.
const std::span<const TControlSpec> kTables[] = {kGeneral, kInputs, kOutputs, kUsers, kAdvanced};
const TRowSpec* const kRows[] = {&kQv6v2InputRows, &kQv6v2EventColumns, &kQv6v2OutputRows};

// The picture of k reserved inputs: eight boxes, the reserved ones filled.
QPixmap ReservedPicture(int reserved) {
    // Eight boxes 20 pixels apart, each 14 by 16 from x i*20+3; e.g. reserved 3 fills boxes 0 to 2
    // blue and leaves 3 to 7 pale, a value of 8 or more fills all and 0 or less fills none.
    QPixmap picture(8 * 20, 24);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    for (int i = 0; i < 8; ++i) {
        const QRect box(i * 20 + 3, 4, 14, 16);
        painter.fillRect(box, i < reserved ? QColor(0x30, 0x60, 0xC0) : QColor(0xF0, 0xF0, 0xF0));
        painter.setPen(Qt::darkGray);
        painter.drawRect(box);
    }
    return picture;
}

// The eight pictures of the reserved-input values, in track-bar order.
const std::array<QPixmap, 8>& ImageListVDin() {
    static const std::array<QPixmap, 8> pictures = [] {
        std::array<QPixmap, 8> p;
        // Drawn once, on first use; picture i shows kReservedInputValues[i], so a track bar
        // position indexes straight into this array.
        for (std::size_t i = 0; i < p.size(); ++i) p[i] = ReservedPicture(kReservedInputValues[i]);
        return p;
    }();
    return pictures;
}

// The user table's column captions in the language of the frame's texts
// (the plugged device's section: set when the table shows).
void TranslateUserColumns(QTreeView* table) {
    static constexpr const char* kCzech[] = {"Telefon", "Jméno", "Heslo", "Prefix"};
    const VOrvLanguage* language = VOrvLanguage::ProcessInstance();
    // The FormMain section of the active language with its forms suffix, or plain FormMain without
    // a language object; the indexed key VSTAllUsers gives column i's caption, with the Czech word
    // as fallback.
    const std::string section = "FormMain" + (language ? language->FormsSuffix() : std::string());
    QStringList captions;
    for (int i = 0; i < static_cast<int>(std::size(kCzech)); ++i) {
        const std::string def = FromQString(QString::fromUtf8(kCzech[i]));
        captions << ToQString(language ? language->GetIndexedText(section, "VSTAllUsers", def, i) : def);
    }
    SetTreeColumns(table, captions);
    // The phone column is fitted only after its caption is set.
    FitPhoneColumn(table, 0);
}

template <typename TButton>
TButton* UsersButton(QWidget* sheet, const char* name, const char* caption, int left, int top, int width) {
    auto* button = new TButton(sheet);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(QString::fromUtf8(caption));
    button->setGeometry(left, top, width, 25);
    return button;
}

}  // namespace

// Unlike kFrameQV6, no hidden-control list and no build callback.
const TFrameSpec kFrameQV6v2 = {"FrameQV6_v2", "PageControlQV6", kSheets, kTables, kRows};
const std::span<const TSheetSpec> kQv6v2Sheets = kSheets;
const std::span<const std::span<const TControlSpec>> kQv6v2Tables = kTables;

// Uses the default spec; the two-argument constructor lets another spec reuse all the set-up
// below.
TFrameQV6_v2::TFrameQV6_v2(const TDeviceFrameServices& services) : TFrameQV6_v2(services, kFrameQV6v2) {}

TFrameQV6_v2::TFrameQV6_v2(const TDeviceFrameServices& services, const TFrameSpec& spec)
    : TDeviceFrame(services, spec), monitoring_(services.Monitoring), pages_(PageControl()) {
    // The user table and its buttons.
    if (auto* sheet = Control<QWidget>("SheetUsers")) {
        auto* table = new QTreeView(sheet);
        table->setObjectName(QStringLiteral("VSTAllUsers"));
        table->setRootIsDecorated(false);
        table->setUniformRowHeights(true);
        table->setSelectionMode(QAbstractItemView::ExtendedSelection);
        table->setSelectionBehavior(QAbstractItemView::SelectRows);
        table->setAllColumnsShowFocus(true);
        table->setGeometry(8, 8, 560, 312);
        // Buttons sit at absolute places, 25 pixels high: the first three 30 pixels apart, then a
        // 40-pixel step before the two move buttons.
        UsersButton<QPushButton>(sheet, "BtnAddGlobalUser", "Přidat", 580, 8, 150);
        UsersButton<QPushButton>(sheet, "BtnEditGlobalUser", "Upravit", 580, 38, 150);
        UsersButton<QPushButton>(sheet, "BtnDelGlobalUser", "Odebrat", 580, 68, 150);
        UsersButton<QPushButton>(sheet, "BBtnMoveGlobalUp", "Nahoru", 580, 108, 150);
        UsersButton<QPushButton>(sheet, "BBtnMoveGlobalDown", "Dolů", 580, 138, 150);
    }
    // The numbered-event bar runs across columns, sized 16 pitches wide and 16 high, so it is
    // turned horizontal.
    if (auto* bar = Control<QScrollBar>("SBarVDigIn")) bar->setOrientation(Qt::Horizontal);
    // Eight positions, 0 to 7, one per picture in ImageListVDin.
    if (auto* slider = Control<QSlider>("VDinTBarReserved")) slider->setRange(0, 7);
    // One filter object, parented to the frame's widget, serves the user table, the picture and
    // the monitoring window; its lambda routes every event to Watch.
    auto* watch = new TFrameFilter(Widget(), [this](QObject* watched, QEvent* event) { return Watch(watched, event); });
    watch_ = watch;
    // Found by name, so this relies on the table created above being named VSTAllUsers.
    if (auto* table = Control<QTreeView>("VSTAllUsers")) table->installEventFilter(watch);
    if (auto* picture = Control<QLabel>("VDinImage")) {
        picture->installEventFilter(watch);
        // Starts on picture 0, the start of the slider's range.
        picture->setPixmap(ImageListVDin()[0]);
    }
    if (monitoring_) {
        // Remembers whether the window was visible before any dock, which DockDrop uses to decide
        // whether to select its page.
        monitoringShown_ = monitoring_->isVisible();
        monitoring_->installEventFilter(watch);
        // The monitoring window docks into this frame's page control; the destructor clears this
        // again if it still points here.
        monitoring_->SetDockPageControl(PageControl());
    }
}

TFrameQV6_v2::~TFrameQV6_v2() {
    // The kit's frame frees the controls after this part is gone: nothing
    // reaches it from their events.
    delete watch_.data();
    if (!monitoring_) return;
    // Cleared only when the target is still this frame's page control; a target set elsewhere is
    // left alone.
    if (monitoring_->DockPageControl() == pages_.data()) monitoring_->SetDockPageControl(nullptr);
    // Not floating: it floats before its page goes with the frame.
    const int index = pages_ ? pages_->indexOf(monitoring_) : -1;
    // Not one of this frame's pages: nothing to move out.
    if (index < 0) return;
    if (monitoring_->IsDocked()) {
        monitoring_->Undock();
    } else {
        pages_->removeTab(index);
        // Without a parent it becomes a top-level window, so it is not deleted along with the page
        // control.
        monitoring_->setParent(nullptr, Qt::Window);
    }
}

TControlPtr<IButtonControl> TFrameQV6_v2::Button(const std::string& name) {
    auto* button = Control<QAbstractButton>(QString::fromStdString(name));
    // Null when no such button exists; found buttons get the QV6 glyph set.
    return button ? ButtonOf(button, QV6Glyphs()) : nullptr;
}

TControlPtr<ITreeControl> TFrameQV6_v2::Tree(const std::string& name) {
    auto* tree = Control<QTreeView>(QString::fromStdString(name));
    // Trees are wrapped with the QV6 rights pictures; null when not found.
    return tree ? TreeOf(tree, QV6RightsPictures()) : nullptr;
}

TControlPtr<IImageControl> TFrameQV6_v2::Image(const std::string& name) {
    auto* picture = Control<QLabel>(QString::fromStdString(name));
    return picture ? ImageOf(picture) : nullptr;
}

void TFrameQV6_v2::VDinImageMouseDown(int x) {
    auto* slider = Control<QSlider>("VDinTBarReserved");
    auto* picture = Control<QWidget>("VDinImage");
    // Maps the click's x over the picture's width to a position; QSlider clamps the value into 0
    // to 7.
    if (slider && picture) slider->setValue(ReservedPicturePosition(x, picture->width()));
}

void TFrameQV6_v2::PageControlQV6DockDrop(QObject* sender, QObject* source, int x, int y) {
    // Drops on any other page control are ignored.
    if (!pages_ || sender != pages_.data()) return;
    if (!monitoring_ || source != monitoring_) {
        // Anything other than the monitoring window gets the kit's ordinary dock handling.
        DockDrop(sender, source, x, y);
        return;
    }
    const int index = pages_->indexOf(monitoring_);
    if (index < 0) return;
    const int last = pages_->count() - 1;
    // The monitoring page is moved last on every drop, so it stays after the device's own pages.
    pages_->tabBar()->moveTab(index, last);
    // The dynamic property records the tab image index, and the icon is set only when the services
    // supply a tab image source.
    monitoring_->setProperty("imageIndex", kMonitoringTabImage);
    if (Services().TabImage) pages_->setTabIcon(last, Services().TabImage(kMonitoringTabImage));
    // Docked, the window may be undocked again; UnDock disables the button once it floats.
    if (QPushButton* undock = monitoring_->UndockButton()) undock->setEnabled(true);
    // The page is selected only if the window is showing or was shown while floating, so a hidden
    // window docks without taking over the current page.
    if (monitoring_->isVisible() || monitoringShown_) {
        pages_->setCurrentIndex(last);
        pages_->update();
    }
}

void TFrameQV6_v2::PageControlQV6UnDock(QObject*, QObject* client, QObject* newTarget, bool& allow) {
    // Undocking is never refused.
    allow = true;
    // Only the monitoring window leaving for no new target, that is floating, changes its button.
    if (!monitoring_ || client != monitoring_ || newTarget) return;
    if (QPushButton* undock = monitoring_->UndockButton()) undock->setEnabled(false);
}

bool TFrameQV6_v2::Watch(QObject* watched, QEvent* event) {
    // Whether the floating window was shown (a reparented one is hidden on
    // its way into a page; closed, it is not shown).
    if (watched == monitoring_ && !monitoring_->parentWidget()) {
        if (event->type() == QEvent::Show) monitoringShown_ = true;
        if (event->type() == QEvent::Close) monitoringShown_ = false;
    }
    if (watched == monitoring_ && event->type() == QEvent::ParentChange) {
        // The window docks by itself once it has something to show; undocked,
        // it leaves for no other page control.
        // The page control takes the window as a page after its parent
        // changed: the page is looked at once it is there.
        QMetaObject::invokeMethod(
            watch_.data(),
            [this] {
                if (pages_ && pages_->indexOf(monitoring_) >= 0) {
                    // Now a page: handled as a drop on this frame's page control.
                    PageControlQV6DockDrop(pages_, monitoring_, 0, 0);
                } else if (!monitoring_->parentWidget()) {
                    bool allow = true;
                    // Now top-level: handled as undocking to no target, which disables its undock
                    // button.
                    PageControlQV6UnDock(pages_, monitoring_, nullptr, allow);
                }
            },
            Qt::QueuedConnection);
        // The reparenting itself goes on unhindered.
        return false;
    }
    if (event->type() == QEvent::Show) {
        // The only tree this filter is installed on is the users table, so it is retranslated on
        // every show.
        if (auto* table = qobject_cast<QTreeView*>(watched)) TranslateUserColumns(table);
    }
    auto* picture = qobject_cast<QLabel*>(watched);
    if (!picture || picture->objectName() != QLatin1String("VDinImage")) return false;
    if (event->type() == QEvent::DynamicPropertyChange) {
        const int index = picture->property("imageIndex").toInt();
        const auto& pictures = ImageListVDin();
        // Any dynamic property change reloads the picture from imageIndex; an index outside 0 to 7
        // shows an empty pixmap.
        picture->setPixmap(index >= 0 && index < static_cast<int>(pictures.size()) ? pictures[static_cast<size_t>(index)]
                                                                                    : QPixmap());
    } else if (event->type() == QEvent::MouseButtonPress) {
        VDinImageMouseDown(static_cast<QMouseEvent*>(event)->position().toPoint().x());
        // The press is consumed after moving the slider, so the label does nothing more with it.
        return true;
    }
    return false;
}

void RegisterQv6DevicesGui(TModuleFactories& factories, const TDeviceFrameServices& services,
                           TQV6Windows* windows) {
    // Each call of the factory makes a new frame with the copy of the services taken at
    // registration.
    RegisterQv6Devices(factories, windows, [services]() -> std::unique_ptr<IDeviceFrame> {
        return std::make_unique<TFrameQV6_v2>(services);
    });
}

}  // namespace qv
