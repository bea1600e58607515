// The progress and message queue windows, offscreen.
#include <QApplication>
#include <QFontMetrics>
#include <QPushButton>
#include <QWidget>

#include "app/gui/msg_box_window.h"
#include "app/gui/progress_window.h"
#include "core/gui/qt_text.h"
#include "tests/core/gui/qt_app.h"

QV_QT_APP("screen_1024x740.json");

namespace qv {
namespace {

// Start must disable the main window and its buttons while its own window stays usable. Finish
// must re-enable only what was enabled at Start. Buttons created during the transfer are never
// recorded, so they keep whatever state they were given.
TEST(FormProgress, GivesEachControlItsStateBackAndLeavesNewOnesAlone) {
    QWidget main;
    main.resize(400, 300);
    auto* enabled = new QPushButton("a", &main);
    auto* disabled = new QPushButton("b", &main);
    disabled->setEnabled(false);
    auto* other = new QPushButton("c", &main);
    main.show();

    TFormProgress progress(&main);
    int aborts = 0;
    progress.OnAbort = [&] { ++aborts; };
    // The total is 2048 and the gauge's shown maximum is 100. Update below still reports the raw
    // byte count as Progress.
    progress.Start("Průběh zápisu", 2048, 100);
    ASSERT_TRUE(progress.isVisible());
    EXPECT_FALSE(main.isEnabled());
    EXPECT_TRUE(progress.isEnabled()) << "the progress window must stay usable";
    // isEnabledTo ignores main's own state, so false here means Start disabled each button itself,
    // not just their parent.
    for (QWidget* w : {static_cast<QWidget*>(enabled), static_cast<QWidget*>(disabled), static_cast<QWidget*>(other)})
        EXPECT_FALSE(w->isEnabledTo(&main));
    EXPECT_EQ(progress.GaugeProg->ShowMaxValue(), 100);

    // Controls added while it is shown: each keeps its own state.
    auto* addedOn = new QPushButton("d", &main);
    auto* addedOff = new QPushButton("e", &main);
    addedOff->setEnabled(false);
    progress.Update(1024, 2048);
    EXPECT_EQ(progress.GaugeProg->Progress(), 1024);
    progress.BtnCancel->click();
    EXPECT_EQ(aborts, 1);

    progress.Finish();
    EXPECT_FALSE(progress.isVisible());
    EXPECT_TRUE(main.isEnabled());
    EXPECT_TRUE(enabled->isEnabled());
    EXPECT_FALSE(disabled->isEnabled()) << "a control disabled before the transfer stays disabled";
    EXPECT_TRUE(other->isEnabled());
    EXPECT_TRUE(addedOn->isEnabled());
    EXPECT_FALSE(addedOff->isEnabled());

    // A second transfer records afresh; a control freed meanwhile is skipped.
    progress.Start("Průběh načítání", 100, 100);
    // This widget was recorded by the second Start; Finish must skip it now that it no longer
    // exists.
    delete other;
    progress.Finish();
    EXPECT_TRUE(enabled->isEnabled());
    EXPECT_FALSE(disabled->isEnabled());
}

// The first Add shows its entry at once. Each OK or close moves to the next entry, and the window
// title follows each entry's caption.
TEST(FormMsgBox, ThreeQueuedResultsShowInOrderEachAfterOkOrClose) {
    TFormMsgBox box;
    box.Add("first", "QV Init", 64);
    box.Add("second", "QV Init", 16);
    box.Add("third", "Other", 48);
    ASSERT_TRUE(box.isVisible());
    EXPECT_EQ(box.Label1->text(), "first");
    EXPECT_EQ(box.windowTitle(), "QV Init");
    box.BtnOk->click();
    EXPECT_EQ(box.Label1->text(), "second");
    // While entries remain, close is refused and the next entry replaces the text and title.
    EXPECT_TRUE(box.close() == false) << "closing with entries left keeps the window";
    EXPECT_TRUE(box.isVisible());
    EXPECT_EQ(box.Label1->text(), "third");
    EXPECT_EQ(box.windowTitle(), "Other");
    box.BtnOk->click();
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(box.Queue().Size(), 0u);
}

TEST(FormMsgBox, FlagsPickThePictureAndTheTextSizesTheWindow) {
    // The picture indexes pair with the icon flags: 16 gives 0, 48 gives 1, and 64 or no icon flag
    // gives 2.
    const std::pair<unsigned, int> pictures[] = {{48, 1}, {16, 0}, {64, 2}, {0, 2}};
    for (const auto& [flags, index] : pictures) {
        TFormMsgBox box;
        box.Add("x", "QV Init", flags);
        EXPECT_EQ(box.VOrvImage1->ImageIndex(), index) << flags;
    }

    TFormMsgBox box;
    EXPECT_EQ(box.Label1->size(), QSize(217, 65)) << "the design size";
    const QFontMetrics metrics(box.Label1->font());
    box.Add("OK", "QV Init", 64);
    EXPECT_EQ(box.Label1->width(), metrics.horizontalAdvance("OK"));
    // The label is as wide as its text, but never shorter than 32 pixels.
    EXPECT_EQ(box.Label1->height(), std::max(32, metrics.height()));
    const int shortWidth = box.width();
    box.BtnOk->click();

    box.Add("1\n2\n3\n4\n5\n6", "QV Init", 64);
    EXPECT_EQ(box.Label1->height(), std::max(32, 6 * metrics.height()));
    // Each of the six lines is one character, so the window changes width only by the difference
    // between "OK" and "1".
    EXPECT_EQ(box.width(), shortWidth - metrics.horizontalAdvance("OK") + metrics.horizontalAdvance("1"));
    box.BtnOk->click();

    const std::string longText(120, 'w');
    box.Add(longText, "QV Init", 64);
    // 120 letters with no space exceed the 400-pixel wrap width, so the label stays within it and
    // grows to more than one line.
    EXPECT_LE(box.Label1->width(), 400);
    EXPECT_GT(box.Label1->height(), metrics.height());
    box.BtnOk->click();

    // Lines of words, the widest near the wrap width, as a failure with its
    // reason reads: the label holds every line its word wrap makes.
    const char* const failures[] = {
        "An error occurred while reading the configuration from the device\n"
        "The device stopped responding. Please check the cables and power supply.\n"
        "The configuration shown was not overwritten.",
        "Short\nThe device's replies arrive damaged. Please check the connection and the converter the device "
        "is connected through.\nEnd",
    };
    for (const char* text : failures) {
        box.Add(text, "QV Init", 16);
        // The height word wrap needs at the label's width must fit in the height the box gave it,
        // or the last lines would be cut off.
        EXPECT_LE(box.Label1->heightForWidth(box.Label1->width()), box.Label1->height()) << text;
        box.BtnOk->click();
    }
}

}  // namespace
}  // namespace qv
