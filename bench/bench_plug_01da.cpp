// Plugging the 01-DA-0x module as a loaded configuration does: settings,
// layout, bindings, XML nodes and the frame with its cloned rows, on the
// offscreen platform. The figure is one build; the unplug between two
// builds is not counted.
#include <QApplication>

#include <cstdio>
#include <memory>

#include "bench_module_controller.h"
#include "bench_util.h"

namespace {

using namespace qv;

constexpr std::uint32_t k01DA02 = 0x01DA02;

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    bench::ModuleController c("01DA0_123_01");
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
