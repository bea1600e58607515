// The user-selection window and its host without Qt, for the bindings'
// tests: the window's controls are fake widgets made on first use by name,
// ShowModal returns at once with the window left open, and the test then
// plays the user (Ok, Cancel) on it.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>

#include "devices/qv6/qv6_windows.h"
#include "tests/settings/fake_controls.h"

namespace qv::test {

class FakeUserListWindows;

class FakeUserListWindow : public TQV6UserListWindowBase {
public:
    FakeUserListWindow(std::string className, std::set<std::string> names)
        : className_(std::move(className)), names_(std::move(names)) {}
    ~FakeUserListWindow() override { WindowClosed(); }

    // The widget of a control the window has (made on first use).
    std::shared_ptr<FakeWidget> W(const std::string& name) {
        auto& widget = widgets_[name];
        if (!widget) widget = NewWidget();
        return widget;
    }
    bool Has(const std::string& name) const { return names_.count(name) != 0; }
    const std::string& ClassName() const { return className_; }

    TControlPtr<ITextControl> Text(const std::string& name) override {
        return Has(name) ? Fake<FakeText>(W(name)) : nullptr;
    }
    TControlPtr<ITreeControl> Tree(const std::string& name) override {
        return Has(name) ? Fake<FakeTree>(W(name)) : nullptr;
    }
    TControlPtr<IButtonControl> Button(const std::string& name) override {
        return Has(name) ? Fake<FakeButton>(W(name)) : nullptr;
    }
    bool IsWindowClass(const std::string& className) const override { return className == className_; }
    void FocusAvailable() override { ++focusAvailable; }
    void SetCaption(const std::string& text) override { caption = text; }
    void ShowModal() override {
        shown = true;
        ++modalRuns;
    }

    // The user's ways out.
    void Ok() {
        AcceptBinding();
        Close();
    }
    void Close() {
        shown = false;
        WindowClosed();
    }

    bool shown = false;
    int modalRuns = 0;
    int focusAvailable = 0;
    std::string caption;

private:
    std::string className_;
    std::set<std::string> names_;
    std::map<std::string, std::shared_ptr<FakeWidget>> widgets_;
};

// The controls of the plain user-selection window.
inline std::set<std::string> UserListControlNames() {
    return {qv6uw::kLabelMain, qv6uw::kVSTAvailable, qv6uw::kVSTSelected, qv6uw::kBtnSelect, qv6uw::kBtnUnselect,
            qv6uw::kBtnAdd,    qv6uw::kBtnEdit,      qv6uw::kBtnUp,       qv6uw::kBtnDown};
}

class FakeUserListWindows : public IQV6UserListWindows {
public:
    // The window's close finds no window any more.
    ~FakeUserListWindows() override { current.reset(); }
    IQV6UserListWindow* Obtain(const std::string& className) override {
        if (current && current->IsWindowClass(className)) return current.get();
        current.reset();
        current = std::make_unique<FakeUserListWindow>(className, UserListControlNames());
        ++made;
        return current.get();
    }
    IQV6UserListWindow* Current() const override { return current.get(); }
    bool IsVisible() const override { return current && current->shown; }

    FakeUserListWindow& Window() { return *current; }

    std::unique_ptr<FakeUserListWindow> current;
    int made = 0;
};

}  // namespace qv::test
