// The user table: the global user list bound to a tree of four editable
// columns (phone, name, code, prefix), buttons that add, delete, edit and
// move users, an in-place cell editor and, on QVA7, a second tree that shows
// and switches the focused user's read and change rights.
//
// The binding is a view of the list (made with `list.MakeView<VQV6mgul2VT>`
// and owned by it): the list passes it every operation and refresh. It holds
// no value of its own; edits go straight into the list's users, and the end
// of a cell edit, a move and a confirmed deletion commit the whole
// configuration.
//
// A code shows masked in its cell ("********", empty stays empty); the
// editor edits the real one.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "devices/qv6/global_user_list.h"
#include "settings/controls.h"
#include "settings/setting.h"

namespace qv {

// The columns of the user table.
enum TUserTableColumn : int { utcPhone = 0, utcName = 1, utcCode = 2, utcPrefix = 3 };
inline constexpr int kUserTableColumns = 4;
// What a non-empty code shows as, whatever its length.
inline constexpr char kMaskedCode[] = "********";

// The rights tree's columns and pictures.
inline constexpr int kRightsReadColumn = 1;
inline constexpr int kRightsChangeColumn = 2;
// Pictures of a read or change right set in none, all or some of the items,
// drawn with themes; without themes the same roles are 24, 25 and 26.
inline constexpr int kRightsPictureNone = 21;
inline constexpr int kRightsPictureAll = 22;
inline constexpr int kRightsPictureMixed = 23;
inline constexpr int kRightsPictureUnthemed = 3;  // what the unthemed ones add

// The editor's length limit by column (0: none).
int UserCellMaxLength(int column);
// What storing `text` into the column keeps: the phone without blanks and
// separators, normalised by the phone codec (a phone that stands for no
// number is never stored: the table keeps the one before), the name cut to
// 254, the code cut to 20 and folded, the prefix cut to 254 and folded.
std::string UserCellStored(int column, const std::string& text);
// Whether storing the column's value loses something: a phone the codec
// cannot store (an empty one included), a name longer than 254, a code or
// prefix that is cut or folded.
bool UserCellLoses(int column, const std::string& text);

class VQV6mgul2VT : public VSetting {
public:
    // Owned by the list; `notified` (a subset, an action's list, or none) is
    // told of every change besides the list.
    VQV6mgul2VT(VMostGlobalUserList* list, VSetting* notified);
    ~VQV6mgul2VT() override;

    // Lets the table, buttons and editor bound before go (none unbinds) and
    // takes these; each may be none. Then the buttons' states, the focus
    // handling and the rows are brought up to date.
    void BindTable(TControlPtr<ITreeControl> table, TControlPtr<IButtonControl> add,
                   TControlPtr<IButtonControl> del, TControlPtr<IButtonControl> edit,
                   TControlPtr<IButtonControl> up, TControlPtr<IButtonControl> down);
    // The rights tree (QVA7) and two optional check boxes of the focused
    // item's rights; a tree bound before keeps no rows.
    void BindRights(TControlPtr<ITreeControl> tree, TControlPtr<ICheckControl> read = nullptr,
                    TControlPtr<ICheckControl> change = nullptr);

    VMostGlobalUserList* GetList() const { return List; }
    VSetting* GetNotified() const { return Notified; }
    ITreeControl* GetTable() const { return Table.get(); }
    ITreeControl* GetRightsTree() const { return Rights.get(); }

    virtual void RefreshTree();
    // The selection window appends the user under the mouse.
    virtual void TableDblClick(TTreeNode node);
    // The table's selection changed: buttons and the rights tree follow.
    virtual void TableChange();
    virtual void RightsChange();

    // Appends "N<index>" with the default code and all rights, and edits its
    // phone.
    void AddUser();
    void EditFocused();
    // Deletes the selected users, then asks; No brings them back with every
    // reference to them.
    void DeleteSelected();
    // Moves each block of selected rows one row up (down), with the
    // references to the users in it; rows already at the top (bottom) stay.
    void MoveUp();
    void MoveDown();

    // The cell rules (for tests and the selection window's hint).
    std::string CellText(int row, int column) const;
    TColor CellColor(int row, int column) const;
    void NewText(int row, int column, const std::string& text);
    // The rights tree's picture of a cell; -1 for none.
    int RightsImage(TTreeNode node, int column) const;
    void RightsClick(TTreeNode node, int column);

    void Changed(VSetting* sender) override;
    void Refresh() override;
    bool IsModified() const override { return false; }
    bool Commit() override { return false; }
    bool Revert() override { return false; }

protected:
    // The button's click runs `click`.
    static void HookClick(IButtonControl* button, std::function<void()> click);
    // The user whose rights the rights tree shows: the focused row.
    int RightsUser() const;
    VMostGlobalUserList* List;
    VSetting* Notified;

private:
    void HookTable();
    void HookRights();
    void TableFocusChanged();
    bool TableKey(int key);
    bool CreateEditor(TTreeNode node, int column, TCellEdit& edit);
    TColor EditChange(TTreeNode node, int column, const std::string& text);
    bool EditKey(TTreeNode node, int column, int key);
    void EditEnded(bool cancelled);
    // Tells the user of a phone typed into the open edit that stands for no
    // number (once for each such text); whether there is one.
    bool TellRefusedPhone();
    void FillRights();
    void Move(bool up);
    std::string RightsText(TTreeNode node, int column) const;
    // The focused user's group of a rights cell that shows a right; none
    // for another cell.
    std::vector<std::uint8_t>* RightsGroup(TTreeNode node, int column) const;

    TControlPtr<ITreeControl> Table;
    TControlPtr<IButtonControl> AddBtn, DelBtn, EditBtn, UpBtn, DownBtn;
    TControlPtr<ITreeControl> Rights;
    TControlPtr<ICheckControl> ReadCheck, ChangeCheck;
    // Nonzero while the binding itself updates the rights pane.
    int UpdateCounter = 0;
    // The phone text of the open edit that was not stored, and the last one
    // the user was told of.
    std::string RefusedPhone;
    std::string ToldPhone;
    // The refused phone an edit opens again on.
    std::string ReopenedPhone;
};

}  // namespace qv
