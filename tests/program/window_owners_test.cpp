// Every window opened from another stands over it: its transient parent is
// the window it was opened from, and it is a kind of window the window
// manager keeps above that parent (in the parent's layer too, over a window
// that stays on top); a window a frame opens beside the main window does not
// stay over every window. The walk clicks, as a user does in the active
// window, every button of every page of every device frame, and then follows
// the windows those open into the windows they open in turn.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QWindow>

#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "devices/kit/row_spec.h"
#include "devices/qv6/gui/action_editors.h"
#include "devices/qv6/gui/action_list_window.h"
#include "devices/qv6/gui/ain7_window.h"
#include "devices/qv6/qva7_module.h"
#include "link/gui/terminal.h"
#include "settings/gui/window_owner.h"
#include "tests/core/gui/qt_app.h"
#include "tests/program/program_harness.h"

QV_QT_APP("screen_1024x740.json");

namespace qv {
namespace {

using test::ProgramHarness;

// The harness answers the boxes that stand this long: the watch sees them first.
constexpr int kWatchFirst = 2000;

std::string NameOf(const QWidget* w) { return w ? w->objectName().toStdString() : std::string("(none)"); }

// Window kinds a window manager keeps above their transient parent, or a
// window that stays on top of all.
bool StandsOverItsParent(const QWidget* w) {
    if (w->windowFlags() & Qt::WindowStaysOnTopHint) return true;
    switch (w->windowType()) {
        case Qt::Dialog:
        case Qt::Sheet:
        case Qt::Tool:
            return true;
        default:
            return false;
    }
}

// One window seen opening, with the window it was opened from, as it was
// while it showed (a message box is gone once it is answered).
struct TOpened {
    TOpened(QWidget* opener, QWidget* window, std::string what, bool modal)
        : Opener(opener->window()),
          Window(window),
          Name(NameOf(window)),
          What(std::move(what)),
          Owner(OwnerOf(window)),
          KeptAbove(StandsOverItsParent(window)),
          Modal(modal) {}
    QWidget* Opener;
    QPointer<QWidget> Window;
    std::string Name;
    std::string What;  // how it was opened, for the failure message
    QWidget* Owner;
    bool KeptAbove;
    bool Modal;
};

// Clicks in a window as a user does: the window is active first.
void Activate(QWidget* window) {
    window->activateWindow();
    test::RunLoopUntil([window] { return QApplication::activeWindow() == window; });
}

// Sees the windows a click opens: the modal ones while they are up (each is
// handed to `onModal`, which ends it; by default it is cancelled), and the
// other windows that are visible after it and were not before.
class TWatch {
public:
    using TModal = std::function<void(QWidget* modal, TWatch& watch)>;

    std::vector<TOpened> Click(QWidget* opener, const std::string& what, const std::function<void()>& click,
                               TModal onModal = {}) {
        opened_.clear();
        seen_.clear();
        onModal_ = std::move(onModal);
        opener_ = opener;
        what_ = what;
        std::set<QWidget*> before;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible()) before.insert(w);
        QTimer timer;
        timer.setInterval(2);
        QObject::connect(&timer, &QTimer::timeout, [this] { LookForModal(); });
        timer.start();
        Activate(opener);
        click();
        test::RunLoopFor(5);
        timer.stop();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && !before.count(w)) opened_.emplace_back(opener, w, what, false);
        return opened_;
    }

    // Ends a modal window by cancelling it.
    static void Cancel(QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            box->done(QMessageBox::Cancel);
        } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            dialog->reject();
        } else {
            modal->close();
        }
    }

    // A modal window opened from a modal window: seen as the click's.
    std::vector<TOpened>& Opened() { return opened_; }

private:
    void LookForModal() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || seen_.count(modal)) return;
        seen_.insert(modal);
        QWidget* opener = opener_;
        // A modal window over a modal window was opened from it.
        for (const TOpened& o : opened_)
            if (o.Modal && o.Window && o.Window->isVisible()) opener = o.Window.data();
        opened_.emplace_back(opener, modal, what_, true);
        TModal handle = onModal_;
        QTimer::singleShot(0, modal, [this, modal, handle] {
            Activate(modal);  // the user works in it
            if (handle)
                handle(modal, *this);
            else
                Cancel(modal);
        });
    }

    std::vector<TOpened> opened_;
    std::set<QWidget*> seen_;
    TModal onModal_;
    QPointer<QWidget> opener_;
    std::string what_;
};

void ExpectStandsOver(const TOpened& o) {
    EXPECT_EQ(o.Owner, o.Opener) << o.Name << ", opened from " << NameOf(o.Opener) << " by " << o.What
                                 << ", stands over " << NameOf(o.Owner);
    EXPECT_TRUE(o.KeptAbove) << o.Name << " is a window kept above its parent";
}

// A window a frame opens beside the main window stays over the main window
// only, not over every window: one the user opens later from the main window
// (the options) comes over it.
void ExpectStaysOverItsOwnerOnly(const TOpened& o) {
    if (o.Modal || !o.Window) return;
    EXPECT_FALSE(o.Window->windowFlags() & Qt::WindowStaysOnTopHint)
        << o.Name << ", opened by " << o.What << ", stays over every window";
}

// Closes what a click left open.
void CloseAll(const std::vector<TOpened>& opened) {
    for (const TOpened& o : opened)
        if (o.Window && o.Window->isVisible() && !o.Modal) o.Window->close();
    test::RunLoopFor(5);
}

// The buttons of a frame page a user can click; the pages that are windows
// of their own (the docked terminal and monitoring) are left: undocked, they
// float beside the main window rather than over it.
std::vector<QAbstractButton*> PageButtons(QWidget* page, ProgramHarness& program) {
    std::vector<QAbstractButton*> buttons;
    QWidget* terminal = program.Main().Terminal().Form();
    QWidget* monitoring = &program.Windows().Monitoring();
    for (QAbstractButton* b : page->findChildren<QAbstractButton*>()) {
        if (!b->isVisibleTo(page) || !b->isEnabled()) continue;
        if ((terminal && terminal->isAncestorOf(b)) || monitoring->isAncestorOf(b)) continue;
        buttons.push_back(b);
    }
    return buttons;
}

TEST(WindowOwners, EveryWindowAFrameOpensStandsOverTheMainWindow) {
    ProgramHarness program;
    program.boxes.answerAfterMs = kWatchFirst;
    ASSERT_TRUE(program.Start());
    TWatch watch;
    int windows = 0;
    for (const test::TFrameDevice& device : test::kFrameDevices) {
        // The question whether another device's configuration may go is
        // answered at once.
        program.boxes.answerAfterMs = 0;
        ASSERT_TRUE(program.CreateNew(device));
        program.boxes.answerAfterMs = kWatchFirst;
        program.Main().SetConfigSaved(true);
        QTabWidget* pages = program.FramePages();
        ASSERT_NE(pages, nullptr);
        for (int i = 0; i < pages->count(); ++i) {
            if (!pages->isTabVisible(i)) continue;
            pages->setCurrentIndex(i);
            test::RunLoopFor(5);
            for (QAbstractButton* b : PageButtons(pages->widget(i), program)) {
                QPointer<QAbstractButton> button(b);
                const std::string what = QString("%1 on %2 of %3")
                                             .arg(b->objectName(), pages->widget(i)->objectName())
                                             .arg(device.Tag, 6, 16, QChar('0'))
                                             .toStdString();
                const std::vector<TOpened> opened =
                    watch.Click(&program.Main(), what, [&] {
                        if (button && button->isVisible() && button->isEnabled()) button->click();
                    });
                for (const TOpened& o : opened) {
                    ExpectStandsOver(o);
                    ExpectStaysOverItsOwnerOnly(o);
                }
                windows += static_cast<int>(opened.size());
                CloseAll(opened);
                program.Main().SetConfigSaved(true);
            }
        }
    }
    EXPECT_GT(windows, 10) << "the frames' buttons open windows";
}

// The main window's own: the options (its menu) and the about window.
TEST(WindowOwners, TheMainWindowsMenusOpenWindowsOverIt) {
    ProgramHarness program;
    program.boxes.answerAfterMs = kWatchFirst;
    ASSERT_TRUE(program.Start());
    TWatch watch;
    for (const char* name : {"ItemNastaveni", "MenuAbout"}) {
        QAction* action = program.Main().findChild<QAction*>(name);
        ASSERT_NE(action, nullptr) << name;
        const std::vector<TOpened> opened = watch.Click(&program.Main(), name, [action] { action->trigger(); });
        ASSERT_EQ(opened.size(), 1u) << name;
        ExpectStandsOver(opened[0]);
        CloseAll(opened);
    }
    // The progress window of a transfer.
    TFormProgress& progress = program.Windows().Progress();
    const std::vector<TOpened> opened =
        watch.Click(&program.Main(), "a transfer", [&] { progress.Start("Reading", 100, 100); });
    ASSERT_EQ(opened.size(), 1u);
    ExpectStandsOver(opened[0]);
    progress.Finish();
}

// Presses the left mouse button over `button` in its window as the window
// system hands a press on, and lets it go off the button (no click);
// whether the button went down.
bool PressesDown(QAbstractButton* button) {
    QWindow* window = button->window()->windowHandle();
    const QPointF at = button->mapTo(button->window(), button->rect().center());
    QMouseEvent press(QEvent::MouseButtonPress, at, button->mapToGlobal(button->rect().center()), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &press);
    const bool down = button->isDown();
    const QPointF off(1, 1);
    QMouseEvent release(QEvent::MouseButtonRelease, off, button->window()->mapToGlobal(off.toPoint()),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(window, &release);
    return down;
}

// A message (a read's result) holds the main window until its OK: a click
// there does nothing meanwhile, and a question that comes then (a signal
// closes the changed configuration's program) stands over the message, not
// under it, though the user had brought the main window forward; so does the
// Save As its Yes opens.
TEST(WindowOwners, AMessageHoldsTheMainWindowAndAQuestionStandsOverIt) {
    ProgramHarness program;
    program.boxes.answerAfterMs = std::numeric_limits<int>::max();
    ASSERT_TRUE(program.Start());
    ASSERT_TRUE(program.CreateNew(0x01DA02));
    ASSERT_NE(program.TypeIntoStationName(), "");
    auto* connect = program.Find<QAbstractButton>("BtnConnect");
    ASSERT_TRUE(connect && connect->isEnabled());
    ASSERT_TRUE(PressesDown(connect)) << "the main window takes a click while no message stands";

    TFormMsgBox& message = program.Windows().MsgBox();
    program.ShowWindow(&message);
    ASSERT_TRUE(message.isVisible());
    EXPECT_FALSE(PressesDown(connect)) << "the main window took a click while the message stood";

    program.Main().activateWindow();
    test::RunPostedWork();
    QWidget* questionOwner = nullptr;
    QWidget* saveAsOwner = nullptr;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) return;
        if (auto* question = qobject_cast<QMessageBox*>(modal)) {
            questionOwner = OwnerOf(question);
            question->button(QMessageBox::Yes)->click();
        } else if (auto* saveAs = qobject_cast<QFileDialog*>(modal)) {
            saveAsOwner = OwnerOf(saveAs);
            saveAs->reject();
        }
    });
    watch.start(2);
    program.Main().RequestClose("SIGTERM");
    ASSERT_TRUE(test::RunLoopUntil([&] { return saveAsOwner != nullptr; }));
    EXPECT_EQ(questionOwner, &message) << "the question stands over " << NameOf(questionOwner);
    EXPECT_EQ(saveAsOwner, &message) << "the Save As stands over " << NameOf(saveAsOwner);
    EXPECT_FALSE(program.Main().Closed()) << "a cancelled Save As keeps the program";
    program.HideWindow(&message);
}

QToolButton* SwitchOnButton(ProgramHarness& program) { return program.Find<QToolButton>("SBtnSwitchOn"); }

// The action list of "device switched on" of a QVA7, and what it opens: the
// kind of a new action, the new action's editor (SMS, then DTMF), the SMS
// editor's macros, an action's editor again from "Upravit"; and the levels
// window of an analogue input, with the action list it opens and its
// message.
TEST(WindowOwners, TheWindowsOpenedFromTheActionListAndTheLevelsWindowStandOverThem) {
    ProgramHarness program;
    program.boxes.answerAfterMs = kWatchFirst;
    ASSERT_TRUE(program.Start());
    ASSERT_TRUE(program.CreateNew(0xA2D380, 2));
    program.FramePages()->setCurrentWidget(program.Find<QWidget>("SheetGeneral"));
    auto* lists = dynamic_cast<TFormActionList*>(program.program->Qv6Windows().ActionList);
    ASSERT_NE(lists, nullptr);
    TWatch watch;

    // The frame's key button opens the list over the main window.
    std::vector<TOpened> opened =
        watch.Click(&program.Main(), "the key of device switched on", [&] { SwitchOnButton(program)->click(); });
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].Window.data(), lists);
    ExpectStandsOver(opened[0]);

    // Add: the kind chooser over the list, then the new action's editor over
    // the list, and the macro chooser over the SMS editor.
    for (int kind : {0, 1}) {
        SCOPED_TRACE(kind);
        std::vector<std::string> seen;
        opened = watch.Click(lists, "Add", [&] { lists->BtnAdd->click(); },
                             [&](QWidget* modal, TWatch&) {
                                 seen.push_back(NameOf(modal));
                                 if (auto* chooser = dynamic_cast<TFormChooser*>(modal);
                                     chooser && modal->objectName() == "FormChooseActionKind") {
                                     chooser->VirtualStringTree1->setCurrentItem(
                                         chooser->VirtualStringTree1->topLevelItem(kind));
                                     chooser->BtnOk->click();
                                 } else if (auto* sms = dynamic_cast<TFormQV6actSMS*>(modal)) {
                                     sms->BBtnMacro->click();  // the macro chooser opens; cancelled
                                     sms->BtnOK->click();
                                 } else {
                                     TWatch::Cancel(modal);
                                 }
                             });
        const std::vector<std::string> expected =
            kind == 0 ? std::vector<std::string>{"FormChooseActionKind", "FormQV6actSMS", "FormChooseMacro"}
                      : std::vector<std::string>{"FormChooseActionKind", "FormQV6actDTMF"};
        EXPECT_EQ(seen, expected);
        ASSERT_EQ(opened.size(), expected.size());
        for (const TOpened& o : opened) ExpectStandsOver(o);
        if (kind == 0) {
            EXPECT_EQ(opened[2].Opener, opened[1].Window.data()) << "the macros are the editor's";
        }
    }

    // "Upravit" on the focused action: its editor over the list.
    Activate(lists);
    ASSERT_TRUE(lists->BBtnDetails->isEnabled());
    opened = watch.Click(lists, "Upravit", [&] { lists->BBtnDetails->click(); });
    ASSERT_EQ(opened.size(), 1u);
    ExpectStandsOver(opened[0]);
    lists->BtnOk->click();
    ASSERT_TRUE(test::RunLoopUntil([&] { return !lists->isVisible(); }));

    // The levels window over the frame, the action list over the levels
    // window, and the levels window's message over it.
    auto* levels = dynamic_cast<TFormAnaIn7*>(program.program->Qv6Windows().AnaIn7);
    ASSERT_NE(levels, nullptr);
    program.FramePages()->setCurrentWidget(program.Find<QWidget>("SheetAIns"));
    auto* levelsButton = program.Find<QToolButton>(RowControlName(kQva7AnalogueRows, 5, 0).c_str());
    ASSERT_NE(levelsButton, nullptr);
    opened = watch.Click(&program.Main(), "Levels", [&] { levelsButton->click(); });
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].Window.data(), levels);
    ExpectStandsOver(opened[0]);

    levels->PageControl1->setCurrentWidget(levels->SheetEvents);
    levels->SBtnLevelAdd->click();
    levels->VSTLevStat->setCurrentIndex(levels->VSTLevStat->model()->index(1, 0));
    ASSERT_TRUE(levels->AInActionUp->isEnabled());
    opened = watch.Click(levels, "a transition's list", [&] { levels->AInActionUp->click(); });
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].Window.data(), lists);
    ExpectStandsOver(opened[0]);
    lists->BtnOk->click();
    ASSERT_TRUE(test::RunLoopUntil([&] { return !lists->isVisible(); }));

    // Removing the states until none is left to remove: the message.
    levels->SBtnLevelRem->click();
    opened = watch.Click(levels, "Remove state", [&] { levels->SBtnLevelRem->click(); });
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(opened[0].Modal);
    ExpectStandsOver(opened[0]);
    levels->BtnClose->click();
}

}  // namespace
}  // namespace qv
