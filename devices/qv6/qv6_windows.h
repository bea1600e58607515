// The windows of the QV6 lists as the Qt-free bindings see them: the single
// user-selection window (and the action editors derived from it) and the
// host that makes it. The program makes the host once and hands it to the
// device modules in TQV6Windows; the device builder gives that to the global
// user list (VMostGlobalUserList::SetWindows), where every binding finds it.
// Without windows (layouts, reports, unattended runs) the buttons that open
// the windows do nothing.
#pragma once

#include <functional>
#include <string>

#include "settings/controls.h"

namespace qv {

class IMessageBox;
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

// The QV6 windows of the program, handed to the QV6 device modules.
struct TQV6Windows {
    IQV6UserListWindows* UserLists = nullptr;
    // Questions of the list editors (the deletion of users).
    IMessageBox* Boxes = nullptr;
};

}  // namespace qv
