// The check of column headings finds a column's caption standing below the
// column, where a user looks for it above; and it leaves alone the labels
// below rows that are no such caption: a note under headed columns, the
// heading line of the next block of rows, a label that captions the field
// beside it.
#include "tests/core/gui/column_headings.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/core/gui/qt_app.h"

QV_QT_APP("screen_1024x740.json");

namespace qv {
namespace {

constexpr int kTop = 30;
constexpr int kPitch = 23;
constexpr int kRows = 4;
// Just below the last row.
constexpr int kBelow = kTop + kRows * kPitch + 4;

struct TPlaced {
    enum { Label, RightLabel, Edit, Check } Kind;
    const char* Name;
    const char* Text;
    int Left, Top, Width, Height;
};

std::vector<std::string> Check(const std::vector<TPlaced>& placed) {
    QWidget sheet;
    sheet.resize(600, 300);
    for (const TPlaced& p : placed) {
        QWidget* w = nullptr;
        switch (p.Kind) {
            case TPlaced::Label:
            case TPlaced::RightLabel: {
                auto* label = new QLabel(QString::fromUtf8(p.Text), &sheet);
                if (p.Kind == TPlaced::RightLabel) label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
                w = label;
                break;
            }
            case TPlaced::Edit:
                w = new QLineEdit(&sheet);
                break;
            case TPlaced::Check:
                w = new QCheckBox(&sheet);
                break;
        }
        w->setObjectName(QString::fromLatin1(p.Name));
        w->setGeometry(p.Left, p.Top, p.Width, p.Height);
    }
    sheet.show();
    return test::HeadingsOutOfTheirColumns(&sheet);
}

// The rows of two columns: names from 70 (120 wide), checks at 200 (or
// `checks`).
std::vector<TPlaced> Rows(int top = kTop, int checks = 200) {
    std::vector<TPlaced> rows;
    for (int i = 0; i < kRows; ++i) {
        rows.push_back({TPlaced::Edit, "EditName", "", 70, top + i * kPitch, 120, 21});
        rows.push_back({TPlaced::Check, "CheckRemember", "", checks, top + i * kPitch, 16, 21});
    }
    return rows;
}

std::vector<TPlaced> With(std::vector<TPlaced> placed, const std::vector<TPlaced>& more) {
    placed.insert(placed.end(), more.begin(), more.end());
    return placed;
}

bool Names(const std::vector<std::string>& faults, const std::string& what) {
    for (const std::string& fault : faults)
        if (fault.find(what) != std::string::npos) return true;
    return false;
}

TEST(ColumnHeadings, AColumnsCaptionBelowItsRowsIsFound) {
    // Ending at the column, as a caption right-aligned to it.
    const std::vector<std::string> faults =
        Check(With(Rows(), {{TPlaced::Label, "LabelName", "Name", 70, 8, 120, 18},
                            {TPlaced::RightLabel, "LabelRemember", "Remember at power-off", 56, kBelow, 160, 18}}));
    ASSERT_EQ(faults.size(), 1u) << ::testing::PrintToString(faults);
    EXPECT_TRUE(Names(faults, "LabelRemember")) << faults[0];
    EXPECT_TRUE(Names(faults, "stands below the column of CheckRemember")) << faults[0];

    // Left-aligned, starting over the column.
    EXPECT_TRUE(Names(Check(With(Rows(), {{TPlaced::Label, "LabelName", "Name", 70, 8, 120, 18},
                                          {TPlaced::Label, "LabelRemember", "Remember", 196, kBelow, 80, 18}})),
                      "LabelRemember"));
    // Ending 20 pixels before the column, which its neighbours pushed on.
    EXPECT_TRUE(Names(Check(With(Rows(), {{TPlaced::Label, "LabelName", "Name", 70, 8, 120, 18},
                                          {TPlaced::RightLabel, "LabelRemember", "Remember at power-off", 20, kBelow,
                                           160, 18}})),
                      "stands below the column of CheckRemember"));
}

TEST(ColumnHeadings, LabelsBelowRowsThatAreNoColumnsCaptionPass) {
    struct Case {
        const char* what;
        std::vector<TPlaced> placed;
    };
    const std::vector<TPlaced> headed = With(Rows(), {{TPlaced::Label, "LabelName", "Name", 70, 8, 120, 18},
                                                      {TPlaced::Label, "LabelRemember", "Remember", 196, 8, 64, 18}});
    const std::vector<Case> cases = {
        {"the caption above its column", headed},
        {"a note under headed columns",
         With(headed, {{TPlaced::Label, "LabelNote", "* - inputs kept for numbered events", 8, kBelow, 400, 18}})},
        // The next block's heading stands just below the rows, over the
        // column without a heading, and heads its own column.
        {"the heading line of the next block",
         With(With(Rows(), {{TPlaced::Label, "LabelName", "Name", 70, 8, 120, 18}}),
              With(Rows(kBelow + 22, 240), {{TPlaced::Label, "LabelNext", "Remember", 204, kBelow, 80, 18}}))},
        // Under the column without a heading, as a caption below would be.
        {"a label captioning the field beside it",
         With(With(Rows(), {{TPlaced::Label, "LabelName", "Name", 70, 8, 120, 18}}),
              {{TPlaced::RightLabel, "LabelPulse", "Pulse length:", 120, kBelow, 100, 21},
               {TPlaced::Edit, "EditPulse", "", 226, kBelow, 40, 21}})},
        {"a label below, far from the column without a heading",
         With(With(Rows(), {{TPlaced::Label, "LabelName", "Name", 70, 8, 120, 18}}),
              {{TPlaced::Label, "LabelFar", "Far", 300, kBelow, 40, 18}})},
        // The heading's box over the column, its text beside it, as "L->H"
        // over the three fields of a time.
        {"a column under a heading's box", With(With(Rows(), {{TPlaced::Label, "LabelName", "Name", 70, 8, 120, 18},
                                                              {TPlaced::RightLabel, "LabelTimes", "L->H", 194, 8, 60, 18}}),
                                                 {{TPlaced::Label, "LabelNote", "* - note", 150, kBelow, 100, 18}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Check(c.placed), std::vector<std::string>{});
    }
}

}  // namespace
}  // namespace qv
