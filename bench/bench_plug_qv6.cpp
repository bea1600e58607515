// The QV6 version 2 module on the offscreen platform: one build with its
// frame (settings, the checksummed layout, 19 channel records, the user list
// with its subsets, 153 action lists with their window bindings, XML nodes,
// the five pages with 9 input rows, 16 event columns and 8 output rows
// cloned and bound).
#include <QApplication>

#include <cstdio>

#include "bench_module_controller.h"
#include "bench_util.h"
#include "devices/qv6/gui/frame_qv6v2.h"

namespace {

void RegisterQv6(qv::TModuleFactories& modules) {
    qv::RegisterBasicDevicesGui(modules, qv::TDeviceFrameServices{});
    qv::RegisterQv6DevicesGui(modules, qv::TDeviceFrameServices{}, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace qv;
    QApplication app(argc, argv);
    bench::ModuleController c("A0__D3__02_v2", RegisterQv6);
    if (c.controller->Maps().empty()) {
        std::fprintf(stderr, "the module is not registered\n");
        return 1;
    }
    auto& module = *c.controller->Maps().front();
    const double best = bench::BestPlugMs(module, kQv6Id, 2, 0);
    if (best < 0) return 1;
    bench::Report("plug_qv6v2_ms", best, "ms");
    return 0;
}
