// The binding of one reference list (a user subset's or an SMS or DTMF
// action's) to the single user-selection window and to the button that
// opens it: the table of all users on the left, edited as in the device
// frame, the list on the right, ">>" and "<<" between them. The window is
// modal; OK commits the configuration, any other close brings the list back
// to what it was when the window opened.
//
// The binding keeps the holder of the list and asks it for the list's index
// every time: the lists are compacted (and renumbered) by every layout pass.
#pragma once

#include <functional>
#include <string>

#include "devices/qv6/qv6_windows.h"
#include "devices/qv6/user_table.h"
#include "settings/channel_groups.h"

namespace qv {

class VQV6UserList;

// What the binding needs of an action with users.
class IQV6UsersAction {
public:
    // The action's snapshot of what the window edits, its reference list's
    // snapshot (SaveRefListSnapshot) among it; and back.
    virtual void SaveUsersSnapshot() = 0;
    virtual void RestoreUsersSnapshot() = 0;
    virtual bool IsActionClean() const = 0;
    // Clears the action's clean flag.
    virtual void MarkActionChanged() = 0;
    // The window's caption and the button's hint.
    virtual std::string UsersHint() const = 0;

protected:
    ~IQV6UsersAction() = default;
};

// The most entries a reference list can hold.
inline constexpr int kMaxSelectedUsers = kMaxRefListEntries;

class VQV6UserList2Form : public VQV6mgul2VT {
public:
    // A view of `list` (made with MakeView). `windowClass` is the window the
    // binding opens; `notified` hears of every change (the subset, or the
    // action's list); `holder` holds the reference list; `action` is the
    // holder as an action, or none for a subset. The button's click opens
    // the window.
    VQV6UserList2Form(VMostGlobalUserList* list, std::string windowClass, VSetting* notified,
                      IMostUserRefHolder* holder, IQV6UsersAction* action, TControlPtr<IButtonControl> button,
                      std::string openGlyph, std::string closedGlyph);
    ~VQV6UserList2Form() override;

    // Connects to (true) or lets go of (false) the single window.
    void Attach(bool on);
    bool IsAttached() const { return Attached; }
    IQV6UserListWindow* GetWindow() const { return Window; }
    // Opens the window modally for this list. Without windows nothing
    // happens.
    void ButtonClick();
    // The button: down, red and with the open glyph while the window shows
    // the list; up, in the button colour and with the closed glyph after.
    void ShowOpen(bool open);
    IButtonControl* GetButton() const { return Button.Get(); }
    // Told true when the window opens for this list and false when it
    // closes; set by an action.
    std::function<void(bool open)> OnShown;

    virtual void SaveSnapshot();
    virtual void RestoreSnapshot();
    // "OK": the list is taken and the configuration committed.
    void Accept();
    // Whether the window, since it last opened for this list, was left by
    // "OK" (a close of any other kind brings the list back).
    bool WasAccepted() const { return Accepted; }

    // ">>": the selected available users are appended (also when the list
    // holds them already), at most up to a full list.
    void SelectClick();
    // "<<": the selected entries are removed (only those occurrences).
    void UnselectClick();

    // The reference list's index now (-1 when its holder has none).
    int RefIndex() const;
    // The selected tree's text and hint of an entry.
    std::string SelectedText(int entry) const;
    std::string SelectedHint(int entry) const;

    void RequestCommit() override;
    void RequestRevert() override;
    void Changed(VSetting* sender) override;
    bool IsClean() const override;
    bool LanguageChanged() override;
    void RefreshTree() override;
    void TableDblClick(TTreeNode node) override;
    void TableChange() override;

private:
    void HookSelected();
    void UpdateUnselect();
    // Appends users to the list as far as it has room; whether any went in.
    bool Append(const std::vector<int>& users);
    std::string Caption() const;

    std::string WindowClass;
    IMostUserRefHolder* Holder;
    IQV6UsersAction* Action;
    TListRowButton Button;
    std::string OpenGlyph, ClosedGlyph;
    bool Attached = false;
    bool Accepted = false;
    IQV6UserListWindow* Window = nullptr;
    // The window's controls this binding holds while attached.
    TControlPtr<ITreeControl> Selected;
    TControlPtr<IButtonControl> SelectBtn, UnselectBtn;
};

}  // namespace qv
