// The window half of the module services, offscreen: label looks, labels
// owned by a module.
#include <QLabel>
#include <QWidget>

#include "app/gui/module_helpers.h"
#include "tests/core/gui/qt_app.h"

QV_QT_APP("screen_1024x740.json");

namespace qv {
namespace {

TEST(CopyLabelLook, TakesTheTemplatesLookMovedByTheOffsets) {
    QWidget frame;
    QLabel templ("Vstup", &frame);
    templ.setGeometry(10, 20, 70, 16);
    templ.setAlignment(Qt::AlignRight | Qt::AlignBottom);
    templ.setWordWrap(true);
    templ.setAutoFillBackground(true);
    templ.setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    QLabel label("2", &frame);
    label.setGeometry(0, 0, 5, 5);
    // The third argument shifts the y coordinate and the fourth shifts x: the template's (10, 20)
    // becomes (14, 43). The size 70 by 16 is taken from the template, and the label's own 5 by 5
    // is dropped.
    CopyLabelLook(label, templ, 23, 4);
    EXPECT_EQ(label.geometry(), QRect(14, 43, 70, 16));
    EXPECT_EQ(label.alignment(), Qt::AlignRight | Qt::AlignBottom);
    EXPECT_TRUE(label.wordWrap());
    EXPECT_TRUE(label.autoFillBackground());
    EXPECT_EQ(label.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    EXPECT_EQ(label.sizePolicy().verticalPolicy(), QSizePolicy::Preferred);
    // Only the look is copied, so the label keeps its own text.
    EXPECT_EQ(label.text(), "2");
}

TEST(OwnedLabel, FreesItsLabelOnceWhoeverGoesFirst) {
    QWidget frame;
    QPointer<QLabel> label = new QLabel(&frame);
    { TOwnedLabel owned(label); }
    EXPECT_TRUE(label.isNull());

    auto parent = std::make_unique<QWidget>();
    auto owned = std::make_unique<TOwnedLabel>(new QLabel(parent.get()));
    // Here the parent goes first and deletes the label, so Label() reads null, and the owner's
    // later reset has nothing left to free.
    parent.reset();
    EXPECT_EQ(owned->Label(), nullptr);
    owned.reset();
}

}  // namespace
}  // namespace qv
