// The user-selection window and its host without Qt, for the bindings'
// tests: the window's controls are fake widgets made on first use by name,
// ShowModal returns at once with the window left open, and the test then
// plays the user (Ok, Cancel) on it, or plays him before it returns.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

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
        if (whileModal) {
            const auto act = whileModal;
            act(*this);
        }
    }

    // The user's ways out.
    void Ok() {
        AcceptBinding();
        Close();
    }
    // As the real window: still visible while its binding lets go.
    void Close() {
        WindowClosed();
        shown = false;
    }

    bool shown = false;
    int modalRuns = 0;
    int focusAvailable = 0;
    // What the user does while the window stands, before ShowModal returns
    // as a real one does; none leaves it open.
    std::function<void(FakeUserListWindow&)> whileModal;
    std::string caption;

private:
    std::string className_;
    std::set<std::string> names_;
    std::map<std::string, std::shared_ptr<FakeWidget>> widgets_;
};

// The controls of the user-selection window of a class: the plain one's,
// and those an action editor adds.
inline std::set<std::string> UserListControlNames(const std::string& className = qv6uw::kWindowClass) {
    std::set<std::string> names = {qv6uw::kLabelMain, qv6uw::kVSTAvailable, qv6uw::kVSTSelected,
                                   qv6uw::kBtnSelect, qv6uw::kBtnUnselect,  qv6uw::kBtnAdd,
                                   qv6uw::kBtnEdit,   qv6uw::kBtnUp,        qv6uw::kBtnDown};
    if (className == qv6ae::kSmsClass) names.insert({qv6ae::kMemo1, qv6ae::kBBtnMacro});
    if (className == qv6ae::kDtmfClass) names.insert({qv6ae::kMemo2, qv6ae::kBBtnPlay, qv6ae::kLabelExplain});
    return names;
}

class FakeUserListWindows : public IQV6UserListWindows {
public:
    // The window's close finds no window any more.
    ~FakeUserListWindows() override { current.reset(); }
    IQV6UserListWindow* Obtain(const std::string& className) override {
        if (!current || !current->IsWindowClass(className)) {
            current.reset();
            current = std::make_unique<FakeUserListWindow>(className, UserListControlNames(className));
            ++made;
        }
        current->whileModal = whileModal;
        return current.get();
    }
    IQV6UserListWindow* Current() const override { return current.get(); }
    bool IsVisible() const override { return current && current->shown; }

    FakeUserListWindow& Window() { return *current; }

    std::unique_ptr<FakeUserListWindow> current;
    int made = 0;
    // Given to each window as it is obtained.
    std::function<void(FakeUserListWindow&)> whileModal;
};

// The action list window without Qt: Show leaves it open, and the test
// plays the user on it (Ok, Cancel, the close box).
class FakeActionListWindow : public TActionListWindowBase {
public:
    ~FakeActionListWindow() override { FormDestroy(); }

    std::shared_ptr<FakeWidget> W(const std::string& name) {
        auto& widget = widgets_[name];
        if (!widget) widget = NewWidget();
        return widget;
    }
    TControlPtr<ITextControl> Text(const std::string& name) override { return Fake<FakeText>(W(name)); }
    TControlPtr<ICheckControl> Check(const std::string& name) override { return Fake<FakeCheck>(W(name)); }
    TControlPtr<ITreeControl> Tree(const std::string& name) override { return Fake<FakeTree>(W(name)); }
    TControlPtr<IButtonControl> Button(const std::string& name) override { return Fake<FakeButton>(W(name)); }
    void SetTitle(const std::string& title) override { W(qv6al::kLabelMain)->text = title; }
    void Show() override {
        shown = true;
        ++shows;
    }
    void Hide() override { shown = false; }

    void Ok() {
        shown = false;
        FormClose();
    }
    void Cancel() {
        CancelClick();
        Ok();
    }

    bool shown = false;
    int shows = 0;

private:
    std::map<std::string, std::shared_ptr<FakeWidget>> widgets_;
};

// A chooser that answers from a script (-1 once it runs out).
class FakeChooser : public IChooser {
public:
    int Execute() override {
        ++runs;
        if (answers.empty()) return -1;
        const int answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }
    std::vector<int> answers;
    int runs = 0;
};

}  // namespace qv::test
