// The picture control in the classic test look.
#include "controls/gui/orv_image.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include "controls/gui/image_list.h"
#include "controls/themes.h"
#include "tests/controls/gui/gui_fixtures.h"
#include "tests/core/gui/qt_app.h"

QV_QT_APP("screen_1024x740.json", true, qv::test::Look::Classic);

namespace qv {
namespace {

// An unusual form colour, so any pixel equal to it is background and not picture.
constexpr QRgb kFormColour = 0x123456;

// Source column x of a list image is (x * 10, y * 10, 200).
QImage Columns(int w, int h) {
    // Each pixel encodes its own coordinates, so a rendered pixel shows which source pixel was
    // drawn; at 16 columns red stays within 150, well inside 255.
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgb(x * 10, y * 10, 200));
    return image;
}

struct Rig {
    QWidget form;
    TImageList list{16, 16};
    VOrvImage* image = new VOrvImage(&form);
    Rig() {
        QPalette palette = form.palette();
        palette.setColor(QPalette::Window, QColor(kFormColour));
        form.setPalette(palette);
        form.setAutoFillBackground(true);
        form.resize(60, 40);
        image->move(4, 4);
        list.Add(Columns(16, 16));
        // The one 16 × 16 image becomes index 0 of the list the control draws from.
        image->SetImageList(&list);
    }
    QImage Render() { return test::RenderOnForm(form, *image); }
};

QRgb At(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }

TEST(OrvImage, StretchedImageRepeatsEachColumn) {
    Rig rig;
    rig.image->resize(32, 16);
    rig.image->SetImageIndex(0);
    const QImage out = rig.Render();
    // 32 columns from 16 doubles each: output x shows source x / 2 (x 7 shows red 30), while rows
    // map one to one.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) ASSERT_EQ(At(out, x, y), qRgb(x / 2 * 10, y * 10, 200) & 0xFFFFFF) << x << "," << y;
    // Not stretched, the image keeps its size and the rest is background.
    rig.image->SetStretch(false);
    const QImage plain = rig.Render();
    // Column 15 is the last source column (red 150); column 16 lies outside the unstretched
    // picture.
    EXPECT_EQ(At(plain, 15, 3), qRgb(150, 30, 200) & 0xFFFFFF);
    EXPECT_EQ(At(plain, 16, 3), kFormColour);
}

TEST(OrvImage, NothingForAnIndexOutsideTheList) {
    Rig rig;
    // -1, one past the end, and far past it all draw nothing over the form colour.
    for (int index : {-1, 1, 7}) {
        rig.image->SetImageIndex(index);
        const QImage out = rig.Render();
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) ASSERT_EQ(At(out, x, y), kFormColour) << index;
    }
    // The list gone: nothing either.
    rig.image->SetImageIndex(0);
    EXPECT_EQ(At(rig.Render(), 3, 3), qRgb(30, 30, 200) & 0xFFFFFF);
    // Emptying the list makes index 0 invalid, so the same point falls back to the form colour.
    rig.list.Clear();
    EXPECT_EQ(At(rig.Render(), 3, 3), kFormColour);
}

// A black pixel at (5, 6) on a transparent image.
QImage Dot() {
    QImage dot(16, 16, QImage::Format_ARGB32);
    dot.fill(Qt::transparent);
    dot.setPixel(5, 6, qRgb(0, 0, 0));
    return dot;
}

TEST(OrvImage, BackgroundColourIsTransparent) {
    Rig rig;
    rig.list.Clear();
    rig.list.Add(Dot());
    rig.image->SetImageIndex(0);
    QImage out = rig.Render();
    // Opaque pixels are drawn as they are; transparent ones show the form, whether or not the list
    // has its own background colour.
    EXPECT_EQ(At(out, 5, 6), 0u);
    EXPECT_EQ(At(out, 2, 2), kFormColour);  // white, the background of a list without one
    rig.list.SetBkColor(RGBColor(0, 255, 0));
    out = rig.Render();
    EXPECT_EQ(At(out, 5, 6), 0u);
    EXPECT_EQ(At(out, 2, 2), kFormColour);
}

TEST(OrvImage, DisabledPictureIsAGreyEmbossedCopy) {
    Rig rig;
    rig.list.Clear();
    rig.list.Add(Dot());
    rig.image->SetImageIndex(0);
    rig.image->setEnabled(false);
    const QImage out = rig.Render();
    // The disabled copy draws the black dot as a grey shadow in its place, with a white highlight
    // one pixel down and right.
    EXPECT_EQ(At(out, 5, 6), 0x808080u);  // shadow
    EXPECT_EQ(At(out, 6, 7), 0xFFFFFFu);  // highlight below and right
    EXPECT_EQ(At(out, 2, 2), kFormColour);  // the face colour is the transparent one
    // Kept while disabled when asked for changed pictures only.
    rig.image->SetSaveMemory(VOrvImage_SaveMemory::vsiChanged);
    EXPECT_TRUE(rig.image->PictureValid());
    rig.image->setEnabled(true);
    EXPECT_FALSE(rig.image->PictureValid());
}

TEST(OrvImage, KeepPolicy) {
    Rig rig;
    rig.image->SetImageIndex(0);
    // The default builds at each paint; Never keeps, Always never does.
    EXPECT_FALSE(rig.image->PictureValid());
    rig.image->SetSaveMemory(VOrvImage_SaveMemory::vsiNever);
    EXPECT_TRUE(rig.image->PictureValid());
    rig.image->SetSaveMemory(VOrvImage_SaveMemory::vsiChanged);
    EXPECT_FALSE(rig.image->PictureValid());  // enabled, same size
    rig.image->resize(32, 32);
    // After the resize the picture is stretched, so vsiChanged makes it valid again.
    rig.image->Refresh();
    EXPECT_TRUE(rig.image->PictureValid());  // stretched
    rig.image->SetSaveMemory(VOrvImage_SaveMemory::vsiAlways);
    EXPECT_FALSE(rig.image->PictureValid());
}

TEST(OrvImage, UnchangedIndexDoesNotRepaint) {
    Rig rig;
    rig.form.show();
    ASSERT_TRUE(test::RunLoopUntil([&] { return rig.image->isVisible(); }));
    int paints = 0;
    // Counts paint events and returns false, so each paint still reaches the control.
    struct Counter : QObject {
        int* n;
        explicit Counter(int* n) : n(n) {}
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) ++*n;
            return false;
        }
    } counter(&paints);
    rig.image->installEventFilter(&counter);
    // The paint of the show first.
    ASSERT_TRUE(test::RunLoopUntil([&] { return paints > 0; }));
    paints = 0;
    // The rig never sets an index, so -1 matches the current one.
    rig.image->SetImageIndex(-1);  // unchanged
    QApplication::processEvents();
    // Events are processed and the loop runs another 20 ms, giving any queued repaint time to
    // arrive before the count is checked.
    test::RunLoopFor(20);
    EXPECT_EQ(paints, 0);
    rig.image->SetImageIndex(0);
    EXPECT_TRUE(test::RunLoopUntil([&] { return paints > 0; }));
    // The property the bindings use.
    EXPECT_TRUE(rig.image->setProperty("imageIndex", 3));
    EXPECT_EQ(rig.image->ImageIndex(), 3);
    EXPECT_EQ(rig.image->property("imageIndex").toInt(), 3);
}

TEST(OrvImage, ClickEvents) {
    Rig rig;
    int clicks = 0, doubles = 0, downs = 0;
    rig.image->OnClick = [&](VOrvImage*) { ++clicks; };
    rig.image->OnDblClick = [&](VOrvImage*) { ++doubles; };
    rig.image->OnMouseDown = [&](VOrvImage*, Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
        EXPECT_EQ(button, Qt::LeftButton);
        EXPECT_EQ(QPoint(x, y), QPoint(3, 4));
        ++downs;
    };
    const auto send = [&](QEvent::Type type) {
        QMouseEvent e(type, QPointF(3, 4), rig.image->mapToGlobal(QPointF(3, 4)), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
        QApplication::sendEvent(rig.image, &e);
    };
    // Press, release, double-click, release gives one click, one double-click and one mouse-down,
    // so the double-click's press raises neither OnMouseDown nor a second OnClick.
    send(QEvent::MouseButtonPress);
    send(QEvent::MouseButtonRelease);
    send(QEvent::MouseButtonDblClick);
    send(QEvent::MouseButtonRelease);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(doubles, 1);
    EXPECT_EQ(downs, 1);
}

}  // namespace
}  // namespace qv
