// The gauge rendered into images in the classic test look.
#include "controls/gui/gauge.h"

#include <QImage>
#include <QPalette>

#include <gtest/gtest.h>

#include <climits>

#include "controls/themes.h"
#include "tests/controls/gui/gui_fixtures.h"
#include "tests/core/gui/qt_app.h"

QV_QT_APP("screen_1024x740.json", true, qv::test::Look::Classic);

namespace qv {
namespace {

// At masks off the alpha byte, so these constants are plain 24-bit RGB values; kNavy is what
// RGBColor(0, 0, 128) renders as.
constexpr QRgb kNavy = 0x000080, kWhite = 0xFFFFFF, kBlack = 0, kRed = 0xFF0000, kBlue = 0x0000FF;

// A gauge on a form, rendered with the form's background beneath it.
struct Rig {
    // The form is 20 pixels larger each way and the gauge sits at (10, 10), so a 10-pixel margin
    // of form surrounds it; RenderOnForm renders only the gauge's geometry, so image coordinates
    // equal gauge coordinates.
    QWidget form;
    // Parented to form, so the form deletes it; form must be declared first so it exists when this
    // initialiser runs.
    VOrvGauge* gauge = new VOrvGauge(&form);
    Rig(VOrvGaugeKind kind, int w, int h) {
        form.resize(w + 20, h + 20);
        gauge->move(10, 10);
        gauge->resize(w, h);
        gauge->SetKind(kind);
    }
    QImage Render() { return test::RenderOnForm(form, *gauge); }
};

// Drops the alpha byte so comparisons depend only on the colour.
QRgb At(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }

// Counts exact colour matches over the whole image; the pie tests use it to prove a colour is
// absent or covers a large area.
int Count(const QImage& image, QRgb colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += At(image, x, y) == colour;
    return n;
}

TEST(Gauge, HalfBarSplitsAtTheMiddleColumn) {
    for (bool themes : {false, true}) {
        TScopedThemes scoped(themes);
        Rig rig(VOrvGaugeKind::vgkHorizontalBar, 300, 20);
        rig.gauge->SetForeColor(RGBColor(0, 0, 128));
        rig.gauge->SetShowText(false);
        rig.gauge->SetProgress(50);
        const QImage image = rig.Render();
        // The classic frame is one pixel wide, leaving inner columns 1..298 (298 wide, half is 149
        // columns, 1..149); the themed frame leaves 3..296 (294 wide, half is 147 columns,
        // 3..149), so both looks split after column 149.
        const int first = themes ? 3 : 1, last = themes ? 296 : 298;
        for (int x = first; x <= last; ++x)
            EXPECT_EQ(At(image, x, 10), x <= 149 ? kNavy : kWhite) << "column " << x << " themes " << themes;
        // Column 0 is the frame in both looks and has the same grey in each.
        EXPECT_EQ(At(image, 0, 10), 0x505050u);  // the frame
    }
}

TEST(Gauge, VerticalBarFillsFromTheBottom) {
    TScopedThemes scoped(false);
    Rig rig(VOrvGaugeKind::vgkVerticalBar, 20, 102);
    rig.gauge->SetForeColor(RGBColor(0, 0, 128));
    rig.gauge->SetShowText(false);
    // Height 102 less a one-pixel frame at top and bottom leaves rows 1..100; 25% fills the bottom
    // 25 of them, rows 76..100.
    rig.gauge->SetProgress(25);  // 25 of the 100 inner rows
    const QImage image = rig.Render();
    for (int y = 1; y <= 100; ++y) EXPECT_EQ(At(image, 10, y), y >= 76 ? kNavy : kWhite) << y;
}

// Text pixels are those that change when the text is shown.
TEST(Gauge, TextIsInvertedOverDarkAreas) {
    for (bool themes : {false, true}) {
        TScopedThemes scoped(themes);
        Rig rig(VOrvGaugeKind::vgkHorizontalBar, 300, 20);
        rig.gauge->SetForeColor(RGBColor(0, 0, 128));
        rig.gauge->SetProgress(50);
        rig.gauge->SetShowText(false);
        const QImage plain = rig.Render();
        rig.gauge->SetShowText(true);
        const QImage text = rig.Render();
        // Inside the frame: black over the dark bar and its shades turns
        // white, over the light part it stays black.
        int left = 0, right = 0;
        // x 3..296 and y 3..16 stay inside the wider themed frame, so frame pixels are never
        // compared.
        for (int y = 3; y < 17; ++y)
            for (int x = 3; x < 297; ++x) {
                if (At(text, x, y) == At(plain, x, y)) continue;
                const QRgb p = At(plain, x, y);
                // Each changed pixel is judged by the colour beneath it without text, not by its
                // column; left and right count only the pixels that lie on the side the bar's edge
                // predicts.
                if (IsDarkColor(RGBColor(qRed(p), qGreen(p), qBlue(p)))) {
                    EXPECT_EQ(At(text, x, y), kWhite) << x << "," << y;
                    left += x < 150;
                } else {
                    EXPECT_EQ(At(text, x, y), kBlack) << x << "," << y;
                    right += x >= 150;
                }
            }
        // "50%" straddles the edge of the bar; drawn without antialiasing.
        EXPECT_GT(left, 10) << themes;
        EXPECT_GT(right, 10) << themes;
    }
}

TEST(Gauge, TransparentGaugeShowsItsParent) {
    for (bool themes : {false, true}) {
        TScopedThemes scoped(themes);
        Rig rig(VOrvGaugeKind::vgkPie, 100, 100);
        QPalette palette = rig.form.palette();
        palette.setColor(QPalette::Window, Qt::red);
        rig.form.setPalette(palette);
        rig.form.setAutoFillBackground(true);
        // clNone makes the gauge itself unpainted, so the pie's corners outside the circle show
        // the form's red.
        rig.gauge->SetColor(clNone);
        rig.gauge->SetForeColor(RGBColor(0, 0, 255));
        rig.gauge->SetBackColor(clWhite);  // white parts stay, though white is the key
        rig.gauge->SetShowText(false);
        rig.gauge->SetProgress(30);
        const QImage image = rig.Render();
        EXPECT_EQ(At(image, 0, 0), kRed);
        EXPECT_EQ(At(image, 99, 99), kRed);
        // At 30% the upper-right point (70, 30) is covered by the fore colour and the lower-left
        // point (30, 70) is not.
        EXPECT_EQ(At(image, 30, 70), kWhite);  // not reached
        EXPECT_EQ(At(image, 70, 30), kBlue);   // reached
    }
}

TEST(Gauge, PieAtItsLimits) {
    for (bool themes : {false, true}) {
        TScopedThemes scoped(themes);
        Rig rig(VOrvGaugeKind::vgkPie, 100, 100);
        rig.gauge->SetForeColor(RGBColor(255, 0, 0));
        rig.gauge->SetBackColor(RGBColor(0, 0, 255));
        rig.gauge->SetShowText(false);
        QImage image = rig.Render();
        // Before any SetProgress no pixel has the fore colour; a full circle of diameter 100
        // covers about 7850 pixels, so the thresholds leave room for the frame and edges.
        EXPECT_EQ(Count(image, kRed), 0) << themes;
        EXPECT_GT(Count(image, kBlue), 5000) << themes;
        rig.gauge->SetProgress(100);
        image = rig.Render();
        EXPECT_EQ(Count(image, kBlue), 0) << themes;
        EXPECT_GT(Count(image, kRed), 4000) << themes;
    }
}

// An empty range: the bars half filled, the needle straight up, the pie
// half; nothing divides by zero.
TEST(Gauge, EqualLimitsShowTheMiddle) {
    TScopedThemes scoped(false);
    for (VOrvGaugeKind kind : {VOrvGaugeKind::vgkText, VOrvGaugeKind::vgkHorizontalBar, VOrvGaugeKind::vgkVerticalBar,
                               VOrvGaugeKind::vgkPie, VOrvGaugeKind::vgkNeedle}) {
        Rig rig(kind, 101, 101);
        rig.gauge->SetForeColor(RGBColor(255, 0, 0));
        rig.gauge->SetBackColor(RGBColor(0, 0, 255));
        // Both limits equal at INT32_MIN give a range of zero width at the very bottom of int.
        rig.gauge->SetMinValue(INT32_MIN);
        rig.gauge->SetMaxValue(INT32_MIN);
        rig.gauge->SetDigitsAfterPoint(2);
        const QImage image = rig.Render();
        switch (kind) {
            case VOrvGaugeKind::vgkHorizontalBar:
                // In a 101-pixel gauge x 25 lies in the left half and x 75 in the right, so red
                // left and blue right means exactly half filled.
                EXPECT_EQ(At(image, 25, 20), kRed);
                EXPECT_EQ(At(image, 75, 20), kBlue);
                break;
            case VOrvGaugeKind::vgkVerticalBar:
                EXPECT_EQ(At(image, 20, 75), kRed);
                EXPECT_EQ(At(image, 20, 25), kBlue);
                break;
            case VOrvGaugeKind::vgkPie:
                EXPECT_EQ(At(image, 75, 25), kRed);
                EXPECT_EQ(At(image, 25, 25), kBlue);
                break;
            case VOrvGaugeKind::vgkNeedle:
                // (50, 10) lies straight above the centre, where the needle points for the middle
                // value.
                EXPECT_EQ(At(image, 50, 10), kRed);
                EXPECT_EQ(At(image, 30, 30), kBlue);
                break;
            case VOrvGaugeKind::vgkText:
                EXPECT_EQ(At(image, 2, 2), kBlue);
                break;
        }
    }
}

TEST(Gauge, ColoursFromTheEventBeforeEachPaint) {
    TScopedThemes scoped(false);
    Rig rig(VOrvGaugeKind::vgkText, 60, 20);
    int calls = 0;
    // The handler sees the defaults filled in before the paint, then replaces the back colour and
    // empties the text.
    rig.gauge->OnGetColors = [&](VOrvGauge* sender, VOrvGaugePaintColors& colors) {
        EXPECT_EQ(sender, rig.gauge);
        EXPECT_EQ(colors.Text, "0%");
        EXPECT_EQ(colors.FrameColor, 0x505050);
        colors.BackColor = RGBColor(0, 255, 0);
        colors.Text.clear();
        ++calls;
    };
    const QImage image = rig.Render();
    EXPECT_EQ(calls, 1);
    // Every one of the 60 × 20 = 1200 pixels is green, so the paint used the changed colours and
    // the cleared text drew no glyphs.
    EXPECT_EQ(Count(image, 0x00FF00), 60 * 20);
}

}  // namespace
}  // namespace qv
