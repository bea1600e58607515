// The 07/08-D3-02 module on the offscreen platform: one build with its frame
// (settings, layout, records, XML nodes, the frame with its cloned rows),
// one scroll step of the input rows (eight records bound to other inputs),
// and one report of a filled configuration.
#include <QApplication>
#include <QScrollBar>

#include <cstdio>
#include <memory>
#include <vector>

#include "bench_module_controller.h"
#include "bench_util.h"
#include "core/language.h"
#include "core/language_data.h"
#include "devices/basic/qv4x_layout.h"
#include "devices/basic/qv4x_module.h"
#include "devices/basic/report_07d302.h"
#include "settings/byte_strings.h"
#include "settings/phone_lists.h"

namespace {

using namespace qv;

// Every input with a message and two numbers, every other text set.
void Fill(const TPointerTableLayout& l) {
    for (int i = 0; i < kQV4XInputs; ++i) {
        l.Text(qv4xMessInLH, i)->LoadBytes("vstup " + std::to_string(i + 1));
        l.PhoneList(qv4xPhoneLists, i)->SetNumber(0, "+42060212345" + std::to_string(i % 10));
        l.PhoneList(qv4xPhoneLists, i)->SetNumber(1, "60311122" + std::to_string(i % 10));
    }
    for (int j = 0; j < kQV4XOutputs; ++j) l.Text(qv4xOutImp, j)->LoadBytes("imp" + std::to_string(j));
    for (int t = 0; t < qv4xTransitionCount; ++t) l.Text(qv4xTemperTexts, t)->LoadBytes("teplota");
    l.Text(qv4xInits, qv4xPin)->LoadBytes("1234");
    l.Text(qv4xInits, qv4xSca)->LoadBytes("+420602909909");
    l.Option(qv4xCreditTest)->LoadValue(5);
    l.Option(qv4xWindows)->LoadValue(0x15);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    bench::ModuleController c("08__D3__02");
    if (c.controller->Maps().empty()) {
        std::fprintf(stderr, "the module is not registered\n");
        return 1;
    }
    auto& module = dynamic_cast<VDeviceModule&>(*c.controller->Maps().front());
    double best = 0;
    for (int run = 0; run < 20; ++run) {
        const double start = bench::NowMs();
        module.construct(kQV4XId, 7, 0, true);
        const double ms = bench::NowMs() - start;
        if (!module.GetFrame()) {
            std::fprintf(stderr, "the module built no frame\n");
            return 1;
        }
        module.Unplug();
        if (run < 3) continue;  // warm-up
        if (best == 0 || ms < best) best = ms;
    }
    bench::Report("plug_0708_ms", best, "ms");

    // One step of the bar: the eight rows move to the next input.
    module.construct(kQV4XId, 7, 0, true);
    auto* frame = dynamic_cast<QWidget*>(module.GetFrame());
    auto* bar = frame ? frame->findChild<QScrollBar*>("SBarDigIn") : nullptr;
    if (!bar) {
        std::fprintf(stderr, "the frame has no scroll bar\n");
        return 1;
    }
    int position = 0;
    const double stepMs = bench::BestMs(5, 50, [&] {
        position = position == 16 ? 0 : position + 1;
        bar->setValue(position);
    });
    bench::Report("scroll_0708_us", stepMs * 1000, "us");

    // The report of a filled configuration, from the file's tree.
    VOrvLanguage language;
    SetUpMainLanguage(language);
    language.Loaded();
    Fill(*module.Layout());
    c.controller->Settings()->RequestCommit();
    if (!c.controller->SaveXml(c.dir / "filled.xml")) return 1;
    TReport_07D302_07_00 report(language, kReport07D302);
    std::vector<std::string> lines;
    bool ok = true;
    const double reportMs = bench::BestMs(5, 20, [&] {
        lines.clear();
        ok = report.Generate(c.controller->XmlRoot(), lines) && ok;
        bench::DoNotOptimize(lines.size());
    });
    if (!ok) return 1;
    bench::Report("report_0708_ms", reportMs, "ms");
    module.Unplug();
    return 0;
}
