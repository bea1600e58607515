// The window half of the module services, offscreen: label looks, labels
// owned by a module, service-centre boxes filled from the list.
#include <QComboBox>
#include <QLabel>
#include <QWidget>

#include <cstdlib>

#include "app/gui/module_helpers.h"
#include "tests/core/gui/qt_app.h"
#include "tests/test_util.h"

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
    CopyLabelLook(label, templ, 23, 4);
    EXPECT_EQ(label.geometry(), QRect(14, 43, 70, 16));
    EXPECT_EQ(label.alignment(), Qt::AlignRight | Qt::AlignBottom);
    EXPECT_TRUE(label.wordWrap());
    EXPECT_TRUE(label.autoFillBackground());
    EXPECT_EQ(label.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    EXPECT_EQ(label.sizePolicy().verticalPolicy(), QSizePolicy::Preferred);
    EXPECT_EQ(label.text(), "2");
}

TEST(OwnedLabel, FreesItsLabelOnceWhoeverGoesFirst) {
    QWidget frame;
    QPointer<QLabel> label = new QLabel(&frame);
    { TOwnedLabel owned(label); }
    EXPECT_TRUE(label.isNull());

    auto parent = std::make_unique<QWidget>();
    auto owned = std::make_unique<TOwnedLabel>(new QLabel(parent.get()));
    parent.reset();
    EXPECT_EQ(owned->Label(), nullptr);
    owned.reset();
}

TEST(LoadSmscList, FillsTheBoxOrLeavesItAlone) {
    test::TempDir dir;
    test::ScopedEnv root("QVINIT_SETTINGS_ROOT", dir.path().string());
    QComboBox combo;
    combo.addItems({"frame default"});
    LoadSmscList(combo, dir / "data");
    EXPECT_EQ(combo.count(), 1) << "a missing list leaves the box as it is";

    std::filesystem::create_directories(dir / "data");
    test::WriteFile(dir / "data" / "orv_smsc.ini", "O2 +420602909909\r\n\x8A" "koda \"+420603052000\"\r\n");
    LoadSmscList(combo, dir / "data");
    ASSERT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.itemText(0), "O2 +420602909909");
    EXPECT_EQ(combo.itemText(1), QString::fromUtf8("Škoda \"+420603052000\""));
}

}  // namespace
}  // namespace qv
