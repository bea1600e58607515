// The analogue input window offscreen: an input opened from its details
// button, the user's edits through the real widgets, the transition's list
// button opening the action list window, and the window in each built-in
// language with every caption fitting (pictures of both pages are written
// where QV_AIN7_PICTURES points).
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "core/format_settings.h"
#include "core/gui/form_translation.h"
#include "core/gui/qt_text.h"
#include "core/language_data.h"
#include "devices/qv6/action_list_form.h"
#include "devices/qv6/gui/action_list_window.h"
#include "devices/qv6/gui/ain7_window.h"
#include "devices/qv6/gui/qv6_glyphs.h"
#include "devices/qv6/gui/qv6_window_texts.h"
#include "settings/gui/control_adapters.h"
#include "tests/app/scripted_boxes.h"
#include "tests/controls/gui/edit_test_util.h"
#include "tests/devices/qv6/actions_image.h"
#include "tests/devices/qv6/ain7_image.h"
#include "tests/devices/qv6/fake_qv6_windows.h"

// Drives the analogue input window offscreen through its real widgets. Ain7Rig builds one input's
// settings, six action lists and a details button that opens the window, and loads and commits
// them before any test touches a widget. The first test opens the input with that button, reads
// and edits both pages, opens the action list window from the transition, then adds a state and
// closes, which commits. The second test builds a fresh rig for each of three languages. It checks
// the translated texts, that every shown caption fits, and that the level field stays in line with
// or without a prefix.
QV_QT_APP("screen_1024x740.json", true, qv::test::Look::Classic);

namespace qv {
namespace {

// Fields are built in declaration order. The window, the list window and the fakes come before
// TQV6Windows, which takes their addresses. The users and the image are optional so the
// constructor can emplace them once the window set exists.
struct Ain7Rig {
    // The windows outlive the settings, whose bindings let them go.
    test::ScriptedBoxes boxes;
    // Takes the scripted boxes declared just above, so they must stay first.
    TFormAnaIn7 window{&boxes};
    TFormActionList lists;
    test::FakeUserListWindows editors;
    test::FakeChooser kinds, macros;
    // The window set handed to both the user lists and the analogue tables. It only holds pointers
    // to the members declared before it.
    TQV6Windows windows{&editors, &boxes, &lists, &kinds, &macros, nullptr, &window};
    std::optional<test::UsersImage> users;
    // One form per user list, null until the constructor fills them; the analogue image needs all
    // six.
    std::array<VActionList2Form*, 6> forms{};
    std::optional<test::Ain7Image> ain;
    // Stands in for the frame's details button. Clicking it is the only way these tests open the
    // window.
    QToolButton details;

    Ain7Rig() {
        // Six user lists, one per address given; their count matches the six slots of forms filled
        // by the loop below.
        users.emplace(test::ActionsShape({0x8000, 0x8100, 0x8200, 0x8300, 0x8400, 0x8500}));
        users->Users().SetWindows(&windows);
        for (std::size_t i = 0; i < forms.size(); ++i) {
            // Form i belongs to list i, so the transition's upward button is later expected to
            // open list 0.
            forms[i] = users->layout.lists[i]->MakeDependant<VActionList2Form>(nullptr);
        }
        // The kind pictures passed here are what the kind combo shows as item icons.
        ain.emplace(1, forms, &Ain7KindPictures());
        ain->tables->SetWindows(&windows);
        // Format 2 selects index 2 of the points combo and gives two decimals. The prefix T and
        // postfix l reappear beside the level on the second page.
        ain->inputs[0].format->LoadValue(2);
        ain->inputs[0].prefix->LoadBytes("T");
        ain->inputs[0].postfix->LoadBytes("l");
        // Two state names and one transition give the states tree three rows: state, transition,
        // state.
        ain->tables->Names(0) = {"pr\xE1zdn\xE1", "pln\xE1"};
        // A level of 500 reads 5,00 with two decimals and a comma separator.
        ain->tables->Transitions(0) = {{500, 10, 0x3840, 16}};
        // Three points give the linear table three rows. The middle one's 600 shows as 6,00 in
        // column 3.
        ain->tables->Points(0) = {{0x8000, 0}, {0x0000, 600}, {0x7FFF, 1000}};
        // Committing and refreshing makes the loaded values the committed ones and pushes them to
        // bound controls before any click.
        ain->settings.RequestCommit();
        ain->settings.Refresh();
        // Only the details button is bound; it ties input 0 to the window.
        ain->inputs[0].record->BindFrameControls(nullptr, nullptr, nullptr, nullptr, nullptr,
                                                 ButtonOf(&details, QV6Glyphs()));
    }
    // Reads the display text of one cell through the view's model.
    QString Cell(QTreeView* tree, int row, int column) {
        return tree->model()->index(row, column).data().toString();
    }
    // Row 0 is the first state and row 1 the transition. The edits of the second page follow the
    // current row.
    void FocusLevStat(int row) {
        window.VSTLevStat->setCurrentIndex(window.VSTLevStat->model()->index(row, 0));
    }
};

TEST(Ain7WindowGui, TheUserEditsAnInputThroughTheWidgets) {
    // Restores the format settings at the end of the test, so the comma set next does not reach
    // other tests.
    ScopedFormatSettings keep;
    FormatSettings().DecimalSeparator = ',';
    Ain7Rig rig;
    rig.details.click();
    // The window shows through the event loop, so the test waits for it instead of checking at
    // once.
    ASSERT_TRUE(test::RunLoopUntil([&] { return rig.window.isVisible(); }));
    EXPECT_TRUE(rig.details.isChecked());

    // First page: the kind with its picture, the format, the table.
    EXPECT_EQ(0, rig.window.ComboAinKind->currentIndex());
    // The kind's picture is expected as the combo item's icon.
    EXPECT_FALSE(rig.window.ComboAinKind->itemIcon(0).isNull());
    EXPECT_EQ(2, rig.window.AInTemplPts->currentIndex());
    EXPECT_EQ("l", rig.window.AInTemplPost->text());
    ASSERT_EQ(3, rig.window.VSTLinear->model()->rowCount());
    // The first point reads 0,00 in volts with two decimals.
    EXPECT_EQ("0,00", rig.Cell(rig.window.VSTLinear, 0, 0));
    EXPECT_EQ("V", rig.window.VSTLinear->model()->headerData(1, Qt::Horizontal).toString());
    EXPECT_EQ("6,00", rig.Cell(rig.window.VSTLinear, 1, 3));
    // Switching the kind to 1 relabels column 1 as mA and rescales the points, so the last row
    // then reads 20,0. The setting takes the new kind at once.
    rig.window.ComboAinKind->setCurrentIndex(1);
    EXPECT_EQ("mA", rig.window.VSTLinear->model()->headerData(1, Qt::Horizontal).toString());
    EXPECT_EQ("20,0", rig.Cell(rig.window.VSTLinear, 2, 0));
    EXPECT_EQ(1, rig.ain->inputs[0].kind->GetValue());

    // Second page: the states and the transition between them.
    rig.window.PageControl1->setCurrentWidget(rig.window.SheetEvents);
    ASSERT_EQ(3, rig.window.VSTLevStat->model()->rowCount());
    EXPECT_EQ(Czech("prázdná"), rig.Cell(rig.window.VSTLevStat, 0, 0));
    EXPECT_EQ(Czech("prázdná"), rig.window.EditStateName1->text());
    // Selecting the transition fills the level, prefix, postfix and delay edits from it.
    rig.FocusLevStat(1);
    EXPECT_EQ("5,00", rig.window.EditLevel->text());
    EXPECT_EQ("T", rig.window.LabelPrefixSta->text());
    EXPECT_EQ("l", rig.window.LabelPostfixSta->text());
    EXPECT_EQ("1", rig.window.EditDelayUp2->text());
    // setText alone reaches the tables. 7,5 at two decimals with a comma separator is stored as
    // 750, and a delay of 5 as 50 * 16.
    rig.window.EditLevel->setText("7,5");
    rig.window.EditDelayDown3->setText("5");
    EXPECT_EQ(750, rig.ain->tables->Transitions(0)[0].Level);
    EXPECT_EQ(50 * 16, rig.ain->tables->Transitions(0)[0].DelayDown);
    // The upward list of the transition opens in the action list window.
    EXPECT_TRUE(rig.window.AInActionUp->isEnabled());
    // The button opens the action list window on the transition's upward list, list 0 of the six.
    rig.window.AInActionUp->click();
    ASSERT_TRUE(test::RunLoopUntil([&] { return rig.lists.isVisible(); }));
    EXPECT_EQ(rig.users->layout.lists[0], rig.lists.GetList());
    // Closed so that list window plays no part in what follows.
    rig.lists.close();

    // Adding a state; closing leaves the input and commits.
    rig.window.SBtnLevelAdd->click();
    EXPECT_EQ(5, rig.window.VSTLevStat->model()->rowCount());
    // Closing hides the window, releases the details button, drops the shown input and commits the
    // kind changed above.
    rig.window.BtnClose->click();
    EXPECT_FALSE(rig.window.isVisible());
    EXPECT_FALSE(rig.details.isDown());
    EXPECT_EQ(nullptr, rig.window.ShownInput());
    EXPECT_EQ(1, rig.ain->inputs[0].kind->GetCommittedValue());
}

// The shown labels and buttons of `window` narrower than their captions.
std::vector<QWidget*> CutCaptions(QWidget& window) {
    std::vector<QWidget*> cut;
    for (QWidget* w : window.findChildren<QWidget*>()) {
        if (!w->isVisible()) continue;
        QString text;
        if (auto* label = qobject_cast<QLabel*>(w)) text = label->text();
        if (auto* button = qobject_cast<QPushButton*>(w)) text = button->text();
        // A caption is cut when the widget is narrower than its size hint. Widgets other than
        // labels and push buttons keep an empty text and are skipped.
        if (!text.isEmpty() && w->width() < w->sizeHint().width()) cut.push_back(w);
    }
    return cut;
}

// Every label and button of both pages shows its whole caption, once a page
// just opened has been laid out.
void ExpectCaptionsFit(QWidget& window, const char* language) {
    // The wait's result is ignored. Whatever is still cut afterwards is reported as one failure
    // per widget, with its width and hint.
    test::RunLoopUntil([&] { return CutCaptions(window).empty(); });
    for (QWidget* w : CutCaptions(window))
        ADD_FAILURE() << language << " " << w->objectName().toStdString() << ": " << w->width() << " < "
                      << w->sizeHint().width();
}

// The left edge of `w` in the window.
int LeftIn(const QWidget& window, const QWidget& w) { return w.mapTo(&window, QPoint(0, 0)).x(); }

// The level's field stands in the column of the fields below it.
bool LevelInLine(const TFormAnaIn7& window) {
    // Compares left edges mapped into the window, since the three edits may sit in different
    // parents.
    const int level = LeftIn(window, *window.EditLevel);
    return level == LeftIn(window, *window.EditHyst) && level == LeftIn(window, *window.EditDelayUp1);
}

TEST(Ain7WindowGui, EachBuiltInLanguageTranslatesItAndEveryCaptionFits) {
    VOrvLanguageGui language;
    // The main language gets the texts of the frame, of the action window and of this window.
    // Loaded is called before any language is chosen.
    SetUpMainLanguage(language, {QV6WindowTexts(), QV6ActionWindowTexts(), QV6AnaIn7WindowTexts()});
    language.Loaded();
    struct Case {
        const char* name;  // Windows-1250
        const char* tag;
        const char* close;
        const char* user;
        const char* transition;
    };
    const char* pictures = std::getenv("QV_AIN7_PICTURES");
    // name is what SetLanguageByName takes, and tag is used for traces and picture file names. The
    // last three texts pass through Czech before they are compared.
    for (const Case c : {Case{"\xC8" "esky", "cs", "Zavřít", "Uživatelské", " ... přechod ... "},
                         Case{"Deutsch", "de", "Schließen", "Benutzerwert", " ... Übergang ... "},
                         Case{"English", "en", "Close", "User value", " ... transition ... "}}) {
        SCOPED_TRACE(c.tag);
        language.SetLanguageByName(c.name);
        // Each language gets a new rig, built after the language is set and then translated.
        Ain7Rig rig;
        language.TranslateForms(&rig.window);
        rig.details.click();
        ASSERT_TRUE(test::RunLoopUntil([&] { return rig.window.isVisible(); }));
        EXPECT_EQ(Czech(c.close), rig.window.BtnClose->text());
        EXPECT_EQ(Czech(c.user), rig.window.VSTLinear->model()->headerData(3, Qt::Horizontal).toString());
        EXPECT_EQ(Czech(c.transition), rig.Cell(rig.window.VSTLevStat, 1, 0));
        // The kinds keep their pictures through the translation.
        ASSERT_TRUE(test::RunLoopUntil([&] { return !rig.window.ComboAinKind->itemIcon(0).isNull(); }));
        for (QWidget* page : {rig.window.SheetTypPrep, rig.window.SheetEvents}) {
            rig.window.PageControl1->setCurrentWidget(page);
            if (page == rig.window.SheetEvents) {
                // The prefix label and the level edit belong to the transition, so row 1 is
                // selected first.
                rig.FocusLevStat(1);
                // With the input's prefix before it, and without one.
                for (const char* prefix : {"T", ""}) {
                    // Loading, committing and refreshing carries the new prefix to the label. The
                    // layout may settle later, so the test waits for both the text and the
                    // alignment.
                    rig.ain->inputs[0].prefix->LoadBytes(prefix);
                    rig.ain->settings.RequestCommit();
                    rig.ain->settings.Refresh();
                    EXPECT_TRUE(test::RunLoopUntil([&] {
                        return rig.window.LabelPrefixSta->text() == prefix && LevelInLine(rig.window);
                    })) << "prefix \"" << prefix << "\": level " << LeftIn(rig.window, *rig.window.EditLevel)
                        << ", hysteresis " << LeftIn(rig.window, *rig.window.EditHyst) << ", delay "
                        << LeftIn(rig.window, *rig.window.EditDelayUp1);
                }
                // Puts the prefix T back, so the caption check and the picture see the page as
                // loaded.
                rig.ain->inputs[0].prefix->LoadBytes("T");
                rig.ain->settings.RequestCommit();
                rig.ain->settings.Refresh();
            }
            ExpectCaptionsFit(rig.window, c.tag);
            // Pictures are written only when QV_AIN7_PICTURES is set, one file per page and
            // language, named from the page's object name and the tag.
            if (pictures) {
                rig.window.grab().save(QDir(pictures).filePath(
                    QString("FormAnaIn7_%1_%2.png").arg(page->objectName(), QString::fromLatin1(c.tag))));
            }
        }
        // Closed before the rig of this language goes out of scope.
        rig.window.close();
    }
}

}  // namespace
}  // namespace qv
