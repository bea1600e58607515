/*
 * Exercises VOrvAppInfoGui under a Qt application with a 1024x740 screen. It covers saving and
 * restoring window placements and stacking order under Options\Forms of a SettingsStore, and
 * keeping restored windows on the screen. It also covers message boxes titled with the application
 * name, the once-only OnApplRunning and OnOwnerFirstShow events and what holds them back, a splash
 * form's minimum time on a fake clock, and form scaling. Message boxes are answered from a timer
 * that fires inside their own modal loop. Each test writes its settings into a fresh temporary
 * directory.
 */
#include "core/gui/app_info.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "core/error.h"
#include "core/gui/qt_text.h"
#include "platform/clock.h"
#include "tests/core/gui/qt_app.h"
#include "tests/test_util.h"

// The 1024x740 work area that the placement tests expect comes from this screen file.
QV_QT_APP("screen_1024x740.json");

namespace qv {
namespace {

// Each form's values go under this section plus "\" and its object name; the ZOrder value sits in
// the section itself.
constexpr const char* kForms = "Options\\Forms";

struct Fixture {
    test::TempDir dir;
    SettingsStore store{SettingsLocation{dir / "user/settings.ini", {}}};
    VOrvAppInfoGui info{nullptr, &store};
    Fixture() {
        // Any problem the store reports fails the test.
        store.OnReport = [](const std::string& m) { ADD_FAILURE() << m; };
        // Message boxes are titled with this name, as checked below.
        info.SetAppName("QV Init");
    }
};

std::unique_ptr<QWidget> MakeForm(const char* name, QRect geometry) {
    auto form = std::make_unique<QWidget>();
    // The object name is the key a form's placement is stored under.
    form->setObjectName(name);
    form->setGeometry(geometry);
    return form;
}

// Answers the next message box with the button of `answer`, after noting
// what it shows and the state around it.
struct BoxAnswer {
    QMessageBox::StandardButton answer;
    QString title{}, text{};
    Qt::TextFormat format = Qt::AutoText;
    int buttons = 0;
    std::function<void()> whileOpen{};
    void Arm() {
        // The 20 ms timer fires after MsgBox has entered its modal loop, so the box is the active
        // modal widget. The lambda captures this, so the BoxAnswer must outlive the box. Clicking
        // the button ends the loop and lets MsgBox return.
        QTimer::singleShot(20, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_TRUE(box);
            title = box->windowTitle();
            text = box->text();
            format = box->textFormat();
            buttons = static_cast<int>(box->buttons().size());
            if (whileOpen) whileOpen();
            box->button(answer)->click();
        });
    }
};

TEST(AppInfoGui, PlacementsAndStackingOrderRoundTrip) {
    Fixture f;
    auto a = MakeForm("FormA", {40, 50, 300, 200});
    auto b = MakeForm("FormB", {400, 120, 250, 180});
    auto skipped = MakeForm("FormSkipped", {10, 10, 100, 100});
    auto excluded = MakeForm("FormExcluded", {20, 20, 100, 100});
    // FormExcluded is neither saved nor restored, and it is left out of ZOrder.
    f.info.ExceptionList = {"FormExcluded"};
    for (QWidget* w : {skipped.get(), excluded.get(), a.get(), b.get()}) w->show();
    b->activateWindow();
    // Stacking changes arrive through the event loop, so the test waits for FormB to be on top.
    ASSERT_TRUE(test::RunLoopUntil([&] { return f.info.StackingOrder().front() == b.get(); }));

    // The named form gets no entries of its own, but it still takes its place in ZOrder.
    f.info.SaveFormsPlacement("FormSkipped");
    EXPECT_EQ(f.info.ReadString(kForms, "ZOrder", ""), "FormB|FormA|FormSkipped");
    const std::string keyA = std::string(kForms) + "\\FormA";
    struct Value {
        const char* name;
        int value;
    };
    for (const Value& v : {Value{"Visible", -1}, {"WindowState", 1}, {"Left", 40}, {"Top", 50}, {"Width", 300},
                           {"Height", 200}, {"MinLeft", -1}, {"MaxTop", -1}})
        EXPECT_EQ(f.info.ReadInteger(keyA, v.name, 12345), v.value) << v.name;
    for (const char* name : {"FormSkipped", "FormExcluded"})
        EXPECT_EQ(f.info.ReadInteger(std::string(kForms) + "\\" + name, "Left", 12345), 12345) << name;

    // Moved, resized, FormA on top and FormB hidden; restoring brings back
    // the saved places and visibility, FormB again on top.
    a->setGeometry(5, 5, 100, 100);
    b->setGeometry(600, 400, 120, 90);
    b->hide();
    a->activateWindow();
    ASSERT_TRUE(test::RunLoopUntil([&] { return f.info.StackingOrder().front() == a.get(); }));
    // Restores geometry, visibility and stacking from the entries saved above.
    f.info.LoadFormsPlacement();
    EXPECT_EQ(a->geometry(), QRect(40, 50, 300, 200));
    EXPECT_EQ(b->geometry(), QRect(400, 120, 250, 180));
    EXPECT_TRUE(test::RunLoopUntil([&] { return b->isVisible() && f.info.StackingOrder().front() == b.get(); }));
    EXPECT_EQ(excluded->geometry(), QRect(20, 20, 100, 100));

    // Saving again after the restore must yield the same order: the round trip holds.
    f.info.SaveFormsPlacement();
    EXPECT_EQ(f.info.ReadString(kForms, "ZOrder", ""), "FormB|FormA|FormSkipped");

    // A stored hidden window is hidden again.
    f.info.WriteInteger(keyA, "Visible", 0);
    f.info.LoadFormPlacement(a.get(), true, false);
    // Hiding takes effect through the event loop, hence the wait.
    EXPECT_TRUE(test::RunLoopUntil([&] { return !a->isVisible(); }));
}

TEST(AppInfoGui, PlacementIsKeptOnTheScreen) {
    Fixture f;
    // Without a stored placement a window larger than the work area is fitted in.
    auto big = MakeForm("FormBig", {300, 200, 2000, 1500});
    f.info.LoadFormPlacement(big.get(), true, false);
    // With no stored entry, the 2000x1500 window is clipped to the whole 1024x740 work area.
    EXPECT_EQ(big->geometry(), QRect(0, 0, 1024, 740));

    // A stored placement far off the screen keeps its size but comes back
    // near enough to grab its caption.
    auto lost = MakeForm("FormLost", {10, 10, 200, 100});
    const std::string key = std::string(kForms) + "\\FormLost";
    for (const auto& [name, value] : {std::pair{"WindowState", 1}, {"Left", 5000}, {"Top", 4000}, {"Width", 320},
                                      {"Height", 240}, {"Visible", 0}})
        f.info.WriteInteger(key, name, value);
    f.info.LoadFormPlacement(lost.get(), true, false);
    const QRect g = lost->geometry();
    EXPECT_EQ(g.size(), QSize(320, 240));
    // Only the bounds are pinned, not the exact place the window is brought back to.
    EXPECT_LT(g.x(), 1024);
    EXPECT_LT(g.y(), 740);
    EXPECT_FALSE(lost->isVisible());

    // A fixed-size window keeps its size unless fixed sizes are restored too.
    auto fixed = MakeForm("FormFixed", {10, 10, 200, 100});
    fixed->setFixedSize(200, 100);
    const std::string fixedKey = std::string(kForms) + "\\FormFixed";
    for (const auto& [name, value] :
         {std::pair{"WindowState", 1}, {"Left", 30}, {"Top", 40}, {"Width", 300}, {"Height", 150}})
        f.info.WriteInteger(fixedKey, name, value);
    // With false here, the stored 300x150 is ignored for a fixed-size window, but the position
    // 30,40 still applies.
    f.info.LoadFormPlacement(fixed.get(), false, false);
    EXPECT_EQ(fixed->geometry(), QRect(30, 40, 200, 100));
}

TEST(AppInfoGui, MessageBoxIsTitledWithTheApplicationAndAnswersTheButton) {
    Fixture f;
    struct Case {
        unsigned flags;
        QMessageBox::StandardButton press;
        int buttons, answer;
    };
    const Case cases[] = {
        {MB_OK | MB_ICONERROR, QMessageBox::Ok, 1, IDOK},
        {MB_YESNO | MB_ICONQUESTION, QMessageBox::No, 2, IDNO},
        {MB_YESNOCANCEL, QMessageBox::Cancel, 3, IDCANCEL},
        {MB_ABORTRETRYIGNORE, QMessageBox::Retry, 3, IDRETRY},
    };
    for (const Case& c : cases) {
        BoxAnswer box{c.press};
        bool inhibited = false;
        // InhibitApplRunning is read while the box stands; it must be set then and cleared once
        // MsgBox returns.
        box.whileOpen = [&] { inhibited = f.info.InhibitApplRunning; };
        box.Arm();
        // "<b>" stays text: texts of language files and devices are plain.
        EXPECT_EQ(f.info.MsgBox("Soubor <b>nelze</b> \xE8\xEDst", c.flags), c.answer);
        EXPECT_EQ(box.title, "QV Init");
        EXPECT_EQ(box.text, QString::fromUtf8("Soubor <b>nelze</b> číst"));
        EXPECT_EQ(box.format, Qt::PlainText);
        EXPECT_EQ(box.buttons, c.buttons);
        EXPECT_TRUE(inhibited);
        EXPECT_FALSE(f.info.InhibitApplRunning);
    }
}

TEST(AppInfoGui, ApplRunningFiresOnceAfterABoxOpenedBeforeTheLoop) {
    Fixture f;
    int fired = 0;
    f.info.OnApplRunning = [&](VOrvAppInfoGui*) { ++fired; };
    // Loaded starts the start-up that ends in OnApplRunning.
    f.info.Loaded();

    BoxAnswer box{QMessageBox::Ok};
    int firedWhileOpen = -1;
    // The box's own loop runs timers; start-up waits all the same.
    box.whileOpen = [&] {
        // Events run inside the box's loop; firing here would mean the start-up ignored the open
        // box.
        test::RunLoopFor(50);
        firedWhileOpen = fired;
    };
    box.Arm();
    f.info.MsgBox("Chyba", MB_OK);
    EXPECT_EQ(firedWhileOpen, 0);
    EXPECT_EQ(fired, 0);
    EXPECT_FALSE(f.info.StartupDone());

    EXPECT_TRUE(test::RunLoopUntil([&] { return fired > 0; }));
    // The extra 30 ms show there is no second firing.
    test::RunLoopFor(30);
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(f.info.StartupDone());
}

TEST(AppInfoGui, InhibitApplRunningHoldsTheStartUp) {
    Fixture f;
    int fired = 0;
    f.info.OnApplRunning = [&](VOrvAppInfoGui*) { ++fired; };
    // While set, OnApplRunning is held; clearing it lets the event fire exactly once.
    f.info.InhibitApplRunning = true;
    test::RunLoopFor(30);
    EXPECT_EQ(fired, 0);
    f.info.InhibitApplRunning = false;
    EXPECT_TRUE(test::RunLoopUntil([&] { return fired == 1; }));
}

// A window noting the order of the first-show event and its own show handling.
class OwnerForm : public QWidget {
public:
    std::vector<std::string>* log = nullptr;

protected:
    // log must be set before the first show, since it is dereferenced here.
    void showEvent(QShowEvent*) override { log->push_back("show"); }
};

TEST(AppInfoGui, OwnerFirstShowComesOnceBeforeTheOwnersOwnHandler) {
    test::TempDir dir;
    SettingsStore store{SettingsLocation{dir / "user/settings.ini", {}}};
    std::vector<std::string> log;
    OwnerForm owner;
    owner.log = &log;
    VOrvAppInfoGui info(&owner, &store);
    info.OnOwnerFirstShow = [&](VOrvAppInfoGui*) { log.push_back("first"); };
    info.Loaded();
    owner.show();
    owner.hide();
    owner.show();
    // The first-show event runs once, before the owner's own showEvent, and not again on a later
    // show.
    EXPECT_EQ(log, (std::vector<std::string>{"first", "show", "show"}));
}

TEST(AppInfoGui, SplashStaysItsMinimumTimeThenShowsTheMainWindow) {
    // The fake clock starts at 1000 and moves only when advanced, so the splash's 500 ms depend on
    // Advance, not real time.
    FakeClock clock(1000);
    ScopedClock useClock(clock);
    test::TempDir dir;
    SettingsStore store{SettingsLocation{dir / "user/settings.ini", {}}};
    QWidget owner;
    VOrvAppInfoGui info(&owner, &store);
    // The splash is made through the factory registered under its class name, chosen by
    // SplashFormClass at Loaded.
    info.RegisterFormClass("TFormSplash", [] { return new QLabel("QV Init"); });
    info.SplashFormClass = "TFormSplash";
    info.SplashMinTime = 500;
    int fired = 0;
    info.OnApplRunning = [&](VOrvAppInfoGui*) { ++fired; };
    info.Loaded();
    ASSERT_TRUE(info.SplashForm());
    EXPECT_TRUE(info.SplashForm()->isVisible());
    EXPECT_FALSE(info.ShowMainForm());

    // Running, but the splash waits for its time.
    EXPECT_TRUE(test::RunLoopUntil([&] { return fired == 1; }));
    EXPECT_TRUE(info.SplashForm());
    EXPECT_FALSE(owner.isVisible());
    // 501 ms passes the 500 ms minimum, so the splash closes and the owner is shown.
    clock.Advance(501);
    EXPECT_TRUE(test::RunLoopUntil([&] { return info.StartupDone(); }));
    EXPECT_FALSE(info.SplashForm());
    EXPECT_TRUE(owner.isVisible());
    EXPECT_EQ(fired, 1);

    // Each component knows the classes registered with it.
    VOrvAppInfoGui missing(nullptr, &store);
    missing.SplashFormClass = "TFormSplash";
    try {
        missing.Loaded();
        ADD_FAILURE() << "no error";
    } catch (const EQvError& e) {
        // The message names the registration call that is needed.
        EXPECT_NE(std::string(e.what()).find("RegisterClass(__classid(TFormSplash))"), std::string::npos);
    }
}

TEST(AppInfoGui, FormsAreScaledOnceAndNotAtTheDesignResolution) {
    Fixture f;
    auto form = MakeForm("FormScaled", {10, 10, 300, 200});
    f.info.ScaleForm(form.get());
    EXPECT_TRUE(f.info.IsScaled(form.get()));
    // At the design resolution, scaling leaves the geometry as it was.
    EXPECT_EQ(form->geometry(), QRect(10, 10, 300, 200));
    // Destroying the form first lets the next one take its address, and IsScaled must still report
    // the new form as unscaled.
    form.reset();
    auto other = MakeForm("FormOther", {10, 10, 300, 200});
    EXPECT_FALSE(f.info.IsScaled(other.get()));
}

}  // namespace
}  // namespace qv
