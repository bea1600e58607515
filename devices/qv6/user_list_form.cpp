/*
 * Binds one reference list to the shared user-selection window and to the button that opens it.
 * ButtonClick attaches to the window the host hands out, hooks the selected tree and the ">>" and
 * "<<" buttons, takes a snapshot and shows the window modally. Attach(false) disconnects those
 * controls again. Edits change the list's entries in place, then call Changed and MarkDirty; a
 * commit takes a new snapshot and a revert brings the snapshot back. The list's index is asked of
 * the global list on each use, and most operations do nothing while it is negative; when an action
 * holds the list, the snapshot, clean state and caption belong to the action.
 */
#include "devices/qv6/user_list_form.h"

#include <algorithm>

#include "core/diagnostics.h"
#include "devices/qv6/user_subsets.h"

namespace qv {

VQV6UserList2Form::VQV6UserList2Form(VMostGlobalUserList* list, std::string windowClass, VSetting* notified,
                                     IMostUserRefHolder* holder, IQV6UsersAction* action,
                                     TControlPtr<IButtonControl> button, std::string openGlyph,
                                     std::string closedGlyph)
    : VQV6mgul2VT(list, notified),
      WindowClass(std::move(windowClass)),
      Holder(holder),
      Action(action),
      OpenGlyph(std::move(openGlyph)),
      ClosedGlyph(std::move(closedGlyph)) {
    // The click lambda captures this, so the destructor unbinds the button; the glyph starts
    // closed because no window shows the list yet.
    Button.Bind(std::move(button), false, Caption(), [this] { ButtonClick(); });
    if (IButtonControl* b = Button.Get()) b->SetGlyph(ClosedGlyph);
}

VQV6UserList2Form::~VQV6UserList2Form() {
    // The window may stay open without a binding: its close must not reach
    // this one.
    if (Attached && Window && Window->GetBinding() == this) Window->SetCloseNotify(nullptr);
    // Nor is the holder told from here: it may be going too.
    OnShown = nullptr;
    // OnShown is already cleared, so this detach tells no one that the window closed.
    Attach(false);
    Button.Bind(nullptr, false, {}, {});
}

// Returns -1 once the global list no longer knows the holder; callers test this before they index
// the lists.
int VQV6UserList2Form::RefIndex() const { return List->RefIndexOf(Holder); }

std::string VQV6UserList2Form::Caption() const {
    // A holder no list knows any more is gone.
    if (RefIndex() < 0) return {};
    // An action's hint wins; a holder that is neither an action nor a VQV6UserList gets an empty
    // caption.
    if (Action) return Action->UsersHint();
    const auto* subset = dynamic_cast<const VQV6UserList*>(Holder);
    return subset ? subset->GetCaption() : std::string();
}

// --- window -----------------------------------------------------------------

void VQV6UserList2Form::Attach(bool on) {
    // A repeated state is ignored, so OnShown hears each open and each close only once.
    if (on == Attached) return;
    // OnShown is told of the close before the controls go; it is called through a copy, so a
    // handler that resets OnShown does not destroy the callable it runs in.
    if (!on && OnShown) {
        const auto shown = OnShown;
        shown(false);
    }
    Attached = on;
    const TQV6Windows* windows = List->GetWindows();
    IQV6UserListWindows* host = windows ? windows->UserLists : nullptr;
    // The window lets go of the binding it had (this one, when detaching).
    if (IQV6UserListWindow* current = host ? host->Current() : nullptr; current && (on || current == Window))
        current->SetBinding(0, nullptr);
    if (on) {
        Window = host ? host->Obtain(WindowClass) : nullptr;
        // With no host or no window, the binding stays detached and OnShown hears of no opening.
        if (!Window) {
            Attached = false;
            return;
        }
        Selected = Window->Tree(qv6uw::kVSTSelected);
        HookSelected();
        SelectBtn = Window->Button(qv6uw::kBtnSelect);
        UnselectBtn = Window->Button(qv6uw::kBtnUnselect);
        HookClick(SelectBtn.get(), [this] { SelectClick(); });
        HookClick(UnselectBtn.get(), [this] { UnselectClick(); });
        BindTable(Window->Tree(qv6uw::kVSTAvailable), Window->Button(qv6uw::kBtnAdd), nullptr,
                  Window->Button(qv6uw::kBtnEdit), Window->Button(qv6uw::kBtnUp), Window->Button(qv6uw::kBtnDown));
        Window->SetBinding(0, this);
        UpdateUnselect();
        // This snapshot is what a revert brings back; Accepted is cleared so that WasAccepted
        // speaks only of this opening.
        SaveSnapshot();
        Accepted = false;
    } else {
        for (IBoundControl* control :
             std::initializer_list<IBoundControl*>{Selected.get(), SelectBtn.get(), UnselectBtn.get()}) {
            // Only controls still bound here are disconnected, since another binding may have
            // taken the window since.
            if (control && control->IsBoundHere()) control->Disconnect();
        }
        Selected.reset();
        SelectBtn.reset();
        UnselectBtn.reset();
        BindTable(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        Window = nullptr;
    }
    // A detach ends here: no focus change and no open notice.
    if (!Attached) return;
    if (OnShown) {
        const auto shown = OnShown;
        shown(true);
    }
    if (Window) Window->FocusAvailable();
}

void VQV6UserList2Form::HookSelected() {
    if (!Selected) return;
    TTreeEvents events;
    // Only column 0 has text: the entry's name, phone or index, from SelectedText.
    events.OnGetText = [this](TTreeNode node, int column) {
        return column == 0 ? SelectedText(node.Row) : std::string();
    };
    events.OnGetHint = [this](TTreeNode node, int /*column*/) { return SelectedHint(node.Row); };
    // A change of selection re-enables or disables "<<".
    events.OnSelectionChange = [this] { UpdateUnselect(); };
    Selected->ConnectTree(std::move(events));
}

void VQV6UserList2Form::UpdateUnselect() {
    if (UnselectBtn) UnselectBtn->SetEnabled(Selected && Selected->GetSelectedCount() > 0);
}

void VQV6UserList2Form::ButtonClick() {
    const TQV6Windows* windows = List->GetWindows();
    // With no user-list host the click does nothing; Attach may still fail to get a window, which
    // the next check catches.
    if (!windows || !windows->UserLists) return;
    Attach(true);
    IQV6UserListWindow* window = Window;
    if (!window) return;
    // The window's close drives the button's look; LanguageChanged sets the caption and the hint
    // before the window shows.
    window->SetCloseNotify([this](bool open) { ShowOpen(open); });
    LanguageChanged();
    // Last: the binding may be gone when the window closes (an unplug while
    // it is open).
    window->ShowModal();
}

void VQV6UserList2Form::ShowOpen(bool open) {
    Button.ListShown(open);
    if (IButtonControl* b = Button.Get()) b->SetGlyph(open ? OpenGlyph : ClosedGlyph);
}

// --- the list ---------------------------------------------------------------

void VQV6UserList2Form::SaveSnapshot() {
    // An action snapshots all that the window edits, its list included; a subset snapshots only
    // its list at the current index.
    if (Action) {
        if (RefIndex() >= 0) Action->SaveUsersSnapshot();
        return;
    }
    const int index = RefIndex();
    if (index >= 0) List->SaveRefListSnapshot(index);
}

void VQV6UserList2Form::RestoreSnapshot() {
    if (Action) {
        if (RefIndex() >= 0) Action->RestoreUsersSnapshot();
        return;
    }
    const int index = RefIndex();
    if (index >= 0) List->RestoreRefListSnapshot(index);
}

bool VQV6UserList2Form::Append(const std::vector<int>& users) {
    const int index = RefIndex();
    if (index < 0) return false;
    std::vector<int>& entries = List->EditRefListUsers(index);
    bool added = false;
    for (const int user : users) {
        // Unknown users are skipped and duplicates are allowed. With kMaxSelectedUsers-1 entries
        // and two users chosen, the first goes in, the second is skipped, and the result is true.
        if (!List->IsUser(user) || static_cast<int>(entries.size()) >= kMaxSelectedUsers) continue;
        entries.push_back(user);
        added = true;
    }
    return added;
}

void VQV6UserList2Form::SelectClick() {
    if (!Attached) {
        DebugAlert("VQV6UserList2Form.SelectClick: the binding is not attached");
        return;
    }
    // When nothing went in, no change is reported.
    if (!GetTable() || !Append(GetTable()->GetSelectedRows())) return;
    Changed(nullptr);
    List->MarkDirty();
}

void VQV6UserList2Form::UnselectClick() {
    if (!Attached) {
        DebugAlert("VQV6UserList2Form.UnselectClick: the binding is not attached");
        return;
    }
    const int index = RefIndex();
    if (!Selected || index < 0) return;
    std::vector<int> rows = Selected->GetSelectedRows();
    std::vector<int>& entries = List->EditRefListUsers(index);
    bool removed = false;
    // Only the selected occurrences go; the last first keeps the positions.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        // For rows 1 and 3 of [a, b, c, d], erasing 3 first and then 1 leaves [a, c]. Rows outside
        // the list are skipped.
        if (*it < 0 || *it >= static_cast<int>(entries.size())) continue;
        entries.erase(entries.begin() + *it);
        removed = true;
    }
    if (!removed) return;
    // The selection is cleared because the remaining rows now hold other entries; the list's owner
    // is told of the change.
    Selected->ClearSelection();
    List->NotifyRefListOwner(index);
    Changed(nullptr);
    List->MarkDirty();
}

// Returns an empty string for a stale entry or a user no longer in the list.
std::string VQV6UserList2Form::SelectedText(int entry) const {
    const std::vector<int>& entries = List->RefList(RefIndex()).Users;
    if (entry < 0 || entry >= static_cast<int>(entries.size())) return {};
    const int user = entries[static_cast<std::size_t>(entry)];
    if (!List->IsUser(user)) return {};
    const TMostUserFields& fields = List->Users()[static_cast<std::size_t>(user)].Current;
    if (!fields.Name.empty()) return fields.Name;
    if (!fields.Phone.empty()) return "(" + fields.Phone + ")";
    // With no name and no phone, user 4 shows as "[U4]".
    return "[U" + std::to_string(user) + "]";
}

std::string VQV6UserList2Form::SelectedHint(int entry) const {
    const std::vector<int>& entries = List->RefList(RefIndex()).Users;
    if (entry < 0 || entry >= static_cast<int>(entries.size())) return {};
    const int user = entries[static_cast<std::size_t>(entry)];
    if (!List->IsUser(user)) return {};
    const TMostUserFields& fields = List->Users()[static_cast<std::size_t>(user)].Current;
    const auto line = [this](int column, const std::string& value) {
        const std::string caption = GetTable() ? GetTable()->GetColumnHeader(column) : std::string();
        return caption + ": " + value;
    };
    // The labels are the table's column headers; a set code shows only as kMaskedCode, and the
    // prefix line appears only when the prefix is not empty.
    std::string hint = line(utcPhone, fields.Phone) + "\r\n" + line(utcName, fields.Name) + "\r\n" +
                       line(utcCode, fields.Code.empty() ? std::string() : std::string(kMaskedCode));
    if (!fields.Prefix.empty()) hint += "\r\n" + line(utcPrefix, fields.Prefix);
    return hint;
}

// --- settings graph ---------------------------------------------------------

void VQV6UserList2Form::Accept() {
    // Set before the commit, so WasAccepted is already true while the commit runs.
    Accepted = true;
    RequestCommit();
}

void VQV6UserList2Form::RequestCommit() {
    // A new snapshot first, so a later revert goes back to what was committed and not to the
    // opening state.
    SaveSnapshot();
    VQV6mgul2VT::RequestCommit();
}

void VQV6UserList2Form::RequestRevert() {
    RestoreSnapshot();
    VQV6mgul2VT::RequestRevert();
    // A cell edit in the window committed the entries added before it: the
    // list goes back to what it was when the window opened, and stays so.
    const int index = RefIndex();
    if (index < 0) return;
    const TMostUserRefList& list = List->RefList(index);
    // When the list already equals its snapshot, there is nothing more to undo.
    if (list.Users == list.Snapshot) return;
    RestoreSnapshot();
    // Changed, or the commit's first pass would revert it again.
    Changed(nullptr);
    VQV6mgul2VT::RequestCommit();
}

void VQV6UserList2Form::Changed(VSetting* sender) {
    // For an action, its clean flag is cleared as well, since IsClean asks the action.
    if (Action && RefIndex() >= 0) Action->MarkActionChanged();
    VQV6mgul2VT::Changed(sender);
}

bool VQV6UserList2Form::IsClean() const {
    if (Action && RefIndex() >= 0) return Action->IsActionClean();
    return VQV6mgul2VT::IsClean();
}

bool VQV6UserList2Form::LanguageChanged() {
    const std::string caption = Caption();
    // An action's text goes to the window caption and a subset's to the main label; the button
    // hint is updated in both cases.
    if (Attached && Window) {
        if (Action) {
            Window->SetCaption(caption);
        } else if (TControlPtr<ITextControl> label = Window->Text(qv6uw::kLabelMain)) {
            label->SetText(caption);
        }
    }
    if (IButtonControl* b = Button.Get()) b->SetHint(caption);
    return false;
}

void VQV6UserList2Form::RefreshTree() {
    if (Attached && Selected) {
        // The row count follows the list's current length, so rows added or removed show up.
        Selected->SetRowCount(static_cast<int>(List->RefList(RefIndex()).Users.size()));
        Selected->Repaint();
    }
    VQV6mgul2VT::RefreshTree();
}

void VQV6UserList2Form::TableDblClick(TTreeNode node) {
    // The available table's row number is taken as the user index; one user is appended if there
    // is room.
    if (!List->IsUser(node.Row) || !Append({node.Row})) return;
    Changed(nullptr);
    List->MarkDirty();
}

void VQV6UserList2Form::TableChange() {
    VQV6mgul2VT::TableChange();
    // ">>" is enabled only while some available rows are selected.
    if (SelectBtn) SelectBtn->SetEnabled(GetTable() && !GetTable()->GetSelectedRows().empty());
}

}  // namespace qv
