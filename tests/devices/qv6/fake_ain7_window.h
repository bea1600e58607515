// The analogue input window without Qt: its controls are fake widgets made
// on first use by name, the combo boxes hold the window's items, and the
// test plays the user on them.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "devices/qv6/ain7_form.h"
#include "tests/settings/fake_controls.h"

namespace qv::test {

// Widgets are made on first use by name, so the test and the window share the widget behind each
// control name.
class FakeAnaIn7Window : public TAnaIn7WindowBase {
public:
    // The combo items and tree headers are put on the widgets before TakeControls, so the controls
    // it takes already hold them.
    explicit FakeAnaIn7Window(IMessageBox* boxes) : boxes_(boxes) {
        W(qv7ai::kComboAinKind)->items = {"Napeti 0-10 V", "Proud 0-20 mA", "Teplota KTY81-210", "Teplota Ni 5000",
                                          "Izol. log. vstup"};
        W(qv7ai::kAInTemplPts)->items = {"10000", "1000,0", "100,00", "10,000", "1,0000"};
        W(qv7ai::kVSTLinear)->tree.headers = {"Vstup", "", "", "Uzivatelske", ""};
        TakeControls();
    }
    // FormDestroy runs from this destructor, while the overrides below are still in place; a base
    // destructor's virtual calls would no longer reach them.
    ~FakeAnaIn7Window() override { FormDestroy(); }

    std::shared_ptr<FakeWidget> W(const std::string& name) {
        // The map's operator[] makes an empty entry for a new name, which is filled once; each
        // later call with that name returns the same widget.
        auto& widget = widgets_[name];
        if (!widget) widget = NewWidget();
        return widget;
    }
    FakeWidget& operator[](const std::string& name) { return *W(name); }

    bool shown = false;
    std::string caption;

protected:
    // Each control kind wraps the one widget of its name, so any kind asked for a name sees the
    // same state.
    TControlPtr<ITextControl> Text(const std::string& name) override { return Fake<FakeText>(W(name)); }
    TControlPtr<ITreeControl> Tree(const std::string& name) override { return Fake<FakeTree>(W(name)); }
    TControlPtr<IButtonControl> Button(const std::string& name) override { return Fake<FakeButton>(W(name)); }
    TControlPtr<IComboControl> Combo(const std::string& name) override { return Fake<FakeCombo>(W(name)); }
    void ShowWindow() override { shown = true; }
    void HideWindow() override { shown = false; }
    void SetCaption(const std::string& text) override { caption = text; }
    IMessageBox* Boxes() const override { return boxes_; }

private:
    IMessageBox* boxes_;
    std::map<std::string, std::shared_ptr<FakeWidget>> widgets_;
};

}  // namespace qv::test
