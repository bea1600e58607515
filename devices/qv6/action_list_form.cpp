/*
 * Connects one action list to the one or two buttons that open it and to the shared action-list
 * window, which shows one list at a time. A button click (ButtonClick) takes the window. It hooks
 * the window's tree, check box and buttons to the handlers below, fills them and shows the window.
 * SetShown(false) or the destructor lets them go again. Quiet is raised while the form itself sets
 * focus, selection or the check box, so the handlers skip those events. Each edit calls Changed
 * and MarkDirty, and Changed refills the window.
 */
#include "devices/qv6/action_list_form.h"

#include <algorithm>

#include "core/diagnostics.h"
#include "devices/qv6/actions.h"
#include "devices/qv6/qv6_windows.h"

namespace qv {
namespace {

// The glyphs UpdateGlyphs gives both buttons: one for an empty list, one for a list with actions,
// and one while the window shows the list.
constexpr char kGlyphEmpty[] = "GLYPH_KLIC_EMPTY";
constexpr char kGlyphNormal[] = "GLYPH_KLIC_NORMAL";
constexpr char kGlyphPressed[] = "GLYPH_KLIC_PRESSED";

template <typename TControl>
void LetGo(TControlPtr<TControl>& control) {
    // Disconnects only when IsBoundHere reports true. The reference is dropped in every case, so
    // the member is null afterwards.
    if (control && control->IsBoundHere()) control->Disconnect();
    control.reset();
}

void HookButton(IButtonControl* button, std::function<void()> click) {
    // A missing button is skipped, so handlers work the same whether or not the window has that
    // button.
    if (!button) return;
    TControlEvents events;
    events.OnChange = std::move(click);
    button->Connect(std::move(events));
}

}  // namespace

// Reads only the original `selected` and `focused` while it writes the copies in `move`, so a run
// moved earlier does not change how later runs are found. Example, moving up: selected [F,T,T,F],
// focused 1. The run is first=1, last=2 and other=0. The rotate turns Order [0,1,2,3] into
// [1,2,0,3]. Selected becomes [T,T,F,F] and Focused becomes 0.
TRunMove MoveRuns(const std::vector<bool>& selected, int focused, bool up) {
    const int n = static_cast<int>(selected.size());
    TRunMove move;
    move.Order.resize(selected.size());
    for (int i = 0; i < n; ++i) move.Order[static_cast<std::size_t>(i)] = i;
    move.Selected = selected;
    move.Focused = focused;
    const auto at = [](int i) { return static_cast<std::size_t>(i); };
    int i = 0;
    while (i < n) {
        if (!selected[at(i)]) {
            ++i;
            continue;
        }
        const int first = i;
        while (i < n && selected[at(i)]) ++i;
        const int last = i - 1;
        // The unselected row beside the run, on the side it moves to.
        const int other = up ? first - 1 : last + 1;
        // A run against the edge it would move toward stays. `i` is already past the run, so the
        // scan simply goes on.
        if (other < 0 || other >= n) continue;
        const auto begin = move.Order.begin();
        if (up) {
            // Shifts the run one place up and puts the row that was above it right after the run.
            std::rotate(begin + other, begin + first, begin + last + 1);
            move.Selected[at(other)] = true;
            move.Selected[at(last)] = false;
            if (focused >= first && focused <= last) move.Focused = focused - 1;
            // A focused row that was pushed aside follows its action to the run's old last
            // position.
            if (focused == other) move.Focused = last;
        } else {
            // Example, moving down: selected [T,F] gives first=last=0 and other=1. The rotate
            // turns Order [0,1] into [1,0], and Selected becomes [F,T].
            std::rotate(begin + first, begin + last + 1, begin + other + 1);
            move.Selected[at(other)] = true;
            move.Selected[at(first)] = false;
            if (focused >= first && focused <= last) move.Focused = focused + 1;
            if (focused == other) move.Focused = first;
        }
        move.Moved = true;
    }
    return move;
}

// --- buttons ----------------------------------------------------------------

VActionList2Form::VActionList2Form(VActionList* list, TControlPtr<IButtonControl> firstButton)
    : VActionListDependant(list) {
    // Goes through SetMainButton so the first button gets its click hook, the enabled state, its
    // glyph and its hint, like any button bound later.
    SetMainButton(std::move(firstButton));
}

VActionList2Form::~VActionList2Form() {
    // Uses the same steps as SetShown(false), except that List->Commit is left out.
    if (Shown) {
        // The list is being freed: no commit.
        Shown = false;
        UnbindAction();
        IActionListWindow* window = Window;
        Window = nullptr;
        Unhook();
        // Hides the window only while it is still bound to this form. A window that another list
        // has already taken keeps showing that list.
        if (window && window->GetBinding() == this) {
            window->SetButtonCallback(nullptr);
            window->Attach(nullptr, nullptr);
            window->Hide();
        }
    }
    // Passing null lets each bound button go.
    BindButton(First, nullptr);
    BindButton(Second, nullptr);
}

void VActionList2Form::BindButton(TListRowButton& slot, TControlPtr<IButtonControl> button) {
    // No button before and none now: nothing to do.
    if (!slot.Get() && !button) return;
    const bool given = button != nullptr;
    // When `button` is null, this only lets the slot's old button go, and the function returns on
    // the next line.
    slot.Bind(std::move(button), Shown, List->GetTitle(), [this] { ButtonClick(); });
    if (!given) return;
    slot.Get()->SetEnabled(Enabled);
    // Forces UpdateGlyphs to set a glyph even if the list's state is unchanged, because the new
    // button has none yet.
    GlyphState = algUnset;
    UpdateGlyphs();
    UpdateTitle();
}

void VActionList2Form::SetMainButton(TControlPtr<IButtonControl> button) { BindButton(First, std::move(button)); }

void VActionList2Form::SetSecondButton(TControlPtr<IButtonControl> button) { BindButton(Second, std::move(button)); }

void VActionList2Form::SetEnabled(bool enabled) {
    // Stored so a button bound later gets the same state (see BindButton).
    Enabled = enabled;
    for (IButtonControl* button : {First.Get(), Second.Get()}) {
        if (button) button->SetEnabled(enabled);
    }
}

void VActionList2Form::ButtonsShown(bool shown) {
    First.ListShown(shown);
    Second.ListShown(shown);
}

void VActionList2Form::UpdateGlyphs() {
    // With no buttons the cache is reset, so the next button bound gets its glyph.
    if (!First.Get() && !Second.Get()) {
        GlyphState = algUnset;
        return;
    }
    int state = List->isEmpty() ? algEmpty : algNormal;
    if (Shown) state = algPressed;
    // Example: clicking opens the window and the state goes from algNormal to algPressed. Closing
    // it goes back to algNormal, or to algEmpty if every action was removed.
    if (state == GlyphState) return;
    GlyphState = state;
    const char* glyph = state == algPressed ? kGlyphPressed : state == algNormal ? kGlyphNormal : kGlyphEmpty;
    for (IButtonControl* button : {First.Get(), Second.Get()}) {
        if (button) button->SetGlyph(glyph);
    }
}

void VActionList2Form::UpdateTitle() {
    const std::string title = List->GetTitle();
    // The window's caption pads the title with one space on each side. The buttons' hints use it
    // unpadded.
    if (Shown && Window) Window->SetTitle(" " + title + " ");
    for (IButtonControl* button : {First.Get(), Second.Get()}) {
        if (button) button->SetHint(title);
    }
}

// --- the window -------------------------------------------------------------

void VActionList2Form::ButtonClick() {
    // A second click while the list is shown does nothing. Without the shared window nothing
    // happens.
    if (Shown) return;
    const TQV6Windows* windows = List->GetWindows();
    IActionListWindow* window = windows ? windows->ActionList : nullptr;
    if (!window) return;
    Shown = true;
    // The list shown before leaves, committing itself.
    window->Attach(nullptr, nullptr);
    Window = window;

    // Quiet stays raised through hooking, Fill and setting the first focus, so FocusChanged and
    // SelectionChanged run only once, just after it is lowered.
    Tree = Window->Tree(qv6al::kVSTActions);
    Check = Window->Check(qv6al::kCheckEnabled);
    AddBtn = Window->Button(qv6al::kBtnAdd);
    RemBtn = Window->Button(qv6al::kBtnRem);
    ++Quiet;
    if (Tree) {
        TTreeEvents events;
        events.OnGetText = [this](TTreeNode node, int column) {
            // Text is shown only in column 0 of top-level nodes, and only for a row that has an
            // action.
            const VAction* action = column == 0 && node.IsTop() ? List->ActionAt(node.Row) : nullptr;
            return action ? action->GetDisplayText() : std::string();
        };
        events.OnFocusChange = [this] { FocusChanged(); };
        events.OnSelectionChange = [this] { SelectionChanged(); };
        events.OnDblClick = [this](TTreeNode, int) { DblClick(); };
        Tree->ConnectTree(std::move(events));
    }
    HookButton(AddBtn.get(), [this] { AddClick(); });
    HookButton(RemBtn.get(), [this] { RemoveClick(); });
    if (Check) {
        TControlEvents events;
        events.OnChange = [this] { EnabledClick(); };
        Check->Connect(std::move(events));
    }
    Fill();
    if (Tree) {
        // Focuses and selects the first row when the list has any rows. Otherwise no row is
        // focused and nothing is selected.
        const TTreeNode first = Rows() > 0 ? TTreeNode{0, -1} : TTreeNode{};
        Tree->SetFocused(first, 0);
        Tree->ClearSelection();
        if (!first.IsNone()) Tree->SetSelected(first, true);
    }
    --Quiet;
    FocusChanged();
    SelectionChanged();

    // The move buttons are fetched and hooked only after the list is attached. The second
    // SelectionChanged is needed because during the first one UpBtn and DownBtn were still null.
    Window->Attach(List, this);
    UpBtn = Window->Button(qv6al::kBBtnMoveUp);
    DownBtn = Window->Button(qv6al::kBBtnMoveDown);
    HookButton(UpBtn.get(), [this] { MoveUpClick(); });
    HookButton(DownBtn.get(), [this] { MoveDownClick(); });
    SelectionChanged();

    // Lets the window report its button panel showing or hiding to both opening buttons.
    Window->SetButtonCallback([this](bool shown) { ButtonsShown(shown); });
    UpdateTitle();
    UpdateGlyphs();
    Window->Show();
}

void VActionList2Form::SetShown(bool shown) {
    // Showing is the same as clicking a button.
    if (shown) {
        ButtonClick();
        return;
    }
    if (!Shown) return;
    // Shown is cleared first, so Showing refuses handlers that run during the commit and the
    // unhooking.
    Shown = false;
    UnbindAction();
    IActionListWindow* window = Window;
    Window = nullptr;
    List->Commit();
    Unhook();
    UpdateGlyphs();
    // Detaches only while the window is still bound to this form.
    if (window && window->GetBinding() == this) window->Attach(nullptr, nullptr);
}

void VActionList2Form::Unhook() {
    LetGo(Tree);
    LetGo(Check);
    LetGo(AddBtn);
    LetGo(RemBtn);
    LetGo(UpBtn);
    LetGo(DownBtn);
}

int VActionList2Form::Rows() const { return List->ActionCount(); }

void VActionList2Form::Fill() {
    // Does nothing while the list is not shown. Quiet covers SetState so that the check box's
    // OnChange does not come back as EnabledClick.
    if (!Shown) return;
    ++Quiet;
    if (Tree) Tree->SetRowCount(Rows());
    if (Check) Check->SetState(List->IsEnabled() ? ICheckControl::Checked : ICheckControl::Unchecked);
    --Quiet;
    // The bound action refreshes its own captions, for example a label text after a language
    // change.
    if (Bound) Bound->UpdateCaptions();
    if (Tree) Tree->Repaint();
    UpdateGlyphs();
}

void VActionList2Form::UnbindAction() {
    VAction* action = Bound;
    // Bound is cleared before the action lets its controls go, so a handler reached during that
    // sees no bound action.
    Bound = nullptr;
    if (action) action->BindControls(nullptr, nullptr, nullptr, nullptr);
}

bool VActionList2Form::Showing(const char* handler) const {
    // Every window handler calls this guard. A refused call raises a debug alert that names the
    // handler.
    if (Shown && Window) return true;
    DebugAlert(std::string("to nekdo neuridil (") + handler + ")");
    return false;
}

// --- handlers ---------------------------------------------------------------

void VActionList2Form::FocusChanged() {
    // Always unbinds first, so the action bound before gives up the window's details button before
    // another action takes it.
    if (Quiet > 0) return;
    UnbindAction();
    if (!Shown || !Window) return;
    const TTreeNode focused = Tree ? Tree->GetFocused() : TTreeNode{};
    VAction* action = focused.IsTop() ? List->ActionAt(focused.Row) : nullptr;
    TControlPtr<IButtonControl> details = Window->Button(qv6al::kBBtnDetails);
    if (!action) {
        // With no action focused, the details button stays disabled.
        if (details) details->SetEnabled(false);
        return;
    }
    Bound = action;
    action->BindControls(nullptr, nullptr, std::move(details), nullptr);
}

// Up is enabled when some selected row has an unselected row above it, and Down likewise for
// below. Example: rows 0 and 1 selected out of 3 give Up off and Down on, which matches MoveRuns
// leaving that run at the top.
void VActionList2Form::SelectionChanged() {
    if (Quiet > 0 || !Tree) return;
    const int rows = Rows();
    bool up = false, down = false;
    for (int r = 0; r < rows; ++r) {
        if (!Tree->IsSelected({r, -1})) continue;
        if (r > 0 && !Tree->IsSelected({r - 1, -1})) up = true;
        if (r + 1 < rows && !Tree->IsSelected({r + 1, -1})) down = true;
    }
    if (UpBtn) UpBtn->SetEnabled(up);
    if (DownBtn) DownBtn->SetEnabled(down);
}

void VActionList2Form::DblClick() {
    // Last: the editor window is modal, and the binding may be gone after.
    if (Bound) Bound->Edit();
}

// The chooser's result picks the kind: 0 gives an SMS action, any other non-negative value a DTMF
// call, and a negative value cancels.
void VActionList2Form::AddClick() {
    if (!Showing("BtnAdd")) return;
    const TQV6Windows* windows = List->GetWindows();
    IChooser* kinds = windows ? windows->ActionKinds : nullptr;
    if (!kinds) return;
    const int kind = kinds->Execute();
    // The chooser is modal: the window may have left the list meanwhile.
    if (kind < 0 || !Shown) return;
    // Where the user was, for an action whose editor is cancelled.
    const TTreeNode focused = Tree ? Tree->GetFocused() : TTreeNode{};
    const std::vector<int> selected = Tree ? Tree->GetSelectedRows() : std::vector<int>{};
    VAction* action = List->AddAction(kind == 0 ? akSMS : akDTMF);
    if (!action) return;
    Changed(this);
    List->MarkDirty();
    // Finds the new action's row. If it is not among the rows, `row` ends up equal to Rows().
    int row = 0;
    while (row < Rows() && List->ActionAt(row) != action) ++row;
    if (Tree) {
        ++Quiet;
        Tree->ClearSelection();
        Tree->SetFocused({row, -1}, 0);
        Tree->SetSelected({row, -1}, true);
        --Quiet;
    }
    FocusChanged();
    SelectionChanged();
    // Bound equals the new action only when FocusChanged has just bound it, that is, when the
    // focus landed on the new row.
    if (Bound == action) {
        // The editor is modal: the binding, or the action, may be gone
        // when it returns.
        const std::weak_ptr<const int> alive = Life;
        Adding = action;
        action->Edit();
            // Life expires when this form is destroyed, so nothing here touches a freed form.
            if (alive.expired()) return;
        // ActionRemoved clears Adding if the action was freed while its editor was open.
        action = Adding;
        Adding = nullptr;
        if (!action) return;
    }
    // An action whose editor was left by "OK", or that never got an editor, stays.
    if (!action->EditCancelled()) return;
    // Cancelled in its first editor: the action was never added.
    const std::vector<VAction*>& current = List->Current();
    List->RemoveAt(static_cast<int>(std::find(current.begin(), current.end(), action) - current.begin()));
    Changed(this);
    List->MarkDirty();
    if (Tree) {
        ++Quiet;
        Tree->ClearSelection();
        // Puts back the selection and the focus saved before the add.
        for (const int r : selected) Tree->SetSelected({r, -1}, true);
        Tree->SetFocused(focused, 0);
        --Quiet;
    }
    FocusChanged();
    SelectionChanged();
}

void VActionList2Form::RemoveClick() {
    // Tree rows are mapped to list positions through ActionIndex.
    if (!Showing("BtnRem") || !Tree) return;
    const std::vector<int> rows = Tree->GetSelectedRows();
    // The last first: the positions of the rows above stay.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) List->RemoveAt(List->ActionIndex(*it));
    // With no rows selected nothing was removed and nothing is reported.
    if (rows.empty()) return;
    Changed(this);
    List->MarkDirty();
    FocusChanged();
    SelectionChanged();
}

void VActionList2Form::EnabledClick() {
    // Ignores the SetState that Fill makes itself.
    if (Quiet > 0) return;
    if (!Showing("CheckEnabled") || !Check) return;
    // SetEnabled returning false means nothing changed, so nothing is reported.
    if (!List->SetEnabled(Check->GetState() == ICheckControl::Checked)) return;
    Changed(this);
    List->MarkDirty();
}

void VActionList2Form::Move(bool up) {
    if (!Showing(up ? "BBtnMoveUp" : "BBtnMoveDown") || !Tree) return;
    // The selection is read from the tree row by row, so MoveRuns works on the window's current
    // state.
    std::vector<bool> selected(static_cast<std::size_t>(Rows()));
    for (std::size_t r = 0; r < selected.size(); ++r) selected[r] = Tree->IsSelected({static_cast<int>(r), -1});
    const TRunMove move = MoveRuns(selected, Tree->GetFocused().Row, up);
    if (!move.Moved) return;
    // Order lists the old row indexes in their new sequence. Example: [1,2,0,3] puts old row 1
    // first.
    List->ReorderPresent(move.Order);
    ++Quiet;
    Tree->ClearSelection();
    for (std::size_t r = 0; r < move.Selected.size(); ++r) {
        if (move.Selected[r]) Tree->SetSelected({static_cast<int>(r), -1}, true);
    }
    // The focus follows its action: the bound action stays.
    Tree->SetFocused(move.Focused >= 0 ? TTreeNode{move.Focused, -1} : TTreeNode{}, 0);
    --Quiet;
    Changed(this);
    List->MarkDirty();
    // FocusChanged is not called, because the focused action stays bound. SelectionChanged
    // recomputes Up and Down for the new positions.
    SelectionChanged();
}

// --- settings graph ---------------------------------------------------------

void VActionList2Form::ActionRemoved(VAction* action) {
    // The action lets its controls go itself.
    if (action == Bound) Bound = nullptr;
    // AddClick sees null here after the modal editor returns and stops touching the freed action.
    if (action == Adding) Adding = nullptr;
}

void VActionList2Form::Changed(VSetting* sender) {
    // Refills the window before passing the change up the settings graph.
    Fill();
    VActionListDependant::Changed(sender);
}

bool VActionList2Form::IsClean() const { return List->IsClean(); }

bool VActionList2Form::LanguageChanged() {
    UpdateTitle();
    // Only the title depends on the language here, and false is returned.
    return false;
}

void VActionList2Form::Refresh() {
    // Updating the glyph first keeps the buttons right even while the window is not shown, since
    // Fill returns early in that case.
    UpdateGlyphs();
    Fill();
    VActionListDependant::Refresh();
}

}  // namespace qv
