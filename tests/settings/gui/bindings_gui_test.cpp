// The bindings on real widgets, offscreen: the edit cycle, the keyboard
// walk through a tab page, what a click or a paint reaches once a binding
// let go, the temperature scale drawn into an image, and a configuration
// file saved from and loaded into real combo boxes.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <memory>

#include "core/gui/qt_text.h"
#include "settings/constraints.h"
#include "settings/gui/edit_navigation.h"
#include "settings/gui/control_adapters.h"
#include "tests/core/gui/qt_app.h"
#include "tests/debug_alerts.h"
#include "tests/settings/binding_graph.h"
#include "tests/settings/fake_services.h"
#include "tests/test_util.h"

QV_QT_APP("screen_1024x740.json");

namespace qv {
namespace {

// The custom controls as the bindings reach them: by their properties.
class CheckStandIn : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool checked READ checked WRITE setChecked NOTIFY checkedChanged)
public:
    using QWidget::QWidget;
    bool checked() const { return checked_; }
    // Returns early on an unchanged value, so checkedChanged fires only on a real change and
    // writing the same value back emits nothing.
    void setChecked(bool on) {
        if (on == checked_) return;
        checked_ = on;
        emit checkedChanged(on);
    }
    // Toggles through setChecked, so a click always emits checkedChanged, as a check box click
    // does.
    void click() { setChecked(!checked_); }
signals:
    void checkedChanged(bool);

private:
    bool checked_ = false;
};

// The property has no NOTIFY signal. A binding can only write the index, never hear it change, so
// the tests read it back after a Refresh.
class ImageStandIn : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int imageIndex READ imageIndex WRITE setImageIndex)
public:
    using QWidget::QWidget;
    int imageIndex() const { return index_; }
    void setImageIndex(int index) { index_ = index; }

private:
    // -1 until a binding writes it, which shows whether any write happened.
    int index_ = -1;
};

// Sends the event synchronously. The flag returned tells whether the event was still accepted
// after the widget and its handlers saw it.
bool Press(QWidget* widget, Qt::Key key) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
    return event.isAccepted();
}

// Colours reach the widget once the event loop turns.
QColor TextColor(const QWidget* w) {
    // Palette changes may wait in the event queue; flushing posted events first makes the colour
    // read the one the binding last set.
    QCoreApplication::sendPostedEvents();
    return w->palette().color(QPalette::Active, QPalette::Text);
}

class BindingsGui : public ::testing::Test {
protected:
    // top is built as a member before SetUp runs, so services can be pointed at it before any
    // setting or binding exists.
    void SetUp() override {
        services.settings = top.get();
        frame = std::make_unique<QWidget>();
        frame->resize(400, 600);
    }
    // Commits so the loaded values become the committed ones and reach the controls. It then
    // zeroes configChanged so that counts in a test cover only what happens after building; in
    // EditCycle, for example, only the typing counts.
    void Built() {
        top->RequestCommit();
        services.configChanged = 0;
    }
    // Shows the frame and gives `w` the focus.
    void Focus(QWidget* w) {
        frame->show();
        QApplication::setActiveWindow(frame.get());
        w->setFocus();
        ASSERT_TRUE(test::RunLoopUntil([&] { return w->hasFocus(); }));
    }

    test::FakeServices services;
    std::unique_ptr<VSettingTop> top = std::make_unique<VSettingTop>(services);
    std::unique_ptr<QWidget> frame;
};

TEST_F(BindingsGui, EditCycle) {
    auto* editA = new QLineEdit(frame.get());
    auto* editB = new QLineEdit(frame.get());
    auto* a = top->Make<VSettingByte>();
    auto* b = top->Make<VSettingByte>();
    // The binding is kept to read its error flag and clean state.
    auto* binding = a->MakeDependant<VSettingByte2Interval>(EditOf(editA), "", 0, 10, 100);
    b->MakeDependant<VSettingByte2Interval2>(EditOf(editB), 0, 255);
    // Ties a to b, which is why editing a later moves b along with it.
    a->MakeDependant<VSB_ConstraintLEGE>(b, true, false);
    a->LoadValue(42);
    b->LoadValue(45);
    Built();
    EXPECT_EQ(editA->text(), "42");

    // "x" is not a number, so the binding raises its error flag at once; the red text appears only
    // after Refresh.
    editA->setText("x");  // typed
    EXPECT_TRUE(binding->GetErrorFlag());
    top->Refresh();
    EXPECT_EQ(TextColor(editA), QColor(255, 0, 0));

    // Return puts the edit back to the committed 42, clears the error, restores black text and
    // selects the whole text. The typing still counted as one configuration change.
    EXPECT_TRUE(Press(editA, Qt::Key_Return));
    EXPECT_EQ(editA->text(), "42");
    EXPECT_FALSE(binding->GetErrorFlag());
    EXPECT_EQ(TextColor(editA), QColor(0, 0, 0));
    EXPECT_EQ(editA->selectedText(), "42");
    EXPECT_TRUE(binding->IsClean());
    EXPECT_EQ(services.configChanged, 1);  // the typing alone

    // The clean byte follows the edited one through the constraint: blue.
    editA->setText("50");
    top->Refresh();
    EXPECT_EQ(editB->text(), "50");
    EXPECT_EQ(TextColor(editB), QColor(0, 0, 255));

    editB->setText("60");
    // Escape in either edit reverts every setting to its committed value: a goes back to 42 and b
    // to 45, not only the edit that had the key.
    EXPECT_TRUE(Press(editB, Qt::Key_Escape));  // every setting reverts
    EXPECT_EQ(editA->text(), "42");
    EXPECT_EQ(editB->text(), "45");
    EXPECT_EQ(a->GetValue(), 42);
    EXPECT_EQ(TextColor(editB), QColor(0, 0, 0));
}

// A tab page with a scroll bar: aligned edits, a memo and a combo box in one
// column, and an edit out of line.
class Navigation : public BindingsGui {
protected:
    void SetUp() override {
        BindingsGui::SetUp();
        auto* tabs = new QTabWidget(frame.get());
        tabs->resize(400, 560);
        page = new QWidget;
        tabs->addTab(page, "Page");
        bar = new QScrollBar(Qt::Vertical, page);
        // Range 0..3 gives four positions with a page of 2, so one PageDown from 1 reaches the end
        // exactly.
        bar->setRange(0, 3);  // four positions
        bar->setPageStep(2);
        for (int i = 0; i < 3; ++i) {
            auto* edit = new QLineEdit(page);
            // The three edits stand at y = 10, 40 and 70 in one column at x = 10, with the combo
            // at 100, the memo at 130 and last at 200, all aligned.
            edit->setGeometry(10, 10 + 30 * i, 100, 24);
            edits.push_back(edit);
            auto* byte = top->Make<VSettingByte>();
            byte->MakeDependant<VSettingByte2Interval2>(EditOf(edit), 0, 255);
        }
        combo = new QComboBox(page);
        combo->setGeometry(10, 100, 100, 24);
        combo->addItems({"a", "b", "c"});
        comboByte = top->Make<VSettingByte>();
        comboByte->MakeDependant<VSettingByte2TComboIndex>(false, ComboOf(combo), 0, "", 3);
        memo = new QPlainTextEdit(page);
        memo->setGeometry(10, 130, 100, 60);
        auto* text = top->Make<VSVBA_ZeltString>();
        text->MakeDependant<VSVBA2TMemo>(MemoOf(memo));
        last = new QLineEdit(page);
        last->setGeometry(10, 200, 100, 24);
        top->Make<VSettingByte>()->MakeDependant<VSettingByte2Interval2>(EditOf(last), 0, 255);
        auto* aside = new QLineEdit(page);
        // At x = 120 this edit is out of the column; the walk up and down never lands on it.
        aside->setGeometry(120, 40, 100, 24);
        comboByte->LoadValue(1);
        Built();
    }
    QWidget* page = nullptr;
    QScrollBar* bar = nullptr;
    std::vector<QLineEdit*> edits;
    QComboBox* combo = nullptr;
    VSettingByte* comboByte = nullptr;
    QPlainTextEdit* memo = nullptr;
    QLineEdit* last = nullptr;
};

// Each key scrolls first, and only the part of the step the bar cannot take moves the focus. Down
// goes 0 to 1, PageDown 1 to 3, and Down at 3 moves to edits[1]. PageUp takes 3 to 1, then the
// next PageUp takes 1 to 0 and spends its remaining step moving up to edits[0].
TEST_F(Navigation, TheScrollBarTakesTheStepFirstThenTheFocusMoves) {
    Focus(edits[0]);
    EXPECT_TRUE(Press(edits[0], Qt::Key_Down));  // scrolls: the focus stays
    EXPECT_EQ(bar->value(), 1);
    EXPECT_TRUE(edits[0]->hasFocus());
    EXPECT_TRUE(Press(edits[0], Qt::Key_PageDown));  // the page of 2 fits
    EXPECT_EQ(bar->value(), 3);
    EXPECT_TRUE(edits[0]->hasFocus());
    EXPECT_TRUE(Press(edits[0], Qt::Key_Down));  // at the end of the range
    EXPECT_TRUE(edits[1]->hasFocus());
    EXPECT_TRUE(Press(edits[1], Qt::Key_PageUp));  // scrolls back 2 of 2
    EXPECT_EQ(bar->value(), 1);
    EXPECT_TRUE(edits[1]->hasFocus());
    EXPECT_TRUE(Press(edits[1], Qt::Key_PageUp));  // 1 of scrolling, 1 of focus
    EXPECT_EQ(bar->value(), 0);
    EXPECT_TRUE(edits[0]->hasFocus());
    EXPECT_TRUE(Press(edits[0], Qt::Key_Up));  // nothing above: stays
    EXPECT_TRUE(edits[0]->hasFocus());
}

// The combo index stays 1 through Down, Up and PageDown, both in the setting and in what is
// committed. The memo keeps Down for its own lines, so the bar does not move.
TEST_F(Navigation, ComboBoxesPassTheArrowsOnWithoutChangingAndMemosKeepThem) {
    bar->setValue(3);
    Focus(edits[2]);
    EXPECT_TRUE(Press(edits[2], Qt::Key_Down));
    EXPECT_TRUE(combo->hasFocus());
    EXPECT_TRUE(Press(combo, Qt::Key_Down));
    EXPECT_TRUE(Press(combo, Qt::Key_Up));
    EXPECT_TRUE(Press(combo, Qt::Key_PageDown));
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_EQ(comboByte->GetValue(), 1);
    EXPECT_EQ(comboByte->GetCommittedValue(), 1);

    Focus(memo);
    memo->setPlainText("one\ntwo");
    Press(memo, Qt::Key_Down);
    EXPECT_TRUE(memo->hasFocus());
    EXPECT_EQ(bar->value(), 3);
    // The walk reaches a memo like any aligned control.
    bar->setValue(0);
    Focus(last);
    EXPECT_TRUE(Press(last, Qt::Key_Up));
    EXPECT_TRUE(memo->hasFocus());
}

// --- Lifetimes ------------------------------------------------------------------

TEST_F(BindingsGui, LifetimesInEveryOrder) {
    // Each order builds a fresh root and window, so one order's frees cannot reach the next.
    enum class Order { FrameFirst, RootFirst, UnbindThenClick, BindingFreedWhileBound };
    for (const Order order : {Order::FrameFirst, Order::RootFirst, Order::UnbindThenClick,
                              Order::BindingFreedWhileBound}) {
        SCOPED_TRACE(static_cast<int>(order));
        auto root = std::make_unique<VSettingTop>(services);
        auto window = std::make_unique<QWidget>();
        auto* edit = new QLineEdit(window.get());
        auto* check = new CheckStandIn(window.get());
        auto* off = new QRadioButton(window.get());
        auto* on = new QRadioButton(window.get());
        auto* count = new QLineEdit(window.get());
        auto* paintBox = new QWidget(window.get());
        paintBox->resize(100, 150);
        auto* byte = root->Make<VSettingByte>();
        auto* bit = root->Make<VSettingBit>();
        auto* retries = root->Make<VSettingByte>();
        auto* high = root->Make<VSettingByte>();
        auto* editBinding = byte->MakeDependant<VSettingByte2Interval2>(EditOf(edit), 0, 255);
        auto* checkBinding = bit->MakeDependant<VSettingBit2Check>(CheckOf(check), "", "", -1);
        auto* butBut = retries->MakeDependant<VSettingByte2ButButEdit>(CheckOf(off), CheckOf(on), EditOf(count), 31);
        auto* paint = byte->MakeDependant<VSB22PaintBox>(PaintBoxOf(paintBox), high, -55, 125, "PaintBoxTemps");
        root->RequestCommit();
        QPointer<QLineEdit> watched = edit;
        QImage image(100, 150, QImage::Format_RGB32);

        switch (order) {
            case Order::FrameFirst:
                // The widgets go while their bindings live. Committing and broadcasting a language
                // change afterwards must not reach the destroyed controls.
                window.reset();
                root->RequestCommit();
                root->BroadcastLanguageChange();
                root.reset();
                break;
            case Order::RootFirst:
                root.reset();  // the bound controls go later, with the frame
                window.reset();
                break;
            case Order::UnbindThenClick:
                // Once unbound, typing, clicking and painting leave every setting at its initial
                // 0.
                editBinding->Unbind();
                checkBinding->Unbind();
                butBut->Unbind();
                paint->Unbind();
                edit->setText("5");
                check->click();
                on->click();
                paintBox->render(&image);
                EXPECT_EQ(byte->GetValue(), 0);
                EXPECT_EQ(bit->GetValue(), 0);
                EXPECT_EQ(retries->GetValue(), 0);
                // Freeing an unbound binding leaves its edit to the window; after running the loop
                // the edit still exists.
                byte->DestroyDependant(editBinding);
                test::RunLoopFor(20);
                EXPECT_TRUE(watched);  // unbound: the frame's alone
                break;
            case Order::BindingFreedWhileBound:
                // Freeing bound bindings: the paint box renders with no binding, and the edit
                // binding is expected to take its edit away once the loop runs, so the QPointer
                // turns null.
                byte->DestroyDependant(paint);
                paintBox->render(&image);
                byte->DestroyDependant(editBinding);
                EXPECT_TRUE(test::RunLoopUntil([&] { return watched.isNull(); }));
                retries->DestroyDependant(butBut);
                on->click();
                off->click();
                break;
        }
        // Resetting twice is harmless, since reset on an already empty pointer does nothing.
        window.reset();
        root.reset();
    }
}

// --- Controls of every kind -----------------------------------------------------

TEST_F(BindingsGui, CheckControlsThroughTheirProperty) {
    auto* standIn = new CheckStandIn(frame.get());
    auto* box = new QCheckBox(frame.get());
    auto* bit = top->Make<VSettingBit>();
    auto* other = top->Make<VSettingBit>();
    // The hint "Vstup %1" with index 4 becomes the tooltip "Vstup 4" after the language broadcast.
    bit->MakeDependant<VSettingBit2Check>(CheckOf(standIn), "HintK", "Vstup %1", 4, false, false, "CapK", "T%1");
    // The true argument inverts the check, so the box shows checked while the bit is still 0, and
    // a click sets the bit to 1.
    other->MakeDependant<VSettingBit2Check>(CheckOf(box), "", "", -1, false, true);
    top->BroadcastLanguageChange();
    Built();
    EXPECT_EQ(standIn->toolTip(), "Vstup 4");
    EXPECT_TRUE(box->isChecked());  // inverted
    standIn->click();
    EXPECT_EQ(bit->GetValue(), 1);
    box->click();
    EXPECT_EQ(other->GetValue(), 1);
    EXPECT_EQ(box->text(), "");
    EXPECT_TRUE(standIn->isVisibleTo(frame.get()));
}

// 5 is neither 0 nor 255, so the box starts grayed. Each click moves to a full value, 255 then 0
// and so on, and never back to grayed.
TEST_F(BindingsGui, GroupCheckNeverClicksIntoGrayed) {
    auto* box = new QCheckBox(frame.get());
    auto* byte = top->Make<VSettingByte>();
    byte->MakeDependant<VSettingByte2GroupCheck>(GroupCheckOf(box));
    byte->LoadValue(5);
    Built();
    EXPECT_EQ(box->checkState(), Qt::PartiallyChecked);
    const int expected[] = {255, 0, 255, 0};
    for (const int value : expected) {
        box->click();
        EXPECT_NE(box->checkState(), Qt::PartiallyChecked);
        EXPECT_EQ(byte->GetValue(), value);
    }
}

TEST_F(BindingsGui, SliderPictureLabelAndPictureCombo) {
    auto* slider = new QSlider(frame.get());
    slider->setRange(0, 3);
    auto* picture = new ImageStandIn(frame.get());
    auto* label = new QLabel(frame.get());
    auto* combo = new QComboBox(frame.get());
    combo->addItems({"a", "b"});
    TPictureList pictures(16, 16);
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::red);
    pictures.Add(pixmap);
    pictures.Add(pixmap);
    auto* byte = top->Make<VSettingByte>();
    // The values {0, 1, 2, 4} map positions to bytes: byte 4 is position 3, and position 1 writes
    // byte 1. The image index follows the same table after a Refresh.
    byte->MakeDependant<VSettingByte2TrackBar>(SliderOf(slider), 15, 4, std::vector<std::uint8_t>{0, 1, 2, 4});
    byte->MakeDependant<VSettingByte2OrvImageIndex>(ImageOf(picture), 15, 4, std::vector<std::uint8_t>{0, 1, 2, 4});
    auto* text = top->Make<VSVBA_ZeltString>();
    text->MakeDependant<VSVBA2TLabel>(LabelOf(label));
    auto* comboByte = top->Make<VSettingByte>();
    auto* comboBinding =
        comboByte->MakeDependant<VSettingByte2TComboIndex>(false, ComboOf(combo), 0, "", 1, &pictures);
    byte->LoadValue(4);
    // The label keeps the text as plain text, so the tags are shown as they stand.
    text->LoadBytes("<b>not markup</b>");
    comboByte->LoadValue(1);
    Built();
    EXPECT_EQ(slider->value(), 3);
    EXPECT_EQ(picture->imageIndex(), 3);
    EXPECT_EQ(label->text(), "<b>not markup</b>");
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    slider->setValue(1);
    EXPECT_EQ(byte->GetValue(), 1);
    top->Refresh();
    EXPECT_EQ(picture->imageIndex(), 1);
    EXPECT_FALSE(combo->itemIcon(0).isNull());
    // Item 1 holds the committed value, so it is bold in one mode of IsItemBold and not in the
    // other.
    EXPECT_TRUE(comboBinding->IsItemBold(1, false));
    EXPECT_FALSE(comboBinding->IsItemBold(1, true));
    const QAbstractItemDelegate* drawn = combo->itemDelegate();
    // Unbinding replaces the item delegate, drops the icons and leaves the combo hidden.
    comboBinding->Unbind();
    EXPECT_NE(combo->itemDelegate(), drawn);
    EXPECT_TRUE(combo->itemIcon(0).isNull());
    EXPECT_FALSE(combo->isVisibleTo(frame.get()));
}

TEST_F(BindingsGui, MemoLinesAndTheirLimit) {
    auto* memo = new QPlainTextEdit(frame.get());
    auto* list = top->Make<VSVBA_HaskStringList>();
    list->MakeDependant<VHaskStringList2TMemoLines>(MemoOf(memo));
    // Each line is a length byte and its characters, then a closing zero: two lines of 4 give 10
    // bytes plus '\0'.
    list->LoadBytes(std::string("\x04" "AT+X\x04" "AT+Y", 10) + '\0');
    Built();
    EXPECT_EQ(memo->toPlainText(), "AT+X\nAT+Y");
    memo->setPlainText("a\nbc");
    // "a\nbc" becomes length 1 with "a", length 2 with "bc", then '\0'.
    EXPECT_EQ(list->GetBytes(), std::string("\x01" "a\x02" "bc", 5) + '\0');
    // 254 characters at most, a line break counting two.
    memo->setPlainText(QString(200, 'x') + "\n" + QString(100, 'y'));
    // 200 x's plus the break counted as two make 202, leaving 52 of the 254 for the y's.
    EXPECT_EQ(memo->toPlainText().size(), 200 + 1 + 52);
}

// --- The temperature scale ------------------------------------------------------

TEST_F(BindingsGui, TemperatureScaleRendersItsZones) {
    for (const test::TTempScaleCase& c : test::kTempScaleCases) {
        SCOPED_TRACE(c.name);
        // Exactly one debug alert is expected when the scale is empty, and none otherwise.
        test::ExpectDebugAlerts alerts(c.minTemp == c.maxTemp ? 1 : 0);  // an empty scale, when it is bound
        auto* box = new QWidget(frame.get());
        box->resize(140, 300);
        auto* low = top->Make<VSettingByte>();
        auto* high = top->Make<VSettingByte>();
        low->MakeDependant<VSB22PaintBox>(PaintBoxOf(box), high, c.minTemp, c.maxTemp, "PaintBoxTemps");
        low->LoadValue(static_cast<std::uint8_t>(c.low));
        high->LoadValue(static_cast<std::uint8_t>(c.high));
        Built();
        QImage image(box->size(), QImage::Format_RGB32);
        image.fill(Qt::black);
        box->render(&image);
        if (c.minTemp == c.maxTemp) continue;  // drawn without fault
        // The outline stands inside the box, on all four sides.
        for (const QPoint edge : {QPoint(0, 150), QPoint(139, 150), QPoint(2, 0), QPoint(2, 299)}) {
            EXPECT_EQ(QColor(Qt::black), QColor(image.pixel(edge))) << edge.x() << "," << edge.y();
        }

        // Half the font height, rounded up, is the margin TempScaleY keeps at each end of the
        // scale.
        const int h = (QFontMetrics(box->font()).height() + 1) / 2;
        auto y = [&](int t) { return TempScaleY(t, c.minTemp, c.maxTemp, box->height(), h); };
        const int x = box->width() - 7;  // inside every zone, clear of its name
        // Samples the middle height between two temperatures, so each zone is read away from its
        // borders.
        auto pixel = [&](int from, int to) { return QColor(image.pixel(x, (y(from) + y(to)) / 2)); };
        if (c.low < c.high) {
            EXPECT_EQ(pixel(c.minTemp, c.low), QColor(0, 128, 255));
            EXPECT_EQ(pixel(c.low, c.high), QColor(64, 192, 64));
            EXPECT_EQ(pixel(c.high, c.maxTemp), QColor(255, 64, 0));
        }
    }
}

// --- Files from real combo boxes -------------------------------------------------

TEST_F(BindingsGui, ConfigurationFileFromRealCombos) {
    test::TGraphControls controls;
    // Every combo the graph asks for is a real QComboBox with the given items, so the file is
    // saved and loaded through real widgets.
    controls.Combo = [&](const std::vector<std::string>& items, bool editable) {
        auto* combo = new QComboBox(frame.get());
        for (const std::string& item : items) combo->addItem(ToQString(item));
        combo->setEditable(editable);
        return ComboOf(combo);
    };
    controls.Edit = [&] { return EditOf(new QLineEdit(frame.get())); };
    controls.Memo = [&] { return MemoOf(new QPlainTextEdit(frame.get())); };
    controls.Check = [&] { return CheckOf(new QCheckBox(frame.get())); };
    controls.Slider = [&] {
        auto* slider = new QSlider(frame.get());
        slider->setRange(0, 3);
        return SliderOf(slider);
    };
    test::Configuration first(services, controls);
    test::LoadSampleValues(first.graph);
    first.top.RequestCommit();
    const std::string file = first.Save();
    // The attribute is matched as exact UTF-8 bytes, so the text must be written raw and not as
    // character references.
    EXPECT_NE(file.find("<Repeat x-content=\"T\xC5\x99ikr\xC3\xA1t\">"), std::string::npos) << file;
    test::TempDir dir;
    test::WriteFile(dir.path() / "config.xml", file);
    // Starts at -1, so a tool that never reports a status fails the check.
    int status = -1;
    const std::string lint =
        test::RunTool("xmllint --noout '" + (dir.path() / "config.xml").string() + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << lint;

    test::Configuration second(services, controls);
    EXPECT_TRUE(second.Load(file));
    // The round trip must give equal values, and saving again must give the very same file.
    EXPECT_EQ(second.graph.Values(), first.graph.Values());
    EXPECT_EQ(second.Save(), file);
}

}  // namespace
}  // namespace qv

#include "bindings_gui_test.moc"
