// The 30-D3-82 module on the offscreen platform: one build with its frame
// (settings, layout, 49 records, XML nodes, the frame with its cloned rows
// and turned headings), one scroll step of the input rows (eight records
// bound to other inputs), and the range file read and its nine keys parsed.
#include <QApplication>
#include <QScrollBar>

#include <cstdio>
#include <string>

#include "bench_module_controller.h"
#include "bench_util.h"
#include "devices/basic/analogue_ranges.h"
#include "devices/basic/dedoru_module.h"

int main(int argc, char** argv) {
    using namespace qv;
    QApplication app(argc, argv);
    bench::ModuleController c("30__D3__82");
    if (c.controller->Maps().empty()) {
        std::fprintf(stderr, "the module is not registered\n");
        return 1;
    }
    auto& module = dynamic_cast<VDeviceModule&>(*c.controller->Maps().front());
    const double best = bench::BestPlugMs(module, kD30Id, 1, 0);
    if (best < 0) return 1;
    bench::Report("plug_30d382_ms", best, "ms");

    // One step of the bar: the eight rows move to the next input.
    module.construct(kD30Id, 1, 0, true);
    auto* frame = dynamic_cast<QWidget*>(module.GetFrame());
    auto* bar = frame ? frame->findChild<QScrollBar*>("SBarDigIn") : nullptr;
    if (!bar) {
        std::fprintf(stderr, "the frame has no scroll bar\n");
        return 1;
    }
    int position = 0;
    const double stepMs = bench::BestMs(5, 50, [&] {
        position = position == 24 ? 0 : position + 1;
        bar->setValue(position);
    });
    bench::Report("scroll_30d382_us", stepMs * 1000, "us");
    module.Unplug();

    // A range file with a key for every input, read from its folder.
    std::string text = "; ranges of a terminal unit\r\n[Analog Inputs]\r\n";
    for (int i = 0; i < kD30AnaInputs; ++i) {
        text += std::to_string(i) + "=\" mA\", 1, " + std::to_string(-i) + ", " + std::to_string(200 + i) + "\r\n";
    }
    test::WriteFile(c.dir / kRanges30D382.Name, text);
    const TRangeFolders folders{.Program = {}, .Current = c.dir.path()};
    int high = 0;
    const double fileMs = bench::BestMs(5, 200, [&] {
        const TAnalogueRangeFile file(kRanges30D382, folders);
        for (int i = 0; i < kD30AnaInputs; ++i) high += file.Range(i).High;
        bench::DoNotOptimize(high);
    });
    if (high == 0) return 1;
    bench::Report("range_file_us", fileMs * 1000, "us");
    return 0;
}
