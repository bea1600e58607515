#include "controls/gui/image_list.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include "tests/core/gui/qt_app.h"

QV_QT_APP("screen_1024x740.json", true, qv::test::Look::Classic);

namespace qv {
namespace {

TEST(ImageList, ImagesOfOneSizeOverItsBackground) {
    TImageList list(4, 4);
    int changes = 0;
    QObject::connect(&list, &TImageList::Changed, [&] { ++changes; });

    // Any image becomes 32-bit with alpha, at the list's size.
    QImage small(2, 2, QImage::Format_RGB32);
    small.fill(Qt::red);
    EXPECT_EQ(list.Add(small), 0);
    QImage clear(4, 4, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    clear.setPixel(0, 0, qRgb(0, 0, 255));
    EXPECT_EQ(list.Add(clear), 1);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Image(0).size(), QSize(4, 4));
    EXPECT_TRUE(list.Image(0).hasAlphaChannel());
    EXPECT_EQ(changes, 2);

    QImage target(6, 6, QImage::Format_RGB32);
    const auto draw = [&](int index) {
        target.fill(Qt::white);
        QPainter painter(&target);
        list.Draw(painter, 1, 1, index);
    };
    // Transparent pixels show what lies behind, or the list's background.
    draw(1);
    EXPECT_EQ(target.pixel(1, 1) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(target.pixel(2, 2) & 0xFFFFFF, 0xFFFFFFu);
    list.SetBkColor(RGBColor(0, 255, 0));
    draw(1);
    EXPECT_EQ(target.pixel(2, 2) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(target.pixel(5, 5) & 0xFFFFFF, 0xFFFFFFu);
    draw(2);  // out of range: nothing
    EXPECT_EQ(target.pixel(2, 2) & 0xFFFFFF, 0xFFFFFFu);

    // A new size empties the list.
    list.SetSize(8, 8);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(changes, 4);
    list.SetSize(8, 8);
    list.Clear();
    EXPECT_EQ(changes, 4);
}

}  // namespace
}  // namespace qv
