// The DEDORU module with its frame on the offscreen platform: plugging a
// firmware-3 configuration (settings, layout, 133 event groups, XML, the
// frame with its rows), one step of the send-event scroll bar (eight rows
// bound again), and the report of a filled firmware-3 configuration.
#include <QApplication>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/device_controller.h"
#include "app/language_texts.h"
#include "bench_util.h"
#include "core/language.h"
#include "core/language_data.h"
#include "devices/basic/dedorus_module.h"
#include "devices/basic/gui/basic_devices_gui.h"
#include "link/comm_port.h"
#include "link/distributor.h"
#include "tests/app/app_fakes.h"
#include "tests/devices/basic/dedorus_fixtures.h"

namespace {

using namespace qv;

// Members are built in declaration order: dir exists before store{dir}, language before
// texts{language}, and the constructor body wires them into the controller, which is made last.
struct Controller {
    Controller() {
        // The port is given a path inside the fresh temporary directory where no file exists.
        port.SetCommPort((dir / "no-such-port").string());
        SetUpMainLanguage(language);
        language.Loaded();
        RegisterBasicDevicesGui(modules, TDeviceFrameServices{});
        store.Enable("31__D3__82");
        TAppContext context = test::FakeContext(app, boxes, texts, modem, protocols, modules, store.appInfo, top);
        context.Language = &language;
        controller = std::make_unique<TQVADCdect>(port, context);
        controller->ResetMemorySize();
    }
    // UnplugAll runs before any member is destroyed, so plugged modules are removed while port,
    // language and store still exist.
    ~Controller() { controller->UnplugAll(); }

    test::TempDir dir;
    test::ScratchStore store{dir};
    test::FakeApp app;
    test::YesBoxes boxes;
    test::FakeModem modem;
    test::FakeProtocols protocols;
    VOrvLanguage language;
    // The settings read their captions and hints from the language, as in
    // the program.
    TLanguageTexts texts{language};
    TModuleFactories modules;
    TVRQComm32 port;
    VOrvTopDistributor top{"top"};
    std::unique_ptr<TQVADCdect> controller;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Controller c;
    // An empty map list and a first map of another type both give nullptr, and main then exits
    // with 1.
    auto* module = c.controller->Maps().empty()
                       ? nullptr
                       : dynamic_cast<VPluggedMemoryMap31__D3__82*>(c.controller->Maps().front().get());
    if (!module) {
        std::fprintf(stderr, "the module is not registered\n");
        return 1;
    }

    double best = 0;
    // Each run builds the module and unplugs it again, so every run starts from the same unplugged
    // state; the best of the 27 runs after warm-up is kept.
    for (int run = 0; run < 30; ++run) {
        const double start = bench::NowMs();
        module->construct(kDedorusSimple, 3, 0, true);
        const double ms = bench::NowMs() - start;
        if (!module->GetFrame() || module->SendEvents().size() != kSendEventCodes) {
            std::fprintf(stderr, "the module built no frame or no events\n");
            return 1;
        }
        module->Unplug();
        if (run < 3) continue;  // warm-up
        if (best == 0 || ms < best) best = ms;
    }
    bench::Report("plug_31d382_v3_ms", best, "ms");

    // The loop left the module unplugged, so it is plugged again; a true result is treated as
    // failure.
    if (c.controller->PlugMemoryMap(kDedorusSimple, 3, 0, false)) return 1;
    int position = 0;
    const double scrollMs = bench::BestMs(5, 200, [&] {
        // Switching between positions 0 and 1 makes every call move the bar, so the rows are bound
        // again each time.
        position = position == 0 ? 1 : 0;
        bench::DoNotOptimize(module->ScrollRows(kSendEventRows31, position));
    });
    bench::Report("scroll_sendevents_us", scrollMs * 1000, "us");

    test::DedorusFill(*module->Layout());
    // The fill is committed and saved before the report, which reads the controller's XML root.
    c.controller->Settings()->RequestCommit();
    if (!c.controller->SaveXml(c.dir / "filled.xml")) return 1;
    std::vector<std::string> lines;
    bool ok = true;
    const double reportMs = bench::BestMs(5, 20, [&] {
        lines.clear();
        // Generate runs on every pass because it sits left of &&; one failed pass keeps ok false,
        // and lines keeps only the last pass's output.
        ok = module->GetReport()->Generate(c.controller->XmlRoot(), lines) && ok;
        bench::DoNotOptimize(lines.size());
    });
    if (!ok) return 1;
    bench::Report("report_31d382_ms", reportMs, "ms");
    return 0;
}
