// The smaller controls: one paint of each gauge kind, themed and with its
// text (text box and bars 300 x 20, pie and needle 100 x 100); a 32 x 32
// picture stretched to 64 x 64 and greyed; reading a 1.35 MB WAV image of
// 32 tone blocks. Runs on the offscreen platform (bench/run sets it).
#include <QApplication>
#include <QImage>
#include <QWidget>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "bench_gui_util.h"
#include "bench_util.h"
#include "controls/gui/gauge.h"
#include "controls/gui/image_list.h"
#include "controls/gui/orv_image.h"
#include "controls/themes.h"
#include "platform/sound_output.h"
#include "tests/platform/wave_image.h"

namespace {

using namespace qv;
using bench::BestMs;

double GaugeUs(VOrvGaugeKind kind, int w, int h) {
    QWidget form;
    auto* gauge = new VOrvGauge(&form);
    gauge->resize(w, h);
    gauge->SetKind(kind);
    gauge->SetForeColor(clHighlight);
    gauge->SetProgress(37);
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    return 1000 * BestMs(101, 20, [&] { gauge->render(&image); });
}

double ImageUs() {
    QWidget form;
    TImageList list(32, 32);
    QImage source(32, 32, QImage::Format_ARGB32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) source.setPixel(x, y, (x + y) % 5 ? qRgba(0, 0, 0, 0) : qRgb(x * 8, 40, y * 8));
    list.Add(source);
    auto* image = new VOrvImage(&form);
    image->resize(64, 64);
    image->SetImageList(&list);
    image->SetImageIndex(0);
    image->setEnabled(false);
    QImage target(64, 64, QImage::Format_ARGB32_Premultiplied);
    return 1000 * BestMs(101, 20, [&] { image->render(&target); });
}

// 32 blocks of a DTMF pair for 0.5 s and 0.45 s of silence, 16-bit mono at
// 22050 Hz: about 1.35 MB.
double WavUs() {
    constexpr int rate = 22050;
    std::vector<std::uint8_t> samples;
    const double pairs[4][2] = {{697, 1209}, {770, 1336}, {852, 1477}, {941, 1633}};
    for (int block = 0; block < 32; ++block)
        for (int i = 0; i < rate * 95 / 100; ++i) {
            const double t = static_cast<double>(i) / rate;
            const double* f = pairs[block % 4];
            const double v = i < rate / 2 ? 8000 * (std::sin(2 * std::numbers::pi * f[0] * t) +
                                                    std::sin(2 * std::numbers::pi * f[1] * t))
                                          : 0;
            test::PutLe(samples, static_cast<std::uint16_t>(static_cast<std::int16_t>(v)), 2);
        }
    const TWaveImage image = std::make_shared<const std::vector<std::uint8_t>>(test::MakeWav(1, rate, 16, samples));
    TWaveData data;
    return 1000 * BestMs(101, 100, [&] {
        ReadWave(image, data);
        bench::DoNotOptimize(data.Size);
    });
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    bench::SetUpPaintLook();
    SetThemesEnabled(true);
    bench::Report("gauge_text_us", GaugeUs(VOrvGaugeKind::vgkText, 300, 20), "us");
    bench::Report("gauge_hbar_us", GaugeUs(VOrvGaugeKind::vgkHorizontalBar, 300, 20), "us");
    bench::Report("gauge_vbar_us", GaugeUs(VOrvGaugeKind::vgkVerticalBar, 300, 20), "us");
    bench::Report("gauge_pie_us", GaugeUs(VOrvGaugeKind::vgkPie, 100, 100), "us");
    bench::Report("gauge_needle_us", GaugeUs(VOrvGaugeKind::vgkNeedle, 100, 100), "us");
    bench::Report("image_build_us", ImageUs(), "us");
    bench::Report("wav_read_us", WavUs(), "us");
    return 0;
}
