// The actions of an action list (action_list.h): an SMS text or a DTMF call
// (a voice call that plays a string of tones), sent to a selection of the
// global user list's users held as one of its reference lists.
//
// Action string (after the record's length byte; numbers low byte first):
//   kind (1 SMS, 2 DTMF call), address of the users' reference list (2),
//   length n (1), n characters of the text or the tones (n at most 251).
//
// An action edits its text in an editor control: an SMS text is folded to
// the GSM alphabet as the user types, DTMF tones are filtered; what the
// fold or the filter changed shows red, a text other than the committed one
// blue. Its users button opens its editor window, a user-selection window of
// the action's own class (qv6_windows.h), which the action then binds to.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "devices/qv6/action_list.h"
#include "devices/qv6/global_user_list.h"
#include "devices/qv6/user_list_form.h"
#include "settings/controls.h"

namespace qv {

class VOrvXmlNode;

// The most characters an action string holds.
inline constexpr std::size_t kMaxActionText = 251;

// SMS text: every character but "[" and "]" through the GSM alphabet ("?"
// for one it lacks).
std::string ValidateSmsText(std::string_view text);
// DTMF tones: 0-9, "*", "#", "," and a-d stay, A-D become a-d, P and p a
// pause (","); anything else is dropped.
std::string FilterDtmfTones(std::string_view text);

class VActionP {
public:
    virtual ~VActionP() = default;
    // Opens the action's editor window.
    virtual void Edit() = 0;
    virtual void UpdateCaptions() {}
    // The controls that show the action; none releases each.
    virtual void BindControls(TControlPtr<ITextControl> /*label*/, TControlPtr<ITextControl> /*editor*/,
                              TControlPtr<IButtonControl> /*usersButton*/, TControlPtr<IButtonControl> /*playButton*/) {}
};

class VAction : public VActionP {
public:
    explicit VAction(VActionList* owner) : Owner(owner) {}
    // Tells the owner list.
    ~VAction() override;

    VActionList* GetOwnerList() const { return Owner; }
    virtual TActionKind Kind() const = 0;
    // The action string.
    virtual std::string GetEepData() const;
    // The action string without its kind byte; false when the record cannot
    // be taken.
    virtual bool SetEepData(std::string_view data) = 0;
    virtual bool IsModified() const = 0;
    virtual bool Revert() = 0;
    // Sets the committed-once and clean flags.
    virtual bool Commit();
    virtual void SaveSnapshot() {}
    virtual void RestoreSnapshot() {}
    // The row of the action list window.
    virtual std::string GetDisplayText() const { return {}; }
    // Whether the editor window Edit opened last was closed without "OK"
    // (false while it is open).
    virtual bool EditCancelled() const { return false; }
    virtual bool LoadFromXml(VOrvXmlNode* node) = 0;
    // Appends the action's element to `parent`.
    virtual void SaveToXml(VOrvXmlNode* parent) = 0;
    // The action as it is now, for a refused parse to put back.
    virtual std::function<void()> LoadUndo();

    // Committed at least once: removing it keeps it for a revert.
    bool CommittedOnce() const { return CommittedOnce_; }
    // Not edited since the last commit.
    bool IsCleanFlag() const { return Clean_; }

protected:
    VActionList* Owner;
    bool CommittedOnce_ = false;
    bool Clean_ = true;
};

// What SMS and DTMF actions share: their users, their text and its three
// copies (current, committed, the editor window's snapshot), the controls.
class VActionWithUsers : public VAction, public IMostUserRefHolder, public IQV6UsersAction {
public:
    // Registers an empty reference list in `userList`.
    VActionWithUsers(VActionList* owner, VMostGlobalUserList* userList);
    // Lets its controls and its users binding go, gives the reference list
    // up.
    ~VActionWithUsers() override;

    void Edit() override;
    void UpdateCaptions() override;
    void BindControls(TControlPtr<ITextControl> label, TControlPtr<ITextControl> editor,
                      TControlPtr<IButtonControl> usersButton, TControlPtr<IButtonControl> playButton) override;
    std::string GetEepData() const override;
    bool SetEepData(std::string_view data) override;
    bool IsModified() const override;
    bool Revert() override;
    bool Commit() override;
    void SaveSnapshot() override;
    void RestoreSnapshot() override;
    std::string GetDisplayText() const override;
    bool EditCancelled() const override { return EditCancelled_; }
    bool LoadFromXml(VOrvXmlNode* node) override;
    void SaveToXml(VOrvXmlNode* parent) override;
    std::function<void()> LoadUndo() override;

    // Editor to value: the validated text becomes the value (also when the
    // validation changed it); true when the value changed or the text was
    // invalid.
    virtual bool ReadView();
    // Value to editor; true when the editor held invalid text or another.
    virtual bool UpdateView();
    virtual std::string GetEditorFormClass() const = 0;
    // The editor window's caption and the users button's hint.
    virtual std::string GetHint() const = 0;
    // The editor window opened (true) or closed (false).
    virtual void UsersWindowShown(bool /*shown*/) {}
    void EditorChange();
    void EditorExit();
    void SaveUsersToXml(VOrvXmlNode* node);

    // The validated value of a text.
    virtual std::string Validate(std::string_view text) const = 0;

    const std::string& Text() const { return Text_; }
    const std::string& CommittedText() const { return CommittedText_; }
    // Sets the value as a device read or a file does.
    void SetText(std::string text);
    int GetRefIndex() const { return RefIndex; }
    VMostGlobalUserList* GetUserList() const { return UserList; }
    // The users of the action (empty once the user list is gone).
    const std::vector<int>& Users() const;
    VQV6UserList2Form* GetUsersBinding() const { return UsersBinding; }
    ITextControl* GetEditor() const { return Editor.get(); }
    ITextControl* GetLabel() const { return Label.get(); }

    // IMostUserRefHolder
    void SetRefIndex(int index) override;
    void RefListChanged() override;
    bool IsAction() const override { return true; }
    // IQV6UsersAction
    void SaveUsersSnapshot() override { SaveSnapshot(); }
    void RestoreUsersSnapshot() override { RestoreSnapshot(); }
    bool IsActionClean() const override { return Clean_; }
    void MarkActionChanged() override { Clean_ = false; }
    std::string UsersHint() const override { return GetHint(); }

protected:
    // The element and the text child of the action in a file, and the
    // "EEPROM" keys of its texts with their Czech defaults.
    virtual const char* ElementName() const = 0;
    virtual const char* TextElementName() const = 0;
    virtual const char* DescKey() const = 0;
    virtual std::u32string_view DescDefault() const = 0;
    virtual const char* VisualKey() const = 0;
    virtual std::u32string_view VisualDefault() const = 0;
    // A text of section "EEPROM", unsuffixed.
    std::string EepromText(const char* key, std::u32string_view def) const;
    // The editor window's controls while it shows this action, else none.
    IQV6UserListWindow* UsersWindow() const;
    // Lets the label and editor bound now go (emptied, disabled, unhooked)
    // and takes these; the users button stays.
    void BindTexts(TControlPtr<ITextControl> label, TControlPtr<ITextControl> editor);
    // The editor window's label and text control replace the bound ones,
    // which come back when it closes.
    void SwapWindowTexts(bool shown, const char* editorName);

    VMostGlobalUserList* UserList;
    int RefIndex = -1;

private:
    void ReleaseTexts();
    void FreeUsersBinding();

    TControlPtr<ITextControl> Label, Editor;
    TControlPtr<ITextControl> SavedLabel, SavedEditor;
    VQV6UserList2Form* UsersBinding = nullptr;
    int UpdateCounter = 0;
    bool EditCancelled_ = false;
    std::string ViewText;
    std::string Text_, CommittedText_, SnapshotText_;
};

class VActionSMS : public VActionWithUsers {
public:
    using VActionWithUsers::VActionWithUsers;
    TActionKind Kind() const override { return akSMS; }
    std::string GetEditorFormClass() const override;
    std::string GetHint() const override;
    void UsersWindowShown(bool shown) override;
    std::string Validate(std::string_view text) const override { return ValidateSmsText(text); }

protected:
    const char* ElementName() const override { return "SMS"; }
    const char* TextElementName() const override { return "Text"; }
    const char* DescKey() const override { return "ActionSMSdesc"; }
    std::u32string_view DescDefault() const override { return U"SMS text:"; }
    const char* VisualKey() const override { return "ActionSMSvisual"; }
    std::u32string_view VisualDefault() const override { return U"SMS pro %1 uživatelů: %2"; }
};

class VActionDTMF : public VActionWithUsers {
public:
    using VActionWithUsers::VActionWithUsers;
    ~VActionDTMF() override;
    TActionKind Kind() const override { return akDTMF; }
    // The play button plays the tones (PlayTones); the rest as any action.
    void BindControls(TControlPtr<ITextControl> label, TControlPtr<ITextControl> editor,
                      TControlPtr<IButtonControl> usersButton, TControlPtr<IButtonControl> playButton) override;
    std::string GetEditorFormClass() const override;
    std::string GetHint() const override;
    void UsersWindowShown(bool shown) override;
    std::string Validate(std::string_view text) const override { return FilterDtmfTones(text); }
    bool LoadFromXml(VOrvXmlNode* node) override;
    // Synthesises the current tones (the validated value) and queues them
    // in the main window's sound queue as "AudioLoop1"; nothing without a
    // queue.
    void PlayTones();
    IButtonControl* GetPlayButton() const { return PlayButton.get(); }

protected:
    const char* ElementName() const override { return "DTMF"; }
    const char* TextElementName() const override { return "Tones"; }
    const char* DescKey() const override { return "ActionDTMFdesc"; }
    std::u32string_view DescDefault() const override { return U"DTMF (tónové) volání"; }
    const char* VisualKey() const override { return "ActionDTMFvisual"; }
    std::u32string_view VisualDefault() const override { return U"DTMF volání %1 uživatelům: %2"; }

private:
    void BindPlayButton(TControlPtr<IButtonControl> button);

    TControlPtr<IButtonControl> PlayButton, SavedPlayButton;
};

}  // namespace qv
