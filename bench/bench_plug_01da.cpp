// Plugging the 01-DA-0x module as a loaded configuration does: settings,
// layout, bindings, XML nodes and the frame with its cloned rows, on the
// offscreen platform. The figure is one build; the unplug between two
// builds is not counted.
#include <QApplication>

#include <cstdio>
#include <memory>

#include "app/device_controller.h"
#include "bench_util.h"
#include "devices/basic/gui/basic_devices_gui.h"
#include "link/comm_port.h"
#include "link/distributor.h"
#include "tests/app/app_fakes.h"

namespace {

using namespace qv;

constexpr std::uint32_t k01DA02 = 0x01DA02;

struct Controller {
    Controller() {
        port.SetCommPort((dir / "no-such-port").string());
        RegisterBasicDevicesGui(modules, TDeviceFrameServices{});
        store.Enable("01DA0_123_01");
        controller = std::make_unique<TQVADCdect>(
            port, test::FakeContext(app, boxes, texts, modem, protocols, modules, store.appInfo, top));
        controller->ResetMemorySize();
    }
    ~Controller() { controller->UnplugAll(); }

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

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Controller c;
    if (c.controller->Maps().empty()) {
        std::fprintf(stderr, "the module is not registered\n");
        return 1;
    }
    VPluggedMemoryMap& module = *c.controller->Maps().front();
    double best = 0;
    for (int run = 0; run < 30; ++run) {
        const double start = bench::NowMs();
        module.construct(k01DA02, 2, 0, true);
        const double ms = bench::NowMs() - start;
        if (!module.GetFrame()) {
            std::fprintf(stderr, "the module built no frame\n");
            return 1;
        }
        module.Unplug();
        if (run < 3) continue;  // warm-up
        if (best == 0 || ms < best) best = ms;
    }
    bench::Report("plug_01da_ms", best, "ms");
    return 0;
}
