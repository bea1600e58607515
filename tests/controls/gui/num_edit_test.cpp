// The numeric edit offscreen: what typing, the buttons, the keys, pasting,
// leaving and the pop-up track bar do to its text and value.
#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>

#include <gtest/gtest.h>

#include "controls/gui/num_edit.h"
#include "core/format_settings.h"
#include "tests/controls/gui/edit_test_util.h"

QV_QT_APP("screen_1024x740.json", true, qv::test::Look::Classic);

namespace qv {
namespace {

using test::PressKey;
using test::TypeText;

// other is a second focusable widget, so focus can leave the numeric edit; changes counts each
// OnChange call.
struct Form {
    QWidget form;
    TGXNumEdit* edit = new TGXNumEdit(&form);
    QLineEdit* other = new QLineEdit(&form);
    int changes = 0;
    Form() {
        form.resize(300, 200);
        edit->move(10, 10);
        other->move(10, 100);
        edit->OnChange = [this](TGXCustomEdit*) { ++changes; };
    }
};

TEST(GXNumEdit, ShowsTheValueWithItsUnit) {
    for (const char sep : {'.', ','}) {
        // Each separator runs inside its own guard, so the separator set here does not reach the
        // other iteration.
        ScopedFormatSettings guard;
        FormatSettings().DecimalSeparator = sep;
        Form f;
        f.edit->SetValueUnit("V");
        f.edit->SetValue(3.14159);
        // The default precision gives two decimals: 3.14159 is shown as 3.14, and Value returns
        // the rounded 3.14, not the value passed in.
        EXPECT_EQ(f.edit->text(), QString("3") + QChar(sep) + "14 V");
        EXPECT_EQ(f.edit->Value(), 3.14);
        EXPECT_EQ(f.changes, 1);
        // With precision -1 the same value is expected with three decimals.
        f.edit->SetPrecision(-1);
        f.edit->SetValue(3.14159);
        EXPECT_EQ(f.edit->text(), QString("3") + QChar(sep) + "142 V");
    }
}

TEST(GXNumEdit, TypingRevertsAtOnceAndKeepsValidText) {
    Form f;
    ASSERT_TRUE(test::ShowActive(f.form));
    f.edit->setFocus();
    f.edit->setText("");
    TypeText("15");
    EXPECT_EQ(f.edit->text(), "15");
    EXPECT_EQ(f.changes, 2);
    // The key that would make 150 is refused: the text reverts to the last valid value, formatted
    // as 15.00, and the cursor stays at 2, where it was before the key.
    TypeText("0");  // 150 lies beyond 0 .. 100
    EXPECT_EQ(f.edit->text(), "15.00");
    EXPECT_EQ(f.edit->cursorPosition(), 2);
    EXPECT_EQ(f.edit->Value(), 15);
    // A stray letter is a separator: the text stays and reads 12.5.
    f.edit->setText("");
    // The letter is neither rejected nor reverted, and the value reads it as a decimal point.
    TypeText("12x5");
    EXPECT_EQ(f.edit->text(), "12x5");
    EXPECT_EQ(f.edit->Value(), 12.5);
}

TEST(GXNumEdit, ButtonsAndArrowKeysStep) {
    Form f;
    ASSERT_TRUE(test::ShowActive(f.form));
    f.edit->SetValue(99.5);
    f.changes = 0;
    // 99.5 plus one step would be 100.5, but it is clamped to the maximum of 100; the click also
    // moves focus to the edit and selects all its text.
    f.edit->UpButton()->click();
    EXPECT_EQ(f.edit->Value(), 100);
    EXPECT_TRUE(f.edit->hasFocus());
    EXPECT_EQ(f.edit->selectedText(), f.edit->text());
    EXPECT_EQ(f.changes, 1);
    f.edit->SetValue(0.5);
    // 0.5 down one step clamps at the minimum 0, and Up from 0 gives 1.
    PressKey(Qt::Key_Down);
    EXPECT_EQ(f.edit->Value(), 0);
    PressKey(Qt::Key_Up);
    EXPECT_EQ(f.edit->Value(), 1);
    // Without limits Up steps by the increment.
    f.edit->SetMaxValue(0);
    // With no upper limit, 5 down gives 4, then up twice gives 6, so each step is 1.
    f.edit->SetValue(5);
    f.edit->DownButton()->click();
    f.edit->UpButton()->click();
    f.edit->UpButton()->click();
    EXPECT_EQ(f.edit->Value(), 6);
}

TEST(GXNumEdit, LeavingAnEmptyEditShowsTheLowestValue) {
    Form f;
    f.edit->SetMinValue(5);
    f.edit->SetMaxValue(10);
    ASSERT_TRUE(test::ShowActive(f.form));
    f.edit->setFocus();
    f.edit->selectAll();
    PressKey(Qt::Key_Delete);
    EXPECT_EQ(f.edit->text(), "");
    // Focus moving to the other widget is what fills the empty text, with the minimum 5 in the
    // usual two-decimal form.
    f.other->setFocus();
    EXPECT_EQ(f.edit->text(), "5.00");
    EXPECT_EQ(f.edit->Value(), 5);
}

// By default the editor is off: paste and cut keys leave 42.00 untouched, and the menu shows both
// entries disabled.
TEST(GXNumEdit, PasteAndCutOnlyWhenTheEditorIsEnabled) {
    Form f;
    ASSERT_TRUE(test::ShowActive(f.form));
    f.edit->setFocus();
    f.edit->SetValue(42);
    QApplication::clipboard()->setText("7");
    const auto paste = [&] {
        f.edit->selectAll();
        PressKey(Qt::Key_V, "\x16", Qt::ControlModifier);
    };
    const auto cut = [&] {
        f.edit->selectAll();
        PressKey(Qt::Key_X, "\x18", Qt::ControlModifier);
    };
    // The context menu's paste and cut as the edit offers them, found by
    // their texts as the line edit translates them.
    const auto menuOffers = [&](const char* name) {
        // The text is translated in the QLineEdit context, so it matches the standard line edit
        // menu; startsWith ignores the shortcut text Qt appends to the entry's name.
        const QString text = QCoreApplication::translate("QLineEdit", name);
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), f.edit->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(f.edit, &event);
        // The menu is a child of the edit, so findChild finds it; deleting it after each probe
        // keeps the next findChild from finding an older menu.
        QMenu* menu = f.edit->findChild<QMenu*>();
        EXPECT_NE(menu, nullptr);
        // -1 means no entry, 0 disabled, 1 enabled; the read-only check accepts either -1 or 0.
        int enabled = -1;  // not offered at all
        if (menu) {
            for (QAction* action : menu->actions())
                if (action->text().startsWith(text)) enabled = action->isEnabled() ? 1 : 0;
            menu->close();
            delete menu;
        }
        return enabled;
    };

    paste();
    cut();
    EXPECT_EQ(f.edit->text(), "42.00");
    f.edit->selectAll();
    EXPECT_EQ(menuOffers("&Paste"), 0);
    f.edit->selectAll();
    EXPECT_EQ(menuOffers("Cu&t"), 0);

    f.edit->SetEditorEnabled(true);
    paste();
    // While the edit has the focus the pasted text is kept as typed, without reformatting.
    EXPECT_EQ(f.edit->text(), "7");
    f.edit->selectAll();
    EXPECT_EQ(menuOffers("&Paste"), 1);
    f.edit->selectAll();
    EXPECT_EQ(menuOffers("Cu&t"), 1);
    f.edit->setReadOnly(true);
    f.edit->selectAll();
    EXPECT_NE(menuOffers("&Paste"), 1);
}

TEST(GXNumEdit, TheStripSetsTheValueByThePointer) {
    Form f;
    ASSERT_TRUE(test::ShowActive(f.form));
    QWidget* strip = f.edit->GaugeStrip();
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->height(), f.edit->GaugeHeight() + 2);
    // The strip has a one-pixel border, so its inner width is width - 2; for a strip 102 wide, x =
    // 49, and the expected value is 100 × 50 / 100 = 50, with 0.005 allowing for two-decimal
    // rounding.
    const int x = (strip->width() - 2) / 2 - 1;  // about halfway along
    test::Click(strip, QPoint(x, 1));
    EXPECT_NEAR(f.edit->Value(), 100.0 * (x + 1) / (strip->width() - 2), 0.005);
    EXPECT_TRUE(f.edit->hasFocus());
    // A click left of the strip clamps to the minimum and again selects all the text.
    test::Click(strip, QPoint(-3, 1));
    EXPECT_EQ(f.edit->Value(), 0);
    EXPECT_EQ(f.edit->selectedText(), f.edit->text());
}

TEST(GXNumEdit, ThePopUpTrackBarFollowsTheDrag) {
    Form f;
    f.edit->SetTrackBarWidth(20);
    // 20 is raised to 50, the smallest width accepted.
    EXPECT_EQ(f.edit->TrackBarWidth(), 50);
    f.edit->SetTrackBarWidth(200);
    f.edit->SetValue(25);
    ASSERT_TRUE(test::ShowActive(f.form));
    QToolButton* drop = f.edit->DropButton();
    ASSERT_TRUE(drop->isVisible());
    const QPoint at = drop->rect().center();
    // Only the press is sent to the button; the popup opens and receives the drag and the release,
    // while the button stays down.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), drop->mapToGlobal(QPointF(at)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(drop, &press);
    QWidget* popup = f.edit->Popup();
    ASSERT_TRUE(popup->isVisible());
    EXPECT_TRUE(f.edit->DroppedDown());
    // The popup's width follows the track bar width set above.
    EXPECT_EQ(popup->size(), QSize(200, 35));
    EXPECT_TRUE(drop->isDown());
    // The thumb of 25 lies under the pressed point: not moving keeps 25.
    const auto move = [&](QPoint global) {
        const QPoint local = popup->mapFromGlobal(global);
        QMouseEvent event(QEvent::MouseMove, QPointF(local), QPointF(global), Qt::NoButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(popup, &event);
    };
    const QPoint pressed = drop->mapToGlobal(at);
    move(pressed);
    EXPECT_NEAR(f.edit->Value(), 25, 1);
    // Moves far beyond either end clamp to the limits 100 and 0.
    move(pressed + QPoint(1000, 0));
    EXPECT_EQ(f.edit->Value(), 100);
    move(pressed - QPoint(1000, 0));
    EXPECT_EQ(f.edit->Value(), 0);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(0, 0), QPointF(pressed), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    // The release closes the popup, ends the drop-down state and lets the button rise.
    QApplication::sendEvent(popup, &release);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_FALSE(f.edit->DroppedDown());
    EXPECT_FALSE(drop->isDown());

    f.edit->SetTrackBarEnabled(false);
    EXPECT_FALSE(drop->isVisible());
}

TEST(GXNumEdit, DisablingDisablesTheButtons) {
    Form f;
    f.edit->setEnabled(false);
    EXPECT_FALSE(f.edit->UpButton()->isEnabled());
    EXPECT_FALSE(f.edit->DropButton()->isEnabled());
    // The edit's height is never below MinimumEditHeight.
    EXPECT_GE(f.edit->height(), f.edit->MinimumEditHeight());
}

}  // namespace
}  // namespace qv
