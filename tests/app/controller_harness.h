// A controller on fakes, without a line: modules registered by the test,
// enabled in a scratch settings store, a port that is never opened.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/device_controller.h"
#include "link/comm_port.h"
#include "link/distributor.h"
#include "tests/app/app_fakes.h"
#include "tests/app/scripted_boxes.h"

namespace qv::test {

struct ControllerHarness {
    ControllerHarness() { port.SetCommPort((dir / "no-such-port").string()); }
    ~ControllerHarness() {
        if (controller) controller->UnplugAll();
        controller.reset();
    }

    // Registers a fake module under a class name and enables it.
    void AddModule(std::string_view name, std::vector<FakeModule::Listed> listed, FakeModule::ScoreFn score,
                   std::function<void(FakeModule&)> setUp = {}) {
        modules.Register(name, [this, name = std::string(name), listed, score, setUp](IDeviceController& owner, int) {
            auto module = std::make_unique<FakeModule>(owner, listed, score);
            if (setUp) setUp(*module);
            made[name] = module.get();
            return std::unique_ptr<VPluggedMemoryMap>(std::move(module));
        });
        store.Enable(name);
    }

    TAppContext Context() {
        return FakeContext(app, boxes, texts, modem, protocols, modules, store.appInfo, top, arguments);
    }

    TQVADCdect& Make() {
        controller = std::make_unique<TQVADCdect>(port, Context());
        controller->ResetMemorySize();
        return *controller;
    }

    FakeModule& Module(const std::string& name) { return *made.at(name); }

    TempDir dir;
    ScratchStore store{dir};
    FakeApp app;
    ScriptedBoxes boxes;
    KeyedTexts texts;
    FakeModem modem;
    FakeProtocols protocols;
    TModuleFactories modules;
    std::vector<std::string> arguments;
    TVRQComm32 port;
    VOrvTopDistributor top{"top"};
    std::map<std::string, FakeModule*> made;
    std::unique_ptr<TQVADCdect> controller;
};

}  // namespace qv::test
