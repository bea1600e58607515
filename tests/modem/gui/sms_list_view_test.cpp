// The Qt view and service-centre box of the SMS list: a message's row with
// its place, state text and picture, and the box filled from the list file.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>
#include <QTreeWidget>

#include <filesystem>

#include "core/gui/qt_text.h"
#include "core/text_source.h"
#include "modem/gui/sms_list_view.h"
#include "modem/sms_list.h"
#include "tests/core/gui/qt_app.h"
#include "tests/test_util.h"

// The QTreeWidget and QComboBox widgets built in these tests are created under the application
// this macro sets up.
QV_QT_APP("screen_1024x740.json");

namespace qv {
namespace {

// The list is attached to the view first. After a record is made and given a state, exactly one
// row shows it.
TEST(SmsListView, ARowShowsThePlaceTheStateAndItsPicture) {
    QTreeWidget tree;
    tree.resize(400, 200);
    TSMSListView view(tree);
    VOrvSMSList list;
    list.SetListView(&view);
    ASSERT_EQ(tree.columnCount(), 3);
    EXPECT_EQ(tree.headerItem()->text(0), "Id");
    EXPECT_EQ(tree.headerItem()->text(1), "Stav");
    // The last column gets what is left of the 400-pixel tree after 60, 60 and 20 more: 400 - 60 -
    // 60 - 20 = 260.
    EXPECT_EQ(tree.columnWidth(2), 400 - 60 - 60 - 20);

    VOrvSMSRecord* r = list.GetOrCreateRecord("SM", 3);
    r->SetState(smsStateReceived);
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    QTreeWidgetItem* item = tree.topLevelItem(0);
    // The first column joins the storage name and the index given to GetOrCreateRecord, so ("SM",
    // 3) reads "SM: 3".
    EXPECT_EQ(item->text(0), "SM: 3");
    EXPECT_EQ(item->text(1), ToQString(BuiltInText(U"Přijatá")));
    // Both images are converted to ARGB32, so a difference in pixel format alone cannot fail the
    // comparison of the icon with the state's picture.
    EXPECT_EQ(item->icon(0).pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32),
              SMSStatePicture(smsStateReceived).toImage().convertToFormat(QImage::Format_ARGB32));
    // RowOf leads from a tree item back to the row, whose Data is the record itself.
    EXPECT_EQ(view.RowOf(item)->Data(), r);

    list.SetShowSMSStateAsText(false);
    EXPECT_TRUE(tree.isColumnHidden(1));
    // Deleting the record removes its row, and the view is detached before the widgets go out of
    // scope.
    list.DeleteRecord(r);
    EXPECT_EQ(tree.topLevelItemCount(), 0);
    list.SetListView(nullptr);
}

// Each state's picture is 16x16 with a transparent top-left pixel. Comparing each state only with
// lower ones checks every pair once, and only the storing and sending pair may share an image.
TEST(SmsListView, TenPicturesForTheStates) {
    for (int state = 0; state < kSmsStateCount; ++state) {
        const QPixmap p = SMSStatePicture(state);
        ASSERT_EQ(p.size(), QSize(16, 16)) << state;
        const QImage image = p.toImage();
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << "a transparent corner";
        for (int other = 0; other < state; ++other) {
            const bool shared = (state == smsStateStoring && other == smsStateSending);
            EXPECT_EQ(image == SMSStatePicture(other).toImage(), shared) << state << " " << other;
        }
    }
    // A state number past the last one yields a null pixmap rather than a picture.
    EXPECT_TRUE(SMSStatePicture(10).isNull());
}

// The file's first line quotes its number and the second leaves it bare; both lines must become
// entries.
TEST(SmsListView, TheBoxHoldsTheCentresOfTheFile) {
    test::TempDir dir;
    test::WriteFile(dir / "orv_smsc.ini", "T-Mobile \"+420603052000\"\r\nO2 +420602909909\r\n");
    QComboBox combo;
    TSCAComboBox box(combo);
    VOrvSMSList list;
    // The folders are set before the box is attached, and the box already holds both entries right
    // after SetSCACombo.
    list.SCAFolders = {dir.path()};
    list.SetSCACombo(&box);
    EXPECT_TRUE(combo.isEditable());
    ASSERT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.currentIndex(), -1);
    list.SelectSCA("+420602909909", true);
    EXPECT_EQ(combo.currentIndex(), 1) << "the number ending an operator's line";
    EXPECT_EQ(list.GetSelectedSCA(), "+420602909909");
    // A number that matches no entry selects no index, yet the editable text keeps it and
    // GetSelectedSCA returns that text.
    list.SelectSCA("+420111", true);
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_EQ(combo.currentText(), "+420111");
    EXPECT_EQ(list.GetSelectedSCA(), "+420111");
    list.SetSCACombo(nullptr);
    EXPECT_EQ(combo.count(), 0) << "a box given up is emptied";
}

}  // namespace
}  // namespace qv
