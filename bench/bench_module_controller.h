// A controller on fakes with the basic device modules and their frames
// registered and one module class enabled: what the plugging benchmarks
// build their modules in.
#pragma once

#include <cstdio>
#include <memory>

#include "app/device_controller.h"
#include "bench_util.h"
#include "devices/basic/gui/basic_devices_gui.h"
#include "link/comm_port.h"
#include "link/distributor.h"
#include "tests/app/app_fakes.h"

namespace qv::bench {

struct ModuleController {
    // `registerMore` registers further device libraries before the
    // controller makes the modules.
    explicit ModuleController(const char* className, void (*registerMore)(TModuleFactories&) = nullptr) {
        port.SetCommPort((dir / "no-such-port").string());
        RegisterBasicDevicesGui(modules, TDeviceFrameServices{});
        if (registerMore) registerMore(modules);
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

// The fastest of `runs` builds of `module` with its frame for a device (the
// first three warm up), unplugged after each; -1 when a build makes no frame.
inline double BestPlugMs(VPluggedMemoryMap& module, std::uint32_t id, int major, int minor, int runs = 20) {
    double best = 0;
    for (int run = 0; run < runs; ++run) {
        const double start = NowMs();
        module.construct(id, major, minor, true);
        const double ms = NowMs() - start;
        const bool framed = module.GetFrame() != nullptr;
        module.Unplug();
        if (!framed) {
            std::fprintf(stderr, "the module built no frame\n");
            return -1;
        }
        if (run < 3) continue;  // warm-up
        if (best == 0 || ms < best) best = ms;
    }
    return best;
}

}  // namespace qv::bench
