// What the list settings and the per-channel groups see of the list editor
// windows and of the analogue input details window: one small interface per
// window, Qt-free, and the single instances the application makes at
// start-up. The windows themselves live in settings/gui/; tests use fakes.
//
// The references are guarded: a window clears its own reference when it is
// destroyed (a binding reaches the window only through them, never through a
// pointer of its own that could outlive it).
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "settings/controls.h"

namespace qv {

class VPhoneXList;
class VPXL2TListView;
class VUserList;
class VUserList2VTV;
class VOneAnaInputB;
class VOneAnaInputW;
class VSettingTop;

// Told true when a window takes a list and false when it lets it go.
using TListOwnerNotify = std::function<void(bool taken)>;

// The phone-list window and the phone prefix list window.
class IPhoneListWindow {
public:
    virtual ~IPhoneListWindow() = default;
    // The list shown, or none.
    virtual VPhoneXList* GetModel() const = 0;
    // Shows `list` (none allowed); the window does not keep the binding.
    virtual void SetModel(VPhoneXList* list, VPXL2TListView* binding) = 0;
    // The list view: one row per entry, the decoded number first (the prefix
    // window adds the name and the prefix).
    virtual void FillList(const std::vector<std::vector<std::string>>& rows) = 0;
    virtual void UpdateCaption() = 0;
    // The notification held so far hears false, the new one true.
    virtual void SetOwner(TListOwnerNotify notify) = 0;
    // Shown, not modal.
    virtual void ShowWindow() = 0;
};

// The user-list window: all global users beside one selection.
class IUserListWindow {
public:
    virtual ~IUserListWindow() = default;
    virtual VUserList* GetModel() const = 0;
    virtual void SetModel(VUserList* selection, VUserList2VTV* binding) = 0;
    // Row counts of the tree of all users and of the selected users.
    virtual void ShowCounts(int globalUsers, int selectedUsers) = 0;
    virtual void SetCaption(const std::string& caption) = 0;
    virtual void UpdateCaption() = 0;
    virtual void SetOwner(TListOwnerNotify notify) = 0;
    virtual void ShowWindow() = 0;
};

// The global user list window (shown by no operation; it has an owner).
class IGlobalUserListWindow {
public:
    virtual ~IGlobalUserListWindow() = default;
    virtual void SetOwner(TListOwnerNotify notify) = 0;
};

// The controls of the details window that a shown analogue input binds;
// each adapter is made for that one binding. Transitions in the order
// L->M, M->L, M->H, H->M.
struct TAnaInControls {
    TControlPtr<ITextControl> Name;
    std::array<TControlPtr<ITextControl>, 3> States;  // L, M, H
    std::array<TControlPtr<ITextControl>, 4> Messages;
    // L/M level, L/M hysteresis, M/H level, M/H hysteresis.
    std::array<TControlPtr<ITextControl>, 4> Levels;
    TControlPtr<ICheckControl> Swap, MentionState, MentionValue;
    std::array<TControlPtr<ICheckControl>, 4> Sends;
    // The user-list buttons, hidden unless the input has that selection.
    std::array<TControlPtr<IButtonControl>, 4> UserLists;
};

// The analogue input details window.
class IAnaInWindow {
public:
    virtual ~IAnaInWindow() = default;
    // Shows `input` (rebinding the window when it is another one); none
    // releases the input shown and leaves the window as it is.
    virtual void ShowInputB(VOneAnaInputB* input) = 0;
    virtual void ShowInputW(VOneAnaInputW* input) = 0;
    // The input shown (either variant), or none.
    virtual const void* ShownInput() const = 0;
    // The configuration `top` is being freed: an input of it is released
    // while its values still exist.
    virtual void ReleaseSettingsOf(const VSettingTop* top) = 0;

    // What the shown input binds.
    virtual void SetCaption(const std::string& caption) = 0;
    virtual TAnaInControls DialogControls() = 0;
};

// The single instances, set by the application when it makes the windows.
struct TListWindows {
    IPhoneListWindow* FormPhoneList = nullptr;
    IPhoneListWindow* FormPhonePrefixList = nullptr;
    IUserListWindow* FormUserList = nullptr;
    IGlobalUserListWindow* FormGlobalUserList = nullptr;
    IAnaInWindow* FormAnaIn = nullptr;
};

}  // namespace qv
