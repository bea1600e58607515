// The binding of an action list to the frame's buttons that open it (one or
// two) and to the single action list window (qv6_windows.h). The buttons'
// glyph tells whether the list has actions; a click shows the list in the
// window, which then adds actions (SMS or DTMF call, chosen in the kind
// chooser), removes and moves them, switches the list on or off, and opens
// the focused action's editor window ("Upravit", or a double click).
//
// Edits change the list's current state only. When another list takes the
// window the list commits itself (at list level); OK and the window's close
// commit the whole configuration, "Storno" reverts it first. A new action
// whose first editor is left other than by "OK" is taken out again: it was
// never added.
#pragma once

#include <memory>
#include <vector>

#include "devices/qv6/action_list.h"
#include "settings/channel_groups.h"
#include "settings/controls.h"

namespace qv {

class IActionListWindow;

// Each maximal run of selected rows with an unselected row directly above
// it (below it, moving down) moves one place up (down), that row to the
// run's other end; a run at the top (bottom) stays. The selection and the
// focus follow their rows' actions.
struct TRunMove {
    // The new order, as indexes of the rows before the move.
    std::vector<int> Order;
    std::vector<bool> Selected;
    int Focused = -1;
    bool Moved = false;
};
TRunMove MoveRuns(const std::vector<bool>& selected, int focused, bool up);

// The glyph states of the buttons.
enum TActionListGlyph : int { algUnset = -1, algEmpty = 0, algNormal = 1, algPressed = 2 };

class VActionList2Form : public VActionListDependant {
public:
    // Owned by the list (`list->MakeDependant<VActionList2Form>(button)`);
    // the button's click opens the window.
    VActionList2Form(VActionList* list, TControlPtr<IButtonControl> firstButton);
    // A window showing the list lets it go without a commit (the list is
    // being freed) and hides.
    ~VActionList2Form() override;

    // Rebinds a button (none lets it go).
    void SetMainButton(TControlPtr<IButtonControl> button);
    void SetSecondButton(TControlPtr<IButtonControl> button);
    // Enables or disables both buttons.
    void SetEnabled(bool enabled);
    // Shows the list in the window; without a window nothing happens.
    void ButtonClick();
    // The window leaves (false): the bound action is let go and the list
    // commits itself.
    void SetShown(bool shown);

    bool IsShown() const { return Shown; }
    bool IsEnabled() const { return Enabled; }
    int GetGlyphState() const { return GlyphState; }
    VAction* GetBoundAction() const { return Bound; }
    IActionListWindow* GetWindow() const { return Window; }

    // The window's handlers.
    void AddClick();
    void RemoveClick();
    void EnabledClick();
    void MoveUpClick() { Move(true); }
    void MoveDownClick() { Move(false); }
    void FocusChanged();
    void SelectionChanged();
    void DblClick();

    void ActionRemoved(VAction* action) override;
    void Changed(VSetting* sender) override;
    bool IsClean() const override;
    bool IsModified() const override { return false; }
    bool Commit() override { return false; }
    bool Revert() override { return false; }
    bool LanguageChanged() override;
    void Refresh() override;

private:
    void BindButton(TListRowButton& slot, TControlPtr<IButtonControl> button);
    void ButtonsShown(bool shown);
    void UpdateGlyphs();
    void UpdateTitle();
    void Fill();
    void UnbindAction();
    void Unhook();
    bool Showing(const char* handler) const;
    void Move(bool up);
    int Rows() const;

    IActionListWindow* Window = nullptr;
    TListRowButton First, Second;
    bool Shown = false;
    bool Enabled = true;
    int GlyphState = algUnset;
    VAction* Bound = nullptr;
    // The window's controls while it shows the list.
    TControlPtr<ITreeControl> Tree;
    TControlPtr<ICheckControl> Check;
    TControlPtr<IButtonControl> AddBtn, RemBtn, UpBtn, DownBtn;
    // Raised while the binding itself sets the window's focus, selection
    // and check box.
    int Quiet = 0;
    // The action just added while its first editor is open; none once it
    // is freed meanwhile.
    VAction* Adding = nullptr;
    // Expires with the binding, which a modal editor may outlast.
    std::shared_ptr<const int> Life = std::make_shared<const int>(0);
};

}  // namespace qv
