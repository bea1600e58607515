// The windows of the QV6 lists as the Qt-free bindings see them: the single
// user-selection window (and the action editors derived from it) and the
// host that makes it, the single action list window and the two choosers.
// The program makes them once and hands them to the device modules in
// TQV6Windows; the device builder gives that to the global user list
// (VMostGlobalUserList::SetWindows), where every binding finds it. Without
// windows (layouts, reports, unattended runs) the buttons that open the
// windows do nothing.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "settings/controls.h"

namespace qv {

class IAnaIn7Window;
class IMessageBox;
class VActionList;
class VActionList2Form;
class VOrvDXSound;
class VQV6UserList2Form;

// The controls of the user-selection window, by name.
namespace qv6uw {
inline constexpr char kWindowClass[] = "TFormQV6UserList";
inline constexpr char kLabelMain[] = "LabelMain";
inline constexpr char kVSTAvailable[] = "VSTAvailable";
inline constexpr char kVSTSelected[] = "VSTSelected";
inline constexpr char kBtnSelect[] = "BtnSelect";
inline constexpr char kBtnUnselect[] = "BtnUnselect";
inline constexpr char kBtnAdd[] = "BtnAdd";
inline constexpr char kBtnEdit[] = "BtnEdit";
inline constexpr char kBtnUp[] = "BBtnMoveGlobalUp";
inline constexpr char kBtnDown[] = "BBtnMoveGlobalDown";
}  // namespace qv6uw

// The controls the action editors add to the user-selection window.
namespace qv6ae {
inline constexpr char kSmsClass[] = "TFormQV6actSMS";
inline constexpr char kDtmfClass[] = "TFormQV6actDTMF";
inline constexpr char kMemo1[] = "Memo1";
inline constexpr char kBBtnMacro[] = "BBtnMacro";
inline constexpr char kLabelExplain[] = "LabelExplain";
inline constexpr char kMemo2[] = "Memo2";
inline constexpr char kBBtnPlay[] = "BBtnPlay";
// What the tones field of the DTMF editor takes.
inline constexpr int kMaxEditorTones = 29;
}  // namespace qv6ae

// The controls of the action list window, by name.
namespace qv6al {
inline constexpr char kLabelMain[] = "LabelMain";
inline constexpr char kCheckEnabled[] = "CheckEnabled";
inline constexpr char kVSTActions[] = "VSTActions";
inline constexpr char kBtnAdd[] = "BtnAdd";
inline constexpr char kBtnRem[] = "BtnRem";
inline constexpr char kBBtnMoveUp[] = "BBtnMoveUp";
inline constexpr char kBBtnMoveDown[] = "BBtnMoveDown";
inline constexpr char kBBtnDetails[] = "BBtnDetails";
inline constexpr char kBtnOk[] = "BtnOk";
inline constexpr char kBtnCancel[] = "BtnCancel";
}  // namespace qv6al

// Told true when the window opens for a binding and false when it closes.
using TQV6CloseNotify = std::function<void(bool open)>;

class IQV6UserListWindow {
public:
    virtual ~IQV6UserListWindow() = default;

    // The window's controls by name, each a fresh adapter; none for a name
    // the window lacks.
    virtual TControlPtr<ITextControl> Text(const std::string& name) = 0;
    virtual TControlPtr<ITreeControl> Tree(const std::string& name) = 0;
    virtual TControlPtr<IButtonControl> Button(const std::string& name) = 0;

    // Whether `className` names this window's class (each derived window
    // answers with its own name).
    virtual bool IsWindowClass(const std::string& className) const = 0;
    // The table of available users becomes the active control.
    virtual void FocusAvailable() = 0;
    // Nothing when both equal the current ones; else they are stored, the
    // former binding is detached and the new one attached.
    virtual void SetBinding(int tag, VQV6UserList2Form* binding) = 0;
    virtual VQV6UserList2Form* GetBinding() const = 0;
    // The former notification hears false, the new one is kept and hears
    // true.
    virtual void SetCloseNotify(TQV6CloseNotify notify) = 0;
    virtual void SetCaption(const std::string& caption) = 0;
    // Shows the window modally; returns once it is closed. The binding that
    // asked may be gone by then.
    virtual void ShowModal() = 0;
};

// What every user-selection window does the same way, with or without Qt:
// the binding it shows and the steps of accepting and closing.
class TQV6UserListWindowBase : public IQV6UserListWindow {
public:
    void SetBinding(int tag, VQV6UserList2Form* binding) override;
    VQV6UserList2Form* GetBinding() const override { return binding_; }
    int GetTag() const { return tag_; }
    void SetCloseNotify(TQV6CloseNotify notify) override;

protected:
    TQV6UserListWindowBase() = default;
    ~TQV6UserListWindowBase() override = default;

    // "OK": the binding takes the list and commits the configuration; the
    // window then closes.
    void AcceptBinding();
    // However the window closes: the binding reverts to what the list was
    // when it opened (or when OK took it), the notification hears false and
    // the binding is detached.
    void WindowClosed();

private:
    int tag_ = 0;
    VQV6UserList2Form* binding_ = nullptr;
    TQV6CloseNotify notify_;
};

// The host of the single user-selection window.
class IQV6UserListWindows {
public:
    virtual ~IQV6UserListWindows() = default;
    // The single window when it is of the class asked for; otherwise the
    // window there was is freed and one of that class made. None for a class
    // the host does not know (a developer diagnostic).
    virtual IQV6UserListWindow* Obtain(const std::string& className) = 0;
    // The single window, or none.
    virtual IQV6UserListWindow* Current() const = 0;
    virtual bool IsVisible() const = 0;
};

// Told true when a list's binding takes the action list window (its
// buttons go down) and false when it leaves it.
using TActionListButtonCallback = std::function<void(bool shown)>;

// The single action list window: not modal, showing one list at a time.
class IActionListWindow {
public:
    virtual ~IActionListWindow() = default;

    // The window's controls by name, each a fresh adapter; none for a name
    // the window lacks.
    virtual TControlPtr<ITextControl> Text(const std::string& name) = 0;
    virtual TControlPtr<ICheckControl> Check(const std::string& name) = 0;
    virtual TControlPtr<ITreeControl> Tree(const std::string& name) = 0;
    virtual TControlPtr<IButtonControl> Button(const std::string& name) = 0;

    // The list shown and its binding; none detaches. A binding that leaves
    // the window is set not shown (it commits its list).
    virtual void Attach(VActionList* list, VActionList2Form* binding) = 0;
    virtual VActionList2Form* GetBinding() const = 0;
    virtual VActionList* GetList() const = 0;
    // The former callback hears false, the new one is kept and hears true.
    virtual void SetButtonCallback(TActionListButtonCallback callback) = 0;
    // The title above the list.
    virtual void SetTitle(const std::string& title) = 0;
    // Shows the window, not modally, and raises it.
    virtual void Show() = 0;
    // Hides it without the steps of closing (its list is being freed).
    virtual void Hide() = 0;
};

// What every action list window does the same way, with or without Qt: the
// binding it shows and the steps of closing.
class TActionListWindowBase : public IActionListWindow {
public:
    void Attach(VActionList* list, VActionList2Form* binding) override;
    VActionList2Form* GetBinding() const override { return binding_; }
    VActionList* GetList() const override { return list_; }
    void SetButtonCallback(TActionListButtonCallback callback) override;

protected:
    TActionListWindowBase() = default;
    ~TActionListWindowBase() override = default;

    // However the window closes: the whole configuration is committed, the
    // buttons come up and the binding leaves the window.
    void FormClose();
    // "Storno": the whole configuration is reverted first.
    void CancelClick();
    // The window is going: the binding leaves it.
    void FormDestroy();

private:
    VActionList* list_ = nullptr;
    VActionList2Form* binding_ = nullptr;
    TActionListButtonCallback callback_;
};

// A modal choice of one row: its index, or -1 when cancelled.
class IChooser {
public:
    virtual ~IChooser() = default;
    virtual int Execute() = 0;
};

// A macro the SMS editor inserts: its label is "Macro_" + Key of section
// "EEPROM" (the Czech label without a language); after the insertion the
// characters from SelStart (relative to the insertion point) for SelLength
// are selected, or nothing when SelStart is negative.
struct TQV6Macro {
    std::string_view Key;
    std::u32string_view Label;
    std::string_view Text;
    int SelStart;
    int SelLength;
};
extern const std::array<TQV6Macro, 6> QV6Macros;

// Where the selection stands after `macro` went in at `caret`: the channel
// digit of the first four macros, else the caret after the insertion.
struct TMacroSelection {
    int Start;
    int Length;
};
TMacroSelection MacroSelection(int caret, const TQV6Macro& macro);

// The QV6 windows of the program, handed to the QV6 device modules.
struct TQV6Windows {
    IQV6UserListWindows* UserLists = nullptr;
    // Questions of the list editors (the deletion of users).
    IMessageBox* Boxes = nullptr;
    IActionListWindow* ActionList = nullptr;
    // SMS or DTMF call.
    IChooser* ActionKinds = nullptr;
    // The SMS editor's macros.
    IChooser* Macros = nullptr;
    // The main window's sound queue (the DTMF preview); none plays nothing.
    VOrvDXSound* Sound = nullptr;
    // The multi-level analogue input window.
    IAnaIn7Window* AnaIn7 = nullptr;
};

}  // namespace qv
