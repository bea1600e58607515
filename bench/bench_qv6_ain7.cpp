// The multi-level analogue inputs of a QVA7 configuration.
// ain7_layout_us: 13 inputs of 4 states with 16-point tables, half of them
// equal: two measuring passes and the writing pass of the records and the
// shared area.
// ain7_window_show_ms: the input window attached to an input of 4 states and
// 255 points, shown and painted offscreen (the window made once, as the
// program keeps it).
#include <QApplication>
#include <QTreeView>

#include <string>
#include <vector>

#include "bench_gui_util.h"
#include "bench_util.h"
#include "devices/qv6/gui/ain7_window.h"
#include "devices/qv6/qv6_windows.h"
#include "settings/gui/control_adapters.h"
#include "tests/devices/qv6/ain7_image.h"

namespace {

using namespace qv;

constexpr int kInputs = 13;

// Input i's tables: those of every even input are equal.
void Fill(test::Ain7Image& image, int i, int points) {
    const int seed = i % 2 == 0 ? 0 : i;
    image.tables->Names(i) = {"off" + std::to_string(seed), "low", "high", "alarm"};
    image.tables->Transitions(i).clear();
    for (int t = 0; t < 3; ++t) {
        image.tables->Transitions(i).push_back({static_cast<std::uint16_t>(100 * t + seed), 5, 16, 0x3840});
    }
    std::vector<TAinPoint>& table = image.tables->Points(i);
    table.clear();
    for (int p = 0; p < points; ++p) {
        const auto raw = static_cast<std::uint16_t>((p * 65535 / (points - 1)) ^ 0x8000);
        table.push_back({raw, static_cast<std::uint16_t>(p * 10 + seed)});
    }
    image.inputs[static_cast<std::size_t>(i)].count->LoadValue(4);
    image.tables->TablesChanged();
}

double LayoutUs() {
    test::Ain7Image image(kInputs);
    for (int i = 0; i < kInputs; ++i) Fill(image, i, 16);
    std::vector<std::uint8_t> bytes;
    if (!image.LayOut(bytes)) return -1;
    return bench::BestMs(7, 200, [&] { bench::DoNotOptimize(image.LayoutPasses()); }) * 1000;
}

double WindowMs() {
    TFormAnaIn7 window;
    TQV6Windows windows;
    windows.AnaIn7 = &window;
    test::Ain7Image image(1, {}, &Ain7KindPictures());
    image.tables->SetWindows(&windows);
    Fill(image, 0, kAinMaxPoints);
    image.settings.RequestCommit();
    image.settings.Refresh();
    VOneAnaInput7* input = image.inputs[0].record;
    double best = 0;
    for (int run = 0; run < 12; ++run) {
        const double start = bench::NowMs();
        window.ShowInput(input);
        window.repaint();
        QApplication::processEvents();
        const double ms = bench::NowMs() - start;
        if (run > 1 && (run == 2 || ms < best)) best = ms;
        window.ShowInput(nullptr);
        QApplication::processEvents();
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    bench::SetUpPaintLook();
    bench::Report("ain7_layout_us", LayoutUs(), "us");
    bench::Report("ain7_window_show_ms", WindowMs(), "ms");
    return 0;
}
