/*
 * Builds and runs the two phone-list editing windows: a list view with arrow buttons, action
 * buttons and a number edit, plus name and prefix edits in the prefix variant. Every user action
 * changes the visible row and the bound model entry at the same index, so view row i and model
 * entry i must stay in step. Virtual hooks let the prefix window store name and prefix where the
 * plain window keeps them only in hidden columns. EditPos names the row the number edit writes to,
 * and the Quiet flag stops the change handlers while the window fills or empties edits itself.
 * Keys reach the window through an event filter on the edits and the list.
 */
#include "settings/gui/phone_list_window.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "core/gui/control_helpers.h"
#include "core/gui/qt_text.h"
#include "settings/gui/list_window_parts.h"
#include "settings/list_texts.h"
#include "settings/gui/window_owner.h"
#include "settings/phone_lists.h"

namespace qv {
namespace {

QLineEdit* MakeEdit(QWidget* parent, const char* name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const char* text, QWidget* buddy) {
    auto* label = new QLabel(Czech(text), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setBuddy(buddy);
    return label;
}

}  // namespace

// Fills the shared button set on `window`; Copy starts disabled because nothing is selected yet,
// and ListSelect enables it once any row is. The two tool buttons get up and down arrows and are
// wired to MoveUp and MoveDown in Build.
void MakeListButtons(QWidget* window, TListButtons& b) {
    b.BtnAdd = MakeNamedButton(window, "BtnAdd", "Přidat");
    b.BtnRem = MakeNamedButton(window, "BtnRem", "Odebrat");
    b.BtnRemAll = MakeNamedButton(window, "BtnRemAll", "Vymazat vše");
    b.BtnCopy = MakeNamedButton(window, "BtnCopy", "Kopírovat");
    b.BtnCopy->setEnabled(false);
    b.BtnPaste = MakeNamedButton(window, "BtnPaste", "Vložit");
    b.BitBtn1 = MakeNamedButton(window, "BitBtn1", "OK");
    b.SpeedButton1 = new QToolButton(window);
    b.SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    b.SpeedButton1->setArrowType(Qt::UpArrow);
    b.SpeedButton2 = new QToolButton(window);
    b.SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    b.SpeedButton2->setArrowType(Qt::DownArrow);
}

// Returns the text before the first TAB and advances `line` past that TAB; with no TAB it returns
// the whole rest and leaves `line` empty. Example: "555\tAnn\tX" returns "555" and leaves
// "Ann\tX".
std::string CutAtTab(std::string_view& line) {
    const size_t tab = line.find('\t');
    std::string field(line.substr(0, tab));
    line.remove_prefix(tab == std::string_view::npos ? line.size() : tab + 1);
    return field;
}

// Splits on CR, LF or a CR LF pair, each counting as one break; a trailing break adds no empty
// last line, but a break directly after another gives an empty one. Example: "a\r\nb\n" traces to
// start 3 after "a" and start 5 == size after "b", giving {"a", "b"}.
std::vector<std::string> SplitClipboardLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
        if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
    }
    return lines;
}

// The plain window: one visible column, no name or prefix edits.
TFormPhoneList::TFormPhoneList(TListWindows* windows, QWidget* parent) : TFormPhoneList(windows, false, parent) {
    setObjectName(QStringLiteral("FormPhoneList"));
}

TFormPhoneList::TFormPhoneList(TListWindows* windows, bool withPrefixes, QWidget* parent)
    : QWidget(parent, kListWindowFlags),
      Windows(windows),
      WithPrefixes(withPrefixes) {
    Build();
}

TFormPhoneList::~TFormPhoneList() {
    // The registry slot is cleared only while it still points here, so an instance made since
    // keeps its entry.
    if (Windows && Windows->FormPhoneList == this) Windows->FormPhoneList = nullptr;
    // The controls go after this part of the window: they call it no more.
    for (QObject* control : children()) control->disconnect(this);
    // Nobody hears from a window that goes.
    Owner = nullptr;
}

void TFormPhoneList::Build() {
    setMinimumSize(356, 240);
    // Three columns exist in both variants, so Rows, Move and copy can always read number, name
    // and prefix.
    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setRootIsDecorated(false);
    ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setColumnCount(3);
    ListView1->setHeaderLabels({Czech("Telefonní číslo"), Czech("Jméno"), Czech("Prefix")});
    if (!WithPrefixes) {
        // The name and prefix a pasted line brought stay with the item
        // unseen, so that copying gives them back.
        ListView1->setHeaderHidden(true);
        ListView1->setColumnHidden(1, true);
        ListView1->setColumnHidden(2, true);
    }

    EditPhone = MakeEdit(this, "EditPhone");
    EditPhone->setEnabled(false);
    LabelPhone = MakeLabel(this, "LabelPhone", "Tel. číslo", EditPhone);
    // The window is itself the TListButtons the button pointers are written into.
    MakeListButtons(this, *this);

    auto* edits = new QGridLayout;
    edits->addWidget(LabelPhone, 0, 0);
    edits->addWidget(EditPhone, 0, 1);
    if (WithPrefixes) {
        EditName = MakeEdit(this, "EditName");
        LabelName = MakeLabel(this, "LabelName", "Jméno", EditName);
        EditPrefix = MakeEdit(this, "EditPrefix");
        LabelPrefix = MakeLabel(this, "LabelPrefix", "Prefix", EditPrefix);
        edits->addWidget(LabelName, 1, 0);
        edits->addWidget(EditName, 1, 1);
        edits->addWidget(LabelPrefix, 2, 0);
        edits->addWidget(EditPrefix, 2, 1);
    }
    auto* moves = new QVBoxLayout;
    moves->addWidget(SpeedButton1);
    moves->addWidget(SpeedButton2);
    moves->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(ListView1, 1);
    top->addLayout(moves);
    auto* buttons = new QVBoxLayout;
    // Buttons are stacked in this order, with OK pushed to the bottom by the stretch.
    for (QPushButton* b : {BtnAdd, BtnRem, BtnRemAll, BtnCopy, BtnPaste}) buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    top->addLayout(buttons);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top, 1);
    all->addLayout(edits);

    // Each connection has `this` as context, so it is dropped when the window goes.
    connect(BtnAdd, &QPushButton::clicked, this, [this] { BtnAddClick(); });
    connect(BtnRem, &QPushButton::clicked, this, [this] { BtnRemClick(); });
    connect(BtnRemAll, &QPushButton::clicked, this, [this] { BtnRemAllClick(); });
    connect(BtnCopy, &QPushButton::clicked, this, [this] { BtnCopyClick(); });
    connect(BtnPaste, &QPushButton::clicked, this, [this] { BtnPasteClick(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { close(); });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { MoveUp(); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { MoveDown(); });
    connect(EditPhone, &QLineEdit::textChanged, this, [this] { EditPhoneChanged(); });
    connect(ListView1, &QTreeWidget::itemSelectionChanged, this, [this] { ListSelect(); });
    // Key and focus events of the number edit and the list pass through eventFilter before the
    // widgets see them.
    EditPhone->installEventFilter(this);
    ListView1->installEventFilter(this);
}

// Accepts digits, '*', '#', '+' and the letters B, C, D and P in either case; EditPhoneKey
// swallows a key whose text holds anything else.
bool TFormPhoneList::IsPhoneChar(char32_t c) {
    if (c >= '0' && c <= '9') return true;
    switch (c) {
        case '*': case '#': case '+': case 'B': case 'C': case 'D': case 'P':
        case 'b': case 'c': case 'd': case 'p':
            return true;
        default:
            return false;
    }
}

// --- the window interface ---------------------------------------------------

void TFormPhoneList::SetModel(VPhoneXList* list, VPXL2TListView* binding) {
    // A window with no model asked to detach returns here, so repeated detaching does nothing.
    if (!Model && !list && !binding) return;
    EditPos = -1;
    Quiet = true;
    // Emptied under Quiet so EditPhoneChanged does not write the empty text into the outgoing
    // model.
    EditPhone->clear();
    Quiet = false;
    // With a list given, the rows are left as they are; FillList replaces them.
    Model = list;
    if (!list) {
        // Let go on the binding's word: the owner may be going with the
        // list, so it hears nothing more.
        Owner = nullptr;
        Quiet = true;
        ListView1->clear();
        Quiet = false;
        // Run once after the quiet clear, to disable the edit and Copy for the empty view.
        ListSelect();
    }
}

void TFormPhoneList::FillList(const std::vector<std::vector<std::string>>& rows) {
    // Quiet spans the whole fill, so the selection changes from clearing do not run ListSelect; it
    // runs once at the end.
    Quiet = true;
    ListView1->clear();
    for (const auto& row : rows) AddItem(row);
    Quiet = false;
    ListSelect();
}

void TFormPhoneList::UpdateCaption() {
    // Without a model the title is left as it is.
    if (!Model) return;
    setWindowTitle(ToQString(Model->GetCaption()));
    // Whole in any language, also where a stored placement was narrower.
    WidenToTitle(this);
}

void TFormPhoneList::SetOwner(TListOwnerNotify notify) { PassOwner(Owner, std::move(notify)); }

void TFormPhoneList::ShowWindow() {
    // The keys go to the list: Escape closes the window, a digit starts a
    // number.
    ListView1->setFocus(Qt::ActiveWindowFocusReason);
    ShowOver(this, OpenerWindow());
}

void TFormPhoneList::closeEvent(QCloseEvent* event) {
    // Closing detaches the window, owner first, then model, so the view and edits are left empty.
    SetOwner(nullptr);
    SetModel(nullptr, nullptr);
    QWidget::closeEvent(event);
}

void TFormPhoneList::keyPressEvent(QKeyEvent* event) {
    if (!CloseOnEscape(this, event)) QWidget::keyPressEvent(event);
}

// --- items ------------------------------------------------------------------

std::vector<std::vector<std::string>> TFormPhoneList::Rows() const {
    // Always three fields per row, hidden columns included; Move and StoreRow index row[0] to
    // row[2].
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = ListView1->topLevelItem(i);
        rows.push_back({FromQString(item->text(0)), FromQString(item->text(1)), FromQString(item->text(2))});
    }
    return rows;
}

QTreeWidgetItem* TFormPhoneList::AddItem(const std::vector<std::string>& row) {
    // Appended at the end, so the new item's index equals the count before it; paste relies on
    // this matching the model index it stored to.
    auto* item = new QTreeWidgetItem(ListView1);
    // Extra fields are ignored and missing ones leave their columns empty.
    for (size_t c = 0; c < row.size() && c < 3; ++c) item->setText(static_cast<int>(c), ToQString(row[c]));
    return item;
}

void TFormPhoneList::SetItemText(int index, int column, const std::string& text) {
    QTreeWidgetItem* item = ListView1->topLevelItem(index);
    // An index outside the view does nothing.
    if (!item) return;
    item->setText(column, ToQString(text));
    // The edits show the item they write to.
    if (index != EditPos) return;
    // Column 0 maps to the number edit, 1 to name, 2 to prefix; name and prefix edits are null in
    // the plain window and are skipped.
    QLineEdit* edit = column == 0 ? EditPhone : column == 1 ? EditName : EditPrefix;
    // The edit is written only when its text differs from the item's.
    if (edit && edit->text() != item->text(column)) edit->setText(item->text(column));
}

int TFormPhoneList::SelectedCount() const { return static_cast<int>(ListView1->selectedItems().size()); }

void TFormPhoneList::SelectOnly(int index) {
    QTreeWidgetItem* item = ListView1->topLevelItem(index);
    if (!item) return;
    // The item becomes current without touching the selection (NoUpdate); the selection is then
    // reduced to this item alone, which runs ListSelect.
    ListView1->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
    ListView1->clearSelection();
    item->setSelected(true);
}

void TFormPhoneList::NewItemFields(QTreeWidgetItem* item) {
    // The plain window starts a new row with empty name and prefix.
    item->setText(1, QString());
    item->setText(2, QString());
}

void TFormPhoneList::PrepareEditItem() {
    int index = 0;
    const int count = ListView1->topLevelItemCount();
    while (index < count && !ListView1->topLevelItem(index)->text(0).isEmpty()) ++index;
    if (index == count) {
        // The new row exists only in the view; the model gets an entry once a number is stored at
        // its index.
        auto* item = new QTreeWidgetItem(ListView1);
        NewItemFields(item);
    }
    EditPos = index;
    SelectOnly(index);
    // Set again because the selection change in SelectOnly runs ListSelect, which rewrites EditPos
    // (and does nothing while Quiet).
    EditPos = index;
}

void TFormPhoneList::BtnAddClick() {
    PrepareEditItem();
    // Enabled here even where ListSelect found several or no selected rows.
    EditPhone->setEnabled(true);
    EditPhone->setFocus();
}

bool TFormPhoneList::StoreNumber(int index, const std::string& text) {
    // The plain window stores only into a VPhoneList; with no model or another kind it returns
    // false, which paste treats as refused.
    auto* list = dynamic_cast<VPhoneList*>(Model);
    return list && list->SetNumber(index, text);
}

// Only the number goes to the model; a moved row's name and prefix stay in its hidden columns.
void TFormPhoneList::StoreRow(int index, const std::vector<std::string>& row) { StoreNumber(index, row[0]); }

void TFormPhoneList::DeleteEntry(int index) {
    if (auto* list = dynamic_cast<VPhoneList*>(Model)) list->DeleteNumber(index);
}

// The plain window keeps pasted name and prefix only in the item's hidden columns.
void TFormPhoneList::PastedFields(int /*index*/, const std::string& /*name*/, const std::string& /*prefix*/) {}

void TFormPhoneList::EditPhoneChanged() {
    // Does nothing while the window itself sets the text, while the edit is disabled, or with no
    // model.
    if (Quiet || !EditPhone->isEnabled() || !Model) return;
    // Typing with no target row prepares one, reusing the first blank row or appending one.
    if (EditPos == -1) PrepareEditItem();
    const int index = EditPos;
    QTreeWidgetItem* item = ListView1->topLevelItem(index);
    if (!item) return;
    item->setText(0, EditPhone->text());
    const std::string typed = FromQString(EditPhone->text());
    // The view and the model follow every keystroke, not just Enter.
    StoreNumber(index, typed);
    // A row stays selected so the handlers that act on the selection still reach the edited one.
    if (SelectedCount() == 0) item->setSelected(true);
    // A number the list does not take (pasted: typing takes only phone
    // characters) is red, and the entry keeps what it held.
    const bool taken = VPhoneXList::StoredNumber(typed).has_value();
    SetEditFontColor(EditPhone, taken ? clWindowText : RGBColor(255, 0, 0));
    // Once a number is taken, a later refusal of the same number is told again.
    if (taken) Told.clear();
}

bool TFormPhoneList::TellRefused(const std::vector<std::string>& numbers) {
    std::string refused;
    for (const std::string& number : numbers) {
        // Numbers for which StoredNumber gives no value are joined with ", ", e.g. "x, y".
        if (VPhoneXList::StoredNumber(number)) continue;
        if (!refused.empty()) refused += ", ";
        refused += number;
    }
    if (refused.empty()) return false;
    // The same set as last time, or no model, counts as refused without a second warning; two
    // Enter presses on one bad number warn once.
    if (refused == Told || !Model) return true;
    Told = refused;
    if (const VSettingTop* top = Model->GetTop())
        top->Services().Messages.ShowWarning(PhoneNotStoredText(*Model, refused));
    return true;
}

bool TFormPhoneList::EditPhoneKey(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The edit stays on a number the list did not take.
        if (TellRefused({FromQString(EditPhone->text())})) return true;
        // Moves the edit to the next blank row, appending one when none is empty.
        PrepareEditItem();
        if (isVisible() && EditPhone->isEnabled()) EditPhone->setFocus();
        EditPhone->clear();
        return true;
    }
    const QString text = event->text();
    // Keys without text (arrows, Home) and Ctrl combinations pass, so the edit's own shortcuts
    // still work.
    if (text.isEmpty() || (event->modifiers() & Qt::ControlModifier)) return false;
    for (const QChar c : text) {
        // Control characters such as Backspace (8) and DEL (127) pass untouched.
        if (c.unicode() < 32 || c.unicode() == 127) continue;
        // Any other character outside IsPhoneChar swallows the whole key: "5" goes through, "x"
        // and "-" do not.
        if (!IsPhoneChar(c.unicode())) return true;
    }
    return false;
}

void TFormPhoneList::ListSelect() {
    // Runs on every selection change not made quietly.
    if (Quiet) return;
    // The edit shows a stored number from here on.
    SetEditFontColor(EditPhone, clWindowText);
    Told.clear();
    const QList<QTreeWidgetItem*> selected = ListView1->selectedItems();
    if (selected.size() == 1) {
        // Exactly one selected row becomes the edit's target and its number is shown, quietly so
        // it is not stored back.
        EditPos = ListView1->indexOfTopLevelItem(selected.front());
        EditPhone->setEnabled(true);
        Quiet = true;
        EditPhone->setText(selected.front()->text(0));
        Quiet = false;
        SelectionShown(selected.front());
    } else {
        // None or several selected: there is no single target, so the edit is disabled and
        // emptied.
        EditPos = -1;
        EditPhone->setEnabled(false);
        Quiet = true;
        EditPhone->clear();
        Quiet = false;
        SelectionShown(nullptr);
    }
    // Copy follows the selection; Ctrl+C and Ctrl+Insert reach BtnCopyClick directly.
    BtnCopy->setEnabled(!selected.isEmpty());
}

// The plain window has no other edits to fill.
void TFormPhoneList::SelectionShown(QTreeWidgetItem* /*single*/) {}

void TFormPhoneList::BtnRemClick() {
    // One at a time, each by its index at the moment it goes, so the list
    // and the view stay in step.
    for (;;) {
        int index = -1;
        // Takes the lowest selected index each round; a deletion shifts later rows down by one in
        // both view and model. Example: rows 1 and 3 selected; 1 goes, row 3 becomes 2, and the
        // next round finds 2.
        for (int i = 0; i < ListView1->topLevelItemCount() && index < 0; ++i) {
            if (ListView1->topLevelItem(i)->isSelected()) index = i;
        }
        if (index < 0) break;
        QTreeWidgetItem* item = ListView1->topLevelItem(index);
        item->setSelected(false);
        DeleteEntry(index);
        delete item;
    }
    ListSelect();
}

void TFormPhoneList::BtnRemAllClick() {
    // From last to first, so the rows still to go keep their indices and each model deletion uses
    // the view's index.
    for (int index = ListView1->topLevelItemCount() - 1; index >= 0; --index) {
        QTreeWidgetItem* item = ListView1->topLevelItem(index);
        item->setSelected(false);
        DeleteEntry(index);
        delete item;
    }
    ListSelect();
}

void TFormPhoneList::MoveUp() { Move(true); }
void TFormPhoneList::MoveDown() { Move(false); }

void TFormPhoneList::Move(bool up) {
    const int count = ListView1->topLevelItemCount();
    // Snapshot of texts and selection by original position, since the items' texts are rewritten
    // below.
    std::vector<std::vector<std::string>> rows = Rows();
    std::vector<bool> selected(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) selected[static_cast<size_t>(i)] = ListView1->topLevelItem(i)->isSelected();
    const int current = ListView1->indexOfTopLevelItem(ListView1->currentItem());
    // Where each position's item comes from.
    std::vector<int> from(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) from[static_cast<size_t>(i)] = i;
    auto sel = [&](int i) { return selected[static_cast<size_t>(i)]; };
    // Each run of adjacent selected rows moves one place; a run already at the top (up) or bottom
    // (down) stays.
    for (int i = 0; i < count;) {
        if (!sel(i)) {
            ++i;
            continue;
        }
        int end = i;
        while (end + 1 < count && sel(end + 1)) ++end;
        if (up && i > 0) {
            // The run moves up one place; the item above it goes below.
            std::rotate(from.begin() + (i - 1), from.begin() + i, from.begin() + end + 1);
        } else if (!up && end + 1 < count) {
            // Example: four rows, rows 1 and 2 selected, down: `from` becomes {0,3,1,2}; end grows
            // by one so the row that jumped above the run is not scanned again.
            std::rotate(from.begin() + i, from.begin() + end + 1, from.begin() + end + 2);
            ++end;
        }
        i = end + 1;
    }
    // Quiet while texts and selection are rewritten, so no handler stores half-moved rows.
    Quiet = true;
    ListView1->clearSelection();
    int newCurrent = -1;
    for (int i = 0; i < count; ++i) {
        const int source = from[static_cast<size_t>(i)];
        if (source == current) newCurrent = i;
        if (source == i) continue;
        const auto& row = rows[static_cast<size_t>(source)];
        // Texts move rather than items; each changed position is written to the model at its new
        // index.
        for (int c = 0; c < 3; ++c) ListView1->topLevelItem(i)->setText(c, ToQString(row[static_cast<size_t>(c)]));
        StoreRow(i, row);
    }
    for (int i = 0; i < count; ++i) {
        // The selection follows its rows to their new positions, and the current row does too.
        if (sel(from[static_cast<size_t>(i)])) ListView1->topLevelItem(i)->setSelected(true);
    }
    if (newCurrent >= 0) {
        ListView1->setCurrentItem(ListView1->topLevelItem(newCurrent), 0, QItemSelectionModel::NoUpdate);
    }
    Quiet = false;
    // One ListSelect after the move points the edit at the single selected row's new place.
    ListSelect();
}

// --- clipboard --------------------------------------------------------------

void TFormPhoneList::BtnCopyClick() {
    std::string text;
    // Each selected row, in view order, becomes number TAB name TAB prefix CR LF, hidden columns
    // included; with nothing selected the clipboard gets empty text.
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = ListView1->topLevelItem(i);
        if (!item->isSelected()) continue;
        text += FromQString(item->text(0)) + '\t' + FromQString(item->text(1)) + '\t' +
                FromQString(item->text(2)) + "\r\n";
    }
    QApplication::clipboard()->setText(ToQString(text));
}

void TFormPhoneList::BtnPasteClick() {
    // Cleared first so afterwards only the pasted rows are selected; without a model nothing is
    // pasted, though the selection is already gone.
    ListView1->clearSelection();
    if (!Model) return;
    const std::string text = FromQString(QApplication::clipboard()->text());
    std::vector<std::string> refused;
    for (const std::string& whole : SplitClipboardLines(text)) {
        std::string_view line = whole;
        // The next entry's index is the current row count, where the store appends and AddItem
        // places the item.
        const int n = ListView1->topLevelItemCount();
        const std::string number = CutAtTab(line);
        if (!StoreNumber(n, number)) {
            // An empty or unusable number: the entry the store appended goes.
            DeleteEntry(n);
            refused.push_back(number);
            continue;
        }
        const std::string name = CutAtTab(line);
        // The prefix is the rest of the line, further TABs included: "555\tAnn\tX\tY" gives prefix
        // "X\tY".
        const std::string prefix(line);
        QTreeWidgetItem* item = AddItem({number, name, prefix});
        // Name and prefix reach the model only after the number has made the entry.
        PastedFields(n, name, prefix);
        item->setSelected(true);
    }
    // All refused numbers of one paste are told in one warning.
    TellRefused(refused);
}

// --- keys -------------------------------------------------------------------

void TFormPhoneList::TypeIntoPhone(const QString& text) {
    // A synthetic key press with code 0, so the typed text gets the same filtering as real typing
    // and never takes the Enter path.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
    // Inserted at the cursor only when EditPhoneKey did not swallow it.
    if (!EditPhoneKey(&press)) EditPhone->insert(text);
}

bool TFormPhoneList::ListKeyPress(QKeyEvent* event) {
    const QString text = event->text();
    // Only keys with exactly one character of text are handled here.
    if (text.size() != 1) return false;
    const char16_t c = text.front().unicode();
    // Character 3 is the text of Ctrl+C and 22 that of Ctrl+V.
    if (c == 3) {
        BtnCopyClick();
        return true;
    }
    if (c == 22) {
        BtnPasteClick();
        return true;
    }
    if (!ListKeysActive()) return false;
    // These characters start a new number: the key adds a row and its character is typed into the
    // number edit.
    const bool starts = c == '+' || c == '-' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'D') ||
                        (c >= 'a' && c <= 'd');
    if (!starts) return false;
    BtnAddClick();
    TypeIntoPhone(text);
    return true;
}

bool TFormPhoneList::ListKeyUp(QKeyEvent* event) {
    // Handled on release; the matching presses are swallowed in eventFilter.
    switch (event->key()) {
        case Qt::Key_Delete:
            BtnRemClick();
            return true;
        case Qt::Key_Insert:
            // Ctrl+Insert copies, Shift+Insert pastes, Insert alone adds.
            if (event->modifiers() & Qt::ControlModifier) {
                BtnCopyClick();
            } else if (event->modifiers() & Qt::ShiftModifier) {
                BtnPasteClick();
            } else {
                BtnAddClick();
            }
            return true;
        default:
            return false;
    }
}

bool TFormPhoneList::eventFilter(QObject* watched, QEvent* event) {
    // Leaving the number edit, except for a popup such as its context menu, reports a refused
    // number.
    if (watched == EditPhone && event->type() == QEvent::FocusOut && EditPhone->isEnabled() &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
        TellRefused({FromQString(EditPhone->text())});
    }
    // Other non-key events take the default handling.
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) {
        return QWidget::eventFilter(watched, event);
    }
    auto* key = static_cast<QKeyEvent*>(event);
    // Escape closes the window from the edits as well as the list.
    if (event->type() == QEvent::KeyPress && CloseOnEscape(this, key)) return true;
    // Key presses in the number edit are wholly decided by EditPhoneKey; true swallows the key.
    if (watched == EditPhone && event->type() == QEvent::KeyPress) return EditPhoneKey(key);
    if (watched == ListView1) {
        // Auto-repeat is ignored, so holding a key acts once.
        if (event->type() == QEvent::KeyPress && !key->isAutoRepeat() && ListKeyPress(key)) return true;
        if (event->type() == QEvent::KeyRelease && !key->isAutoRepeat() && ListKeyUp(key)) return true;
        // The list view's own Insert and Delete handling would run twice.
        if (event->type() == QEvent::KeyPress &&
            (key->key() == Qt::Key_Delete || key->key() == Qt::Key_Insert)) {
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// --- phone prefix list ------------------------------------------------------

TFormPhonePrefixList::TFormPhonePrefixList(TListWindows* windows, QWidget* parent)
    : TFormPhoneList(windows, true, parent) {
    // The base Build made the name and prefix edits because this constructor passes true.
    setObjectName(QStringLiteral("FormPhonePrefixList"));
    connect(EditPrefix, &QLineEdit::textChanged, this, [this] { EditPrefixChanged(); });
    connect(EditName, &QLineEdit::textChanged, this, [this] { EditNameChanged(); });
    // Enter in these edits is caught by this class's eventFilter.
    EditPrefix->installEventFilter(this);
    EditName->installEventFilter(this);
}

TFormPhonePrefixList::~TFormPhonePrefixList() {
    // The base destructor then checks its own slot, which does not point here.
    if (Windows && Windows->FormPhonePrefixList == this) Windows->FormPhonePrefixList = nullptr;
}

void TFormPhonePrefixList::SetModel(VPhoneXList* list, VPXL2TListView* binding) {
    if (!Model && !list && !binding) return;
    // Name and prefix are emptied quietly so their handlers do not write into the outgoing model.
    Quiet = true;
    EditName->clear();
    EditPrefix->clear();
    Quiet = false;
    TFormPhoneList::SetModel(list, binding);
}

bool TFormPhonePrefixList::StoreNumber(int index, const std::string& text) {
    auto* list = dynamic_cast<VPhonePrefixList*>(Model);
    // Stores only into a VPhonePrefixList; anything else gives false.
    return list && list->SetNumber(index, text);
}

void TFormPhonePrefixList::StoreRow(int index, const std::vector<std::string>& row) {
    // All three fields are stored, so Move carries name and prefix in the model too.
    auto* list = dynamic_cast<VPhonePrefixList*>(Model);
    if (!list) return;
    list->SetNumber(index, row[0]);
    list->SetName(index, row[1]);
    list->SetPrefix(index, row[2]);
}

void TFormPhonePrefixList::DeleteEntry(int index) {
    if (auto* list = dynamic_cast<VPhonePrefixList*>(Model)) list->DeleteEntry(index);
}

void TFormPhonePrefixList::NewItemFields(QTreeWidgetItem* item) {
    item->setText(1, QString());
    // A new row takes the prefix now in the edit, so consecutive entries share it; it is also
    // written to the model at the row's index.
    item->setText(2, EditPrefix->text());
    if (auto* list = dynamic_cast<VPhonePrefixList*>(Model)) {
        list->SetPrefix(ListView1->indexOfTopLevelItem(item), FromQString(EditPrefix->text()));
    }
}

void TFormPhonePrefixList::SelectionShown(QTreeWidgetItem* single) {
    Quiet = true;
    // No single selected row empties both edits.
    EditName->setText(single ? single->text(1) : QString());
    EditPrefix->setText(single ? single->text(2) : QString());
    Quiet = false;
}

void TFormPhonePrefixList::PastedFields(int index, const std::string& name, const std::string& prefix) {
    auto* list = dynamic_cast<VPhonePrefixList*>(Model);
    if (!list) return;
    // Called after the number has made the entry at `index`.
    list->SetPrefix(index, prefix);
    list->SetName(index, name);
}

// While the prefix edit has focus, typed characters do not start a new number.
bool TFormPhonePrefixList::ListKeysActive() const { return QApplication::focusWidget() != EditPrefix; }

void TFormPhonePrefixList::EditPrefixChanged() {
    auto* list = dynamic_cast<VPhonePrefixList*>(Model);
    if (Quiet || !list) return;
    const std::string prefix = FromQString(EditPrefix->text());
    const QList<QTreeWidgetItem*> selected = ListView1->selectedItems();
    // With none or one row selected the prefix goes to the edit's target row, prepared if there is
    // none.
    if (selected.size() <= 1) {
        if (EditPos == -1) PrepareEditItem();
        list->SetPrefix(EditPos, prefix);
        SetItemText(EditPos, 2, prefix);
        return;
    }
    // With several rows selected every one gets the same prefix.
    for (QTreeWidgetItem* item : selected) {
        const int index = ListView1->indexOfTopLevelItem(item);
        list->SetPrefix(index, prefix);
        item->setText(2, EditPrefix->text());
    }
}

void TFormPhonePrefixList::EditNameChanged() {
    auto* list = dynamic_cast<VPhonePrefixList*>(Model);
    if (Quiet || !list || !EditName->isEnabled()) return;
    // With nothing selected the target row is selected, so the loop below writes to it.
    if (SelectedCount() == 0) {
        if (EditPos == -1) PrepareEditItem();
        if (QTreeWidgetItem* item = ListView1->topLevelItem(EditPos)) item->setSelected(true);
    }
    const std::string name = FromQString(EditName->text());
    // Every selected row gets the name, in model and view.
    for (QTreeWidgetItem* item : ListView1->selectedItems()) {
        list->SetName(ListView1->indexOfTopLevelItem(item), name);
        item->setText(1, EditName->text());
    }
}

bool TFormPhonePrefixList::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == EditPrefix || watched == EditName) && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Enter in the name or prefix edit moves to a fresh blank row and the number edit; the
        // prefix edit keeps its text for the new row.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            PrepareEditItem();
            Quiet = true;
            // Emptied quietly so the blank row is not written.
            EditPhone->clear();
            Quiet = false;
            EditPhone->setFocus();
            return true;
        }
    }
    // Everything else, including the number edit and list keys, goes to the base filter.
    return TFormPhoneList::eventFilter(watched, event);
}

}  // namespace qv
