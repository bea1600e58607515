/*
 * The options dialog, which holds the language, the experience level, the terminal switch, the
 * read and CRC checks and a list of stations, each with a name, a way of connecting, a phone
 * number and a password. BuildControls creates and wires the controls, and RGroupLevelsClick shows
 * the switches that LevelRules allows and passes the level on to the plugged module's view and the
 * terminal. showEvent stores a snapshot with Take, and done restores it, taking a new one first on
 * OK, so Cancel undoes everything changed while the dialog stood. Station edits are written
 * straight into stations_ by EntryChanged, while the counter suppress_ keeps the dialog's own
 * updates from being written back. NameEdited and NumberEdited tell the user about values that
 * were not taken, and LoadStations and SaveStations move the list to and from the stores.
 */
#include "app/gui/options_window.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

#include "app/device_controller.h"
#include "app/option_levels.h"
#include "app/plugged_memory_map.h"
#include "core/app_info_store.h"
#include "core/color.h"
#include "core/format.h"
#include "core/gui/control_helpers.h"
#include "core/gui/form_translation.h"
#include "core/gui/qt_text.h"
#include "core/message_box.h"
#include "core/text_source.h"
#include "settings/global_users.h"
#include "link/gui/terminal.h"
#include "modem/call_types.h"

namespace qv {
namespace {

// Reads a UTF-8 literal, so the Czech built-in texts reach Qt with their accents intact.
QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// Builds a widget, forwarding the arguments to its constructor, and gives it the object name it
// has in the form.
template <class T, class... A>
T* Named(const char* name, A&&... args) {
    auto* w = new T(std::forward<A>(args)...);
    w->setObjectName(name);
    return w;
}

// True only for exactly four characters, each a digit from '0' to '9'; "123", "12345" and "12a4"
// all fail.
bool IsFourDigits(const std::string& s) {
    return s.size() == 4 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Whether a typed text has only characters the program's texts hold.
bool FitsTexts(const QString& text) { return ToQString(FromQString(text)) == text; }

// Whether a typed station number, without its separators, is one a modem can
// dial; no number is one too.
bool NumberDials(const std::string& typed) {
    // StationDialString drops the separators; an empty result still counts, so a station may have
    // no number at all.
    const std::string number = StationDialString(typed);
    return number.empty() || IsDialString(number);
}

}  // namespace

// ---- TRadioGroup -------------------------------------------------------------

TRadioGroup::TRadioGroup(QWidget* parent) : QGroupBox(parent), buttons_(new QButtonGroup(this)) {
    // The layout must exist before SetItems, which adds each button to layout().
    setLayout(new QVBoxLayout);
    // idClicked passes the button's id, which SetItems makes the item's position, so a click sets
    // index_ and emits Clicked.
    connect(buttons_, &QButtonGroup::idClicked, this, &TRadioGroup::SetItemIndex);
}

// Rebuilds the buttons, each with its position in items as its id; the old ones are removed from
// the group before they are deleted.
void TRadioGroup::SetItems(const QStringList& items) {
    for (QAbstractButton* b : buttons_->buttons()) {
        buttons_->removeButton(b);
        delete b;
    }
    items_ = items;
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], this);
        buttons_->addButton(b, i);
        layout()->addWidget(b);
    }
    // An index still in range only gets its new button checked and emits nothing; one beyond the
    // new list drops to -1, which emits Clicked.
    if (index_ >= items.size()) {
        SetItemIndex(-1);
    } else if (index_ >= 0) {
        buttons_->button(index_)->setChecked(true);
    }
}

// Any out-of-range index means none; an unchanged index returns early, so Clicked is emitted only
// on a real change, and a click on the checked button emits nothing.
void TRadioGroup::SetItemIndex(int index) {
    if (index < 0 || index >= items_.size()) index = -1;
    if (index == index_) return;
    index_ = index;
    if (index >= 0) {
        buttons_->button(index)->setChecked(true);
    } else if (QAbstractButton* checked = buttons_->checkedButton()) {
        // An exclusive group does not let its checked button be unchecked, so exclusivity is
        // lifted just for the uncheck.
        buttons_->setExclusive(false);
        checked->setChecked(false);
        buttons_->setExclusive(true);
    }
    emit Clicked();
}

// ---- TFormOptions ------------------------------------------------------------

TFormOptions::TFormOptions(TOptionsServices services, QWidget* parent)
    : QDialog(parent), services_(services) {
    BuildControls();
    // With no row focused yet, this empties and disables the station editors and the remove
    // button.
    FocusChanged();
    RGroupLevelsClick();  // the switches of the basic level are hidden from the start
}

// Detaches ComboLanguage from the language object, so that object keeps no pointer to the
// destroyed combo.
TFormOptions::~TFormOptions() { SetLanguage(nullptr); }

void TFormOptions::BuildControls() {
    setObjectName("FormOptions");
    setWindowTitle(U("Nastavení"));

    LabelLanguage = Named<QLabel>("LabelLanguage", U("Jazyk:"));
    ComboLanguage = Named<QComboBox>("ComboLanguage");
    LabelLanguage->setBuddy(ComboLanguage);

    RGroupExpLevel = Named<TRadioGroup>("RGroupExpLevel");
    RGroupExpLevel->setTitle(U("Ovládání"));
    RGroupExpLevel->SetItems({U("Základní"), U("Pokročilé"), U("Expert")});
    // Set before the Clicked connections are made, so building the form runs no level rules.
    RGroupExpLevel->SetItemIndex(0);
    RGroupTerminal = Named<TRadioGroup>("RGroupTerminal");
    RGroupTerminal->setTitle(U("Terminál"));
    RGroupTerminal->SetItems({U("Skrýt"), U("Zobrazit")});
    RGroupTerminal->SetItemIndex(0);
    RGroupProtocol = Named<TRadioGroup>("RGroupProtocol");
    RGroupProtocol->setTitle(U(" Verze protokolu "));
    RGroupProtocol->SetItems({U("Verze QV2"), U("Verze QV5")});
    RGroupProtocol->SetItemIndex(0);
    RGroupProtocol->hide();

    CheckCheckEEREAD = Named<QCheckBox>("CheckCheckEEREAD", U("Kontrolovat čtení"));
    CheckCheckEEREAD->setChecked(true);
    CheckSpoilCRC = Named<QCheckBox>("CheckSpoilCRC", U("Chybné CRC"));
    CheckWriteFull = Named<QCheckBox>("CheckWriteFull", U("CheckWriteFull"));
    CheckWriteFull->hide();

    GroupBox1 = Named<QGroupBox>("GroupBox1");
    GroupBox1->setTitle(U(" Seznam stanic "));
    VSTStations = Named<QListWidget>("VSTStations");
    BtnViaAdd = Named<QPushButton>("BtnViaAdd", U("+"));
    BtnViaRem = Named<QPushButton>("BtnViaRem", U("−"));
    // Enabled by FocusChanged only while a station row is focused.
    BtnViaRem->setEnabled(false);
    EditStationName = Named<QLineEdit>("EditStationName");
    ComboVia = Named<QComboBox>("ComboVia");
    ComboVia->addItems({U("Přímo"), U("Vytáčené"), U("TCP/IP")});
    LabelPhoneNumber = Named<QLabel>("LabelPhoneNumber", U("Telefonní číslo:"));
    EditPhoneNumber = Named<QLineEdit>("EditPhoneNumber");
    LabelPhoneNumber->setBuddy(EditPhoneNumber);
    LabelPassword = Named<QLabel>("LabelPassword", U("Heslo:"));
    EditPassword = Named<QLineEdit>("EditPassword");
    EditPassword->setEchoMode(QLineEdit::Password);
    LabelPassword->setBuddy(EditPassword);

    BtnOK = Named<QPushButton>("BtnOK", U("OK"));
    BtnOK->setDefault(true);
    BtnCancel = Named<QPushButton>("BtnCancel", U("Storno"));

    auto* language = new QHBoxLayout;
    language->addWidget(LabelLanguage);
    language->addWidget(ComboLanguage, 1);
    auto* levels = new QHBoxLayout;
    levels->addWidget(RGroupExpLevel);
    levels->addWidget(RGroupTerminal);
    levels->addWidget(RGroupProtocol);

    auto* listButtons = new QHBoxLayout;
    listButtons->addWidget(BtnViaAdd);
    listButtons->addWidget(BtnViaRem);
    listButtons->addStretch();
    auto* list = new QVBoxLayout;
    list->addWidget(VSTStations, 1);
    list->addLayout(listButtons);
    auto* entry = new QVBoxLayout;
    entry->addWidget(EditStationName);
    entry->addWidget(ComboVia);
    entry->addWidget(LabelPhoneNumber);
    entry->addWidget(EditPhoneNumber);
    entry->addWidget(LabelPassword);
    entry->addWidget(EditPassword);
    entry->addStretch();
    auto* stations = new QHBoxLayout(GroupBox1);
    stations->addLayout(list, 1);
    stations->addLayout(entry, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);

    auto* form = new QVBoxLayout(this);
    form->addLayout(language);
    form->addLayout(levels);
    form->addWidget(CheckCheckEEREAD);
    form->addWidget(CheckSpoilCRC);
    form->addWidget(CheckWriteFull);
    form->addWidget(GroupBox1, 1);
    form->addLayout(buttons);

    connect(RGroupExpLevel, &TRadioGroup::Clicked, this, &TFormOptions::RGroupLevelsClick);
    connect(RGroupTerminal, &TRadioGroup::Clicked, this, &TFormOptions::RGroupLevelsClick);
    connect(VSTStations, &QListWidget::currentRowChanged, this, &TFormOptions::FocusChanged);
    connect(EditStationName, &QLineEdit::textChanged, this, &TFormOptions::EntryChanged);
    connect(EditStationName, &QLineEdit::editingFinished, this, &TFormOptions::NameEdited);
    connect(ComboVia, &QComboBox::currentIndexChanged, this, &TFormOptions::EntryChanged);
    connect(EditPhoneNumber, &QLineEdit::textChanged, this, &TFormOptions::EntryChanged);
    connect(EditPhoneNumber, &QLineEdit::editingFinished, this, &TFormOptions::NumberEdited);
    connect(EditPassword, &QLineEdit::textChanged, this, &TFormOptions::EntryChanged);
    connect(BtnViaAdd, &QPushButton::clicked, this, &TFormOptions::AddStation);
    connect(BtnViaRem, &QPushButton::clicked, this, &TFormOptions::RemoveStation);
    // OK and Cancel both end in done, where the snapshot is taken or restored.
    connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormOptions::SetLanguage(VOrvLanguageGui* language) {
    // The combo is cleared from the old language only while it is still ours; a combo registered
    // there since is left alone.
    if (language_ && language_->LangCombo() == ComboLanguage) language_->SetLangCombo(nullptr);
    language_ = language;
    if (language) language->SetLangCombo(ComboLanguage);
}

void TFormOptions::SetTerminal(VOrvTerminal* terminal) { terminal_ = terminal; }

// ---- what the others read ------------------------------------------------------

bool TFormOptions::ReadCheckOption() const { return CheckCheckEEREAD->isChecked(); }
// No checked level (index -1) counts as the basic level 0.
int TFormOptions::UserLevel() const { return std::max(0, RGroupExpLevel->ItemIndex()); }
bool TFormOptions::SpoilCrcOption() const { return CheckSpoilCRC->isChecked(); }
// While the box is hidden, full writes count as on, whatever its check state.
bool TFormOptions::WriteFullOption() const { return CheckWriteFull->isChecked() || CheckWriteFull->isHidden(); }

std::string TFormOptions::DefaultUserCode() const {
    // A stored code is used only if it is exactly four digits; "12345" or "abcd" gives the
    // built-in code.
    const std::string code = services_.Info.ReadString("Options\\General", "DefaultUserCode", kBuiltInUserCode);
    return IsFourDigits(code) ? code : std::string(kBuiltInUserCode);
}

std::string TFormOptions::PhoneNumber() const {
    // The focused station's number as it was taken: an edit left red holds
    // no number to dial.
    const int row = FocusedRow();
    // With no station focused, the edit's text is returned as typed.
    return row >= 0 ? stations_[static_cast<std::size_t>(row)].PhoneNumber : FromQString(EditPhoneNumber->text());
}
std::string TFormOptions::Password() const { return FromQString(EditPassword->text()); }

bool TFormOptions::ShowModal(TFocus focus) {
    // Any focus request other than Password goes to the phone number edit.
    QLineEdit* edit = focus == TFocus::Password ? EditPassword : EditPhoneNumber;
    // Focus is given once the window stands: a hidden edit cannot take it.
    QMetaObject::invokeMethod(edit, [edit] { edit->setFocus(Qt::OtherFocusReason); }, Qt::QueuedConnection);
    // True only when the dialog closes through OK.
    return exec() == QDialog::Accepted;
}

// ---- levels -------------------------------------------------------------------

void TFormOptions::RGroupLevelsClick() {
    // The visibility of each switch comes from the level and the terminal choice taken together.
    const TLevelView view = LevelRules(UserLevel(), RGroupTerminal->ItemIndex());
    RGroupTerminal->setVisible(view.TerminalSwitch);
    CheckCheckEEREAD->setVisible(view.ReadCheck);
    CheckSpoilCRC->setVisible(view.SpoilCrc);
    // Both the callback and the module it returns may be absent.
    if (activeMap_)
        if (IPluggedMemoryMap* module = activeMap_()) module->UpdateView();
    if (terminal_) {
        terminal_->SetDebugWindowsVisible(view.TerminalDebug);
        terminal_->SetVisible(view.Terminal);
    }
}

// ---- show and close -----------------------------------------------------------

TFormOptions::TSnapshot TFormOptions::Take() const {
    // Everything Cancel must be able to put back; the stations are held by value.
    TSnapshot s;
    s.Terminal = RGroupTerminal->ItemIndex();
    s.Level = RGroupExpLevel->ItemIndex();
    s.ReadCheck = CheckCheckEEREAD->isChecked();
    s.SpoilCrc = CheckSpoilCRC->isChecked();
    s.Language = language_ ? language_->LanguageName() : std::string();
    s.Stations = stations_;
    return s;
}

void TFormOptions::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A show from the window system, such as a restore, takes no new snapshot, so Cancel still
    // returns to the state when the dialog opened.
    if (event->spontaneous()) return;
    FitFormToWorkArea(this);
    // Taken before the level rules or the list rebuild can change anything.
    shown_ = Take();
    RGroupLevelsClick();
    SetRowCount();
}

void TFormOptions::setVisible(bool visible) {
    LayOutBeforeCreation(this, visible);
    QDialog::setVisible(visible);
}

void TFormOptions::done(int result) {
    // Only a visible dialog restores anything; done on a hidden one leaves the controls as they
    // are.
    if (isVisible()) {
        // On OK the snapshot becomes the current state, so the restore below changes nothing; on
        // Cancel, a level moved from Expert to Basic goes back to 2, and SetItemIndex's Clicked
        // reruns the level rules.
        if (result == QDialog::Accepted) shown_ = Take();
        // Each setter re-runs the level rules when it changes something.
        RGroupTerminal->SetItemIndex(shown_.Terminal);
        RGroupExpLevel->SetItemIndex(shown_.Level);
        CheckCheckEEREAD->setChecked(shown_.ReadCheck);
        CheckSpoilCRC->setChecked(shown_.SpoilCrc);
        // The language is set again only when it differs, which avoids a needless retranslation.
        if (language_ && language_->LanguageName() != shown_.Language) language_->SetLanguageByName(shown_.Language);
        stations_ = shown_.Stations;
        SetRowCount();
    }
    QDialog::done(result);
}

// ---- station list -----------------------------------------------------------

int TFormOptions::FocusedRow() const {
    // Guards against a current row the list shows but stations_ no longer holds.
    const int row = VSTStations->currentRow();
    return row >= 0 && row < static_cast<int>(stations_.size()) ? row : -1;
}

void TFormOptions::SetRowCount() {
    // Signals are blocked so clearing and refilling do not call FocusChanged for each step; it
    // runs once afterwards. For example, removing row 1 of 3 keeps row 1, which is now the next
    // station, while removing row 2 gives 2 < 2 false and no row.
    const int row = VSTStations->currentRow();
    {
        const QSignalBlocker block(VSTStations);
        VSTStations->clear();
        for (const TStationEntry& s : stations_) VSTStations->addItem(ToQString(s.Name));
        VSTStations->setCurrentRow(row < static_cast<int>(stations_.size()) ? row : -1);
    }
    FocusChanged();
}

void TFormOptions::FocusChanged() {
    // A counter, not a flag, so that nested updates stay suppressed; setText and setCurrentIndex
    // below would otherwise fire EntryChanged and write into the station.
    ++suppress_;
    const int row = FocusedRow();
    const bool focused = row >= 0;
    BtnViaRem->setEnabled(focused);
    if (focused) {
        const TStationEntry& s = stations_[static_cast<std::size_t>(row)];
        EditStationName->setText(ToQString(s.Name));
        // A Via outside the combo's items shows no selection rather than a wrong kind of
        // connection.
        ComboVia->setCurrentIndex(s.Via >= 0 && s.Via < ComboVia->count() ? s.Via : -1);
        EditPhoneNumber->setText(ToQString(s.PhoneNumber));
        EditPassword->setText(ToQString(s.Password));
    } else {
        EditStationName->clear();
        ComboVia->setCurrentIndex(-1);
        EditPhoneNumber->clear();
        EditPassword->clear();
    }
    // A new row starts with normal text, no warned number and its own number as the one to fall
    // back to.
    SetEditFontColor(EditPhoneNumber, clWindowText);
    toldNumber_.clear();
    numberBefore_ = focused ? stations_[static_cast<std::size_t>(row)].PhoneNumber : std::string();
    for (QWidget* w : std::initializer_list<QWidget*>{EditStationName, ComboVia, EditPhoneNumber, EditPassword})
        w->setEnabled(focused);
    --suppress_;
}

void TFormOptions::EntryChanged() {
    const int row = FocusedRow();
    // A row is written only while it is focused and the change came from the user.
    if (suppress_ > 0 || row < 0) return;
    TStationEntry& s = stations_[static_cast<std::size_t>(row)];
    // Two stations of one name would be stored as one value, and a name with
    // a character the program's texts lack would be stored as another: such
    // a name is not taken (NameEdited tells the user).
    const std::string name = FromQString(EditStationName->text());
    // A rejected name leaves s.Name as it was, yet the edit keeps the typed text until NameEdited
    // puts it back.
    if (FitsTexts(EditStationName->text()) && !StationNameTaken(stations_, static_cast<std::size_t>(row), name))
        s.Name = name;
    s.Via = ComboVia->currentIndex();
    // The number is kept as it is dialled, without separators. One a modem
    // cannot dial is not taken, nor is what was typed on the way to it: the
    // station has the number it had before this edit (NumberEdited tells the
    // user).
    const std::string number = FromQString(EditPhoneNumber->text());
    const bool dials = NumberDials(number);
    // "123-456" is stored as "123456"; an undialable text typed along the way keeps the number
    // from before the edit and turns the edit red.
    s.PhoneNumber = dials ? StationDialString(number) : numberBefore_;
    SetEditFontColor(EditPhoneNumber, dials ? clWindowText : RGBColor(255, 0, 0));
    s.Password = FromQString(EditPassword->text());
    // The list shows the stored name, so a rejected name never appears there.
    VSTStations->item(row)->setText(ToQString(s.Name));
}

void TFormOptions::NameEdited() {
    const int row = FocusedRow();
    if (suppress_ > 0 || row < 0) return;
    const std::string& name = stations_[static_cast<std::size_t>(row)].Name;
    const bool fits = FitsTexts(EditStationName->text());
    // A name that fits and equals the stored one was taken, so there is nothing to tell.
    if (fits && FromQString(EditStationName->text()) == name) return;
    services_.Boxes.MessageBox(
        fits ? services_.Texts.Text("Texts", "StationNameTaken",
                                    BuiltInText(U"Stanice s tímto názvem už v seznamu je. Název zůstává původní."))
             : services_.Texts.Text("Texts", "StationNameChars",
                                    BuiltInText(U"Název stanice obsahuje znak, který program neumí uložit. Název "
                                                U"zůstává původní.")),
        MB_ICONWARNING);
    // Puts the stored name back under suppression, so EntryChanged does not run for it.
    ++suppress_;
    EditStationName->setText(ToQString(name));
    --suppress_;
}

void TFormOptions::NumberEdited() {
    const int row = FocusedRow();
    if (suppress_ > 0 || row < 0) return;
    const std::string typed = FromQString(EditPhoneNumber->text());
    const std::string& kept = stations_[static_cast<std::size_t>(row)].PhoneNumber;
    if (NumberDials(typed)) {
        // A valid number becomes the fallback for later invalid edits, and the edit is shown in
        // its stored form, without separators.
        numberBefore_ = kept;
        if (typed != kept) {
            ++suppress_;
            EditPhoneNumber->setText(ToQString(kept));
            --suppress_;
        }
        return;
    }
    // The same invalid text is reported once; a repeated editingFinished with it unchanged shows
    // no second box.
    if (typed == toldNumber_) return;
    toldNumber_ = typed;
    services_.Boxes.MessageBox(
        FormatMsg(services_.Texts.Text("Texts", "StationNumberNotTaken",
                                       BuiltInText(U"Číslo %1 nelze vytočit, stanice si ponechává dosavadní číslo. "
                                                   U"Číslo smí obsahovat jen číslice, znaky + * # , ! a písmena A-D, "
                                                   U"P, T, W a nesmí začínat znakem W ani !; mezery, pomlčky, tečky, "
                                                   U"lomítka a závorky se vynechají.")),
                  {typed}),
        MB_ICONWARNING);
}

void TFormOptions::AddStation() {
    // A new station gets a generated name, via index 0, no number and the default password.
    stations_.push_back({NewStationName(stations_, services_.Texts.Text("Texts", "NewStationName", "Stanice %1")), 0,
                         {}, DefaultStationPassword(services_.Info)});
    SetRowCount();
    // Selecting the new last row fires currentRowChanged, and FocusChanged then fills the editors
    // from it.
    VSTStations->setCurrentRow(static_cast<int>(stations_.size()) - 1);
    // Focus is given only if the edit can take it.
    if (EditStationName->isEnabled() && EditStationName->isVisible()) EditStationName->setFocus(Qt::OtherFocusReason);
}

void TFormOptions::RemoveStation() {
    const int row = FocusedRow();
    if (row < 0) return;
    stations_.erase(stations_.begin() + row);
    // The station that took its place is focused, none after the last.
    SetRowCount();
}

void TFormOptions::LoadStations() {
    // Keeps edits out of stations_ while the list is replaced.
    ++suppress_;
    stations_ = qv::LoadStations(services_.Info, services_.Secrets,
                                 services_.Texts.Text("Texts", "DefaultStationName", "Stanice"));
    --suppress_;
    {
        const QSignalBlocker block(VSTStations);
        // The current row is cleared without signals, so SetRowCount does not keep an old row that
        // now points at another station; the first row is then focused, and with an empty list
        // none is.
        VSTStations->setCurrentRow(-1);
    }
    SetRowCount();
    VSTStations->setCurrentRow(0);
}

// Returns whatever the store's save reports.
bool TFormOptions::SaveStations() { return qv::SaveStations(services_.Info, services_.Secrets, stations_); }

}  // namespace qv
