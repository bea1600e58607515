// The check control's state, input, text and layout rules, offscreen.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/gui/check_control.h"
#include "controls/gui/image_list.h"
#include "core/error.h"
#include "core/gui/control_helpers.h"
#include "core/gui/form_translation.h"
#include "core/language_data.h"
#include "tests/core/gui/qt_app.h"
#include "tests/test_util.h"

QV_QT_APP("screen_1024x740.json", true, qv::test::Look::Classic);

namespace qv {
namespace {

using Ty = VOrvCheckControlType;

// Counts the paints a widget receives.
class PaintCounter : public QObject {
public:
    // Qt drops the filter when the counter is destroyed, so the counter can live on the stack
    // beside the widget.
    explicit PaintCounter(QWidget* w) { w->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        // Returning false lets every event, paints included, go on to the widget, so counting
        // changes nothing it draws.
        return false;
    }
};

// A form of controls that records their state events in order.
struct Form {
    QWidget form;
    std::vector<std::string> events;

    TRZCheckControl* Add(const char* name, Ty type, std::uint32_t group) {
        // Owned by the form through the Qt parent, so the Form deletes all controls it added.
        auto* c = new TRZCheckControl(&form);
        c->setObjectName(name);
        c->SetControlType(type);
        c->SetGroupIndex(group);
        // Each state event checks that the caption is still the default "CheckText" and records
        // the name with + for on and - for off, so tests can compare the order.
        c->OnChangeState = [this, name](ICheckControl* sender, bool on) {
            EXPECT_EQ(sender->Text(), "CheckText");
            events.push_back(std::string(name) + (on ? "+" : "-"));
        };
        return c;
    }
};

void Key(QWidget* w, QEvent::Type type, int key, bool autoRepeat = false) {
    // Only space carries a text, a single blank; other keys send none.
    QKeyEvent e(type, key, Qt::NoModifier, key == Qt::Key_Space ? " " : "", autoRepeat);
    QApplication::sendEvent(w, &e);
}

void Mouse(QWidget* w, QEvent::Type type, QPoint at) {
    // Like a real drag, a move reports no button of its own while the left one is held, and a
    // release reports the left button with none held.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

TEST(CheckControl, SelectingClearsTheSelectSiblingsOfItsGroupFirst) {
    Form f;
    TRZCheckControl* a = f.Add("a", Ty::rzcctSelect, 1);
    TRZCheckControl* b = f.Add("b", Ty::rzcctSelect, 1);
    TRZCheckControl* check = f.Add("check", Ty::rzcctCheck, 1);
    TRZCheckControl* other = f.Add("other", Ty::rzcctSelect, 2);
    TRZCheckControl* free1 = f.Add("free1", Ty::rzcctSelect, 0);
    TRZCheckControl* free2 = f.Add("free2", Ty::rzcctSelect, 0);
    // One checked control of each kind; b stays clear, so the next call is the change under test.
    for (TRZCheckControl* c : {a, check, other, free1, free2}) c->SetChecked(true);
    f.events.clear();

    b->SetChecked(true);
    // The sibling's clear event comes before the new selection's own event.
    EXPECT_EQ(f.events, (std::vector<std::string>{"a-", "b+"}));
    EXPECT_TRUE(check->Checked());  // a check control is never cleared
    EXPECT_TRUE(other->Checked());
    // Group 0 is no group.
    EXPECT_TRUE(free1->Checked() && free2->Checked());

    // The same value again fires nothing.
    f.events.clear();
    b->SetChecked(true);
    EXPECT_TRUE(f.events.empty());

    // A handler that deletes a later sibling does not trip the walk.
    a->SetChecked(true);
    f.events.clear();
    // a's handler runs during the walk that clears b's siblings and deletes other, a control added
    // after b; other is nulled so nothing uses the deleted pointer.
    a->OnChangeState = [&](ICheckControl*, bool) { delete other; };
    other = nullptr;
    b->SetChecked(true);
    EXPECT_FALSE(a->Checked());
}

TEST(CheckControl, ControlTypeChangeClearsTheGroupGroupIndexChangeDoesNot) {
    Form f;
    TRZCheckControl* a = f.Add("a", Ty::rzcctSelect, 1);
    TRZCheckControl* b = f.Add("b", Ty::rzcctCheck, 2);
    a->SetChecked(true);
    b->SetChecked(true);
    // Moving b into group 1 leaves a checked; only the type change below clears the group.
    b->SetGroupIndex(1);
    EXPECT_TRUE(a->Checked());
    f.events.clear();
    // b is already checked, so becoming a select control clears the select siblings in group 1 and
    // fires a's event.
    b->SetControlType(Ty::rzcctSelect);
    EXPECT_FALSE(a->Checked());
    EXPECT_EQ(f.events, (std::vector<std::string>{"a-"}));
}

TEST(CheckControl, SpaceAndMouse) {
    Form f;
    TRZCheckControl* c = f.Add("c", Ty::rzcctCheck, 0);
    int clicks = 0;
    c->OnClick = [&](TRZCheckControl* sender) {
        EXPECT_EQ(sender, c);
        ++clicks;
    };
    f.form.show();

    // Space toggles a check control on its release, with a click; the key's
    // repeats while held count for nothing.
    Key(c, QEvent::KeyPress, Qt::Key_Space);
    // This release is marked as a repeat, so it does not toggle; neither does the repeated press
    // after it.
    Key(c, QEvent::KeyRelease, Qt::Key_Space, true);
    Key(c, QEvent::KeyPress, Qt::Key_Space, true);
    EXPECT_FALSE(c->Checked());
    Key(c, QEvent::KeyRelease, Qt::Key_Space);
    EXPECT_TRUE(c->Checked());
    EXPECT_EQ(clicks, 1);

    // A press and a release inside toggle it, with one click; a release at
    // X = Width and Y = Height still counts as inside.
    Mouse(c, QEvent::MouseButtonPress, {3, 3});
    // The release at (width, height) is one past the last pixel, yet it still counts as inside.
    Mouse(c, QEvent::MouseMove, {c->width(), c->height()});
    Mouse(c, QEvent::MouseButtonRelease, {c->width(), c->height()});
    EXPECT_FALSE(c->Checked());
    // Dragged off before the release: nothing.
    Mouse(c, QEvent::MouseButtonPress, {3, 3});
    // One pixel further, at width + 1, the release is outside.
    Mouse(c, QEvent::MouseMove, {c->width() + 1, 3});
    Mouse(c, QEvent::MouseButtonRelease, {c->width() + 1, 3});
    EXPECT_FALSE(c->Checked());
    // Only two events in all: the space toggle and the first mouse toggle.
    EXPECT_EQ(f.events, (std::vector<std::string>{"c+", "c-"}));

    // A read-only control ignores both.
    c->SetControlType(Ty::rzcctReadOnly);
    Key(c, QEvent::KeyPress, Qt::Key_Space);
    Key(c, QEvent::KeyRelease, Qt::Key_Space);
    Mouse(c, QEvent::MouseButtonPress, {3, 3});
    Mouse(c, QEvent::MouseButtonRelease, {3, 3});
    EXPECT_FALSE(c->Checked());
}

TEST(CheckControl, SpaceOnACheckedSelectControlOnlyRepaints) {
    Form f;
    TRZCheckControl* c = f.Add("c", Ty::rzcctSelect, 1);
    c->SetChecked(true);
    int clicks = 0;
    c->OnClick = [&](TRZCheckControl*) { ++clicks; };
    // Counts c's paints only.
    PaintCounter counter(c);
    f.form.show();
    // Waits out the paint from showing, so the count reset below starts after it.
    ASSERT_TRUE(test::RunLoopUntil([&] { return counter.paints > 0; }));
    f.events.clear();
    counter.paints = 0;
    Key(c, QEvent::KeyPress, Qt::Key_Space);
    Key(c, QEvent::KeyRelease, Qt::Key_Space);
    EXPECT_TRUE(c->Checked());
    EXPECT_TRUE(f.events.empty());
    EXPECT_EQ(clicks, 0);
    // The repaint goes through the event loop, so it is waited for rather than checked at once.
    EXPECT_TRUE(test::RunLoopUntil([&] { return counter.paints > 0; }));
}

TEST(CheckControl, WritingTheCurrentStateRepaintsNothing) {
    Form f;
    TRZCheckControl* c = f.Add("c", Ty::rzcctCheck, 0);
    // A second child at x = 200, far from the control, whose paint marks the end of a paint pass.
    auto* witness = new QWidget(&f.form);
    witness->setGeometry(200, 0, 10, 10);
    PaintCounter counted(c), painted(witness);
    int notified = 0;
    // Counts the Qt signal, which the test expects only on a real change, as with OnChangeState.
    QObject::connect(c, &TRZCheckControl::checkedChanged, [&] { ++notified; });
    f.form.resize(300, 100);
    f.form.show();
    ASSERT_TRUE(test::RunLoopUntil([&] { return counted.paints > 0 && painted.paints > 0; }));

    // Anything marked for repainting is painted in the same pass as the
    // witness, which is far from the control.
    counted.paints = painted.paints = 0;
    // The control is already clear, so this writes the current state.
    c->SetChecked(false);
    witness->update();
    // Once the witness's update is painted, any repaint asked for by the write above would have
    // run in the same pass; a zero count shows none was asked for.
    ASSERT_TRUE(test::RunLoopUntil([&] { return painted.paints > 0; }));
    EXPECT_EQ(counted.paints, 0);
    EXPECT_EQ(notified, 0);

    painted.paints = 0;
    c->SetChecked(true);
    EXPECT_EQ(notified, 1);
    EXPECT_TRUE(test::RunLoopUntil([&] { return counted.paints > 0; }));
}

TEST(CheckControl, TextAngleIsKeptWithinOneTurn) {
    TRZCheckControl c;
    // Angles in tenths of a degree wrap into -1799 .. 1800: 3600 becomes 0, 1801 becomes 1801 −
    // 3600 = −1799, −1800 becomes 1800, while −1799 and 900 stay.
    const std::pair<int, int> cases[] = {{3600, 0}, {1801, -1799}, {-1800, 1800}, {-1799, -1799}, {900, 900}};
    for (auto [angle, kept] : cases) {
        c.SetTextAngle(angle);
        EXPECT_EQ(c.TextAngle(), kept) << angle;
    }
}

TEST(CheckControl, WithoutLinesTheControlIsItsField) {
    QWidget form;
    auto* c = new TRZCheckControl(&form);
    // A new control starts with the caption "CheckText".
    EXPECT_EQ(c->Text(), "CheckText");
    c->SetTextLines({});
    EXPECT_EQ(c->Text(), "");
    // Without text the control is 19 × 15, and while transparent its mask limits it to the 13 × 13
    // field at (0, 2).
    EXPECT_EQ(c->size(), QSize(19, 15));
    EXPECT_EQ(c->mask(), QRegion(0, 2, 13, 13));
    c->SetTransparent(false);
    // Opaque, it paints its whole rectangle, so no mask is set.
    EXPECT_TRUE(c->mask().isEmpty());
}

TEST(CheckControl, TextAndLines) {
    QWidget form;
    auto* c = new TRZCheckControl(&form);
    c->SetText("abc");
    ASSERT_EQ(c->TextLines(), (std::vector<std::string>{"abc"}));
    // Trailing CR LF pairs change nothing.
    const QSize size = c->size();
    c->SetText("abc\r\n\r\n");
    EXPECT_EQ(c->Text(), "abc");
    EXPECT_EQ(c->size(), size);
    // While it sizes itself the caption keeps its own breaks.
    c->SetText("one\r\ntwo");
    // With auto-size on, nothing is wrapped: the lines are just the caption's own CR LF breaks,
    // and the control grows taller.
    EXPECT_EQ(c->TextLines(), (std::vector<std::string>{"one", "two"}));
    EXPECT_GT(c->height(), size.height());
    // Lines set: empty ones at the end go, the caption follows.
    c->SetTextLines({"x", "", "y", "", ""});
    EXPECT_EQ(c->TextLines(), (std::vector<std::string>{"x", "", "y"}));
    EXPECT_EQ(c->Text(), "x\r\n\r\ny");
    // A larger font is a larger control.
    const QSize before = c->size();
    QFont font = c->font();
    font.setPixelSize(26);
    c->setFont(font);
    EXPECT_GT(c->width(), before.width());
    EXPECT_GT(c->height(), before.height());
    // The translation's property, in Windows-1250.
    c->setProperty("text", QString::fromUtf8("Zmínit"));
    EXPECT_EQ(c->Text(), "Zm\xEDnit");
}

TEST(CheckControl, AWrappedCaptionWrapsToTheSameLines) {
    QWidget form;
    form.resize(300, 200);
    auto* c = new TRZCheckControl(&form);
    // Fixed size, so the caption must wrap into 90 pixels instead of the control growing.
    c->SetAutoSize(false);
    c->resize(90, 60);
    form.show();
    c->SetText("alpha beta gamma delta epsilon");
    const std::vector<std::string> lines = c->TextLines();
    ASSERT_GT(lines.size(), 1u);
    // The caption holds the breaks the wrap inserted.
    EXPECT_NE(c->Text().find("\r\n"), std::string::npos);
    // Changing a layout input wraps the caption again; since it already holds the inserted breaks,
    // the lines must come out the same.
    c->SetCheckMarkSize(13);  // wraps again
    EXPECT_EQ(c->TextLines(), lines);
    // A narrower control wraps into more lines.
    c->resize(60, 60);
    EXPECT_GT(c->TextLines().size(), lines.size());
}

TEST(CheckControl, LoadedWrapsTheLinesOrDropsTheCreationCaption) {
    TRZCheckControl bare;
    // A control never given lines loses its default caption on Loaded.
    bare.Loaded();
    EXPECT_EQ(bare.Text(), "");
    EXPECT_TRUE(bare.TextLines().empty());

    TRZCheckControl lined;
    lined.SetTextLines({"a", "b"});
    // Given lines, Loaded builds the caption by joining them with CR LF.
    lined.Loaded();
    EXPECT_EQ(lined.Text(), "a\r\nb");
    EXPECT_EQ(lined.TextLines(), (std::vector<std::string>{"a", "b"}));
}

TEST(CheckControl, AssignCopiesInOrderAndRefusesOtherSources) {
    QWidget form;
    auto* sibling = new TRZCheckControl(&form);
    sibling->SetControlType(Ty::rzcctSelect);
    sibling->SetGroupIndex(4);
    sibling->SetChecked(true);
    auto* target = new TRZCheckControl(&form);
    std::vector<bool> states;
    target->OnChangeState = [&](ICheckControl*, bool on) { states.push_back(on); };

    TRZCheckControl source;
    source.SetAutoSize(false);
    source.resize(120, 33);
    source.SetText("copied");
    source.SetControlType(Ty::rzcctSelect);
    source.SetGroupIndex(4);
    source.SetChecked(true);
    source.SetStyle(VOrvCheckControlStyle::rzccsStyleLamp);
    source.SetCheckFieldColor1(RGBColor(1, 2, 3));
    source.SetTextAngle(900);
    source.SetCheckMarkSize(20);
    source.SetTabStop(false);
    TImageList images;
    source.SetImageList(&images);
    // Assign keeps this position and takes only the size of the source's geometry.
    target->move(7, 9);
    target->Assign(&source);

    // Position 7, 9 from the target, size 120 × 33 from the source.
    EXPECT_EQ(target->geometry(), QRect(7, 9, 120, 33));
    EXPECT_EQ(target->Text(), "copied");
    EXPECT_EQ(target->ControlType(), Ty::rzcctSelect);
    EXPECT_EQ(target->GroupIndex(), 4u);
    // The state comes after the type and the group: selecting it cleared the
    // sibling, and fired its event.
    EXPECT_TRUE(target->Checked());
    EXPECT_FALSE(sibling->Checked());
    EXPECT_EQ(states, std::vector<bool>{true});
    EXPECT_EQ(target->Style(), VOrvCheckControlStyle::rzccsStyleLamp);
    EXPECT_EQ(target->CheckFieldColor1(), RGBColor(1, 2, 3));
    EXPECT_EQ(target->CheckMarkSize(), 20);
    EXPECT_EQ(target->ImageList(), &images);
    EXPECT_FALSE(target->TabStop());
    // The source's angle 900 is not copied, and the target keeps its own handler.
    EXPECT_EQ(target->TextAngle(), 0);  // neither the angle nor the event
    ASSERT_TRUE(target->OnChangeState);

    QWidget plain;
    // Anything but a check control, null included, throws EQvError.
    EXPECT_THROW(target->Assign(&plain), EQvError);
    EXPECT_THROW(target->Assign(nullptr), EQvError);
}

TEST(CheckControl, ImageListGoneLeavesTheControlWithoutOne) {
    QWidget form;
    auto* c = new TRZCheckControl(&form);
    c->SetStyle(VOrvCheckControlStyle::rzccsBitmap);
    c->SetTextLines({});
    auto images = std::make_unique<TImageList>(12, 12);
    c->SetImageList(images.get());
    // With no text the control is the image width plus 5 wide and the image height high: 12 gives
    // 17 × 12, and it follows the list's resize to 16, giving 21 × 16.
    EXPECT_EQ(c->size(), QSize(17, 12));
    images->SetSize(16, 16);
    EXPECT_EQ(c->size(), QSize(21, 16));
    // Destroying the list clears the control's pointer and brings back the size without a list, 25
    // × 20.
    images.reset();
    EXPECT_EQ(c->ImageList(), nullptr);
    EXPECT_EQ(c->size(), QSize(25, 20));
}

TEST(CheckControl, FocusDotsAtAngle0AreTheOddOutlinePixels) {
    QWidget form;
    form.resize(200, 100);
    auto* c = new TRZCheckControl(&form);
    c->SetText("Focus");
    c->SetColor(clWhite);
    form.show();
    form.activateWindow();
    c->setFocus();
    // Focus arrives through the event loop, so it is waited for before rendering.
    ASSERT_TRUE(test::RunLoopUntil([&] { return c->hasFocus(); }));

    QImage image(c->size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    // The form renders only the control's region over white, so image coordinates are the
    // control's.
    form.render(&image, QPoint(), QRegion(c->geometry()), QWidget::DrawChildren);
    const TCheckLayoutInput in = c->LayoutInput();
    // Corners 0 and 2 are opposite: the loops run from corner 0's coordinates up to corner 2's.
    const std::array<TPoint, 4> outline = FocusOutline(in);
    for (int y = outline[0].Y; y <= outline[2].Y; ++y)
        for (int x = outline[0].X; x <= outline[2].X; ++x) {
            // Only the outline's four edges are checked; inner pixels are skipped.
            if (x != outline[0].X && x != outline[2].X && y != outline[0].Y && y != outline[2].Y) continue;
            const bool black = (image.pixel(x, y) & 0xFFFFFF) == 0;
            // The dots alternate: a pixel is black exactly when x + y is odd, so a corner with an
            // even x + y stays white.
            EXPECT_EQ(black, (x + y) % 2 == 1) << x << "," << y;
        }
}

TEST(CheckControl, BindingsAndTranslationReachItByName) {
    test::TempDir dir;
    // "Zmínit" in Windows-1250.
    test::WriteFile(dir.path() / "cestina.lng",
                    "[General]\r\nLanguageId=0x0405\r\n\r\n[FormChecks]\r\nCheckMention=\"Zm\xEDnit\"\r\n");
    VOrvLanguageGui language;
    SetUpMainLanguage(language);
    language.SetCfgDirectory(dir.path().string());
    language.Loaded();
    // Picks the language by its id among those loaded from the directory.
    for (const auto& record : language.Languages())
        if (record->LanguageId == 0x0405) language.SetLanguageByName(record->Name);
    language.SetAllFormsSuffix("");
    ASSERT_EQ(language.LanguageId(), 0x0405);

    QWidget form;
    // This name and the control's must match the section and key in the language file.
    form.setObjectName("FormChecks");
    auto* mention = new TRZCheckControl(&form);
    mention->setObjectName("CheckMention");
    mention->SetText("Mention");
    // It has no object name, so no translation key reaches it and its text stays.
    auto* clone = new TRZCheckControl(&form);  // made by a device builder: no name
    clone->SetText("Mention");
    language.TranslateForms(&form);
    EXPECT_EQ(mention->Text(), "Zm\xEDnit");
    EXPECT_EQ(clone->Text(), "Mention");

    std::vector<bool> states;
    mention->OnChangeState = [&](ICheckControl*, bool on) { states.push_back(on); };
    // The property helpers go through the same setter, so the change fires OnChangeState exactly
    // once.
    EXPECT_FALSE(GetCheckedProperty(mention));
    EXPECT_TRUE(SetCheckedProperty(mention, true));
    EXPECT_TRUE(mention->Checked());
    EXPECT_TRUE(GetCheckedProperty(mention));
    EXPECT_EQ(states, std::vector<bool>{true});
}

}  // namespace
}  // namespace qv
