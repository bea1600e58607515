// A device frame of fake widgets for tests without windows: every control
// the bindings ask for by name is made on the first request (or, with a list
// of names, only those exist), so a test sees which names a module binds
// and drives the controls as a user would.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>

#include "devices/kit/device_module.h"
#include "tests/settings/fake_controls.h"

namespace qv::test {

using FakeWidgets = std::map<std::string, std::shared_ptr<FakeWidget>>;

class FakeDeviceFrame : public IDeviceFrame {
public:
    // The widgets outlive the frame (a module makes a frame at every build).
    explicit FakeDeviceFrame(FakeWidgets& widgets, std::set<std::string> only = {})
        : widgets_(widgets), only_(std::move(only)) {}

    TControlPtr<ICheckControl> Check(const std::string& name) override { return Make<FakeCheck>(name); }
    TControlPtr<ITextControl> Text(const std::string& name) override { return Make<FakeText>(name); }
    TControlPtr<IComboControl> Combo(const std::string& name) override {
        auto combo = Make<FakeCombo>(name);
        if (combo) widgets_.at(name)->editable = true;
        return combo;
    }
    TControlPtr<IButtonControl> Button(const std::string& name) override { return Make<FakeButton>(name); }
    TControlPtr<ISliderControl> Slider(const std::string& name) override { return Make<FakeSlider>(name); }
    TControlPtr<IPaintControl> Paint(const std::string& name) override { return Make<FakePaint>(name); }
    IModuleFrame* Frame() override { return nullptr; }

private:
    template <typename T>
    TControlPtr<T> Make(const std::string& name) {
        if (!only_.empty() && only_.count(name) == 0) return nullptr;
        auto& widget = widgets_[name];
        if (!widget) widget = std::make_shared<FakeWidget>();
        return TControlPtr<T>(new T(widget));
    }
    FakeWidgets& widgets_;
    std::set<std::string> only_;
};

}  // namespace qv::test
