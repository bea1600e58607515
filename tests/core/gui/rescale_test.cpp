/*
 * Checks how windows designed for one font height and resolution are rescaled to the 120 ppi test
 * screen. The arithmetic helpers are tested first with worked numbers. Then ScaleForm and
 * ScaleComponent of the application info run on real widgets, and the results are compared with
 * what ScaledClientSize and MulDivRound give for the same m and d.
 */
#include "core/gui/rescale.h"

#include <QFontMetrics>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include "core/gui/app_info.h"
#include "core/gui/qt_text.h"
#include "tests/core/gui/qt_app.h"
#include "tests/test_util.h"

// A screen of 120 logical pixels per inch with Qt's own scaling off: the case
// the rescaling is there for.
QV_QT_APP("screen_120dpi.json", false);

namespace qv {
namespace {

// Most fonts give d = (96 × m + 30) / resolution, truncated: m 16 at 120 gives 1566 / 120 = 13. MS
// Shell Dlg 2 at m 17 also rewrites m, to 25.
TEST(Rescale, DivisorFollowsTheFontAndTheResolution) {
    struct Case {
        int m, resolution;
        const char* font;
        int d, mAfter;
    };
    const Case cases[] = {
        {16, 96, "Tahoma", 16, 16},          // (96 × 16 + 30) / 96
        {13, 96, "Arial", 13, 13},
        {16, 120, "Tahoma", 13, 16},
        {17, 120, "Tahoma", 13, 17},
        {18, 120, "Tahoma", 14, 18},         // (1728 + 30) / 120
        {17, 120, "MS Shell Dlg 2", 19, 25},
        {16, 120, "MS Shell Dlg 2", 13, 16},
        {17, 120, "Arial", 13, 17},          // (1632 + 30) / 120
        {20, 144, "Tahoma", 13, 20},
    };
    for (const Case& c : cases) {
        int m = c.m;
        EXPECT_EQ(ScaleDivisor(m, c.resolution, c.font), c.d) << c.m << " " << c.resolution << " " << c.font;
        EXPECT_EQ(m, c.mAfter) << c.m << " " << c.resolution << " " << c.font;
    }
}

// Halves round away from zero in both signs: 2.5 gives 3 and -2.5 gives -3.
TEST(Rescale, ArithmeticRoundsHalvesAwayFromZero) {
    EXPECT_EQ(MulDivRound(13, 16, 13), 16);
    EXPECT_EQ(MulDivRound(5, 1, 2), 3);
    EXPECT_EQ(MulDivRound(-5, 1, 2), -3);
    EXPECT_EQ(MulDivRound(7, 2, 3), 5);
    EXPECT_EQ(MeasureFont(-11), 13);   // 11 × 132 / 110 = 13.2
    EXPECT_EQ(MeasureFont(14), 17);    // 16.8
    EXPECT_EQ(MeasureFont(0), 0);

    struct Case {
        int width, height, m, d;
        bool sizeable;
        int caption;
        bool menu;
        int menuBar, newWidth, newHeight;
    };
    // 390 × 16 / 13 = 480 and 260 × 16 / 13 = 320. A caption or menu bar 13 taller than designed
    // adds 13 before scaling. In the last case m equals d, so only the 5 extra rows of the bars
    // change anything.
    const Case cases[] = {
        {390, 260, 16, 13, false, 0, false, 0, 480, 320},
        {390, 260, 16, 13, true, 25, false, 0, 480, 320},   // caption as designed
        {390, 260, 16, 13, true, 38, false, 0, 480, 336},   // 13 more: (273 × 16 / 13)
        {390, 260, 16, 13, false, 0, true, 33, 480, 336},   // a menu bar 13 higher
        {300, 200, 13, 13, true, 30, true, 20, 300, 205},
    };
    for (const Case& c : cases) {
        int w = c.width, h = c.height;
        ScaledClientSize(w, h, c.m, c.d, c.sizeable, c.caption, c.menu, c.menuBar);
        EXPECT_EQ(w, c.newWidth) << c.caption << " " << c.menuBar;
        EXPECT_EQ(h, c.newHeight) << c.caption << " " << c.menuBar;
    }
}

// Each test has its own temporary settings file behind the application info.
struct Fixture {
    test::TempDir dir;
    SettingsStore store{SettingsLocation{dir / "user/settings.ini", {}}};
    VOrvAppInfoGui info{nullptr, &store};
};

TEST(Rescale, WindowWithoutLayoutIsScaledOnceAtAnotherResolution) {
    Fixture f;
    QWidget form;
    ASSERT_EQ(form.logicalDpiY(), 120);
    form.setGeometry(10, 10, 390, 260);
    auto* label = new QLabel("Port", &form);
    label->setGeometry(13, 26, 65, 13);
    int m = QFontMetrics(form.font()).height();
    const int d = ScaleDivisor(m, 120, FromQString(form.font().family()));
    // With m equal to d the scaling would change nothing, and the checks below would prove
    // nothing.
    ASSERT_NE(m, d);

    f.info.ScaleForm(&form);
    int w = 390, h = 260;
    ScaledClientSize(w, h, m, d, true, form.style()->pixelMetric(QStyle::PM_TitleBarHeight), false, 0);
    EXPECT_EQ(form.size(), QSize(w, h));
    EXPECT_EQ(label->geometry(), QRect(MulDivRound(13, m, d), MulDivRound(26, m, d), MulDivRound(65, m, d),
                                       MulDivRound(13, m, d)));
    // A second call leaves the size as it is, because a form is scaled once.
    f.info.ScaleForm(&form);
    EXPECT_EQ(form.size(), QSize(w, h));

    // Layouts size their windows from the font themselves.
    QWidget laidOut;
    laidOut.resize(390, 260);
    (new QVBoxLayout(&laidOut))->addWidget(new QLabel("Port"));
    f.info.ScaleForm(&laidOut);
    EXPECT_EQ(laidOut.size(), QSize(390, 260));
}

TEST(Rescale, FrameWithAPixelFontFollowsTheResolution) {
    Fixture f;
    QWidget frame;
    QFont font = frame.font();
    font.setPixelSize(11);
    frame.setFont(font);
    frame.resize(200, 100);
    auto* edit = new QWidget(&frame);
    edit->setGeometry(10, 20, 110, 21);
    // 11 px measures 13; at 120 ppi 14 px measures 17.
    f.info.ScaleComponent(&frame);
    EXPECT_EQ(frame.font().pixelSize(), 14);
    // 11 px becomes 14 px, and sizes follow 17 / 13: 200 gives 261.5, rounded to 262, and 100
    // gives 130.8, rounded to 131.
    EXPECT_EQ(frame.size(), QSize(262, 131));
    // The child follows the same ratio: 110 gives 143.8, rounded to 144, and 21 gives 27.46,
    // rounded to 27.
    EXPECT_EQ(edit->geometry(), QRect(13, 26, 144, 27));

    // A font in points already follows the resolution.
    QWidget points;
    points.resize(200, 100);
    f.info.ScaleComponent(&points);
    EXPECT_EQ(points.size(), QSize(200, 100));
}

}  // namespace
}  // namespace qv
