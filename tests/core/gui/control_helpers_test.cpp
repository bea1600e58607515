/*
 * Tests for the control helpers: text conversion between Windows-1250 bytes and QString, choosing
 * a combo item by text, loading the SMSC list, the "checked" property on any control, text
 * colours, and sizing and placing rectangles and forms within the screen's work area. Every test
 * builds its own widgets, so only the application object and the system colour resolver that
 * FontColor installs outlast a test. The work-area expectations follow from the 1024x740 screen
 * fixture.
 */
#include "core/gui/control_helpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include <gtest/gtest.h>

#include "core/gui/qt_text.h"
#include "tests/core/gui/qt_app.h"
#include "tests/debug_alerts.h"
#include "tests/test_util.h"

// The screen fixture fixes the work area at 1024x740, which the WorkArea tests and the centring
// arithmetic depend on; another fixture changes their expected rectangles.
QV_QT_APP("screen_1024x740.json");

namespace qv {
namespace {

// A control of its own with a Boolean "checked", as custom controls declare it.
class Lamp : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool checked READ checked WRITE setChecked)
public:
    bool checked() const { return on_; }
    void setChecked(bool on) { on_ = on; }

private:
    // Starts unchecked, so reading true after the write shows the write reached the control.
    bool on_ = false;
};

// "checked" of another type is no Boolean property.
class Counter : public QObject {
    Q_OBJECT
    Q_PROPERTY(int checked READ checked WRITE setChecked)
public:
    int checked() const { return n_; }
    void setChecked(int n) { n_ = n; }

private:
    // Starts at 5 rather than zero, so the test can tell that a refused write left the value
    // untouched.
    int n_ = 5;
};

TEST(WindowText, Windows1250RoundTripsThroughQString) {
    std::string all;
    // Every byte value from 0 to 255, so each single byte must come back unchanged from its trip
    // through QString.
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    EXPECT_EQ(FromQString(ToQString(all)), all);
    // "Příliš žluťoučký kůň" in Windows-1250.
    const std::string czech = "P\xF8\xED\x6C\x69\x9A \x9E\x6C\x75\x9D\x6F\x75\xE8\x6B\xFD k\xF9\xF2";
    EXPECT_EQ(ToQString(czech), QString::fromUtf8("Příliš žluťoučký kůň"));
    // Characters the code page has no byte for come back as '?', one per character, even for the
    // emoji outside the 16-bit range.
    EXPECT_EQ(FromQString(QString::fromUtf8("€ ∑ 😀")), "\x80 ? ?");
}

TEST(SelectComboText, PicksTheLastMatchExactFirstThenWithoutCase) {
    struct Case {
        bool editable;
        const char* text;
        bool result;
        int index;         // afterwards; the combo starts at item 0
        const char* shown; // the combo's text afterwards
    };
    const Case cases[] = {
        {false, "com1", true, 1, "com1"},
        {false, "COM1", true, 0, "COM1"},
        {false, "Com2", true, 3, "com2"},  // no exact match: the last one without case
        {false, "COM9", false, 0, "COM1"}, // not listed: selection kept
        {false, "", false, -1, ""},
        {true, "COM9", true, -1, "COM9"},  // an edit field takes the text
        {true, "com1", true, 1, "com1"},
        {true, "", true, -1, ""},
    };
    // Each case gets a fresh combo with two pairs that differ only in case, so exact and
    // case-blind matches can be told apart: "Com2" has no exact match, matches indices 2 and 3
    // without case, and takes the last, 3, showing "com2".
    for (const Case& c : cases) {
        QComboBox combo;
        combo.setEditable(c.editable);
        combo.addItems({"COM1", "com1", "COM2", "com2"});
        combo.setCurrentIndex(0);
        // The case's text is streamed so a failure names the case.
        EXPECT_EQ(SelectComboText(&combo, c.text), c.result) << c.text;
        EXPECT_EQ(combo.currentIndex(), c.index) << c.text;
        EXPECT_EQ(combo.currentText(), QString(c.shown)) << c.text;
    }
}

TEST(LoadSmscList, FillsTheBoxOrLeavesItAlone) {
    test::TempDir dir;
    // Points the settings root at the temporary folder while the test runs.
    test::ScopedEnv root("QVINIT_SETTINGS_ROOT", dir.path().string());
    QComboBox combo;
    combo.addItems({"frame default"});
    LoadSmscList(combo, dir / "data");
    EXPECT_EQ(combo.count(), 1) << "a missing list leaves the box as it is";

    std::filesystem::create_directories(dir / "data");
    // The list has CRLF line endings, which must not reach the item texts, and its second line
    // keeps its quotes verbatim.
    test::WriteFile(dir / "data" / "orv_smsc.ini", "O2 +420602909909\r\n\x8A" "koda \"+420603052000\"\r\n");
    LoadSmscList(combo, dir / "data");
    // Two items, so the loaded list replaced "frame default" rather than adding to it.
    ASSERT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.itemText(0), "O2 +420602909909");
    EXPECT_EQ(combo.itemText(1), QString::fromUtf8("Škoda \"+420603052000\""));
}

TEST(CheckedProperty, ReadAndWrittenByNameOnAnyControlDeclaringIt) {
    // The counter expects exactly two alerts; another read of a control without a Boolean
    // "checked" would have to raise it.
    test::ExpectDebugAlerts alerts(2);  // each read of the label
    QCheckBox box;
    EXPECT_TRUE(SetCheckedProperty(&box, true));
    EXPECT_TRUE(box.isChecked());
    EXPECT_TRUE(GetCheckedProperty(&box));

    Lamp lamp;
    EXPECT_TRUE(SetCheckedProperty(&lamp, true));
    EXPECT_TRUE(lamp.checked());
    EXPECT_TRUE(GetCheckedProperty(&lamp));
    EXPECT_TRUE(SetCheckedProperty(&lamp, false));
    EXPECT_FALSE(GetCheckedProperty(&lamp));

    // Without a Boolean "checked": the enabled state, and writing fails.
    QLabel label;
    // A label has no "checked", so the read falls back to the enabled state, true by default.
    EXPECT_TRUE(GetCheckedProperty(&label));
    label.setEnabled(false);
    EXPECT_FALSE(GetCheckedProperty(&label));
    EXPECT_FALSE(SetCheckedProperty(&label, true));
    Counter counter;
    // Counter's "checked" is an int, so the write is refused and its value stays 5.
    EXPECT_FALSE(SetCheckedProperty(&counter, true));
    EXPECT_EQ(counter.checked(), 5);
}

TEST(FontColor, SetsTheTextColourAndKeepsTheDisabledGrey) {
    QLabel label;
    // Taken before the change, so it can show the disabled colour is left as it was.
    const QColor disabled = label.palette().color(QPalette::Disabled, QPalette::WindowText);
    SetFontColor(&label, RGBColor(255, 0, 255));
    EXPECT_EQ(label.palette().color(QPalette::Active, QPalette::WindowText), QColor(255, 0, 255));
    EXPECT_EQ(label.palette().color(QPalette::Inactive, QPalette::Text), QColor(255, 0, 255));
    EXPECT_EQ(label.palette().color(QPalette::Disabled, QPalette::WindowText), disabled);

    // A system colour is the application palette's colour of that role.
    InstallSystemColorResolver();
    // Once the resolver is installed, the test expects this value to resolve to the active
    // palette's Text colour.
    const TColor windowText = static_cast<TColor>(0x80000008u);
    EXPECT_EQ(ToQColor(windowText), QApplication::palette().color(QPalette::Active, QPalette::Text));
    QComboBox combo;
    combo.setEditable(true);
    combo.setEditText("07:30");
    // Selects "7:" of "07:30" before the colour change, so the test can check the restyling keeps
    // both the text and the selection.
    combo.lineEdit()->setSelection(1, 2);
    SetComboFontColor(&combo, RGBColor(200, 0, 0));
    EXPECT_EQ(combo.currentText(), "07:30");
    EXPECT_EQ(combo.lineEdit()->selectionStart(), 1);
    EXPECT_EQ(combo.lineEdit()->selectedText(), "7:");
}

TEST(WorkArea, IsTheScreensAvailableArea) {
    QRect area;
    ASSERT_TRUE(GetDesktopWorkArea(area));
    EXPECT_EQ(area, QRect(0, 0, 1024, 740));
    // Not wider than 16:9 nor taller than 8:9: no cap.
    ASSERT_TRUE(GetDesktopWorkArea(area, true));
    EXPECT_EQ(area, QRect(0, 0, 1024, 740));
}

TEST(WorkArea, HalfScreenCapTakesTheLeftOrUpperHalf) {
    struct Case {
        QRect screen, area, capped;
    };
    const Case cases[] = {
        {{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, {0, 0, 1920, 1040}},  // exactly 16:9
        {{0, 0, 2560, 1080}, {0, 0, 2560, 1040}, {0, 0, 1280, 1040}},
        {{0, 0, 900, 1000}, {0, 0, 900, 1000}, {0, 0, 900, 1000}},     // 9:10 is not taller than 8:9
        {{0, 0, 1080, 1920}, {0, 40, 1080, 1880}, {0, 40, 1080, 920}},
    };
    // The cap is half the screen cut to the area: 2560 wide gives x 0 to 1280; the 1920-high
    // screen's upper half ends at 960, so the area starting at 40 keeps 920.
    for (const Case& c : cases) EXPECT_EQ(HalfScreenArea(c.area, c.screen), c.capped) << c.screen.width();
}

TEST(WorkArea, RectanglesAreFittedInside) {
    const QRect area(0, 0, 1024, 740);
    struct Case {
        QRect rect, fitted;
    };
    const Case cases[] = {
        {{100, 50, 2000, 1500}, {0, 0, 1024, 740}},
        {{900, 700, 300, 200}, {724, 540, 300, 200}},
        {{-50, -20, 300, 200}, {0, 0, 300, 200}},
        {{10, 10, 300, 200}, {10, 10, 300, 200}},
        {{-100, 600, 1100, 300}, {0, 440, 1024, 300}},
    };
    // Rectangles are shrunk to the area, then shifted in: 900+300 overruns 1024 and moves to 724;
    // 700+200 overruns 740 and moves to 540; the 1100-wide one becomes 1024 at x 0 and its bottom
    // 900 moves up to y 440.
    for (const Case& c : cases) EXPECT_EQ(FitRectToArea(c.rect, area), c.fitted) << c.rect.x();
}

TEST(WorkArea, FormLargerThanTheAreaBecomesTheArea) {
    QWidget form;
    form.setGeometry(100, 100, 2000, 1500);
    FitFormToWorkArea(&form);
    EXPECT_EQ(form.geometry(), QRect(0, 0, 1024, 740));

    QWidget over, small;
    over.setGeometry(100, 100, 200, 100);
    small.resize(50, 40);
    CenterFormOver(&small, &over);
    // Centred over the other form: x = 100 + (200-50)/2 = 175, y = 100 + (100-40)/2 = 130.
    EXPECT_EQ(small.geometry(), QRect(175, 130, 50, 40));
    CenterFormOver(&small, nullptr);
    // Without a form to centre over, the work area is used: (1024-50)/2 = 487, (740-40)/2 = 350.
    EXPECT_EQ(small.geometry(), QRect(487, 350, 50, 40));
}

TEST(WorkArea, CaptionStaysWithinReach) {
    const QRect area(0, 0, 1024, 740);
    // Buttons 20 wide and high, 62 pixels of caption buttons at the right.
    struct Case {
        QRect rect, kept;
    };
    const Case cases[] = {
        {{1100, 100, 300, 200}, {994, 100, 300, 200}},  // left edge + 30 stays inside
        {{100, 800, 300, 200}, {100, 730, 300, 200}},   // caption 10 pixels above the bottom
        {{-400, 100, 300, 200}, {-228, 100, 300, 200}}, // 72 pixels reach in from the left
        {{100, -50, 300, 200}, {100, -20, 300, 200}},   // the button height stays below the top
        {{100, 100, 300, 200}, {100, 100, 300, 200}},
    };
    // Traced: 1024-30 = 994 for the right; 740-10 = 730 for the bottom; -228+300 = 72 for the
    // left; and the top may sit 20 above the area.
    for (const Case& c : cases) EXPECT_EQ(KeepCaptionRectInArea(c.rect, area, 20, 20, 62), c.kept) << c.rect.x();
}

}  // namespace
}  // namespace qv

#include "control_helpers_test.moc"
