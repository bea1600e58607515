/*
 * Binds the global user list to a four-column table control, its add, delete, edit and move
 * buttons, and an optional rights tree with two check boxes. HookTable and HookRights install
 * lambdas that call back into this object, so the controls read cell texts, colours and rights
 * pictures straight from the list's users and write edits straight into them. Every change goes
 * through Changed, which redraws the rows and informs the base setting and the optional notified
 * setting. Edits also mark the list dirty, and the end of an edit, a move or a deletion requests a
 * commit or a revert. The table's selection drives the rest: TableChange sets the button states,
 * refills the rights tree through FillRights and syncs the check boxes through RightsChange, with
 * UpdateCounter muting the control events those updates raise.
 */
#include "devices/qv6/user_table.h"

#include <algorithm>

#include "controls/themes.h"
#include "core/format.h"
#include "core/message_box.h"
#include "devices/qv6/qv6_windows.h"
#include "devices/qv6/user_texts.h"
#include "settings/codecs.h"
#include "settings/list_texts.h"

namespace qv {
namespace {

constexpr int kPhoneMaxLength = 120;
constexpr int kRightsGroupCount = kRightsGroups;

// The phone as the codec stores it (blanks and separators dropped), and
// whether it can store it at all; `refused` for a text that stands for no
// number, which is never taken cut.
std::string NormalisedPhone(const std::string& text, bool& storable, bool* refused = nullptr) {
    // Set by the encoder when the text cannot be taken as a number at all; it is kept apart from
    // an empty result so callers can tell a refused text from an empty one.
    bool error = false;
    const std::vector<std::uint8_t> bytes = EncodeTypedPhone(text, error);
    // Empty bytes also count as not storable, so a phone that encodes to nothing is reported as
    // losing data even without an error.
    storable = !bytes.empty() && !error;
    if (refused) *refused = error;
    // The returned text is decoded back from the encoded bytes, so it is exactly what a later load
    // would show, whether or not it is storable.
    return DecodePhoneSemiOctets(bytes);
}

// A user's field by table column.
std::string& Field(TMostUserFields& user, int column) {
    // Any column outside phone, name and code falls to the prefix, so callers bound the column to
    // 0..kUserTableColumns-1 before calling.
    switch (column) {
        case utcPhone: return user.Phone;
        case utcName: return user.Name;
        case utcCode: return user.Code;
        default: return user.Prefix;
    }
}
const std::string& Field(const TMostUserFields& user, int column) {
    return Field(const_cast<TMostUserFields&>(user), column);
}

// The rights byte of item `item` of group `group`, or none.
std::uint8_t* RightsItem(TMostUserFields& user, int group, int item) {
    // Out-of-range groups or items give null, so callers can loop over a nominal item range and
    // skip what the user's vector lacks.
    if (group < 0 || group >= kRightsGroupCount) return nullptr;
    std::vector<std::uint8_t>& items = user.Rights[static_cast<std::size_t>(group)];
    return item >= 0 && item < static_cast<int>(items.size()) ? &items[static_cast<std::size_t>(item)] : nullptr;
}

// What moves with a row: the four texts and the rights (the deleted flag
// and the committed copies stay).
void TakeFields(TMostUserFields& target, TMostUserFields& source) {
    // Only these five members move, so the deleted flag and the committed copy stay with the row
    // position, not with the user.
    target.Phone = std::move(source.Phone);
    target.Name = std::move(source.Name);
    target.Prefix = std::move(source.Prefix);
    target.Code = std::move(source.Code);
    target.Rights = std::move(source.Rights);
}

// Any column other than the read column yields the change bit, so callers filter the column first.
std::uint8_t ColumnBit(int column) { return column == kRightsReadColumn ? kRightRead : kRightChange; }

// The picture of a right set in all, none or some of the items.
int RightsPicture(bool all, bool none) {
    const int picture = all ? kRightsPictureAll : none ? kRightsPictureNone : kRightsPictureMixed;
    // Example: a group with every item set is 22 when themed and 22+3=25 without themes.
    return ThemesEnabled() ? picture : picture + kRightsPictureUnthemed;
}

}  // namespace

// The name and prefix get 0, so the editor sets no length limit for them.
int UserCellMaxLength(int column) {
    switch (column) {
        case utcPhone: return kPhoneMaxLength;
        case utcCode: return static_cast<int>(kMaxUserCodeBytes);
        default: return 0;
    }
}

// Example: for the name column, a 300-byte text comes back as its first kMaxUserTextBytes bytes,
// cut without regard to multi-byte characters.
std::string UserCellStored(int column, const std::string& text) {
    bool changed = false;
    std::string out;
    switch (column) {
        case utcPhone: {
            bool storable = false;
            return NormalisedPhone(text, storable);
        }
        case utcName: return text.substr(0, kMaxUserTextBytes);
        // LimitUserText writes the kept text into out and reports in changed whether anything was
        // altered.
        case utcCode: LimitUserText(text, kMaxUserCodeBytes, changed, out, true); return out;
        default: LimitUserText(text, kMaxUserTextBytes, changed, out, true); return out;
    }
}

// This mirrors UserCellStored column by column, so a cell is red exactly when storing it would
// differ from what was typed beyond phone normalisation.
bool UserCellLoses(int column, const std::string& text) {
    bool changed = false;
    std::string out;
    switch (column) {
        case utcPhone: {
            bool storable = false;
            NormalisedPhone(text, storable);
            return !storable;
        }
        case utcName: return text.size() > kMaxUserTextBytes;
        case utcCode: LimitUserText(text, kMaxUserCodeBytes, changed, out, true); return changed;
        default: LimitUserText(text, kMaxUserTextBytes, changed, out, true); return changed;
    }
}

// --- construction and binding ----------------------------------------------

VQV6mgul2VT::VQV6mgul2VT(VMostGlobalUserList* list, VSetting* notified)
    : VSetting(list), List(list), Notified(notified) {}

VQV6mgul2VT::~VQV6mgul2VT() {
    // Unbinding disconnects every control this object is hooked to, so no control keeps a lambda
    // that captures this after destruction.
    BindTable(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    BindRights(nullptr);
}

void VQV6mgul2VT::BindTable(TControlPtr<ITreeControl> table, TControlPtr<IButtonControl> add,
                            TControlPtr<IButtonControl> del, TControlPtr<IButtonControl> edit,
                            TControlPtr<IButtonControl> up, TControlPtr<IButtonControl> down) {
    // Only controls still bound to this object are disconnected; one already taken over by another
    // binding is left alone.
    for (IBoundControl* old : std::initializer_list<IBoundControl*>{Table.get(), AddBtn.get(), DelBtn.get(),
                                                                     EditBtn.get(), UpBtn.get(), DownBtn.get()}) {
        if (old && old->IsBoundHere()) old->Disconnect();
    }
    Table = std::move(table);
    AddBtn = std::move(add);
    DelBtn = std::move(del);
    EditBtn = std::move(edit);
    UpBtn = std::move(up);
    DownBtn = std::move(down);
    // HookClick ignores null buttons, so each of these is a no-op for a button that was not
    // supplied.
    HookClick(AddBtn.get(), [this] { AddUser(); });
    HookClick(DelBtn.get(), [this] { DeleteSelected(); });
    HookClick(EditBtn.get(), [this] { EditFocused(); });
    HookClick(UpBtn.get(), [this] { MoveUp(); });
    HookClick(DownBtn.get(), [this] { MoveDown(); });
    HookTable();
    // With nothing bound (as from the destructor) there is no state to refresh, so the button and
    // row updates are skipped.
    if (!Table && !AddBtn && !DelBtn && !EditBtn && !UpBtn && !DownBtn) return;
    // TableChange runs before RefreshTree so the button states and rights pane match the new table
    // before its rows are counted and repainted.
    TableChange();
    TableFocusChanged();
    RefreshTree();
}

void VQV6mgul2VT::HookClick(IButtonControl* button, std::function<void()> click) {
    if (!button) return;
    TControlEvents events;
    events.OnChange = std::move(click);
    button->Connect(std::move(events));
}

void VQV6mgul2VT::HookTable() {
    if (!Table) return;
    TTreeEvents events;
    events.OnGetText = [this](TTreeNode node, int column) { return CellText(node.Row, column); };
    events.OnPaintText = [this](TTreeNode node, int column) { return CellColor(node.Row, column); };
    events.OnNewText = [this](TTreeNode node, int column, const std::string& text) { NewText(node.Row, column, text); };
    // Only existing user rows and the four data columns can be edited; any other cell refuses an
    // editor.
    events.OnEditing = [this](TTreeNode node, int column) {
        return List->IsUser(node.Row) && column >= 0 && column < kUserTableColumns;
    };
    events.OnCreateEditor = [this](TTreeNode node, int column, TCellEdit& edit) {
        return CreateEditor(node, column, edit);
    };
    events.OnEditChange = [this](TTreeNode node, int column, const std::string& text) {
        return EditChange(node, column, text);
    };
    events.OnEditKey = [this](TTreeNode node, int column, int key) { return EditKey(node, column, key); };
    events.OnEditEnd = [this](bool cancelled) { EditEnded(cancelled); };
    events.OnDblClick = [this](TTreeNode node, int /*column*/) { TableDblClick(node); };
    events.OnSelectionChange = [this] { TableChange(); };
    events.OnFocusChange = [this] { TableFocusChanged(); };
    events.OnKeyDown = [this](int key) { return TableKey(key); };
    Table->ConnectTree(std::move(events));
}

void VQV6mgul2VT::BindRights(TControlPtr<ITreeControl> tree, TControlPtr<ICheckControl> read,
                             TControlPtr<ICheckControl> change) {
    // The old tree is emptied as well as disconnected, so it shows no rows of a user it can no
    // longer follow.
    if (Rights && Rights->IsBoundHere()) {
        Rights->Disconnect();
        Rights->SetRowCount(0);
    }
    for (ICheckControl* old : {ReadCheck.get(), ChangeCheck.get()}) {
        if (old && old->IsBoundHere()) old->Disconnect();
    }
    Rights = std::move(tree);
    ReadCheck = std::move(read);
    ChangeCheck = std::move(change);
    HookRights();
    // TableChange fills the new tree and sets the check boxes from the current selection.
    if (Rights || ReadCheck || ChangeCheck) TableChange();
}

void VQV6mgul2VT::HookRights() {
    if (!Rights) return;
    TTreeEvents events;
    events.OnGetText = [this](TTreeNode node, int column) { return RightsText(node, column); };
    events.OnGetImage = [this](TTreeNode node, int column) { return RightsImage(node, column); };
    events.OnClick = [this](TTreeNode node, int column) { RightsClick(node, column); };
    events.OnSelectionChange = [this] {
        // FillRights and RightsChange move the rights selection themselves; the counter stops
        // those moves from re-entering RightsChange.
        if (UpdateCounter == 0) RightsChange();
    };
    Rights->ConnectTree(std::move(events));
    std::vector<std::string> columns;
    // The column headers come from the built-in captions, one per entry of UserRightsColumn.
    for (std::u32string_view caption : UserRightsColumn) columns.push_back(BuiltInText(caption));
    Rights->SetColumnHeaders(columns);
    // The check boxes switch the focused item's rights.
    const auto hookCheck = [this](ICheckControl* check, int column) {
        if (!check) return;
        TControlEvents checkEvents;
        checkEvents.OnChange = [this, check, column] {
            // A nonzero counter means RightsChange itself is setting the box state, which must not
            // be written back into the rights.
            if (UpdateCounter != 0 || !Rights) return;
            const TTreeNode node = Rights->GetFocused();
            const int user = RightsUser();
            if (!List->IsUser(user) || node.IsNone()) return;
            const bool wanted = check->GetState() == ICheckControl::Checked;
            TMostUserFields& fields = List->EditUsers()[static_cast<std::size_t>(user)].Current;
            const std::uint8_t bit = ColumnBit(column);
            // A group node switches every item of the group; an item node switches just that item,
            // so first equals last.
            const int first = node.IsTop() ? 0 : node.Child;
            // The group's nominal item count bounds the loop; RightsItem skips any index the
            // user's vector does not hold.
            const int last = node.IsTop() ? UserRightsGroup[static_cast<std::size_t>(node.Row)].Items - 1 : node.Child;
            for (int item = first; item <= last; ++item) {
                if (std::uint8_t* right = RightsItem(fields, node.Row, item))
                    *right = static_cast<std::uint8_t>(wanted ? (*right | bit) : (*right & ~bit));
            }
            Rights->Repaint();
            Changed(nullptr);
        };
        check->Connect(std::move(checkEvents));
    };
    hookCheck(ReadCheck.get(), kRightsReadColumn);
    hookCheck(ChangeCheck.get(), kRightsChangeColumn);
}

// --- cells ------------------------------------------------------------------

std::string VQV6mgul2VT::CellText(int row, int column) const {
    // Rows that are not users and out-of-range columns show as empty cells.
    if (!List->IsUser(row) || column < 0 || column >= kUserTableColumns) return {};
    const std::string& text = Field(List->Users()[static_cast<std::size_t>(row)].Current, column);
    // Example: code "12" shows as eight asterisks, like code "123456"; the length is never
    // revealed.
    if (column == utcCode && !text.empty()) return kMaskedCode;
    return text;
}

TColor VQV6mgul2VT::CellColor(int row, int column) const {
    if (!List->IsUser(row) || column < 0 || column >= kUserTableColumns) return clNone;
    // The stored value is rechecked on every paint, so a phone or code that would lose data stays
    // red after the edit closes.
    return UserCellLoses(column, Field(List->Users()[static_cast<std::size_t>(row)].Current, column)) ? ColorRed
                                                                                                       : clNone;
}

void VQV6mgul2VT::NewText(int row, int column, const std::string& text) {
    if (!List->IsUser(row) || column < 0 || column >= kUserTableColumns) return;
    TMostGlobalUser& user = List->EditUsers()[static_cast<std::size_t>(row)];
    bool storable = false, refused = false;
    // Only the phone column can be refused, so refused stays false for every other column.
    if (column == utcPhone) NormalisedPhone(text, storable, &refused);
    // A phone that stands for no number leaves the one stored before.
    Field(user.Current, column) = refused ? user.Committed.Phone : UserCellStored(column, text);
    // Each keystroke overwrites this, so it holds the refused text only while the latest typed
    // phone is refused.
    RefusedPhone = refused ? text : std::string();
    Changed(nullptr);
    List->MarkDirty();
}

bool VQV6mgul2VT::TellRefusedPhone() {
    // Returns true for a refused phone even when it was already reported, so callers still treat
    // the edit as blocked.
    if (RefusedPhone.empty() || RefusedPhone == ToldPhone) return !RefusedPhone.empty();
    ToldPhone = RefusedPhone;
    // Without a top setting there is no service to show the warning, but the text still counts as
    // told.
    if (const VSettingTop* top = GetTop()) top->Services().Messages.ShowWarning(PhoneNotStoredText(*this, RefusedPhone));
    return true;
}

bool VQV6mgul2VT::CreateEditor(TTreeNode node, int column, TCellEdit& edit) {
    if (!List->IsUser(node.Row) || column < 0 || column >= kUserTableColumns) return false;
    edit.Text = Field(List->Users()[static_cast<std::size_t>(node.Row)].Current, column);
    // ReopenedPhone is set only while EditKey reopens the editor, so this branch runs only for
    // that reopening.
    if (column == utcPhone && !ReopenedPhone.empty()) {
        // What was typed and refused, which the user was told of.
        edit.Text = ReopenedPhone;
        // Both are set so the reopened edit starts blocked on Enter or Tab again but does not
        // repeat the warning.
        RefusedPhone = ToldPhone = ReopenedPhone;
    }
    edit.MaxLength = UserCellMaxLength(column);
    if (column == utcPhone) {
        bool storable = false;
        const std::string stored = NormalisedPhone(edit.Text, storable);
        // Red means the codec cannot store the text; blue means it can, but the stored form will
        // differ from what is shown.
        edit.Color = !storable ? ColorRed : stored != edit.Text ? ColorBlue : clNone;
    } else {
        edit.Color = UserCellLoses(column, edit.Text) ? ColorRed : clNone;
    }
    return true;
}

TColor VQV6mgul2VT::EditChange(TTreeNode node, int column, const std::string& text) {
    // The cell follows the typing.
    NewText(node.Row, column, text);
    if (column == utcPhone) {
        bool storable = false;
        const std::string stored = NormalisedPhone(text, storable);
        // Same colour rule as CreateEditor, so the editor keeps its colour logic as the text
        // changes.
        return !storable ? ColorRed : stored != text ? ColorBlue : clNone;
    }
    return UserCellLoses(column, text) ? ColorRed : clNone;
}

bool VQV6mgul2VT::EditKey(TTreeNode node, int column, int key) {
    if (!Table) return false;
    if (key == KeyEnter || key == KeyTab) {
        // RefusedPhone is non-empty only when the latest keystroke typed a phone the codec
        // refused, so a valid phone passes straight on.
        if (column == utcPhone && !RefusedPhone.empty()) {
            // The edit stays on a phone that cannot be stored, red. The box
            // that says so takes the focus, which may end the edit: it then
            // opens again on what was typed.
            const std::string typed = RefusedPhone;
            // The warning box can take focus and close the editor; the check below detects that.
            TellRefusedPhone();
            // The reopened editor gets its text through ReopenedPhone in CreateEditor; clearing it
            // afterwards keeps later edits on the stored phone.
            if (Table && !Table->IsEditing() && List->IsUser(node.Row)) {
                ReopenedPhone = typed;
                Table->SetFocused(node, utcPhone);
                Table->EditCell(node, utcPhone);
                ReopenedPhone.clear();
            }
            return true;
        }
        // Ending the edit runs EditEnded and asks the list to commit, which may rebind this
        // object's controls, hence the recheck.
        Table->EndEdit();
        // The end committed the configuration; the table may be another now.
        if (!Table) return true;
        // Enter and Tab step to the next column; after the prefix, the last column, focus goes
        // back to the table.
        if (column < kUserTableColumns - 1 && List->IsUser(node.Row)) {
            Table->SetFocused(node, column + 1);
            Table->EditCell(node, column + 1);
        } else {
            Table->SetFocus();
        }
        return true;
    }
    if (key == KeyEscape) {
        // Cancelling runs EditEnded(true), which asks the list to revert; the table may be
        // rebound, so it is checked again.
        Table->CancelEdit();
        if (Table) Table->SetFocus();
        return true;
    }
    return false;
}

void VQV6mgul2VT::EditEnded(bool cancelled) {
    if (cancelled) {
        // A cancelled edit discards the refused text without telling; the revert restores the
        // committed values.
        RefusedPhone.clear();
        List->RequestRevert();
    } else {
        // Left some other way than by Enter or Tab: the stored phone stays.
        TellRefusedPhone();
        RefusedPhone.clear();
        List->RequestCommit();
    }
    // Cleared so that a refused phone in the next edit is reported again.
    ToldPhone.clear();
}

// --- buttons and keys -------------------------------------------------------

bool VQV6mgul2VT::TableKey(int key) {
    if (key == KeyInsert) {
        AddUser();
        return true;
    }
    if (key == KeyDelete) {
        DeleteSelected();
        return true;
    }
    return false;
}

// Insert and the add button both land here.
void VQV6mgul2VT::AddUser() {
    TMostGlobalUser user;
    VMostGlobalUserList::InitUserRights(user);
    // The count before the push is the new user's row index, so the name and the selection below
    // refer to the appended row.
    const int index = List->UserCount();
    // Appended, not joined: GCC 12 warns of a false overlap in the join.
    user.Current.Name = "N";
    user.Current.Name += std::to_string(index);
    const VSettingTop* top = GetTop();
    // Without a top setting the literal code is used instead of the configured default.
    user.Current.Code = top ? top->Services().Options.DefaultUserCode() : std::string("4852");
    List->EditUsers().push_back(std::move(user));
    Changed(nullptr);
    List->MarkDirty();
    if (!Table) return;
    // Selecting only the new row makes it the sole selection, so RightsUser and the buttons follow
    // it once the editor opens.
    Table->ClearSelection();
    Table->SetSelected({index, -1}, true);
    Table->SetFocused({index, -1}, utcPhone);
    EditFocused();
}

void VQV6mgul2VT::EditFocused() {
    if (!Table) return;
    const TTreeNode node = Table->GetFocused();
    if (!List->IsUser(node.Row)) return;
    // Example: a focused column of -1 opens the phone column; 7 would open the prefix.
    Table->EditCell({node.Row, -1}, std::clamp(Table->GetFocusedColumn(), 0, kUserTableColumns - 1));
}

void VQV6mgul2VT::DeleteSelected() {
    if (!Table) return;
    const std::vector<int> rows = Table->GetSelectedRows();
    int deleted = 0;
    // Deleting from the highest selected row down keeps the lower indices valid as rows are
    // removed.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        if (!List->IsUser(*it)) continue;
        List->DeleteUser(*it);
        ++deleted;
    }
    if (deleted == 0) return;
    Changed(nullptr);
    List->MarkDirty();
    const VSettingTop* top = GetTop();
    std::string question;
    if (top) {
        const ITextSource& texts = top->Services().Texts;
        // A count-specific text is tried first, e.g. two deletions look up "ReallyDeleteUsers_2",
        // before the generic one with %1 filled.
        question = texts.Text("Texts", "ReallyDeleteUsers_" + std::to_string(deleted), "");
        if (question.empty()) {
            question = FormatMsg(
                texts.Text("Texts", "ReallyDeleteUsers",
                           BuiltInText(U"Skutečně chcete smazat všech %1 vybraných uživatelů?")),
                {deleted});
        }
    }
    // Without anyone to ask, nothing is deleted.
    const TQV6Windows* windows = List->GetWindows();
    // Missing windows or message boxes give IDNO, so the deletion is reverted.
    IMessageBox* boxes = windows ? windows->Boxes : nullptr;
    const int answer = boxes ? boxes->MessageBox(question, MB_YESNO | MB_ICONQUESTION) : IDNO;
    // The users are already removed; the answer only decides between committing that state and
    // reverting to the committed list.
    if (answer == IDYES) {
        List->RequestCommit();
    } else {
        List->RequestRevert();
    }
    RefreshTree();
}

void VQV6mgul2VT::MoveUp() { Move(true); }
void VQV6mgul2VT::MoveDown() { Move(false); }

void VQV6mgul2VT::Move(bool up) {
    if (!Table) return;
    const int count = List->UserCount();
    // Selected rows outside the user count are ignored.
    std::vector<bool> selected(static_cast<std::size_t>(count), false);
    for (const int row : Table->GetSelectedRows()) {
        if (row >= 0 && row < count) selected[static_cast<std::size_t>(row)] = true;
    }
    const auto isSelected = [&](int row) { return selected[static_cast<std::size_t>(row)]; };
    // Blocks of consecutive selected rows, as [first, last], with a free row
    // on the side they move to.
    struct TBlock {
        int first, last;
    };
    std::vector<TBlock> blocks;
    for (int row = 0; row < count;) {
        if (!isSelected(row)) {
            ++row;
            continue;
        }
        const int first = row;
        while (row < count && isSelected(row)) ++row;
        const int last = row - 1;
        // A block already touching the edge it moves towards is skipped, so a selection at the top
        // stays put on Move Up.
        if (up ? first > 0 : last < count - 1) blocks.push_back({first, last});
    }
    // With no movable block nothing changes and no commit is requested.
    if (blocks.empty()) return;
    std::vector<TMostGlobalUser>& users = List->EditUsers();
    for (const TBlock& block : blocks) {
        // The free row h goes to the far end of the block; the block's rows
        // shift one place towards h. A row's texts and rights travel with it.
        const int h = up ? block.first - 1 : block.last + 1;
        // The block plus its free row h span low..high. Example up: count 5, rows 1 and 2 selected
        // gives h 0, low 0, high 2.
        const int low = std::min(h, block.first);
        const int high = std::max(h, block.last);
        const auto moveFields = [&users](int from, int to) {
            TakeFields(users[static_cast<std::size_t>(to)].Current, users[static_cast<std::size_t>(from)].Current);
        };
        // The free row's fields are copied out before the shift overwrites them.
        TMostUserFields held = users[static_cast<std::size_t>(h)].Current;
        if (up) {
            // Up: rows shift one place down in index from the bottom of the span; example: 1 goes
            // to 0 and 2 to 1, then held (old row 0) lands at target 2.
            for (int row = low; row < high; ++row) moveFields(row + 1, row);
        } else {
            // Down walks the other way so no row is overwritten before it is read.
            for (int row = high; row > low; --row) moveFields(row - 1, row);
        }
        const int target = up ? high : low;
        TakeFields(users[static_cast<std::size_t>(target)].Current, held);
        // References follow their users.
        for (int i = 0; i < List->RefListCount(); ++i) {
            bool touched = false;
            for (int& entry : List->EditRefListUsers(i)) {
                if (entry < low || entry > high) continue;
                entry = entry == h ? target : entry + (up ? -1 : 1);
                touched = true;
            }
            // Only lists that changed and have an owner are reported.
            if (touched && List->RefList(i).Owner) List->NotifyRefListOwner(i);
        }
        // The selection moves with the block.
        Table->SetSelected({h, -1}, true);
        Table->SetSelected({target, -1}, false);
        // Selection calls may rebind this object's controls, so the table is checked before each
        // further use.
        if (Table) Table->SetFocused({h, -1}, Table->GetFocusedColumn());
        if (!Table) return;
    }
    Changed(nullptr);
    List->MarkDirty();
    // A move is committed at once, unlike a cell edit, which commits only when the edit ends.
    List->RequestCommit();
    RefreshTree();
}

// --- selection and focus ----------------------------------------------------

void VQV6mgul2VT::TableChange() {
    // With no table bound, nothing counts as selected, so every selection-dependent button is
    // disabled.
    const std::vector<int> rows = Table ? Table->GetSelectedRows() : std::vector<int>();
    const TTreeNode focused = Table ? Table->GetFocused() : TTreeNode();
    const int count = List->UserCount();
    bool freeAbove = false, freeBelow = false;
    if (!rows.empty()) {
        // An unselected row lies above (below) some selected row when the
        // selected rows do not fill the top (bottom) of the table.
        int expect = 0;
        // The scans read the selected rows in ascending order. Example: count 5, rows {0,1}: the
        // upward scan matches 0 and 1, so freeAbove stays false; the downward scan expects 4,
        // finds 1, and sets freeBelow.
        for (const int row : rows) {
            if (row != expect++) {
                freeAbove = true;
                break;
            }
        }
        expect = count - 1;
        for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
            if (*it != expect--) {
                freeBelow = true;
                break;
            }
        }
    }
    if (DelBtn) DelBtn->SetEnabled(!rows.empty());
    // Edit needs exactly one selected row, with the focus on it.
    if (EditBtn) EditBtn->SetEnabled(rows.size() == 1 && focused.Row == rows.front());
    if (UpBtn) UpBtn->SetEnabled(freeAbove);
    if (DownBtn) DownBtn->SetEnabled(freeBelow);
    // FillRights runs first so RightsChange reads the pictures of the refilled tree.
    FillRights();
    RightsChange();
}

void VQV6mgul2VT::FillRights() {
    if (!Rights) return;
    // The counter mutes the rights tree's selection event while its rows and focus are reset here.
    ++UpdateCounter;
    const int user = RightsUser();
    if (!List->IsUser(user)) {
        // No single focused user: the tree is emptied and the check boxes end up disabled in
        // RightsChange.
        Rights->SetRowCount(0);
    } else {
        const TMostUserFields& fields = List->Users()[static_cast<std::size_t>(user)].Current;
        // Re-initialised: the groups of another user may hold other counts.
        Rights->SetRowCount(kRightsGroupCount);
        for (int g = 0; g < kRightsGroupCount; ++g)
            Rights->SetChildCount(g, static_cast<int>(fields.Rights[static_cast<std::size_t>(g)].size()));
        // Focusing and selecting the first group keeps the check boxes tied to a node after the
        // refill.
        if (Rights->GetSelectedCount() == 0) {
            Rights->SetFocused({0, -1}, 0);
            Rights->SetSelected({0, -1}, true);
        }
        Rights->Repaint();
    }
    --UpdateCounter;
}

int VQV6mgul2VT::RightsUser() const {
    if (!Table) return -1;
    const std::vector<int> rows = Table->GetSelectedRows();
    const TTreeNode focused = Table->GetFocused();
    // A user is shown only when exactly one row is selected, it holds the focus, and the focused
    // node is top-level; otherwise -1 empties the tree.
    return rows.size() == 1 && focused.Row == rows.front() && focused.IsTop() ? rows.front() : -1;
}

void VQV6mgul2VT::TableFocusChanged() {
    // A click moves the selection before the focus: what follows the
    // focused row is brought up to date again.
    TableChange();
    if (!EditBtn || !Table) return;
    // This applies after TableChange's own rule: Edit is enabled for one selected row and any
    // focused node, even when the focus lies on another row.
    EditBtn->SetEnabled(!Table->GetFocused().IsNone() && Table->GetSelectedRows().size() == 1);
}

void VQV6mgul2VT::RightsChange() {
    if (!Rights || (!ReadCheck && !ChangeCheck)) return;
    ++UpdateCounter;
    const TTreeNode node = Rights->GetFocused();
    for (ICheckControl* check : {ReadCheck.get(), ChangeCheck.get()}) {
        if (!check) continue;
        const int column = check == ReadCheck.get() ? kRightsReadColumn : kRightsChangeColumn;
        const int picture = RightsImage(node, column);
        check->SetEnabled(picture >= 0);
        // Roles follow the picture order none, all, mixed. Example: 22 gives (22-21)%3 = 1,
        // checked; unthemed 26 gives 5%3 = 2, grayed; 24 gives 0, unchecked.
        const int role = picture < 0 ? -1 : (picture - kRightsPictureNone) % kRightsPictureUnthemed;
        check->SetState(role == 1 ? ICheckControl::Checked : role == 2 ? ICheckControl::Grayed : ICheckControl::Unchecked);
    }
    --UpdateCounter;
}

void VQV6mgul2VT::TableDblClick(TTreeNode /*node*/) {}

// --- rights tree ------------------------------------------------------------

std::string VQV6mgul2VT::RightsText(TTreeNode node, int column) const {
    const VSettingTop* top = GetTop();
    // Only the first column has text; the read and change columns show pictures.
    if (column != 0 || node.IsNone() || !top) return {};
    const ITextSource& texts = top->Services().Texts;
    // Group nodes show the group caption; item nodes show the caption of their item within the
    // group.
    return node.IsTop() ? UserRightsGroupCaption(texts, node.Row) : UserRightsItemCaption(texts, node.Row, node.Child);
}

std::vector<std::uint8_t>* VQV6mgul2VT::RightsGroup(TTreeNode node, int column) const {
    // Only the read and change columns show rights, and only for the user RightsUser picks.
    if ((column != kRightsReadColumn && column != kRightsChangeColumn) || node.IsNone()) return nullptr;
    const int user = RightsUser();
    if (!List->IsUser(user) || node.Row >= kRightsGroupCount) return nullptr;
    return &List->EditUsers()[static_cast<std::size_t>(user)].Current.Rights[static_cast<std::size_t>(node.Row)];
}

int VQV6mgul2VT::RightsImage(TTreeNode node, int column) const {
    const std::vector<std::uint8_t>* group = RightsGroup(node, column);
    if (!group) return -1;
    const std::vector<std::uint8_t>& items = *group;
    const std::uint8_t bit = ColumnBit(column);
    if (!node.IsTop()) {
        // An item beyond the user's vector gets no picture, and the check boxes then disable.
        if (node.Child >= static_cast<int>(items.size())) return -1;
        const bool set = (items[static_cast<std::size_t>(node.Child)] & bit) != 0;
        return RightsPicture(set, !set);
    }
    if (items.empty()) return -1;
    // Example: read bits set in 2 of 3 items: not all, not none, so the mixed picture is shown.
    const auto set = std::count_if(items.begin(), items.end(), [bit](std::uint8_t i) { return (i & bit) != 0; });
    return RightsPicture(set == static_cast<std::ptrdiff_t>(items.size()), set == 0);
}

void VQV6mgul2VT::RightsClick(TTreeNode node, int column) {
    std::vector<std::uint8_t>* group = RightsGroup(node, column);
    if (!group) return;
    std::vector<std::uint8_t>& items = *group;
    const std::uint8_t bit = ColumnBit(column);
    if (!node.IsTop()) {
        if (node.Child >= static_cast<int>(items.size())) return;
        // An item click flips its one bit.
        items[static_cast<std::size_t>(node.Child)] ^= bit;
    } else {
        if (items.empty()) return;
        // A group click clears the bit everywhere when every item has it and otherwise sets it
        // everywhere; from mixed, the whole group becomes set.
        const bool all = std::all_of(items.begin(), items.end(), [bit](std::uint8_t i) { return (i & bit) != 0; });
        for (std::uint8_t& item : items) item = static_cast<std::uint8_t>(all ? (item & ~bit) : (item | bit));
    }
    if (Rights) Rights->Repaint();
    Changed(nullptr);
    // RightsChange brings the check boxes in line with the switched bits.
    RightsChange();
}

// --- settings graph ---------------------------------------------------------

void VQV6mgul2VT::RefreshTree() {
    if (!Table) return;
    // The row count is set again on every refresh, so additions and deletions in the list show
    // without rebinding.
    Table->SetRowCount(List->UserCount());
    Table->Repaint();
}

void VQV6mgul2VT::Changed(VSetting* sender) {
    RefreshTree();
    VSetting::Changed(sender);
    // The sender is forwarded unchanged, so the notified setting sees the same origin as the base
    // class.
    if (Notified) Notified->Changed(sender);
}

void VQV6mgul2VT::Refresh() {
    RefreshTree();
    VSetting::Refresh();
}

}  // namespace qv
