// The global user list edited in a tree on the device frame: four columns
// (name, phone, code, prefix), one row per user, edited in place through the
// cell editor (a QLineEdit stand-in serves until the custom controls bring
// theirs). Enter or Tab commits and moves to the next column, Escape
// reverts; the add button (and Insert) appends a user and starts editing
// its name.
#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QMetaObject>
#include <QPointer>

#include <memory>

#include "settings/controls.h"
#include "settings/global_users.h"
#include "settings/gui/cell_editor.h"

class QAbstractButton;
class QLineEdit;
class QTreeView;

namespace qv {

// The users as rows of four columns, in the order of the tree.
class TGlobalUserModel : public QAbstractTableModel {
public:
    explicit TGlobalUserModel(const VGlobalUserList& list) : list_(list) {}
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // The rows follow the list.
    void Reload();
    void RowChanged(int row);

private:
    const VGlobalUserList& list_;
};

// The cell editor until the custom controls bring theirs: the edit shown
// over the cell.
class TLineEditCellEditor : public ICellEditor {
public:
    void SetMinimalistic(bool minimalistic) override;
    void SetEditor(QLineEdit* edit) override;
    void BeginEdit(QAbstractItemView* view, const QModelIndex& index, const QString& cellText) override;

private:
    QPointer<QLineEdit> edit_;
};

class VGlobalUserList2VTV : public VSetting {
public:
    // Owned by the list (VGlobalUserList::MakeBinding); without an editor
    // it makes the stand-in.
    explicit VGlobalUserList2VTV(VGlobalUserList* list, std::unique_ptr<ICellEditor> editor = nullptr);
    ~VGlobalUserList2VTV() override;

    // The tree and buttons bound so far let go; absent ones stay unbound.
    void BindTree(QTreeView* tree, QAbstractButton* addButton, QAbstractButton* deleteButton,
                  QAbstractButton* editButton);

    void AddClick();
    void DeleteClick();
    void EditClick();
    // Editing of a cell starts: the edit takes its text, limited to 40
    // characters in the phone column (20 digits with blanks and
    // separators), 20 in the code column and 254 bytes elsewhere.
    void StartEdit(int row, int column);
    QLineEdit* Edit() const { return edit_; }
    TGlobalUserModel* Model() const { return model_.get(); }

    bool UpdateView() override;

private:
    void Unbind() override;
    void UpdateButtons();
    void EditChanged();
    bool EditKey(int key);
    // Whether the edit holds a phone that stands for no number; the user is
    // told so.
    bool PhoneRefused();
    void EndEdit();

    VGlobalUserList* list_;
    std::unique_ptr<ICellEditor> editor_;
    // Parentless while no tree shows it; a tree that goes takes it along.
    QPointer<QLineEdit> edit_;
    TControlPtr<ITextControl> editAdapter_;
    std::unique_ptr<TGlobalUserModel> model_;
    QPointer<QTreeView> tree_;
    // Insert in the tree adds a user; it goes with the tree.
    QPointer<QObject> insertFilter_;
    QPointer<QAbstractButton> add_, delete_, editButton_;
    QList<QMetaObject::Connection> connections_;
    int editRow_ = -1;
    int editColumn_ = -1;
    bool writing_ = false;
};

}  // namespace qv
