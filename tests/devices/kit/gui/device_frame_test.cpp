#include "devices/kit/gui/device_frame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "tests/core/gui/column_headings.h"
#include "tests/core/gui/event_loop.h"
#include "tests/core/gui/qt_app.h"
#include "tests/devices/kit/gui/texts_fit.h"

QV_QT_APP("screen_1024x740.json");

namespace qv {
namespace {

using L = TControlSpec;

// Two label and edit lines sharing a column, a unit after the first edit, a
// group with a check box and a label beside the group, a drop-down list with
// a label after it, and a row of check boxes cloned to the right.
constexpr TControlSpec kControls[] = {
    {L::Label, "LabelA", "SheetA", "Short", 8, 10, 40, 21},
    {L::Edit, "EditA", "SheetA", "", 52, 10, 60, 21},
    {L::Label, "LabelUnits", "SheetA", "(s)", 118, 10, 30, 21},
    {L::Label, "LabelB", "SheetA", "B", 8, 40, 40, 21},
    {L::Edit, "EditB", "SheetA", "", 52, 40, 60, 21},
    {L::Group, "GroupG", "SheetA", "G", 200, 70, 100, 60},
    {L::Check, "CheckG", "GroupG", "x", 10, 20, 60, 21},
    {L::Label, "LabelRight", "SheetA", "R", 310, 80, 30, 21},
    {L::List, "ListD", "SheetA", "", 8, 150, 60, 21, false, "one\ntwo"},
    {L::Label, "LabelD", "SheetA", "d", 72, 150, 30, 21},
    {L::Check, "TemplCol", "SheetA", "", 20, 200, 16, 16, true},
};
constexpr TSheetSpec kSheets[] = {{"SheetA", "A", 0}};
const std::span<const TControlSpec> kTables[] = {kControls};
constexpr TRowField kColumnFields[] = {
    {.Control = "CheckCol%1", .Template = "TemplCol", .Element = "Col", .Value = TRowValue::Bit, .Source = 0},
};
constexpr TRowSpec kColumns = {"Cols", "Col", "%1", 1, 4, 4, 0, nullptr, nullptr, nullptr, 1, kColumnFields,
                               {},     16,    true};
const TRowSpec* const kRows[] = {&kColumns};
const TFrameSpec kFrame = {"FrameTest", "PageControlTest", kSheets, kTables, kRows};

struct Shown {
    Shown() {
        frame.Widget()->resize(600, 400);
        frame.Widget()->show();
        test::RunPostedWork();
    }
    template <class T>
    T* C(const char* name) {
        return frame.Control<T>(name);
    }
    void SetText(const char* name, const char* text) {
        if (auto* label = C<QLabel>(name)) label->setText(QString::fromUtf8(text));
        if (auto* check = C<QCheckBox>(name)) check->setText(QString::fromUtf8(text));
        test::RunPostedWork();
    }
    QWidget* Sheet() { return C<QWidget>("SheetA"); }
    TDeviceFrame frame{TDeviceFrameServices{}, kFrame};
};

TEST(DeviceFrame, RowsCloneToTheRightAtTheirPitch) {
    Shown s;
    const QWidget* templ = s.C<QWidget>("TemplCol");
    for (int i = 0; i < 4; ++i) {
        const QWidget* copy = s.frame.Control<QWidget>(QString("CheckCol%1").arg(i));
        ASSERT_NE(nullptr, copy) << i;
        EXPECT_EQ(templ->geometry().translated(16 * i, 0), copy->geometry()) << i;
    }
    EXPECT_EQ(nullptr, s.C<QWidget>("CheckCol4"));
}

// A longer caption widens its control and moves what stands to its right on
// its line, the column it heads as one; a shorter one gives the room back.
TEST(DeviceFrame, CaptionsGetTheRoomTheirTextsNeed) {
    Shown s;
    EXPECT_TRUE(test::CutCaptions(s.Sheet()).empty());
    const QRect editA = s.C<QWidget>("EditA")->geometry();

    s.SetText("LabelA", "A much longer caption than designed");
    EXPECT_TRUE(test::CutCaptions(s.Sheet()).empty());
    auto* label = s.C<QLabel>("LabelA");
    auto* edit = s.C<QWidget>("EditA");
    EXPECT_GT(edit->x(), editA.x());
    EXPECT_GE(edit->x(), label->geometry().right() + 1);
    EXPECT_EQ(edit->x(), s.C<QWidget>("EditB")->x()) << "a column moves as one";
    EXPECT_EQ(edit->geometry().right() + 1 + 4, s.C<QWidget>("LabelUnits")->x()) << "4 pixels after the edit";
    EXPECT_EQ(editA.y(), edit->y());
    EXPECT_EQ(editA.size(), edit->size());

    s.SetText("LabelA", "Short");
    EXPECT_EQ(editA, s.C<QWidget>("EditA")->geometry());
    EXPECT_EQ(editA.x(), s.C<QWidget>("EditB")->x());
}

// Headings designed to touch: the first one's caption, whole in its own
// width, would run into the next one's text. The next moves on with the
// column it heads; a heading further on keeps its place.
constexpr TControlSpec kTouching[] = {
    {L::Label, "LabelNeg", "SheetA", "Neg.", 38, 8, 28, 18},
    {L::Label, "LabelName", "SheetA", "Name", 64, 8, 120, 18},
    {L::Edit, "EditName", "SheetA", "", 64, 30, 120, 21},
    {L::Label, "LabelFar", "SheetA", "Far", 260, 8, 60, 18},
};
const std::span<const TControlSpec> kTouchingTables[] = {kTouching};
const TFrameSpec kTouchingFrame = {"FrameTouching", "PageControlTouching", kSheets, kTouchingTables, {}};

TEST(DeviceFrame, ACaptionThatWouldRunIntoTheNextPushesItOn) {
    TDeviceFrame frame{TDeviceFrameServices{}, kTouchingFrame};
    frame.Widget()->resize(600, 400);
    frame.Widget()->show();
    test::RunPostedWork();
    auto* neg = frame.Control<QLabel>("LabelNeg");
    auto* name = frame.Control<QLabel>("LabelName");
    ASSERT_LE(neg->sizeHint().width(), 28) << "the caption fits its own width";
    ASSERT_GT(38 + neg->sizeHint().width() + 4, 64) << "and reaches the next caption";
    EXPECT_EQ(name->x(), 38 + 28 + 4);
    EXPECT_EQ(frame.Control<QWidget>("EditName")->x(), name->x()) << "the column moves as one";
    EXPECT_EQ(frame.Control<QWidget>("LabelFar")->x(), 260);
    EXPECT_EQ(test::CutReport(test::FindCutTexts(frame.Control<QWidget>("SheetA"))), "");
}

// Headings over columns of rows, narrow check box columns under captions
// that may grow, as the QVA7's analogue page has them: two check box columns (the second with its "all" box and that
// box's label) and an edit column, three rows down.
constexpr TControlSpec kHeaded[] = {
    {L::Label, "LabelState", "SheetA", "State", 40, 8, 40, 18},
    {L::Label, "LabelValue", "SheetA", "Value", 92, 8, 40, 18},
    {L::Label, "LabelLevels", "SheetA", "Levels", 140, 8, 60, 18},
    {L::Label, "LabelValueAll", "SheetA", "All", 70, 30, 20, 18},
    {L::Check, "TemplState", "SheetA", "", 50, 52, 21, 21, true},
    {L::Check, "TemplValue", "SheetA", "", 102, 52, 21, 21, true},
    {L::Edit, "TemplLevels", "SheetA", "", 140, 52, 60, 21, true},
};
const std::span<const TControlSpec> kHeadedTables[] = {kHeaded};
constexpr TRowField kHeadedFields[] = {
    {.Control = "CheckState%1", .Template = "TemplState", .Element = "State", .Value = TRowValue::Bit, .Source = 0},
    {.Control = "CheckValue%1", .Template = "TemplValue", .Element = "Value", .Value = TRowValue::Bit, .Source = 1},
    {.Control = "EditLevels%1", .Template = "TemplLevels", .Element = "Levels"},
};
constexpr TGroupColumn kHeadedAll[] = {{"CheckValueAll", 1, "LabelValueAll", "all"}};
constexpr TRowSpec kHeadedRows = {"Ins", "In", "%1", 1, 3, 3, 0, nullptr, nullptr, nullptr, 1, kHeadedFields,
                                  kHeadedAll};
const TRowSpec* const kHeadedRowSpecs[] = {&kHeadedRows};
const TFrameSpec kHeadedFrame = {"FrameHeaded", "PageControlHeaded", kSheets, kHeadedTables, kHeadedRowSpecs};

// A heading's caption that grows takes its column with it, the column's
// controls under the caption's middle, and the next heading's text keeps a
// clear gap from it (more than between a caption's own words); the "all"
// box and its label go with their column. Each caption then stands over its
// own column alone, and a shorter one gives the room back.
TEST(DeviceFrame, AColumnGoesWithItsHeadingAndHeadingsReadApart) {
    TDeviceFrame frame{TDeviceFrameServices{}, kHeadedFrame};
    frame.Widget()->resize(600, 400);
    frame.Widget()->show();
    test::RunPostedWork();
    auto* sheet = frame.Control<QWidget>("SheetA");
    const auto geometry = [&](const char* name) { return frame.Control<QWidget>(name)->geometry(); };
    const auto set = [&](const char* name, const char* text) {
        frame.Control<QLabel>(name)->setText(QString::fromUtf8(text));
        test::RunPostedWork();
    };
    std::map<std::string, QRect> designed;
    for (const char* name : {"LabelState", "LabelValue", "LabelLevels", "LabelValueAll", "CheckValueAll", "CheckState0",
                             "CheckValue0", "CheckValue2", "EditLevels0"})
        designed[name] = geometry(name);
    EXPECT_EQ(designed["CheckValue0"].x(), 102) << "short captions keep the design";

    for (const char* value : {"Hodnota", "A much longer value heading"}) {
        SCOPED_TRACE(value);
        set("LabelValue", value);
        auto* heading = frame.Control<QLabel>("LabelValue");
        const QRect text(heading->x(), heading->y(), heading->sizeHint().width(), heading->height());
        const QRect check = geometry("CheckValue0");
        EXPECT_GE(heading->x(), 40 + frame.Control<QLabel>("LabelState")->sizeHint().width() + kHeadingGap);
        EXPECT_LE(std::abs(check.center().x() - text.center().x()), 1 + (heading->width() - text.width()) / 2)
            << "under the middle of its caption";
        EXPECT_EQ(geometry("CheckValue2").x(), check.x()) << "the column moves as one";
        EXPECT_EQ(geometry("CheckValueAll").x(), check.x());
        EXPECT_EQ(geometry("LabelValueAll").x() - designed["LabelValueAll"].x(), check.x() - designed["CheckValue0"].x())
            << "the all box's label stays beside it";
        EXPECT_GE(geometry("LabelLevels").x(), text.right() + 1 + kHeadingGap);
        EXPECT_EQ(geometry("EditLevels0").x(), geometry("LabelLevels").x());
        EXPECT_EQ(geometry("CheckState0"), designed["CheckState0"]) << "what stands before it stays";
        EXPECT_EQ(test::HeadingsOutOfTheirColumns(sheet), std::vector<std::string>{});
        EXPECT_EQ(test::CutReport(test::FindCutTexts(sheet)), "");
    }
    set("LabelValue", "Value");
    for (const auto& [name, rect] : designed) EXPECT_EQ(geometry(name.c_str()), rect) << name;
}

// A group holds what grew inside it and moves its neighbour on the line.
TEST(DeviceFrame, AGroupGrowsWithItsContent) {
    Shown s;
    const int right = s.C<QWidget>("LabelRight")->x();
    s.SetText("CheckG", "A check box with a long caption inside");
    EXPECT_TRUE(test::CutCaptions(s.Sheet()).empty());
    auto* group = s.C<QGroupBox>("GroupG");
    EXPECT_GE(group->width(), s.C<QWidget>("CheckG")->geometry().right() + 1 + 4);
    EXPECT_GT(s.C<QWidget>("LabelRight")->x(), right);
    EXPECT_GE(s.C<QWidget>("LabelRight")->x(), group->geometry().right() + 1);
}

// A group that grew up to its page's right edge widens the frame, which
// keeps room between the group and the edge; shorter again, the frame may
// shrink.
TEST(DeviceFrame, APageKeepsRoomAtItsRightEdge) {
    Shown s;
    const int designed = s.frame.Widget()->minimumSizeHint().width();
    s.SetText("CheckG", "A check box caption so long that its group would run past the page's right edge");
    EXPECT_TRUE(test::CutCaptions(s.Sheet()).empty());
    const int groupRight = s.C<QWidget>("GroupG")->geometry().right() + 1;
    ASSERT_GT(groupRight, 600) << "the group runs past the frame's width";
    s.frame.Widget()->resize(s.frame.Widget()->minimumSizeHint().expandedTo(QSize(600, 400)));
    test::RunPostedWork();
    EXPECT_GE(s.Sheet()->width(), s.C<QWidget>("LabelRight")->geometry().right() + 1 + 8);

    s.SetText("CheckG", "x");
    EXPECT_EQ(s.frame.Widget()->minimumSizeHint().width(), designed);
}

// A drop-down list is as wide as its longest item, also when an item
// changes on a shown sheet, and moves what stands after it.
TEST(DeviceFrame, AListGetsTheRoomItsLongestItemNeeds) {
    Shown s;
    const QRect list = s.C<QWidget>("ListD")->geometry();
    const int label = s.C<QWidget>("LabelD")->x();
    s.C<QComboBox>("ListD")->setItemText(1, QStringLiteral("an item far longer than designed"));
    test::RunPostedWork();
    EXPECT_EQ(test::CutReport(test::FindCutTexts(s.Sheet())), "");
    EXPECT_GT(s.C<QWidget>("ListD")->width(), list.width());
    EXPECT_EQ(s.C<QWidget>("LabelD")->x(), s.C<QWidget>("ListD")->geometry().right() + 1 + 4);

    s.C<QComboBox>("ListD")->setItemText(1, QStringLiteral("two"));
    test::RunPostedWork();
    EXPECT_EQ(list, s.C<QWidget>("ListD")->geometry());
    EXPECT_EQ(label, s.C<QWidget>("LabelD")->x());
}

// Rows of a display (a text the user reads) and a check box beside it.
constexpr TControlSpec kDisplays[] = {
    {L::Display, "TemplText", "SheetA", "", 8, 10, 60, 21, true},
    {L::Check, "TemplMark", "SheetA", "", 72, 10, 16, 21, true},
};
const std::span<const TControlSpec> kDisplayTables[] = {kDisplays};
constexpr TRowField kDisplayFields[] = {
    {.Control = "EditText%1", .Template = "TemplText", .Element = "Text", .Value = TRowValue::Text, .Source = 0},
    {.Control = "CheckMark%1", .Template = "TemplMark", .Element = "Mark", .Value = TRowValue::Bit, .Source = 0},
};
constexpr TRowSpec kDisplayRows = {.List = "Texts",
                                   .Row = "Text",
                                   .KeyPattern = "%1",
                                   .KeyBase = 0,
                                   .Channels = 5,
                                   .Shown = 2,
                                   .HintBase = 1,
                                   .LabelTemplate = nullptr,
                                   .LabelControl = nullptr,
                                   .LabelCaption = nullptr,
                                   .LabelBase = 0,
                                   .Fields = kDisplayFields};
const TRowSpec* const kDisplayRowList[] = {&kDisplayRows};
const TFrameSpec kDisplayFrame = {"FrameDisplays", "PageControlDisplays", kSheets, kDisplayTables, kDisplayRowList};

// A display is as wide as its text, and as the widest text reserved for
// its rows (the channels they show when scrolled): the rows' displays line
// up, what stands beside them moves along once, and a row that shows
// another reserved text moves nothing.
TEST(DeviceFrame, ADisplayGetsTheRoomOfItsWidestText) {
    TDeviceFrame frame{TDeviceFrameServices{}, kDisplayFrame};
    frame.Widget()->resize(600, 400);
    frame.Widget()->show();
    auto* first = frame.Control<QLineEdit>("EditText0");
    auto* second = frame.Control<QLineEdit>("EditText1");
    auto* mark = frame.Control<QWidget>("CheckMark0");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(mark, nullptr);
    for (QWidget* w : {static_cast<QWidget*>(first), static_cast<QWidget*>(second), mark}) w->show();
    test::RunPostedWork();
    const QRect designed = first->geometry();

    first->setText(QStringLiteral("A text far longer than the display was designed for"));
    test::RunPostedWork();
    EXPECT_EQ(test::CutReport(test::FindCutTexts(frame.Control<QWidget>("SheetA"))), "");
    EXPECT_GT(first->width(), designed.width());
    EXPECT_EQ(mark->x(), first->geometry().right() + 1 + 4);

    frame.ReserveRowTexts(kDisplayRows, 0, {"x", "An even longer text that another channel of the rows shows", "y"});
    first->setText(QStringLiteral("x"));
    test::RunPostedWork();
    EXPECT_EQ(first->width(), second->width()) << "the rows' displays line up";
    const int markAt = mark->x();
    EXPECT_GE(markAt, first->geometry().right() + 1 + 4);
    second->setText(QStringLiteral("An even longer text that another channel of the rows shows"));
    test::RunPostedWork();
    EXPECT_EQ(test::CutReport(test::FindCutTexts(frame.Control<QWidget>("SheetA"))), "");
    EXPECT_EQ(mark->x(), markAt) << "scrolling moves nothing";

    frame.ReserveRowTexts(kDisplayRows, 0, {});
    first->setText(QStringLiteral("x"));
    second->setText(QStringLiteral("y"));
    test::RunPostedWork();
    EXPECT_EQ(first->geometry(), designed) << "short texts give the room back";
}

// A control moved for good stays where it was put when the captions fit again.
TEST(DeviceFrame, AMovedControlStaysMoved) {
    Shown s;
    s.frame.MoveControl("GroupG", 2, 200);
    s.SetText("LabelA", "Another long caption of the first line");
    EXPECT_EQ(QPoint(2, 200), s.C<QWidget>("GroupG")->pos());
}

// A control is found by the name and the kind it has now, while it is in the
// frame: renamed, taken out of the frame or asked for as another kind it is
// not; one another part of the program put into the frame is found too.
TEST(DeviceFrame, ControlsAreFoundByTheNameTheyHaveInTheFrame) {
    Shown s;
    auto* edit = s.C<QLineEdit>("EditA");
    ASSERT_NE(nullptr, edit);
    EXPECT_EQ(nullptr, s.C<QCheckBox>("EditA"));
    edit->setObjectName("EditRenamed");
    EXPECT_EQ(nullptr, s.C<QWidget>("EditA"));
    EXPECT_EQ(edit, s.C<QLineEdit>("EditRenamed"));

    QWidget* label = s.C<QLabel>("LabelB");
    ASSERT_NE(nullptr, label);
    label->setParent(nullptr);
    EXPECT_EQ(nullptr, s.C<QWidget>("LabelB"));
    delete label;

    auto* other = new QLabel(s.Sheet());
    other->setObjectName("LabelB");
    EXPECT_EQ(other, s.C<QLabel>("LabelB"));
}

}  // namespace
}  // namespace qv
