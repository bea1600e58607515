/*
 * Implements the user-list window and the table model behind both of its trees. Each
 * TUserTreeModel holds only a row count and two handlers. SetModel points the handlers at the
 * binding: VST gets texts and edits, and VST2 gets texts only. ShowCounts sets the row counts, and
 * the views then ask the binding for every cell through data(). The buttons, the double click and
 * paste act on the attached VUserList. The rows change only when ShowCounts is called again.
 * Telling and MovingOn guard SetModel and closeEvent against the nested SetModel call that a
 * binding's Attach(false) makes.
 */
#include "settings/gui/user_list_window.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

#include "core/gui/qt_text.h"
#include "core/message_box.h"
#include "settings/global_users.h"
#include "settings/gui/list_window_parts.h"
#include "settings/gui/tree_control.h"
#include "settings/gui/window_owner.h"
#include "settings/user_lists.h"

namespace qv {
namespace {

// A flat list with no root decoration and multi-row selection. The model stays the window's: the
// view is only given it.
QTreeView* MakeTree(QWidget* parent, const char* name, TUserTreeModel* model) {
    auto* tree = new QTreeView(parent);
    tree->setObjectName(QString::fromLatin1(name));
    tree->setRootIsDecorated(false);
    tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tree->setModel(model);
    return tree;
}

// The selected rows of a tree, in order.
std::vector<int> SelectedRows(const QTreeView* tree) {
    std::vector<int> rows;
    // selectedIndexes returns one index per selected cell, not per row. In VST2, which selects
    // whole rows, each row comes twice, once for each of its two columns.
    for (const QModelIndex& index : tree->selectionModel()->selectedIndexes()) rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    // Sorting first lets unique drop every duplicate. Cells of rows 3, 1, 3, 1 become rows 1, 3.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

// The error that CheckSelection shows when copy or paste runs with no selection attached.
constexpr const char* kNoSelection = "Tenhle formulář neměl být vůbec vidět, model=nil.";

}  // namespace

// --- tree model -------------------------------------------------------------

int TUserTreeModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

// A flat table: only the invisible root has children. The column count is the number of header
// texts the model was built with.
int TUserTreeModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(headers_.Count());
}

QVariant TUserTreeModel::data(const QModelIndex& index, int role) const {
    // The edit role is answered too, so an editor opens with the cell's current text. Without a
    // getter every cell is an empty string, which is the state after SetHandlers(nullptr, ...).
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    return getText_ ? ToQString(getText_(index.row(), index.column())) : QString();
}

QVariant TUserTreeModel::headerData(int section, Qt::Orientation orientation, int role) const {
    return headers_.Data(section, orientation, role);
}

// headerDataChanged is emitted only when headers_ took the value, so views repaint a caption only
// then.
bool TUserTreeModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) {
    if (!headers_.SetData(section, orientation, value, role)) return false;
    emit headerDataChanged(orientation, section, section);
    return true;
}

// A cell is editable exactly while a new-text handler is set. VST2 is given none and never edits,
// and VST stops editing once its binding is detached.
Qt::ItemFlags TUserTreeModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (newText_) flags |= Qt::ItemIsEditable;
    return flags;
}

bool TUserTreeModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole || !newText_) return false;
    // The handler refreshes the rows (through the window's counts).
    const TNewText handler = newText_;
    handler(index.row(), index.column(), FromQString(value.toString()));
    return true;
}

// Negative counts clamp to 0. The binding supplies only a count, so this is a full reset, not row
// inserts, and views lose their current cell and selection each time.
void TUserTreeModel::SetRowCount(int rows) {
    beginResetModel();
    rows_ = std::max(rows, 0);
    endResetModel();
}

// Both handlers change under one reset. Clearing the getter also drops the rows, so a detached
// model shows nothing until a new binding gives counts.
void TUserTreeModel::SetHandlers(TGetText getText, TNewText newText) {
    beginResetModel();
    getText_ = std::move(getText);
    newText_ = std::move(newText);
    if (!getText_) rows_ = 0;
    endResetModel();
}

// --- the window -------------------------------------------------------------

TFormUserList::TFormUserList(TListWindows* windows, IMessageBox* messages, QWidget* parent)
    : QWidget(parent, kListWindowFlags),
      Windows(windows),
      Messages(messages) {
    setObjectName(QStringLiteral("FormUserList"));
    setMinimumSize(356, 240);
    // VST shows four columns for every global user and VST2 two columns for the selected ones.
    // Both models start with no rows and no handlers.
    GlobalModel = new TUserTreeModel({Czech("Jméno"), Czech("Tel. číslo"), Czech("Heslo"), Czech("Prefix")}, this);
    SelectedModel = new TUserTreeModel({Czech("Jméno"), Czech("Tel. číslo")}, this);
    VST = MakeTree(this, "VST", GlobalModel);
    // VST edits only on the edit key or through Edit. A double click adds the user to the
    // selection instead (see below).
    VST->setEditTriggers(QAbstractItemView::EditKeyPressed);
    KeepColumnsInView(VST);
    VST2 = MakeTree(this, "VST2", SelectedModel);
    VST2->setSelectionBehavior(QAbstractItemView::SelectRows);
    // VST2 is read-only and selects whole rows, which is what Copy and RemoveSelected work on.
    VST2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LabelGlobalUList = new QLabel(QStringLiteral("User accounts:"), this);
    LabelGlobalUList->setObjectName(QStringLiteral("LabelGlobalUList"));
    LabelUList = new QLabel(QStringLiteral("Selected accounts:"), this);
    LabelUList->setObjectName(QStringLiteral("LabelUList"));
    Image8 = new QLabel(this);
    Image8->setObjectName(QStringLiteral("Image8"));
    BtnAddAll = MakeNamedButton(this, "BtnAddAll", ">>");
    BtnAddSel = MakeNamedButton(this, "BtnAddSel", "->");
    BtnRemSel = MakeNamedButton(this, "BtnRemSel", "<-");
    BtnRemAll = MakeNamedButton(this, "BtnRemAll", "<<");
    BtnAdd = MakeNamedButton(this, "BtnAdd", "Přidat");
    BtnRem = MakeNamedButton(this, "BtnRem", "Odebrat");
    BtnEdit = MakeNamedButton(this, "BtnEdit", "Upravit");
    BtnCopy = MakeNamedButton(this, "BtnCopy", "Kopírovat");
    BtnPaste = MakeNamedButton(this, "BtnPaste", "Vložit");
    BtnOk = MakeNamedButton(this, "BtnOk", "OK");
    // These stay disabled until UpdateButtons finds a current VST cell (Edit) or a VST2 selection
    // (Copy).
    BtnEdit->setEnabled(false);
    BtnCopy->setEnabled(false);

    auto* left = new QVBoxLayout;
    left->addWidget(LabelGlobalUList);
    left->addWidget(VST, 1);
    auto* globalButtons = new QHBoxLayout;
    for (QPushButton* b : {BtnAdd, BtnRem, BtnEdit}) globalButtons->addWidget(b);
    left->addLayout(globalButtons);
    auto* middle = new QVBoxLayout;
    middle->addStretch();
    for (QPushButton* b : {BtnAddAll, BtnAddSel, BtnRemSel, BtnRemAll}) middle->addWidget(b);
    middle->addWidget(Image8);
    middle->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(LabelUList);
    right->addWidget(VST2, 1);
    auto* rightButtons = new QHBoxLayout;
    for (QPushButton* b : {BtnCopy, BtnPaste, BtnOk}) rightButtons->addWidget(b);
    right->addLayout(rightButtons);
    auto* all = new QHBoxLayout(this);
    // The left tree takes 3 parts of the spare width and the right tree 2. The middle column of
    // move buttons keeps its natural width.
    all->addLayout(left, 3);
    all->addLayout(middle);
    all->addLayout(right, 2);

    connect(BtnAddAll, &QPushButton::clicked, this, [this] { AddAll(); });
    connect(BtnAddSel, &QPushButton::clicked, this, [this] { AddSelected(); });
    connect(BtnRemSel, &QPushButton::clicked, this, [this] { RemoveSelected(); });
    connect(BtnRemAll, &QPushButton::clicked, this, [this] { RemoveAll(); });
    connect(BtnAdd, &QPushButton::clicked, this, [this] { AddGlobal(); });
    connect(BtnRem, &QPushButton::clicked, this, [this] { RemoveGlobal(); });
    connect(BtnEdit, &QPushButton::clicked, this, [this] { EditFocused(); });
    connect(BtnCopy, &QPushButton::clicked, this, [this] { Copy(); });
    connect(BtnPaste, &QPushButton::clicked, this, [this] { Paste(); });
    // OK closes the window, and closeEvent then detaches the binding.
    connect(BtnOk, &QPushButton::clicked, this, [this] { close(); });
    connect(VST, &QTreeView::doubleClicked, this, [this](const QModelIndex& index) {
        // Adds the double-clicked global row to the selection. It is ignored while no selection is
        // attached.
        if (Selection && index.isValid()) Selection->AddUser(index.row());
    });
    // A model reset clears the current cell and the selection, so resets also refresh both
    // buttons.
    connect(VST->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { UpdateButtons(); });
    connect(VST2->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { UpdateButtons(); });
    connect(GlobalModel, &QAbstractItemModel::modelReset, this, [this] { UpdateButtons(); });
    connect(SelectedModel, &QAbstractItemModel::modelReset, this, [this] { UpdateButtons(); });
}

TFormUserList::~TFormUserList() {
    // Owner is emptied before SetModel. That call can close the window, and the close runs
    // SetOwner while the window is being destroyed.
    Owner = nullptr;
    // Detaching drops both models' handlers and tells the binding Attach(false). No cell is asked
    // of a binding after this point.
    SetModel(nullptr, nullptr);
    // Clears the single-instance slot only if it still points at this window.
    if (Windows && Windows->FormUserList == this) Windows->FormUserList = nullptr;
    // The controls go after this part of the window: they call it no more.
    for (QObject* control : children()) control->disconnect(this);
    // The selection models are not direct children of the window, so the loop above misses them.
    VST->selectionModel()->disconnect(this);
    VST2->selectionModel()->disconnect(this);
}

void TFormUserList::SetModel(VUserList* selection, VUserList2VTV* binding) {
    // Passing the current pair again changes nothing, so a binding that re-attaches does not cause
    // a detach.
    if (selection == Selection && binding == Binding) return;
    // The binding being told lets go of the window and calls back: the
    // window has already moved on.
    if (MovingOn) return;
    Selection = selection;
    // Leaving a binding: the handlers go first, so the views stop asking the old binding for text.
    // The old binding is then told Attach(false), unless it is the binding whose Attach call is
    // already running.
    if (Binding) {
        VUserList2VTV* old = Binding;
        Binding = nullptr;
        GlobalModel->SetHandlers(nullptr, nullptr);
        SelectedModel->SetHandlers(nullptr, nullptr);
        if (Telling != old) {
            VUserList2VTV* outer = Telling;
            const bool outerMoving = MovingOn;
            // Telling and MovingOn are saved and restored rather than reset, because this can run
            // nested inside the telling that closeEvent does.
            Telling = old;
            MovingOn = true;
            old->Attach(false);
            MovingOn = outerMoving;
            Telling = outer;
        }
        // The close happens while Binding is already null, so closeEvent tells no binding a second
        // time.
        close();
    }
    if (binding) {
        Binding = binding;
        // The lambdas capture the binding, not the window, so every cell request goes straight to
        // the binding. VST2 gets no new-text handler.
        GlobalModel->SetHandlers([binding](int row, int column) { return binding->GlobalTreeGetText(row, column); },
                                 [binding](int row, int column, std::string_view text) {
                                     binding->GlobalTreeNewText(row, column, text);
                                 });
        SelectedModel->SetHandlers(
            [binding](int row, int column) { return binding->SelectionTreeGetText(row, column); }, nullptr);
    }
}

void TFormUserList::ShowCounts(int globalUsers, int selectedUsers) {
    GlobalModel->SetRowCount(globalUsers);
    SelectedModel->SetRowCount(selectedUsers);
}

void TFormUserList::SetCaption(const std::string& caption) { setWindowTitle(ToQString(caption)); }

void TFormUserList::UpdateCaption() {
    // The title changes only while both a selection and a binding are attached; otherwise it stays
    // as it was.
    if (Selection && Binding) SetCaption(Binding->GetCaption());
}

void TFormUserList::SetOwner(TListOwnerNotify notify) { PassOwner(Owner, std::move(notify)); }

void TFormUserList::ShowWindow() { ShowOver(this, OpenerWindow()); }

void TFormUserList::closeEvent(QCloseEvent* event) {
    SetOwner(nullptr);
    // A close by the user detaches the binding. Telling is set first, so the binding's nested
    // SetModel call does not tell it again.
    if (Binding && Telling != Binding) {
        VUserList2VTV* outer = Telling;
        Telling = Binding;
        VUserList2VTV* told = Binding;
        told->Attach(false);
        // Attach gave the window no selection; a binding that kept it
        // attached (no window reference) still loses it here.
        if (Binding == told) SetModel(nullptr, nullptr);
        Telling = outer;
    }
    QWidget::closeEvent(event);
}

void TFormUserList::keyPressEvent(QKeyEvent* event) {
    if (!CloseOnEscape(this, event)) QWidget::keyPressEvent(event);
}

void TFormUserList::UpdateButtons() {
    BtnEdit->setEnabled(VST->currentIndex().isValid());
    BtnCopy->setEnabled(VST2->selectionModel()->hasSelection());
}

// --- buttons ----------------------------------------------------------------

void TFormUserList::AddAll() {
    if (!Selection) return;
    // The count is read once, and every global row from 0 to count-1 is added by index.
    const int count = GlobalModel->rowCount();
    for (int user = 0; user < count; ++user) Selection->AddUser(user);
}

void TFormUserList::AddSelected() {
    if (!Selection) return;
    // Rows are added in ascending order, as SelectedRows returns them.
    for (int user : SelectedRows(VST)) Selection->AddUser(user);
}

void TFormUserList::RemoveSelected() {
    if (!Selection) return;
    const std::vector<int> rows = SelectedRows(VST2);
    // Rows are deleted from the highest down, so an index is never shifted by an earlier deletion.
    // Selected rows 1 and 3 delete 3 and then 1. Going upward, deleting 1 first would move the
    // former row 3 to 2.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) Selection->DeleteUser(*it);
}

void TFormUserList::RemoveAll() {
    if (!Selection) return;
    // The same top-down order, over every row of VST2.
    for (int index = SelectedModel->rowCount() - 1; index >= 0; --index) Selection->DeleteUser(index);
}

void TFormUserList::AddGlobal() {
    if (Selection) Selection->AddNewGlobalUser();
}

void TFormUserList::RemoveGlobal() {
    const QModelIndex focused = VST->currentIndex();
    // Acts on the current (focused) row, not on the selection.
    if (Selection && focused.isValid()) Selection->DeleteGlobalUser(focused.row());
}

void TFormUserList::EditFocused() {
    const QModelIndex focused = VST->currentIndex();
    if (focused.isValid()) StartEdit(focused.row(), focused.column());
}

void TFormUserList::PostEdit(int node, int column) {
    // Queued: StartEdit runs from the event loop after the caller returns, and it re-checks the
    // index and the binding at that point. Qt drops the call if the window is destroyed first.
    QMetaObject::invokeMethod(this, [this, node, column] { StartEdit(node, column); }, Qt::QueuedConnection);
}

void TFormUserList::StartEdit(int node, int column) {
    const QModelIndex index = GlobalModel->index(node, column);
    // A row beyond the current count gives an invalid index, so nothing happens.
    if (!index.isValid() || !Binding) return;
    VST->setCurrentIndex(index);
    VST->edit(index);
}

bool TFormUserList::CheckSelection() {
    if (Selection) return true;
    if (Messages) Messages->MessageBox(FromQString(Czech(kNoSelection)), MB_OK | MB_ICONERROR);
    return false;
}

void TFormUserList::Copy() {
    if (!CheckSelection()) return;
    std::string text;
    for (int index : SelectedRows(VST2)) {
        // Each selected VST2 row's line is appended in row order. No separator is added here, so
        // any line ending comes from GetRowText.
        std::string line;
        Selection->GetRowText(index, line);
        text += line;
    }
    QApplication::clipboard()->setText(ToQString(text));
}

void TFormUserList::Paste() {
    if (!CheckSelection()) return;
    const std::string text = FromQString(QApplication::clipboard()->text());
    for (const std::string& whole : SplitClipboardLines(text)) {
        std::string_view line = whole;
        // Three CutAtTab calls take the name, phone and prefix from the start of the line.
        // Whatever is left of the line is the code.
        const std::string name = CutAtTab(line);
        const std::string phone = CutAtTab(line);
        const std::string prefix = CutAtTab(line);
        const std::string code(line);
        // A line naming no user is ignored: pasting never creates users.
        if (const int user = Selection->FindUser(name, phone, prefix, code); user >= 0) Selection->AddUser(user);
    }
}

}  // namespace qv
