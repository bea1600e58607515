// Painting check controls: a device page of 200 controls of size 13 with
// 12-character captions rendered into an image, in the themed and in the
// classic look, and one themed field drawn at sizes 13 and 52. Runs on the
// offscreen platform (bench/run sets it).
#include <QApplication>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <cstdio>
#include <vector>

#include "bench_util.h"
#include "controls/gui/check_control.h"
#include "controls/gui/draw_ops.h"
#include "controls/themes.h"
#include "core/gui/control_helpers.h"

namespace {

using namespace qv;

// The fastest of Runs timings of F, in milliseconds, after a warm-up: the
// run least disturbed by other work on the machine.
template <class F>
double BestMs(int runs, int repeats, F&& f) {
    for (int i = 0; i < repeats; ++i) f();
    double best = 0;
    for (int r = 0; r < runs; ++r) {
        const double start = bench::NowMs();
        for (int i = 0; i < repeats; ++i) f();
        const double ms = (bench::NowMs() - start) / repeats;
        if (r == 0 || ms < best) best = ms;
    }
    return best;
}

// A page of 4 columns of 50 controls, every third one a radio, every other
// one checked.
struct Page {
    QWidget page;
    QImage image;
    Page() {
        page.resize(4 * 160, 50 * 20);
        for (int i = 0; i < 200; ++i) {
            auto* c = new TRZCheckControl(&page);
            char caption[16];
            std::snprintf(caption, sizeof caption, "Kontrola %03d", i);  // 12 characters
            c->SetText(caption);
            if (i % 3 == 0) c->SetControlType(VOrvCheckControlType::rzcctSelect);
            c->SetChecked(i % 2 == 0);
            c->move(8 + (i / 50) * 160, 2 + (i % 50) * 20);
        }
        image = QImage(page.size(), QImage::Format_ARGB32_Premultiplied);
    }
    void Render() {
        image.fill(Qt::lightGray);
        page.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    }
};

double FieldUs(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    TThemedFieldInput in;
    in.Radio = true;
    in.Size = size;
    in.Checked = true;
    in.Hot = true;
    QPainter painter(&image);
    return 1000 * BestMs(101, size < 30 ? 100 : 10, [&] { DrawThemedField(painter, in, 0, 0); });
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QFont font("DejaVu Sans");
    font.setPixelSize(13);
    QApplication::setFont(font);
    InstallSystemColorResolver();

    Page page;
    SetThemesEnabled(true);
    bench::Report("check_page_themed_ms", BestMs(101, 1, [&] { page.Render(); }), "ms");
    SetThemesEnabled(false);
    bench::Report("check_page_classic_ms", BestMs(101, 1, [&] { page.Render(); }), "ms");
    SetThemesEnabled(true);
    bench::Report("themed_field_13_us", FieldUs(13), "us");
    bench::Report("themed_field_52_us", FieldUs(52), "us");
    return 0;
}
