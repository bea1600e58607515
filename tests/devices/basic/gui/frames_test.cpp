/*
 * Tests the device frame built offscreen for the QV2 and QV4 layouts, checking its result only
 * through its widgets and accessors. Each test builds a frame from the services of a `Framed`
 * fixture, whose docked terminal the frame takes as a tab. Row controls are checked against hidden
 * templates: each of the eight rows copies a template's class and parent and is shifted down per
 * row. Other tests cover the sheets' captions and image indices, the tristate group checks, the
 * typed control lookups, and how the terminal is docked, dropped and given back when a frame dies.
 */
#include "devices/basic/gui/communicator_frame.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <memory>

#include "link/gui/terminal.h"
#include "tests/core/gui/qt_app.h"

QV_QT_APP("screen_1024x740.json");

namespace qv {
namespace {

// The row patterns of the frame and their template controls.
const struct {
    // `%1` is filled with the row index by `QString::arg`: "EditDinName%1" for row 3 gives
    // "EditDinName3".
    const char* pattern;
    // The hidden control whose class, parent and geometry each row of this pattern copies.
    const char* templ;
} kRows[] = {
    {"LabelPhoneNumber%1", "TelTemplLabel"}, {"EditPhoneNumber%1", "TelTemplPhone"},
    {"CheckAcceptSMSfrom%1", "TelTemplAccept"}, {"CheckEventsTo%1", "TelTemplSend"},
    {"EditPhonePrefix%1", "TelTemplPrefix"}, {"LabelDin%1", "DInTemplLabel"},
    {"EditDinName%1", "DInTemplName"}, {"EditDinStateL%1", "DInTemplStateL"},
    {"EditDinStateH%1", "DInTemplStateH"}, {"CheckDinMessLH%1", "DInTemplCheckLH"},
    {"EditDinMessLH%1", "DInTemplMsgLH"}, {"CheckDinMessHL%1", "DInTemplCheckHL"},
    {"EditDinMessHL%1", "DInTemplMsgHL"}, {"CheckDigInCpl%1", "DInTemplCpl"},
    {"CheckDigInMent%1", "DInTemplMent"}, {"LabelDout%1", "DOutTemplLabel"},
    {"EditDoutName%1", "DOutTemplName"}, {"EditDoutStateL%1", "DOutTemplStateL"},
    {"EditDoutStateH%1", "DOutTemplStateH"}, {"EditDoutPulse%1", "DOutTemplImp"},
    {"CheckDigOutCpl%1", "DOutTemplCpl"}, {"CheckDigOutMent%1", "DOutTemplMent"},
};

// Each column's "all" check, the template of the column it covers and the heading it sits under.
// "LabelDinAllNegMent" and "LabelDoutAllNegMent" each head two columns.
const struct {
    const char* check;
    const char* templ;
    const char* label;
} kGroupChecks[] = {
    {"CheckTelAcceptSMSAll", "TelTemplAccept", "LabelTelsAllAccept"},
    {"CheckTelSendEventsAll", "TelTemplSend", "LabelTelsAllSend"},
    {"CheckDinLHAll", "DInTemplCheckLH", "LabelDinAllMessLH"},
    {"CheckDinHLAll", "DInTemplCheckHL", "LabelDinAllMessHL"},
    {"CheckDinCplAll", "DInTemplCpl", "LabelDinAllNegMent"},
    {"CheckDinMentionAll", "DInTemplMent", "LabelDinAllNegMent"},
    {"CheckDoutCplAll", "DOutTemplCpl", "LabelDoutAllNegMent"},
    {"CheckDoutMentionAll", "DOutTemplMent", "LabelDoutAllNegMent"},
};

// The terminal is docked before any frame is made, and every frame reaches it through `services`.
struct Framed {
    Framed() {
        terminal.SetDocked(true);
        services.Terminal = &terminal;
    }
    VOrvTerminal terminal;
    TDeviceFrameServices services;
};

TEST(FrameQV2, NamedControlsRowsAndSheets) {
    Framed f;
    // The frame is never placed in a window; its widgets are checked hidden or shown through
    // `isHidden`, not drawn.
    TDeviceFrame frame(f.services, kFrameQV2);
    const char* fixed[] = {
        "EditStationName", "EditPIN", "ComboSCA", "EditVP", "CheckNotAuth2", "CheckStateToT0", "CheckPINAuth",
        "CheckPowerSaveMode", "RBtnSMSTriesFull", "RBtnSMSTriesNumber", "EditNrAttempts", "GroupMsgSendOn",
        "CheckNotAuthorized", "EditNotAuthorized", "CheckMainPwrOff", "EditACOffMsg", "CheckMainPwrOn",
        "EditACOnMsg", "CheckSendOffMsg", "EditOffMsg", "CheckSendOnMsg", "EditOnMsg", "EditPulseTime",
        "EditInternationalPrefix", "CheckAlwaysInterNumber"};
    for (const char* name : fixed) EXPECT_NE(nullptr, frame.Control<QWidget>(name)) << name;

    for (const auto& r : kRows) {
        const QWidget* templ = frame.Control<QWidget>(r.templ);
        ASSERT_NE(nullptr, templ) << r.templ;
        EXPECT_TRUE(templ->isHidden()) << r.templ;
        for (int i = 0; i < 8; ++i) {
            const QString name = QString::fromLatin1(r.pattern).arg(i);
            const QWidget* w = frame.Control<QWidget>(name);
            ASSERT_NE(nullptr, w) << name.toStdString();
            EXPECT_EQ(templ->metaObject(), w->metaObject()) << name.toStdString();
            EXPECT_EQ(templ->parentWidget(), w->parentWidget()) << name.toStdString();
            // Rows are 23 pixels apart: row 3 of a template at y = 40 sits at y = 109.
            EXPECT_EQ(templ->geometry().translated(0, 23 * i), w->geometry()) << name.toStdString();
            // Labels show at once; the rest waits for its binding.
            EXPECT_EQ(qobject_cast<const QLabel*>(w) == nullptr, w->isHidden()) << name.toStdString();
        }
        // Rows run from 0 to 7 only, so index 8 finds nothing.
        EXPECT_EQ(nullptr, frame.Control<QWidget>(QString::fromLatin1(r.pattern).arg(8))) << r.pattern;
    }
    // In QV2 a phone label shows its own index ("T3" for row 3); QV4 counts from one.
    EXPECT_EQ("T3", frame.Control<QLabel>("LabelPhoneNumber3")->text());
    EXPECT_EQ("5", frame.Control<QLabel>("LabelDout5")->text());
    // Row check boxes carry no caption; their column heading names them.
    EXPECT_EQ("", frame.Control<QCheckBox>("CheckEventsTo2")->text());

    auto* pages = frame.PageControl();
    EXPECT_EQ("PageControlQV2", pages->objectName());
    const struct {
        const char* name;
        const char* caption;
        int image;
        bool shown;
    } sheets[] = {{"SheetGeneral", "Obecné", 4, true},
                  {"SheetNumbers", "Telefonní seznam", 3, true},
                  {"SheetDIns", "Logické vstupy", 1, true},
                  {"SheetDOuts", "Logické výstupy", 2, true},
                  {"SheetAIns", "Analogové vstupy", 11, false}};
    for (const auto& s : sheets) {
        const int index = pages->indexOf(frame.Control<QWidget>(s.name));
        ASSERT_GE(index, 0) << s.name;
        EXPECT_EQ(QString::fromUtf8(s.caption), pages->tabText(index));
        // The image index is a dynamic property on each sheet widget, not on the tab.
        EXPECT_EQ(s.image, pages->widget(index)->property("imageIndex").toInt());
        // The analogue sheet exists in QV2 but its tab stays hidden.
        EXPECT_EQ(s.shown, pages->isTabVisible(index)) << s.name;
    }
    EXPECT_TRUE(frame.Control<QWidget>("EditSmartDelimiters")->isHidden());
    EXPECT_TRUE(frame.Control<QWidget>("CheckSmartDelimiters")->isHidden());
    EXPECT_TRUE(frame.Control<QWidget>("GroupBoxFax")->isHidden());

    // Unplugging hides the device's sheets; the terminal's tab is the
    // terminal's own affair.
    const int terminalTab = pages->indexOf(f.terminal.Form()->parentWidget());
    // Taken before `ShowSheets(false)`, since the terminal tab must keep whatever state it had.
    const bool terminalShown = pages->isTabVisible(terminalTab);
    frame.ShowSheets(false);
    // Only the terminal's tab may still be visible, and only if it was visible before.
    for (int i = 0; i < pages->count(); ++i) {
        EXPECT_EQ(i == terminalTab && terminalShown, pages->isTabVisible(i)) << i;
    }
}

TEST(FrameQV2, GroupChecksSitBelowTheirLabelAndAreHandedOutAsGroupChecks) {
    Framed f;
    TDeviceFrame frame(f.services, kFrameQV2);
    for (const auto& c : kGroupChecks) {
        auto* check = frame.Control<QCheckBox>(c.check);
        ASSERT_NE(nullptr, check) << c.check;
        const QWidget* column = frame.Control<QWidget>(c.templ);
        // A heading at y = 100 puts its check at y = 102; x and size follow the covered column.
        EXPECT_EQ(frame.Control<QWidget>(c.label)->y() + 2, check->y()) << c.check;
        EXPECT_EQ(column->x(), check->x()) << c.check;
        EXPECT_EQ(column->size(), check->size()) << c.check;
        EXPECT_TRUE(check->isTristate()) << c.check;
        EXPECT_EQ("", check->text());
        EXPECT_FALSE(check->toolTip().isEmpty()) << c.check;
        // Grey is shown, and a click leaves it for ticked.
        TControlPtr<ICheckControl> control = frame.Check(c.check);
        ASSERT_TRUE(control);
        // Setting Grayed through the interface shows as Qt's partial state.
        control->SetState(ICheckControl::Grayed);
        EXPECT_EQ(Qt::PartiallyChecked, check->checkState());
        check->click();
        EXPECT_EQ(ICheckControl::Checked, control->GetState()) << c.check;
    }
    EXPECT_EQ(QString::fromUtf8("Ze všech telefonních čísel"),
              frame.Control<QWidget>("CheckTelAcceptSMSAll")->toolTip());

    // Row check boxes never go grey on a click.
    TControlPtr<ICheckControl> row = frame.Check("CheckDigOutMent7");
    ASSERT_TRUE(row);
    auto* box = frame.Control<QCheckBox>("CheckDigOutMent7");
    // Two clicks from unchecked bring a two-state box back to unchecked; a tristate box would stop
    // at ticked, after grey.
    box->click();
    box->click();
    EXPECT_EQ(ICheckControl::Unchecked, row->GetState());
    // `Text` accepts labels as well as edits; lookups fail for row 8, which does not exist, and
    // for a control of the wrong kind.
    EXPECT_TRUE(frame.Text("EditPhoneNumber7"));
    EXPECT_TRUE(frame.Text("LabelDin0"));
    EXPECT_TRUE(frame.Combo("ComboSCA"));
    EXPECT_FALSE(frame.Text("EditPhoneNumber8"));
    EXPECT_FALSE(frame.Check("EditPIN"));
    EXPECT_FALSE(frame.Combo("EditPIN"));
}

TEST(FrameQV2, EachFrameDocksTheTerminalWhileItLivesAndLeavesNothingBehind) {
    Framed f;
    QPointer<QWidget> firstWindow;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // Each new frame docks the terminal as its last tab and opens on the first sheet.
        auto frame = std::make_unique<TDeviceFrame>(f.services, kFrameQV2);
        QTabWidget* pages = frame->PageControl();
        EXPECT_EQ(pages, f.terminal.ParentPageControl());
        EXPECT_EQ(pages->count() - 1, pages->indexOf(f.terminal.Form()->parentWidget()));
        EXPECT_EQ(0, pages->currentIndex());
        EXPECT_EQ(8, frame->Widget()->findChildren<QLineEdit*>(QRegularExpression("^EditPhoneNumber\\d+$")).size());
        // One group check per frame, so a second frame adds no duplicate.
        EXPECT_EQ(1, frame->Widget()->findChildren<QCheckBox*>("CheckTelAcceptSMSAll").size());
        if (round == 0) firstWindow = frame->Widget();
        // Destroying the frame undocks the terminal: its form survives as a top-level window.
        frame.reset();
        EXPECT_EQ(nullptr, f.terminal.ParentPageControl());
        ASSERT_NE(nullptr, f.terminal.Form());
        EXPECT_TRUE(f.terminal.Form()->isWindow());
    }
    // The first round's window went with its frame.
    EXPECT_TRUE(firstWindow.isNull());

    // A window its parent freed first is not freed again.
    auto parent = std::make_unique<QWidget>();
    auto frame = std::make_unique<TDeviceFrame>(f.services, kFrameQV2);
    frame->Widget()->setParent(parent.get());
    parent.reset();
    // The frame notices its window is gone instead of keeping a dangling pointer.
    EXPECT_EQ(nullptr, frame->Widget());
    frame.reset();
    // The frame still undocks the terminal when destroyed without its window.
    EXPECT_EQ(nullptr, f.terminal.ParentPageControl());
}

TEST(FrameQV2, DroppingTheTerminalMakesItTheLastActiveTabAndIgnoresOthers) {
    Framed f;
    TDeviceFrame frame(f.services, kFrameQV2);
    QTabWidget* pages = frame.PageControl();
    QWidget* sheet = f.terminal.Form()->parentWidget();
    // The user dragged the terminal's tab to the front.
    pages->tabBar()->moveTab(pages->indexOf(sheet), 0);
    pages->setCurrentIndex(1);

    // Neither drop is the terminal's form landing on the page control, so tab order and current
    // tab stay unchanged.
    frame.DockDrop(pages, frame.Control<QWidget>("EditPIN"), 10, 10);
    frame.DockDrop(frame.Control<QWidget>("SheetGeneral"), f.terminal.Form(), 10, 10);
    EXPECT_EQ(0, pages->indexOf(sheet));
    EXPECT_EQ(1, pages->currentIndex());

    // Dropping the terminal's form on the page control moves its sheet to the end, makes it
    // current and sets its image index to 5.
    frame.DockDrop(pages, f.terminal.Form(), 10, 10);
    EXPECT_EQ(pages->count() - 1, pages->indexOf(sheet));
    EXPECT_EQ(pages->count() - 1, pages->currentIndex());
    EXPECT_EQ(5, sheet->property("imageIndex").toInt());
}

TEST(FrameQV4, RowsCountFromOneWithoutPrefixOrPulseColumns) {
    Framed f;
    TDeviceFrame frame(f.services, kFrameQV4);
    EXPECT_EQ("PageControlQV4", frame.PageControl()->objectName());
    for (int i = 0; i < 8; ++i) {
        // QV4 labels count from one: row 0 shows "T1" for phones and "1" for inputs and outputs.
        EXPECT_EQ(QString("T%1").arg(i + 1), frame.Control<QLabel>(QString("LabelPhoneNumber%1").arg(i))->text());
        EXPECT_EQ(QString::number(i + 1), frame.Control<QLabel>(QString("LabelDin%1").arg(i))->text());
        EXPECT_EQ(QString::number(i + 1), frame.Control<QLabel>(QString("LabelDout%1").arg(i))->text());
        EXPECT_NE(nullptr, frame.Control<QLineEdit>(QString("EditPhoneNumber%1").arg(i)));
        EXPECT_NE(nullptr, frame.Control<QCheckBox>(QString("CheckDigOutMent%1").arg(i)));
        EXPECT_EQ(nullptr, frame.Control<QWidget>(QString("EditPhonePrefix%1").arg(i)));
        EXPECT_EQ(nullptr, frame.Control<QWidget>(QString("EditDoutPulse%1").arg(i)));
    }
    EXPECT_TRUE(frame.Control<QLabel>("LabelDin0")->alignment() & Qt::AlignVCenter);
    for (const auto& c : kGroupChecks) EXPECT_NE(nullptr, frame.Control<QCheckBox>(c.check)) << c.check;
    for (const char* hidden : {"GroupNrAttempts", "CheckPublicMode", "CheckExist", "CheckPowerSaveMode",
                               "EditPulseTime", "LabelDoutImpuls", "LabelTelPrefix"})
        EXPECT_TRUE(frame.Control<QWidget>(hidden)->isHidden()) << hidden;
    for (const char* shown : {"GroupInit", "EditStationName", "ComboSCA", "EditVP", "CheckNotAuth2",
                              "GroupMsgSendOn", "EditNotAuthorized", "CheckAlwaysInterNumber"})
        EXPECT_FALSE(frame.Control<QWidget>(shown)->isHidden()) << shown;
    const char* sheets[] = {"SheetGeneral", "SheetNumbers", "SheetDIns", "SheetDOuts"};
    for (const char* sheet : sheets) {
        EXPECT_TRUE(frame.PageControl()->isTabVisible(frame.PageControl()->indexOf(frame.Control<QWidget>(sheet))));
    }
    // Four device sheets plus the terminal's tab give 5.
    EXPECT_EQ(5, frame.PageControl()->count());  // and the terminal

    auto* group = frame.Control<QWidget>("GroupMsgSendOn");
    EXPECT_EQ(frame.Control<QWidget>("SheetGeneral"), group->parentWidget());
    // `AdjustLayout` moves the group to the top-left corner of its sheet, 2 pixels in from each
    // side.
    frame.AdjustLayout();
    EXPECT_EQ(QPoint(2, 2), group->pos());
}

}  // namespace
}  // namespace qv
