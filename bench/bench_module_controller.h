// A controller on fakes with the basic device modules and their frames
// registered and one module class enabled: what the plugging benchmarks
// build their modules in.
#pragma once

#include <memory>

#include "app/device_controller.h"
#include "devices/basic/gui/basic_devices_gui.h"
#include "link/comm_port.h"
#include "link/distributor.h"
#include "tests/app/app_fakes.h"

namespace qv::bench {

struct ModuleController {
    explicit ModuleController(const char* className) {
        port.SetCommPort((dir / "no-such-port").string());
        RegisterBasicDevicesGui(modules, TDeviceFrameServices{});
        store.Enable(className);
        controller = std::make_unique<TQVADCdect>(
            port, test::FakeContext(app, boxes, texts, modem, protocols, modules, store.appInfo, top));
        controller->ResetMemorySize();
    }
    ~ModuleController() { controller->UnplugAll(); }

    test::TempDir dir;
    test::ScratchStore store{dir};
    test::FakeApp app;
    test::YesBoxes boxes;
    test::KeyedTexts texts;
    test::FakeModem modem;
    test::FakeProtocols protocols;
    TModuleFactories modules;
    TVRQComm32 port;
    VOrvTopDistributor top{"top"};
    std::unique_ptr<TQVADCdect> controller;
};

}  // namespace qv::bench
