// What every binding of a setting to a control shares: a view value with a
// committed copy, the adapter of its control (settings/controls.h), the
// lock that keeps the binding's own writes to the control from being read
// back as the user's, the commit check, and the keys of an edit. The text
// bindings (numbers, byte strings) add the whole edit cycle on top.
#pragma once

#include <string>
#include <utility>

#include "settings/controls.h"
#include "settings/setting.h"

namespace qv {

// A dependant whose view value has a committed copy of its own.
template <typename TBase>
class TViewBinding : public TBase {
public:
    using TView = typename TBase::TViewType;

    bool IsModified() const override { return this->ViewValue != CommittedView; }
    bool Commit() override {
        if (this->ViewValue == CommittedView) return false;
        CommittedView = this->ViewValue;
        return true;
    }
    bool Revert() override {
        if (this->ViewValue == CommittedView) return false;
        this->ViewValue = CommittedView;
        return true;
    }

protected:
    template <typename TValue>
    explicit TViewBinding(TValue* value) : TBase(value) {}

    TView CommittedView{};
};

// A view binding (TViewBinding) with the adapter of its control.
template <typename TBase, typename TControl>
class TControlBinding : public TBase {
public:
    using TView = typename TBase::TViewType;

    // A control still bound here goes with the binding.
    ~TControlBinding() override { LetGo(true); }

    TControl* GetControl() const { return Control.get(); }

protected:
    template <typename TValue>
    explicit TControlBinding(TValue* value) : TBase(value) {}

    // Raised while the binding writes its own control.
    class TLock {
    public:
        explicit TLock(TControlBinding& binding) : binding_(binding) { ++binding_.UpdateLock; }
        ~TLock() { --binding_.UpdateLock; }
        TLock(const TLock&) = delete;
        TLock& operator=(const TLock&) = delete;

    private:
        TControlBinding& binding_;
    };

    // Takes the control's events over (none leaves the binding unbound).
    void TakeOver(TControlPtr<TControl> control) {
        Control = std::move(control);
        if (Control) Control->Connect(Events());
    }
    // Lets the control go: its events are cleared while it is still bound
    // here, and with `deleteIt` such a control is deleted too.
    void LetGo(bool deleteIt = false) {
        if (!Control) return;
        TControlPtr<TControl> control = std::move(Control);
        if (!control->IsBoundHere()) return;
        control->Disconnect();
        if (deleteIt) control->DeleteLater();
    }
    // Unbinding: the events cleared and, while the control is still bound
    // here, `look` done to it first (emptied, disabled, hidden).
    template <typename TLook>
    void UnbindWith(TLook look) {
        if (!Control) return;
        if (Control->IsBoundHere()) {
            TLock lock(*this);
            look(*Control);
        }
        LetGo();
    }
    static void Hide(IBoundControl& control) {
        control.SetEnabled(false);
        control.SetVisible(false);
    }

    // The events a binding takes over; the kinds choose their keys.
    virtual TControlEvents Events() {
        TControlEvents events;
        events.OnChange = [this] { ControlChanged(); };
        events.OnFocusExit = [this] { CommitCheck(); };
        return events;
    }
    // The user changed the control.
    void ControlChanged() {
        if (UpdateLock < 1 && this->ReadView()) this->Changed(nullptr);
    }
    // Leaving the control or Enter: a commit of everything, unless nothing
    // here was changed.
    void CommitCheck() {
        if (this->IsClean() && !this->HasError(true) && !this->IsModified()) return;
        this->RequestCommit();
    }
    // The navigation keys.
    bool NavigationKey(int key) { return IsNavigationKey(key) && Control && Control->EditKeyDown(key); }
    // The keys of a combo box: Enter runs the commit check and Escape
    // reverts everything, either closing the list and consumed; the
    // navigation keys move the focus.
    bool ComboKey(int key) {
        if (key == KeyEnter || key == KeyEscape) {
            if (key == KeyEnter) {
                CommitCheck();
            } else {
                this->RequestRevert();
            }
            if (Control) Control->CloseDropDown();
            return true;
        }
        return NavigationKey(key);
    }

    int UpdateLock = 0;
    TControlPtr<TControl> Control;
};

// The usual binding of a dependant kind to a control kind.
template <typename TDependant, typename TControl>
using TBindingOf = TControlBinding<TViewBinding<TDependant>, TControl>;

// A setting shown as text in an edit, a label or a memo: the text read back
// as typed, red while it stands for no valid value, rewritten by a commit.
// The kinds give the conversion (ParseText, FormatText).
template <typename TBase>
class TTextBinding : public TControlBinding<TBase, ITextControl> {
    using TBinding = TControlBinding<TBase, ITextControl>;

public:
    using typename TBinding::TView;

    // The view value of a control text; `error` when it stands for none (the
    // result is then the format's fallback).
    virtual TView ParseText(const std::string& text, bool& error) const = 0;
    virtual std::string FormatText(const TView& view) const = 0;

    bool HasError(bool strict) const override {
        if (!this->Control) return false;
        const std::string text = this->Control->GetText();
        if (strict) return FormatText(this->ViewValue) != text;
        bool error = false;
        const TView view = ParseText(text, error);
        return error || view != this->ViewValue;
    }
    bool UpdateView() override {
        if (!this->Control) return false;
        const std::string text = this->Control->GetText();
        const std::string formatted = FormatText(this->ViewValue);
        // A control that already shows the text is left alone (no repaint).
        if (text == formatted) return false;
        bool error = false;
        const TView shown = ParseText(text, error);
        {
            typename TBinding::TLock lock(*this);
            this->Control->SetText(formatted);
        }
        return error || shown != this->ViewValue;
    }
    bool ReadView() override {
        if (!this->Control) return this->ErrorFlag;
        const bool wasError = this->ErrorFlag;
        const TView view = ParseText(this->Control->GetText(), this->ErrorFlag);
        if (this->ErrorFlag != wasError) this->MarkDirty();
        if (view != this->ViewValue) {
            this->ViewValue = view;
            return true;
        }
        return this->ErrorFlag != wasError;
    }
    void ApplyColor() override {
        if (this->Control) this->Control->SetFontColor(this->Color);
    }
    void Unbind() override {
        this->UnbindWith([](ITextControl& c) {
            c.SetText("");
            TBinding::Hide(c);
        });
    }

protected:
    template <typename TValue>
    explicit TTextBinding(TValue* value) : TBinding(value) {}

    // Enter runs the commit check, Escape reverts everything; either selects
    // the whole text and is consumed.
    bool EditKey(int key, bool enterCommits = true) {
        if ((key == KeyEnter && enterCommits) || key == KeyEscape) {
            if (key == KeyEnter) {
                this->CommitCheck();
            } else {
                this->RequestRevert();
            }
            if (this->Control) this->Control->SelectAll();
            return true;
        }
        return false;
    }
    TControlEvents Events() override {
        TControlEvents events = TBinding::Events();
        events.OnKey = [this](int key) { return EditKey(key) || this->NavigationKey(key); };
        return events;
    }
    // Binding a control: visible, its events taken over, then shown.
    void Attach(TControlPtr<ITextControl> control, bool enabled) {
        this->LetGo();
        this->TakeOver(std::move(control));
        if (!this->Control) return;
        this->Control->SetVisible(true);
        this->UpdateView();
        this->ApplyColor();
        this->Control->SetEnabled(enabled);
    }
};

}  // namespace qv
