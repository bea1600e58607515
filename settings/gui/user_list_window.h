// The window that chooses the users an event notifies: all global users in
// one tree (editable), the users of one selection in another, buttons that
// move users between them, and copy and paste of selection lines. One window
// for the whole program; the selection's editor binding moves it from
// selection to selection and supplies the trees' texts.
#pragma once

#include <QAbstractTableModel>
#include <QWidget>

#include <functional>
#include <string>
#include <string_view>

#include "core/gui/header_texts.h"
#include "settings/list_windows.h"

class QLabel;
class QPushButton;
class QTreeView;

namespace qv {

class IMessageBox;

// Rows whose texts come from handlers; none shows empty cells.
class TUserTreeModel : public QAbstractTableModel {
public:
    using TGetText = std::function<std::string(int row, int column)>;
    using TNewText = std::function<void(int row, int column, std::string_view text)>;

    TUserTreeModel(QStringList headers, QObject* parent) : QAbstractTableModel(parent), headers_(std::move(headers)) {}
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    void SetRowCount(int rows);
    void SetHandlers(TGetText getText, TNewText newText);

private:
    THeaderTexts headers_;
    int rows_ = 0;
    TGetText getText_;
    TNewText newText_;
};

class TFormUserList : public QWidget, public IUserListWindow {
public:
    // `windows` (when given) holds the single instance, cleared when the
    // window goes; `messages` shows the error of copy and paste without a
    // selection.
    TFormUserList(TListWindows* windows, IMessageBox* messages, QWidget* parent = nullptr);
    ~TFormUserList() override;

    VUserList* GetModel() const override { return Selection; }
    void SetModel(VUserList* selection, VUserList2VTV* binding) override;
    void ShowCounts(int globalUsers, int selectedUsers) override;
    void SetCaption(const std::string& caption) override;
    void UpdateCaption() override;
    void SetOwner(TListOwnerNotify notify) override;
    void ShowWindow() override;

    // Starts editing `node` of VST in `column` once the event loop runs.
    void PostEdit(int node, int column);

    QTreeView* VST;
    QTreeView* VST2;
    QLabel* LabelGlobalUList;
    QLabel* LabelUList;
    QLabel* Image8;
    QPushButton* BtnAddAll;
    QPushButton* BtnAddSel;
    QPushButton* BtnRemSel;
    QPushButton* BtnRemAll;
    QPushButton* BtnAdd;
    QPushButton* BtnRem;
    QPushButton* BtnEdit;
    QPushButton* BtnCopy;
    QPushButton* BtnPaste;
    QPushButton* BtnOk;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void AddAll();
    void AddSelected();
    void RemoveSelected();
    void RemoveAll();
    void AddGlobal();
    void RemoveGlobal();
    void EditFocused();
    void StartEdit(int node, int column);
    void Copy();
    void Paste();
    void UpdateButtons();
    bool CheckSelection();

    TListWindows* Windows;
    IMessageBox* Messages;
    TUserTreeModel* GlobalModel;
    TUserTreeModel* SelectedModel;
    VUserList* Selection = nullptr;
    VUserList2VTV* Binding = nullptr;
    // The binding the window is telling Attach(false): its call back into
    // SetModel changes nothing more.
    VUserList2VTV* Telling = nullptr;
    // Set while the window, having moved on, tells the previous binding.
    bool MovingOn = false;
    TListOwnerNotify Owner;
};

}  // namespace qv
