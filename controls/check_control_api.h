// What code without windows sees of a check control: its state, its caption,
// whether it is enabled and visible, and its state-change event. Settings
// bindings reach the window's control through its "checked" and "text"
// properties; Qt-free callers and test fakes use this interface.
#pragma once

#include <functional>
#include <string>

namespace qv {

class ICheckControl {
public:
    virtual ~ICheckControl() = default;

    virtual bool Checked() const = 0;
    // A value equal to the current one does nothing.
    virtual void SetChecked(bool Value) = 0;
    // The caption, in Windows-1250.
    virtual std::string Text() const = 0;
    virtual void SetText(const std::string& Value) = 0;
    virtual bool Enabled() const = 0;
    virtual void SetEnabled(bool Value) = 0;
    virtual bool Visible() const = 0;
    virtual void SetVisible(bool Value) = 0;

    // On every change of Checked, whatever caused it: the control and the
    // new value.
    std::function<void(ICheckControl* ASender, bool ANewStateSelected)> OnChangeState;
};

}  // namespace qv
