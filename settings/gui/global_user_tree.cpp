/*
 * Shows a VGlobalUserList in a QTreeView through a table model, and edits its cells with one
 * QLineEdit that the cell editor places over the cell. The binding owns the edit, the model and
 * the cell editor. BindTree attaches a tree and its add, delete and edit buttons, keeping every
 * connection so that Unbind can cut them, and installs a filter that turns Insert into an add.
 * Each keystroke is written into the list at once. The model keeps no copy of the users: each
 * Reload resets it, so the tree reads the list afresh.
 */
#include "settings/gui/global_user_tree.h"

#include <QAbstractButton>
#include <QEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTreeView>

#include "core/gui/qt_text.h"
#include "settings/gui/control_adapters.h"
#include "settings/list_texts.h"

namespace qv {
namespace {

constexpr int kColumns = 4;
// Code cells; names and prefixes are held to what a table entry can store.
constexpr int kShortCell = 20;
// Phone cells: 20 digits with the blanks and separators people type.
constexpr int kPhoneCell = 40;

int CellMaxLength(int column) {
    switch (UserFieldOfColumn(column)) {
        case ufPhone: return kPhoneCell;
        case ufCode: return kShortCell;
        default: return static_cast<int>(kMaxUserTextBytes);
    }
}

// Insert in the tree adds a user.
class TInsertFilter : public QObject {
public:
    TInsertFilter(QObject* parent, std::function<void()> insert) : QObject(parent), insert_(std::move(insert)) {}
    // Only the Insert press is consumed; every other event goes on to the tree.
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Insert) return false;
        insert_();
        return true;
    }

private:
    std::function<void()> insert_;
};

}  // namespace

// --- model ------------------------------------------------------------------

int TGlobalUserModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : list_.UserCount(); }

int TGlobalUserModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

QVariant TGlobalUserModel::data(const QModelIndex& index, int role) const {
    // Display and edit roles give the same stored text; other roles return an empty value, so the
    // view uses its defaults.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    return ToQString(list_.Text(index.row(), UserFieldOfColumn(index.column())));
}

void TGlobalUserModel::Reload() {
    // Nothing happens between begin and end because the list has already changed; the reset makes
    // the view drop its rows, selection and current index and query rowCount and data again.
    beginResetModel();
    endResetModel();
}

// Repaints all four cells of one row, e.g. row 3 as (3,0) through (3,3).
void TGlobalUserModel::RowChanged(int row) { emit dataChanged(index(row, 0), index(row, kColumns - 1)); }

// --- stand-in cell editor ---------------------------------------------------

void TLineEditCellEditor::SetMinimalistic(bool minimalistic) {
    if (edit_) edit_->setFrame(!minimalistic);
}

void TLineEditCellEditor::SetEditor(QLineEdit* edit) { edit_ = edit; }

void TLineEditCellEditor::BeginEdit(QAbstractItemView* view, const QModelIndex& index, const QString& cellText) {
    if (!edit_ || !view) return;
    // visualRect is in viewport coordinates, so the edit must be a child of the viewport to sit
    // exactly over the cell.
    edit_->setParent(view->viewport());
    edit_->setGeometry(view->visualRect(index));
    edit_->setText(cellText);
    edit_->show();
    edit_->setFocus();
}

// --- tree binding -----------------------------------------------------------

VGlobalUserList2VTV::VGlobalUserList2VTV(VGlobalUserList* list, std::unique_ptr<ICellEditor> editor)
    : VSetting(list),
      list_(list),
      editor_(editor ? std::move(editor) : std::make_unique<TLineEditCellEditor>()),
      edit_(new QLineEdit),
      model_(std::make_unique<TGlobalUserModel>(*list)) {
    // Hidden and parentless until a cell edit starts.
    edit_->hide();
    editor_->SetEditor(edit_);
    editor_->SetMinimalistic(true);
    // Through the adapter, changes of the edit reach EditChanged and its keys reach EditKey.
    editAdapter_ = EditOf(edit_);
    TControlEvents events;
    events.OnChange = [this] { EditChanged(); };
    events.OnKey = [this](int key) { return EditKey(key); };
    editAdapter_->Connect(std::move(events));
}

VGlobalUserList2VTV::~VGlobalUserList2VTV() {
    Unbind();
    editAdapter_.reset();
    // Unbind took it back from a tree still there.
    if (edit_ && !edit_->parent()) delete edit_.data();
}

void VGlobalUserList2VTV::Unbind() {
    // The connections go first, so no signal reaches the binding while it lets go of the tree.
    for (const QMetaObject::Connection& c : connections_) QObject::disconnect(c);
    connections_.clear();
    if (tree_) {
        // The edit is taken back only from this tree's viewport, so that the tree, when it is
        // deleted, does not take it along.
        if (edit_ && edit_->parent() == tree_->viewport()) {
            edit_->hide();
            edit_->setParent(nullptr);
        }
        if (insertFilter_) {
            // The filter is a child of the tree; the QPointer is null if the tree already deleted
            // it.
            tree_->removeEventFilter(insertFilter_);
            delete insertFilter_.data();
        }
        // Detached so that the tree no longer reads a model the binding owns.
        tree_->setModel(nullptr);
        tree_->viewport()->update();
    }
    for (QAbstractButton* b : {add_.data(), delete_.data(), editButton_.data()}) {
        if (b) b->setEnabled(false);
    }
    tree_ = nullptr;
    add_ = delete_ = editButton_ = nullptr;
}

void VGlobalUserList2VTV::BindTree(QTreeView* tree, QAbstractButton* addButton, QAbstractButton* deleteButton,
                                   QAbstractButton* editButton) {
    // A second BindTree first cuts everything the first one made.
    Unbind();
    tree_ = tree;
    add_ = addButton;
    delete_ = deleteButton;
    editButton_ = editButton;
    if (tree_) {
        // setModel gives the tree a new selection model, so the connections to it below must come
        // after.
        tree_->setModel(model_.get());
        tree_->setRootIsDecorated(false);
        tree_->setSelectionMode(QAbstractItemView::ExtendedSelection);
        // The view's own editing is off; a double click goes to StartEdit instead.
        tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        model_->Reload();
        connections_ << QObject::connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged,
                                         [this] { UpdateButtons(); });
        connections_ << QObject::connect(tree_->selectionModel(), &QItemSelectionModel::selectionChanged,
                                         [this] { UpdateButtons(); });
        connections_ << QObject::connect(tree_, &QAbstractItemView::doubleClicked,
                                         [this](const QModelIndex& index) { StartEdit(index.row(), index.column()); });
        insertFilter_ = new TInsertFilter(tree_, [this] { AddClick(); });
        tree_->installEventFilter(insertFilter_);
    }
    if (add_) connections_ << QObject::connect(add_, &QAbstractButton::clicked, [this] { AddClick(); });
    if (delete_) connections_ << QObject::connect(delete_, &QAbstractButton::clicked, [this] { DeleteClick(); });
    if (editButton_) connections_ << QObject::connect(editButton_, &QAbstractButton::clicked, [this] { EditClick(); });
    UpdateButtons();
}

void VGlobalUserList2VTV::UpdateButtons() {
    const bool focused = tree_ && tree_->currentIndex().isValid();
    const auto selected = tree_ && tree_->selectionModel() ? tree_->selectionModel()->selectedRows().size() : 0;
    // Add stays enabled while the list holds fewer than kMaxGlobalUsers users.
    if (add_) add_->setEnabled(list_->UserCount() < kMaxGlobalUsers);
    // With a current row and one selected row, delete and edit are both on; with two selected
    // rows, edit goes off and delete stays on.
    if (delete_) delete_->setEnabled(focused || selected > 0);
    if (editButton_) editButton_->setEnabled(focused && selected == 1);
}

bool VGlobalUserList2VTV::UpdateView() {
    if (!tree_) return false;
    const QModelIndex current = tree_->currentIndex();
    model_->Reload();
    // The reset dropped the current index; it comes back only while its row still exists, so after
    // the last row is deleted none is set.
    if (current.isValid() && current.row() < list_->UserCount()) tree_->setCurrentIndex(model_->index(current.row(), current.column()));
    UpdateButtons();
    return true;
}

void VGlobalUserList2VTV::AddClick() {
    // When the list refuses a new user, nothing changes.
    if (!list_->AddNewUser()) return;
    if (!tree_) return;
    model_->Reload();
    // The new user is the last row: with 5 users, row 4 is selected and its column 0 opens for
    // editing.
    const int last = list_->UserCount() - 1;
    tree_->clearSelection();
    tree_->setCurrentIndex(model_->index(last, 0));
    tree_->selectionModel()->select(model_->index(last, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    UpdateButtons();
    StartEdit(last, 0);
}

void VGlobalUserList2VTV::DeleteClick() {
    if (!tree_ || !tree_->currentIndex().isValid()) return;
    // The edit is hidden first, so it does not stay over the cell of a row that is about to go.
    EndEdit();
    list_->DeleteUser(tree_->currentIndex().row());
    model_->Reload();
    UpdateButtons();
}

void VGlobalUserList2VTV::EditClick() {
    if (!tree_ || !tree_->currentIndex().isValid()) return;
    StartEdit(tree_->currentIndex().row(), tree_->currentIndex().column());
}

void VGlobalUserList2VTV::StartEdit(int row, int column) {
    if (!tree_ || !edit_ || !list_->IsUser(row) || column < 0 || column >= kColumns) return;
    editRow_ = row;
    editColumn_ = column;
    const QModelIndex index = model_->index(row, column);
    tree_->setCurrentIndex(index);
    // Setting the text in BeginEdit fires a change; writing_ makes EditChanged ignore it,
    // otherwise opening a cell would write its own text back into the list.
    writing_ = true;
    edit_->setMaxLength(CellMaxLength(column));
    // A cell left red by a refused phone opens black again.
    if (editAdapter_) editAdapter_->SetFontColor(ColorBlack);
    editor_->BeginEdit(tree_, index, ToQString(list_->Text(row, UserFieldOfColumn(column))));
    writing_ = false;
}

void VGlobalUserList2VTV::EditChanged() {
    // After EndEdit the row is -1, so IsUser is false and changes of the hidden edit are ignored.
    if (writing_ || !edit_ || !list_->IsUser(editRow_)) return;
    // The table follows the typing; a phone that stands for no number is
    // red and leaves the stored one.
    const bool taken = list_->SetCurrentText(editRow_, UserFieldOfColumn(editColumn_), FromQString(edit_->text()));
    // SetCurrentText returns false when it does not take the text; the edit then turns red.
    if (editAdapter_) editAdapter_->SetFontColor(taken ? ColorBlack : ColorRed);
    model_->RowChanged(editRow_);
}

bool VGlobalUserList2VTV::PhoneRefused() {
    if (!edit_ || UserFieldOfColumn(editColumn_) != ufPhone) return false;
    const std::string typed = FromQString(edit_->text());
    // A phone that normalises is accepted and the key goes on to the commit.
    if (VGlobalUserList::NormalisePhone(typed)) return false;
    if (const VSettingTop* top = list_->GetTop()) top->Services().Messages.ShowWarning(PhoneNotStoredText(*list_, typed));
    return true;
}

void VGlobalUserList2VTV::EndEdit() {
    if (edit_) edit_->hide();
    editRow_ = editColumn_ = -1;
    if (tree_) tree_->setFocus();
}

bool VGlobalUserList2VTV::EditKey(int key) {
    if (key == KeyEnter || key == KeyTab) {
        // The edit stays on a phone that cannot be stored, red.
        if (PhoneRefused()) return true;
        // Row and column are held before the move: column 3 (the last) ends the edit, while
        // columns 0 to 2 open the next column of the same row.
        const int row = editRow_, column = editColumn_;
        list_->RequestCommit();
        if (column >= kColumns - 1) {
            EndEdit();
        } else {
            StartEdit(row, column + 1);
        }
        return true;
    }
    if (key == KeyEscape) {
        // The edit ends first, so the row is -1 and the reverted values are not written back
        // through EditChanged; the reload then shows them.
        EndEdit();
        list_->RequestRevert();
        model_->Reload();
        return true;
    }
    // Any other key is left to the edit.
    return false;
}

}  // namespace qv
