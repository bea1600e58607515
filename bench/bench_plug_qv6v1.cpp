// The QV6 version 1 module on the offscreen platform: one build with its
// frame (settings, layout, records, XML nodes, the frame with its cloned
// rows), and one report of a filled configuration.
#include <QApplication>

#include <cstdio>
#include <string>
#include <vector>

#include "bench_module_controller.h"
#include "bench_util.h"
#include "core/language.h"
#include "core/language_data.h"
#include "devices/kit/communicator_report.h"
#include "devices/qv6/gui/frame_qv6v1.h"
#include "devices/qv6/qv6v1_module.h"
#include "tests/devices/qv6/qv6v1_fixtures.h"

using namespace qv;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    bench::ModuleController c("A0__D3__02", [](TModuleFactories& m) {
        RegisterBasicDevicesGui(m, TDeviceFrameServices{});
        RegisterQv6V1DevicesGui(m, TDeviceFrameServices{});
    });
    if (c.controller->Maps().empty()) {
        std::fprintf(stderr, "the module is not registered\n");
        return 1;
    }
    auto& module = dynamic_cast<VDeviceModule&>(*c.controller->Maps().front());
    const double best = bench::BestPlugMs(module, kQV6Id, 1, 0);
    if (best < 0) return 1;
    bench::Report("plug_qv6v1_ms", best, "ms");

    // The report of a filled configuration, from the file's tree.
    module.construct(kQV6Id, 1, 0, true);
    VOrvLanguage language;
    SetUpMainLanguage(language);
    language.Loaded();
    // Every text, number and flag the file carries set.
    test::Qv6V1Fill(*module.Layout());
    c.controller->Settings()->RequestCommit();
    if (!c.controller->SaveXml(c.dir / "filled.xml")) return 1;
    TCommunicatorReport report(language, kQV6V1Report);
    std::vector<std::string> lines;
    bool ok = true;
    const double reportMs = bench::BestMs(5, 20, [&] {
        lines.clear();
        ok = report.Generate(c.controller->XmlRoot(), lines) && ok;
        bench::DoNotOptimize(lines.size());
    });
    if (!ok) return 1;
    bench::Report("report_qv6v1_ms", reportMs, "ms");
    module.Unplug();
    return 0;
}
