// The check control rendered into images in the classic test look.
#include <QApplication>
#include <QFontInfo>
#include <QImage>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "controls/gui/check_control.h"
#include "controls/gui/image_list.h"
#include "controls/themed_field.h"
#include "controls/themes.h"
#include "tests/core/gui/qt_app.h"

QV_QT_APP("screen_1024x740.json", true, qv::test::Look::Classic);

namespace qv {
namespace {

// Every render target is filled with this first, so a pixel the control leaves unpainted keeps
// this value and fails a colour comparison.
constexpr QRgb kSentinel = 0x123456;

// Strips the alpha byte that qRgb sets, so results compare equal with At, which masks the same
// way.
QRgb Rgb(int r, int g, int b) { return qRgb(r, g, b) & 0xFFFFFF; }

// The control painted over a sentinel, its own background included. Drawn
// through its parent, which places a masked control where it stands.
QImage Render(TRZCheckControl& control) {
    QImage image(control.size(), QImage::Format_RGB32);
    image.fill(kSentinel);
    // Image coordinates equal control coordinates because a new child starts at the parent's (0,
    // 0) and the image is exactly the control's size.
    control.parentWidget()->render(&image, QPoint(), QRegion(control.geometry()), QWidget::DrawChildren);
    return image;
}

// Masks like Rgb, so only red, green and blue take part in comparisons.
QRgb At(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }

// A control of the default style on a form, without text, so its field sits
// at (0, 2).
struct Box {
    QWidget form;
    // The form owns the control through Qt's parent and deletes it; as a new child it sits at the
    // form's origin.
    TRZCheckControl* control = new TRZCheckControl(&form);
    explicit Box(int size = 13) {
        // With no lines the control shrinks to its field, so the field is the only painting left
        // to check.
        control->SetTextLines({});
        control->SetCheckMarkSize(size);
    }
};

// Every pixel value below depends on these settings of the test application; if one fails here,
// the later failures say nothing about the control itself.
TEST(CheckControlPaint, TheTestLookIsInPlace) {
    EXPECT_EQ(QFontInfo(QApplication::font()).family(), "DejaVu Sans");
    EXPECT_EQ(ColorToRGB(clBtnFace), RGBColor(212, 208, 200));
    EXPECT_EQ(QApplication::palette().color(QPalette::Dark), QColor(128, 128, 128));
    // Themes are on by default, so each classic test turns them off for its own scope with
    // TScopedThemes(false).
    EXPECT_TRUE(ThemesEnabled());  // the program's default
}

TEST(CheckControlPaint, ClassicCheckBoxOfSize13) {
    TScopedThemes themes(false);
    Box box;
    const int x = 0, y = 2;
    for (bool checked : {false, true}) {
        box.control->SetChecked(checked);
        const QImage image = Render(*box.control);
        // The frame's colours sit at fixed corners of the 13 pixel box: the outer top-left, the
        // inner top-left, the inner bottom-right, and the three other outer corners.
        EXPECT_EQ(At(image, x, y), Rgb(128, 128, 128));            // button shadow
        EXPECT_EQ(At(image, x + 1, y + 1), Rgb(64, 64, 64));       // dark shadow
        EXPECT_EQ(At(image, x + 11, y + 11), Rgb(212, 208, 200));  // 3D light
        for (auto [px, py] : {std::pair{x + 12, y + 12}, {x, y + 12}, {x + 12, y}})
            EXPECT_EQ(At(image, px, py), Rgb(255, 255, 255)) << px << "," << py;  // button highlight
        // The field x + 2 .. x + 10; checked, the tick: columns x + 3 .. x + 9,
        // three pixels each, their tops at these rows.
        const int tops[] = {5, 6, 7, 6, 5, 4, 3};
        int ticks = 0;
        for (int py = y + 2; py <= y + 10; ++py)
            for (int px = x + 2; px <= x + 10; ++px) {
                // Trace: px = x + 3 gives c = 0 and top = y + 5, so rows y + 5 .. y + 7 are black;
                // the field's edge columns x + 2 and x + 10 fall outside 0 .. 6 and get top =
                // -100, which no row reaches.
                const int c = px - x - 3, top = c >= 0 && c < 7 ? y + tops[c] : -100;
                const bool tick = checked && py >= top && py < top + 3;
                EXPECT_EQ(At(image, px, py), tick ? Rgb(0, 0, 0) : Rgb(255, 255, 255)) << px << "," << py;
                ticks += At(image, px, py) == 0;
            }
        // Counts black pixels over the whole field: seven columns of three rows give 21 when
        // checked, none when clear.
        EXPECT_EQ(ticks, checked ? 21 : 0);
    }
}

TEST(CheckControlPaint, DisabledCheckBoxFadesTowardsItsColour) {
    TScopedThemes themes(false);
    Box box;
    box.control->SetColor(clBtnFace);
    box.control->SetChecked(true);
    // Disabled and checked at once, so both the field and the tick show their faded colours.
    box.control->setEnabled(false);
    const QImage image = Render(*box.control);
    // (2, 4) is the field's top-left pixel at (x + 2, y + 2); (3, 7) is the top of the tick's
    // first column, y + 5 as in the 13 pixel case.
    EXPECT_EQ(At(image, 2, 4), Rgb(224, 222, 216));  // field
    EXPECT_EQ(At(image, 3, 7), Rgb(128, 125, 120));  // tick
}

TEST(CheckControlPaint, Size26DoublesTheUnits) {
    TScopedThemes themes(false);
    // 26 is twice 13, so each one-pixel band of the frame is expected two pixels wide.
    Box box(26);
    box.control->SetChecked(true);
    const QImage image = Render(*box.control);
    const int x = 0, y = 2;
    for (int i : {0, 1}) {
        EXPECT_EQ(At(image, x + i, y + 5), Rgb(128, 128, 128)) << i;       // outer band, 2 wide
        EXPECT_EQ(At(image, x + 2 + i, y + 5), Rgb(64, 64, 64)) << i;      // second band
        EXPECT_EQ(At(image, x + 22 + i, y + 20), Rgb(212, 208, 200)) << i;
        EXPECT_EQ(At(image, x + 24 + i, y + 20), Rgb(255, 255, 255)) << i;
    }
    // Just inside the two 2-pixel bands at the top-left, (x + 4, y + 4) is already white field.
    EXPECT_EQ(At(image, x + 4, y + 4), Rgb(255, 255, 255));
    // The tick's left end: field rows 11 .. 15 of column 6 (T = 4).
    for (int row = 10; row <= 16; ++row)
        EXPECT_EQ(At(image, x + 6, y + row), row == 10 || row == 16 ? Rgb(255, 255, 255) : Rgb(0, 0, 0)) << row;
}

TEST(CheckControlPaint, LampShowsItsColourForTheState) {
    TScopedThemes themes(false);
    Box box;
    box.control->SetStyle(VOrvCheckControlStyle::rzccsStyleLamp);
    box.control->SetColor(RGBColor(200, 200, 200));
    box.control->SetCheckFieldColor1(RGBColor(100, 0, 0));
    box.control->SetCheckFieldColor2(RGBColor(0, 200, 0));
    // Each call renders anew, so a lambda sees the state set just before it; (6, 8) is the field's
    // middle and (6, 2) its top row, the field starting two rows down.
    const auto centre = [&] { return At(Render(*box.control), 6, 8); };
    const auto ring = [&] { return At(Render(*box.control), 6, 2); };
    EXPECT_EQ(centre(), Rgb(100, 0, 0));
    // Worked: red 100 + 0.4 × (200 − 100) = 140, green 0 + 0.4 × 200 = 80. Checked, green 200
    // already equals the background and stays, while red and blue go from 0 to 80.
    EXPECT_EQ(ring(), Rgb(140, 80, 80));  // 40 % towards the background
    box.control->SetChecked(true);
    EXPECT_EQ(centre(), Rgb(0, 200, 0));
    EXPECT_EQ(ring(), Rgb(80, 200, 80));
}

TEST(CheckControlPaint, BitmapStyle) {
    TScopedThemes themes(false);
    TImageList images(10, 10);
    QImage red(10, 10, QImage::Format_RGB32);
    red.fill(Qt::red);
    for (int i = 0; i < 3; ++i) images.Add(red);

    Box box;
    box.control->SetStyle(VOrvCheckControlStyle::rzccsBitmap);
    box.control->SetColor(clWhite);
    // Without a list the field still takes 20 x 20.
    EXPECT_EQ(box.control->size(), QSize(25, 20));
    box.control->SetImageList(&images);
    EXPECT_EQ(box.control->size(), QSize(15, 10));
    // Three images are too few: nothing is drawn.
    QImage image = Render(*box.control);
    // ASSERT stops at the first wrong pixel instead of reporting up to a hundred.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) ASSERT_EQ(At(image, x, y), Rgb(255, 255, 255)) << x << "," << y;
    QImage green(10, 10, QImage::Format_RGB32);
    green.fill(Qt::green);
    // The fourth image, index 3, is the only green one, so a green centre shows which index the
    // disabled, checked state uses.
    images.Add(green);
    box.control->SetChecked(true);
    box.control->setEnabled(false);
    image = Render(*box.control);
    EXPECT_EQ(At(image, 5, 5), Rgb(0, 255, 0));  // image 3: disabled, checked
}

TEST(CheckControlPaint, ThemedFieldIsLaidOverTheBackground) {
    TScopedThemes themes(true);
    for (bool radio : {false, true})
        for (int state = 0; state < 8; ++state) {
            Box box;
            if (radio) box.control->SetControlType(VOrvCheckControlType::rzcctSelect);
            box.control->SetChecked(state & 1);
            box.control->setEnabled(!(state & 2));
            const QImage image = Render(*box.control);

            TThemedFieldInput in;
            in.Radio = radio;
            in.Checked = state & 1;
            in.Disabled = state & 2;
            // The expected field is painted alone into a 13 × 13 image over the same sentinel,
            // with clWindow as background; the read callback hands PaintThemedField what is
            // already there.
            QImage expected(13, 13, QImage::Format_RGB32);
            expected.fill(kSentinel);
            PaintThemedField(
                in, 0, 0, clWindow,
                [&](int x, int y) -> std::optional<TColor> {
                    const QRgb c = expected.pixel(x, y);
                    return RGBColor(qRed(c), qGreen(c), qBlue(c));
                },
                [&](int x, int y, TColor c) { expected.setPixel(x, y, qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF)); });
            for (int y = 0; y < 13; ++y)
                for (int x = 0; x < 13; ++x) {
                    // The control's field starts two rows down, hence y + 2; a difference of one
                    // per channel is accepted.
                    const QRgb a = image.pixel(x, y + 2), b = expected.pixel(x, y);
                    EXPECT_LE(std::abs(qRed(a) - qRed(b)), 1) << radio << " " << state << " " << x << "," << y;
                    EXPECT_LE(std::abs(qGreen(a) - qGreen(b)), 1) << radio << " " << state << " " << x << "," << y;
                    EXPECT_LE(std::abs(qBlue(a) - qBlue(b)), 1) << radio << " " << state << " " << x << "," << y;
                }
        }
}

}  // namespace
}  // namespace qv
