// The edit family offscreen in the classic look: colours, looks, keys and
// events of the text, button, combo and date-time edits.
#include <QAbstractItemView>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/gui/button_edit.h"
#include "controls/gui/combo_edit.h"
#include "controls/gui/date_time_edit.h"
#include "controls/gui/gx_edit.h"
#include "tests/controls/gui/edit_test_util.h"

QV_QT_APP("screen_1024x740.json", true, qv::test::Look::Classic);

namespace qv {
namespace {

using test::BaseColor;
using test::PressKey;
using test::TypeText;

constexpr TColor kWhite = RGBColor(255, 255, 255);
constexpr TColor kYellow = RGBColor(255, 255, 0);
// A focus colour distinct from the others; kFace is the classic look's face colour, which an
// underline edit takes from its parent.
constexpr TColor kFocused = RGBColor(200, 230, 255);
constexpr TColor kFace = RGBColor(212, 208, 200);

// A dialog with a default button that counts its clicks, and room for edits.
struct Dialog {
    QDialog dialog;
    QPushButton* ok = new QPushButton("OK", &dialog);
    // Counts default-button clicks, the sign that Return reached the dialog.
    int clicks = 0;
    Dialog() {
        dialog.resize(300, 200);
        // As the default button, it is clicked by a Return the focused edit does not take.
        ok->setDefault(true);
        ok->move(200, 160);
        QObject::connect(ok, &QPushButton::clicked, [this] { ++clicks; });
    }
};

// A window with the control under test and a plain edit below it to take
// the focus.
template <class T>
struct Pair {
    QWidget form;
    T* control = new T(&form);
    // A focus target, moved below the control so the two do not overlap.
    QLineEdit* other = new QLineEdit(&form);
    Pair() { other->move(0, 40); }
};

TEST(GXEdit, RequiredAndFocusedColours) {
    Pair<TGXEdit> p;
    auto* edit = p.control;
    auto* other = p.other;
    QWidget& form = p.form;
    edit->SetFocusedColor(kFocused);
    edit->SetRequired(true);
    // Before showing: required and empty gives yellow at once, without any focus change.
    EXPECT_EQ(BaseColor(edit), kYellow);  // required and empty at once
    ASSERT_TRUE(test::ShowActive(form));

    edit->setFocus(Qt::TabFocusReason);
    // With focus and no text, the focused colour wins over yellow.
    EXPECT_EQ(BaseColor(edit), kFocused);
    other->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(BaseColor(edit), kYellow);
    edit->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(BaseColor(edit), kFocused);
    // One character: the saved colour at once, even with the focus.
    TypeText("x");
    EXPECT_EQ(BaseColor(edit), kWhite);
    PressKey(Qt::Key_Backspace, "\b");
    EXPECT_EQ(edit->text(), "");
    // Back to empty gives yellow although the edit still has the focus.
    EXPECT_EQ(BaseColor(edit), kYellow);
    TypeText("y");
    EXPECT_EQ(BaseColor(edit), kWhite);
    // Clear from code follows the same rule as deleting by hand.
    edit->Clear();
    EXPECT_EQ(BaseColor(edit), kYellow);
    // No longer required: the saved colour.
    edit->SetRequired(false);
    EXPECT_EQ(BaseColor(edit), kWhite);
}

TEST(GXEdit, UnderlineTakesTheParentsColourAndDrawsTwoLines) {
    Pair<TGXEdit> p;
    auto* edit = p.control;
    auto* other = p.other;
    QWidget& form = p.form;
    const TColor own = RGBColor(250, 240, 200);
    edit->SetColor(own);
    ASSERT_TRUE(test::ShowActive(form));
    edit->setFocus(Qt::TabFocusReason);
    other->setFocus(Qt::TabFocusReason);  // the colour to return to is saved
    ASSERT_EQ(BaseColor(edit), own);

    // Underline drops the frame and takes the parent's colour; its two bottom rows hold the bevel
    // lines.
    edit->SetEditStyle(TEditStyle::esUnderline);
    EXPECT_FALSE(edit->hasFrame());
    EXPECT_TRUE(edit->ParentColor());
    EXPECT_EQ(BaseColor(edit), kFace);
    const auto lines = [&] {
        QImage image(edit->size(), QImage::Format_RGB32);
        edit->render(&image);
        // Samples the middle column's last two rows, where the lines lie.
        const int x = edit->width() / 2, h = edit->height();
        return std::pair(image.pixel(x, h - 2) & 0xFFFFFF, image.pixel(x, h - 1) & 0xFFFFFF);
    };
    EXPECT_EQ(lines(), std::pair(0xFFFFFFu, 0x808080u));  // raised: the light line above
    edit->SetLineStyle(TBevelStyle::bsLowered);
    EXPECT_EQ(lines(), std::pair(0x808080u, 0xFFFFFFu));

    // Back to the 3D style: the frame returns and the saved own colour replaces the parent's.
    edit->SetEditStyle(TEditStyle::esCtl3D);
    EXPECT_TRUE(edit->hasFrame());
    EXPECT_FALSE(edit->ParentColor());
    EXPECT_EQ(BaseColor(edit), own);
}

TEST(GXEdit, FirstCharacterUpperCase) {
    const struct {
        const char* name;
        QString before;
        int key;
        QString typed, after;
    } cases[] = {
        {"a into an empty edit", "", Qt::Key_A, "a", "A"},
        {"an accented letter stays", "", Qt::Key_Aacute, QString::fromUtf8("á"), QString::fromUtf8("á")},
        {"a digit stays", "", Qt::Key_1, "1", "1"},
        {"a non-empty edit is unchanged", "B", Qt::Key_A, "a", "Ba"},
    };
    QWidget form;
    auto* edit = new TGXEdit(&form);
    edit->SetFirstCharUpperCase(true);
    std::vector<QChar> pressed;
    edit->OnKeyPress = [&](TGXCustomEdit*, QChar& c) { pressed.push_back(c); };
    ASSERT_TRUE(test::ShowActive(form));
    edit->setFocus();
    // One edit, reset for each case: text set and cursor moved to the end without selecting, so
    // the typed key lands after any existing text.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        edit->setText(c.before);
        edit->end(false);
        pressed.clear();
        PressKey(c.key, c.typed);
        EXPECT_EQ(edit->text(), c.after);
        // The key-press event sees the character as it is typed.
        ASSERT_EQ(pressed.size(), 1u);
        // The handler gets the converted character: 'A' in the first case, the typed one unchanged
        // otherwise.
        EXPECT_EQ(pressed[0], c.after.back());
    }
}

TEST(GXEdit, KeysMoveTheFocusAndTypeNothing) {
    QWidget form;
    auto* first = new TGXEdit(&form);
    auto* second = new TGXEdit(&form);
    second->move(0, 40);
    // The first edit takes only Return, the second only Escape.
    first->SetKeys({TKeySet::ksReturn});
    second->SetKeys({TKeySet::ksEscape});
    int returns = 0;
    QObject::connect(first, &QLineEdit::returnPressed, [&] { ++returns; });
    ASSERT_TRUE(test::ShowActive(form));
    first->setFocus();
    first->setText("abc");

    // Return moves forward to second, is not inserted, and emits no returnPressed.
    PressKey(Qt::Key_Return, "\r");
    EXPECT_TRUE(second->hasFocus());
    EXPECT_EQ(first->text(), "abc");
    EXPECT_EQ(returns, 0);
    // Escape is not among the first edit's keys, Return not among the second's.
    PressKey(Qt::Key_Return, "\r");
    EXPECT_TRUE(second->hasFocus());
    // Escape moves backward to first.
    PressKey(Qt::Key_Escape, "\x1b");
    EXPECT_TRUE(first->hasFocus());
}

TEST(GXEdit, ReturnAndTheEnterOptions) {
    Dialog d;
    auto* edit = new TGXEdit(&d.dialog);
    std::string pressed;
    QChar answer;  // what the handler leaves in the key
    edit->OnKeyPress = [&](TGXCustomEdit*, QChar& c) {
        pressed += static_cast<char>(c.unicode());
        // Only Return is rewritten, to whatever answer holds; a null character swallows the key.
        if (c == u'\r') c = answer;
    };
    ASSERT_TRUE(test::ShowActive(d.dialog));
    edit->setFocus();
    ASSERT_EQ(edit->EnterOptions(), kDefaultEnterOptions);

    // Bit 0 set: the edit consumes Return before the key-press event.
    PressKey(Qt::Key_Return, "\r");
    // Nothing recorded: the handler never ran.
    EXPECT_EQ(pressed, "");
    EXPECT_EQ(d.clicks, 0);

    // Bit 0 clear: Return reaches the key-press event, which may take it ...
    edit->SetEnterOptions(eoReserved);
    answer = QChar();
    PressKey(Qt::Key_Return, "\r");
    EXPECT_EQ(pressed, "\r");
    EXPECT_EQ(d.clicks, 0);
    // ... or let it on to the dialog.
    answer = QChar(u'\r');
    PressKey(Qt::Key_Return, "\r");
    // Handing back '\r' lets the key go on, and the dialog's default button is clicked.
    EXPECT_EQ(d.clicks, 1);

    // Tab reaches the key events before it moves the focus.
    answer = QChar();
    edit->OnKeyPress = [&](TGXCustomEdit*, QChar& c) {
        // Nulling Tab swallows it, so the focus stays; with no handler it moves on.
        if (c == u'\t') c = QChar();
    };
    PressKey(Qt::Key_Tab, "\t");
    EXPECT_TRUE(edit->hasFocus());
    edit->OnKeyPress = nullptr;
    PressKey(Qt::Key_Tab, "\t");
    EXPECT_FALSE(edit->hasFocus());
}

TEST(GXEdit, OnChangeFollowsTheUserOnly) {
    QWidget form;
    auto* edit = new TGXEdit(&form);
    int changes = 0;
    edit->OnChange = [&](TGXCustomEdit* sender) {
        EXPECT_EQ(sender, edit);
        ++changes;
    };
    ASSERT_TRUE(test::ShowActive(form));
    edit->setFocus();
    // Changes from code, setText and Clear, fire nothing; each typed character fires once, so "ab"
    // gives 2.
    edit->setText("from code");
    edit->Clear();
    EXPECT_EQ(changes, 0);
    TypeText("ab");
    EXPECT_EQ(changes, 2);
}

TEST(GXEdit, AutoSelectOnKeyboardFocus) {
    Pair<TGXEdit> p;
    auto* edit = p.control;
    auto* other = p.other;
    QWidget& form = p.form;
    edit->setText("text");
    ASSERT_TRUE(test::ShowActive(form));
    other->setFocus();
    edit->setFocus(Qt::TabFocusReason);
    // Focus by Tab selects all the text; focus by mouse does not.
    EXPECT_EQ(edit->selectedText(), "text");
    other->setFocus();
    edit->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(edit->selectedText(), "");
    other->setFocus();
    edit->SetAutoSelect(false);
    edit->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(edit->selectedText(), "");
    // The default size, which the combo edit shares below.
    EXPECT_EQ(edit->size(), QSize(101, 21));
}

// ---- Button edit ------------------------------------------------------------

// Columns of the edit's own painting (children left out) that hold text.
std::vector<bool> TextColumns(QWidget* edit) {
    QImage image(edit->size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    // DrawWindowBackground without DrawChildren leaves the button out, so only the edit's own
    // frame and text are painted.
    edit->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    std::vector<bool> columns(edit->width(), false);
    // Rows 4 .. height − 5 skip the frame; a column counts as text if any of its pixels is darker
    // than grey 100.
    for (int x = 0; x < edit->width(); ++x)
        for (int y = 4; y < edit->height() - 4; ++y)
            if (qGray(image.pixel(x, y)) < 100) columns[x] = true;
    return columns;
}

TEST(GXButtonEdit, TheButtonFollowsEveryResizeAndTheTextEndsAtIt) {
    QWidget form;
    form.resize(400, 200);
    auto* edit = new TGXButtonEdit(&form);
    // Sixty W's are longer than every width tried, so after end() the text reaches the margin.
    edit->setText(QString(60, u'W'));
    form.show();
    edit->clearFocus();  // no text cursor to stand in the way
    for (const QSize size : {QSize(101, 21), QSize(160, 30), QSize(80, 24), QSize(200, 40)}) {
        SCOPED_TRACE(size.width());
        edit->resize(size);
        const QToolButton* button = edit->Button();
        // The button is one pixel narrower than tall, its right edge is inset by half the spare
        // height, as it is vertically, and the right text margin equals its width.
        EXPECT_EQ(button->width(), button->height() - 1);
        EXPECT_EQ(button->geometry().right(), edit->width() - 1 - (edit->height() - button->height()) / 2);
        EXPECT_EQ(edit->textMargins().right(), button->width());
        // The end of a long text stands just left of the button.
        edit->end(false);
        const std::vector<bool> columns = TextColumns(edit);
        bool underButton = false, beforeButton = false;
        // The last two columns are left out, being the frame.
        for (int x = button->x(); x < edit->width() - 2; ++x) underButton = underButton || columns[x];
        // The eight columns just before the button must hold ink, so the text runs up to the
        // button.
        for (int x = button->x() - 8; x < button->x(); ++x) beforeButton = beforeButton || columns[x];
        EXPECT_FALSE(underButton);
        EXPECT_TRUE(beforeButton);
    }
    EXPECT_EQ(edit->Button()->cursor().shape(), Qt::ArrowCursor);
    edit->setEnabled(false);
    EXPECT_FALSE(edit->Button()->isEnabled());
    edit->setEnabled(true);
    EXPECT_TRUE(edit->Button()->isEnabled());
}

TEST(GXButtonEdit, ClickAndGlyphs) {
    TGXButtonEdit edit;
    // Clicking without a handler does nothing.
    edit.Button()->click();  // no handler: nothing happens
    std::vector<QObject*> senders;
    edit.OnButtonClick = [&](QObject* sender) { senders.push_back(sender); };
    edit.Button()->click();
    // The sender is the button, not the edit.
    EXPECT_EQ(senders, std::vector<QObject*>{edit.Button()});

    EXPECT_TRUE(edit.Button()->icon().isNull());
    edit.SetGlyphStyle(TGlyphStyle::gsSearch);
    EXPECT_FALSE(edit.Button()->icon().isNull());
    EXPECT_EQ(edit.Button()->iconSize(), QSize(13, 13));
    edit.SetGlyphStyle(TGlyphStyle::gsDefault);
    EXPECT_TRUE(edit.Button()->icon().isNull());
    // The drop-down style uses Qt's arrow instead of an icon.
    edit.SetGlyphStyle(TGlyphStyle::gsDropDown);
    EXPECT_EQ(edit.Button()->arrowType(), Qt::DownArrow);
    edit.SetGlyphStyle(TGlyphStyle::gsDate);
    EXPECT_EQ(edit.Button()->arrowType(), Qt::NoArrow);
    EXPECT_EQ(edit.Button()->iconSize(), QSize(14, 14));
    // A picture of one's own stays.
    edit.SetGlyphStyle(TGlyphStyle::gsCustom);
    // The date style left an icon, and switching to custom keeps it.
    EXPECT_FALSE(edit.Button()->icon().isNull());

    EXPECT_FALSE(edit.Button()->autoRaise());
    // The 2D edit style gives an auto-raised button.
    edit.SetEditStyle(TEditStyle::esCtl2D);
    EXPECT_TRUE(edit.Button()->autoRaise());
}

// ---- Combo edit -------------------------------------------------------------

TEST(GXComboEdit, ReturnWithTheListClosedAndOpen) {
    Dialog d;
    auto* combo = new TGXComboEdit(&d.dialog);
    combo->addItems({"one", "two", "three"});
    // No item is current, so "typed" is not one of the items.
    combo->setCurrentIndex(-1);
    combo->setEditText("typed");
    ASSERT_TRUE(test::ShowActive(d.dialog));
    combo->setFocus();

    // With the list closed, Return neither adds the typed text as an item nor reaches the dialog.
    PressKey(Qt::Key_Return, "\r");
    EXPECT_EQ(d.clicks, 0);
    EXPECT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->currentText(), "typed");

    // With the list open, the list takes Return and picks its item.
    combo->showPopup();
    ASSERT_TRUE(test::RunLoopUntil([&] { return combo->view()->isVisible(); }));
    combo->view()->setCurrentIndex(combo->model()->index(1, 0));
    // The key goes to the popup view, which handles it while open.
    PressKey(Qt::Key_Return, "\r", Qt::NoModifier, combo->view());
    EXPECT_TRUE(test::RunLoopUntil([&] { return !combo->view()->isVisible(); }));
    EXPECT_EQ(combo->currentText(), "two");
    EXPECT_EQ(d.clicks, 0);
}

TEST(GXComboEdit, FamilyRulesOnItsText) {
    Pair<TGXComboEdit> p;
    auto* combo = p.control;
    auto* next = p.other;
    QWidget& form = p.form;
    combo->SetRequired(true);
    combo->SetFirstCharUpperCase(true);
    combo->SetKeys({TKeySet::ksReturn});
    combo->SetAlignment(TAlignment::taRightJustify);
    // The alignment is passed on to the combo's line edit.
    EXPECT_EQ(combo->lineEdit()->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(BaseColor(combo), kYellow);
    ASSERT_TRUE(test::ShowActive(form));
    combo->setFocus();
    TypeText("ab");
    // The first-character rule applies to the combo's text too, and the yellow goes with the first
    // character.
    EXPECT_EQ(combo->currentText(), "Ab");
    EXPECT_EQ(BaseColor(combo), kWhite);
    PressKey(Qt::Key_Return, "\r");
    EXPECT_TRUE(next->hasFocus());
    // Same default size as TGXEdit.
    EXPECT_EQ(combo->size(), QSize(101, 21));
}

// ---- Date-time edit ---------------------------------------------------------

TEST(GXDateTimeEdit, EscapeMovesBackAndReturnNeverReachesIt) {
    Dialog d;
    auto* before = new QLineEdit(&d.dialog);
    auto* edit = new TGXDateTimeEdit(&d.dialog);
    edit->move(0, 40);
    // Only Escape is in the key set; Return is not.
    edit->SetKeys({TKeySet::ksEscape});
    int finished = 0;
    QObject::connect(edit, &QAbstractSpinBox::editingFinished, [&] { ++finished; });
    ASSERT_TRUE(test::ShowActive(d.dialog));
    edit->setFocus();
    edit->SetFocusedColor(kFocused);
    EXPECT_EQ(BaseColor(edit), kFocused);

    // Return stops here: no dialog click, no editingFinished, and the focus stays.
    PressKey(Qt::Key_Return, "\r");
    EXPECT_EQ(d.clicks, 0);
    EXPECT_EQ(finished, 0);
    EXPECT_TRUE(edit->hasFocus());

    // Escape moves the focus to the previous control, and the focused colour gives way to the
    // saved white.
    PressKey(Qt::Key_Escape, "\x1b");
    EXPECT_TRUE(before->hasFocus());
    EXPECT_EQ(BaseColor(edit), kWhite);
    EXPECT_TRUE(d.dialog.isVisible());  // Escape did not reject the dialog
}

}  // namespace
}  // namespace qv
