// The notification-area icon through a recording shell (the offscreen
// platform has no notification area).
#include "controls/gui/tray_icon.h"

#include <QApplication>
#include <QMenu>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/gui/image_list.h"
#include "core/gui/form_translation.h"
#include "platform/clock.h"
#include "tests/core/gui/qt_app.h"

QV_QT_APP("screen_1024x740.json");

namespace qv {
namespace {

// One recorded shell call; the icon is reduced to a single pixel so that colours can be compared.
struct Call {
    std::string kind;  // "add", "modify", "delete"
    TTrayIconData data;
    QRgb icon;  // the icon's middle pixel
};

// Stands in for the notification area: every Add, Modify and Delete is appended to the rig's
// vector, and the handlers the icon registers are kept so tests can fire mouse messages and
// session-end notices themselves.
class RecordingShell : public ITrayShell {
public:
    // calls is declared before form in Rig, so it outlives the icon that owns this shell.
    explicit RecordingShell(std::vector<Call>& calls) : calls_(calls) {}
    std::function<void(TTrayIconMouse)> message;
    std::function<void(bool)> endSession;

    void SetMessageHandler(std::function<void(TTrayIconMouse)> Handler) override { message = std::move(Handler); }
    void SetEndSessionHandler(std::function<void(bool)> Handler) override { endSession = std::move(Handler); }
    void Add(const TTrayIconData& Data, const QIcon& Icon) override { calls_.push_back({"add", Data, Pixel(Icon)}); }
    void Modify(const TTrayIconData& Data, const QIcon& Icon) override {
        calls_.push_back({"modify", Data, Pixel(Icon)});
    }
    // A delete carries empty data and icon 0, so Balloons never counts it.
    void Delete() override { calls_.push_back({"delete", {}, 0}); }

private:
    static QRgb Pixel(const QIcon& icon) {
        // A null icon gives 0; the alpha byte is masked off so colours compare as plain RGB, read
        // from pixel (8,8) of a 16x16 pixmap.
        return icon.isNull() ? 0 : icon.pixmap(16, 16).toImage().pixel(8, 8) & 0xFFFFFF;
    }
    std::vector<Call>& calls_;
};

QImage Filled(QRgb colour) {
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

struct Rig {
    FakeClock clock{5000};
    // While the rig lives, the icon's timing reads this fake clock, which only moves when a test
    // advances it.
    ScopedClock scoped{clock};
    std::vector<Call> calls;
    RecordingShell* shell;
    QWidget form;
    VOrvTrayIcon* icon;
    Rig() {
        // The cyan window icon shows up as the frame after the last image in the animation test.
        QApplication::setWindowIcon(QIcon(QPixmap::fromImage(Filled(0x00FFFF))));
        auto s = std::make_unique<RecordingShell>(calls);
        // The raw pointer is taken before ownership moves into the icon.
        shell = s.get();
        icon = new VOrvTrayIcon(&form, std::move(s));
        icon->setObjectName("TrayIcon1");
    }
    void Show() {
        icon->SetVisible(true);
        icon->Loaded();
    }
    void Send(std::initializer_list<TTrayIconMouse> messages) {
        for (TTrayIconMouse m : messages) shell->message(m);
    }
    int Balloons() const {
        int n = 0;
        // Counts only calls that carry a balloon with text; the bool adds as 0 or 1.
        for (const Call& c : calls) n += c.data.Balloon && !c.data.BalloonText.empty();
        return n;
    }
};

using TM = TTrayIconMouse;

TEST(TrayIcon, DoubleClickRestoresOnceWithoutBalloon) {
    Rig rig;
    rig.icon->SetBubbleText({"Hotovo"});
    rig.Show();
    int restores = 0;
    rig.icon->OnRestore = [&](VOrvTrayIcon*) { ++restores; };
    // The single click leaves a balloon pending; the double click 100 later restores once and
    // drops it, so even after 5000 more and Idle no balloon appears.
    rig.Send({TM::LeftDown, TM::LeftUp});                 // Qt's Trigger
    rig.clock.Advance(100);
    rig.Send({TM::LeftDoubleClick, TM::LeftUp});          // Qt's DoubleClick
    rig.clock.Advance(5000);
    rig.icon->Idle();
    EXPECT_EQ(restores, 1);
    EXPECT_EQ(rig.Balloons(), 0);
}

TEST(TrayIcon, SingleClickShowsTheBalloonLater) {
    Rig rig;
    rig.icon->SetBubbleText({"one", "two", "three"});
    rig.icon->SetBubbleTitle("QV Init");
    rig.Show();
    rig.Send({TM::LeftDown, TM::LeftUp});
    rig.icon->Idle();
    EXPECT_EQ(rig.Balloons(), 0);
    // The balloon waits until a double-click interval has passed, so that a first click is not
    // taken for half of a double click; Idle is where the pending action runs.
    rig.clock.Advance(QApplication::doubleClickInterval() + 1);
    rig.icon->Idle();
    ASSERT_EQ(rig.Balloons(), 1);
    // Bubble lines are joined with "\r".
    EXPECT_EQ(rig.calls.back().data.BalloonText, "one\rtwo\rthree");
    EXPECT_EQ(rig.calls.back().data.BalloonTitle, "QV Init");
    // At the next action that is no part of a double click: a middle click.
    rig.Send({TM::LeftDown, TM::LeftUp});
    rig.Send({TM::MiddleDown, TM::MiddleUp});
    // The middle click flushes the pending balloon at once, with no clock advance.
    EXPECT_EQ(rig.Balloons(), 2);
}

TEST(TrayIcon, HintReachesTheShellCut) {
    Rig rig;
    rig.Show();
    rig.icon->SetHint(std::string(200, 'h'));
    ASSERT_FALSE(rig.calls.empty());
    // A 200-character hint reaches the shell cut to 127 characters.
    EXPECT_EQ(rig.calls.back().data.Tip, std::string(127, 'h'));
    EXPECT_TRUE(rig.calls.back().data.ShowTip);
    const std::size_t n = rig.calls.size();
    rig.icon->SetHint(std::string(200, 'h'));  // unchanged: nothing
    EXPECT_EQ(rig.calls.size(), n);
    // The translation's way in.
    VOrvLanguageGui::SetComponentHint(rig.icon, "Tip");
    EXPECT_EQ(rig.icon->Hint(), "Tip");
    bool found = true;
    // found starts true, so the check shows only that the hint's value comes back.
    EXPECT_EQ(VOrvLanguageGui::GetComponentHint(rig.icon, found), "Tip");
    EXPECT_TRUE(found);
}

TEST(TrayIcon, AnimationCyclesThroughTheImages) {
    Rig rig;
    TImageList images(16, 16);
    for (QRgb c : {0xFF0000u, 0x00FF00u, 0x0000FFu}) images.Add(Filled(c));
    rig.icon->SetIcons(&images);
    rig.icon->SetIconIndex(0);
    rig.icon->SetAnimate(true);
    rig.Show();
    // Show sends a single add showing image 0.
    ASSERT_EQ(rig.calls.size(), 1u);
    EXPECT_EQ(rig.calls[0].icon, 0xFF0000u);
    // Each Animate call sends one more call, so four steps give five calls in all: the three
    // images, the window icon, then the first image again.
    for (int i = 0; i < 4; ++i) rig.icon->Animate(rig.icon);
    std::vector<QRgb> shown;
    for (const Call& c : rig.calls) shown.push_back(c.icon);
    EXPECT_EQ(shown, (std::vector<QRgb>{0xFF0000, 0x00FF00, 0x0000FF, 0x00FFFF, 0xFF0000}));
}

TEST(TrayIcon, NothingReachesTheShellWhileHiddenOrLoading) {
    Rig rig;
    rig.icon->SetHint("a");
    rig.icon->SetVisible(true);
    // The hint set before becoming visible travels in the add that Loaded sends.
    EXPECT_TRUE(rig.calls.empty());  // loading
    rig.icon->Loaded();
    ASSERT_EQ(rig.calls.size(), 1u);
    EXPECT_EQ(rig.calls[0].kind, "add");
    rig.icon->SetVisible(false);
    EXPECT_EQ(rig.calls.back().kind, "delete");
    rig.icon->SetHint("b");
    // While hidden, a hint change reaches no shell, leaving only the add and the delete.
    EXPECT_EQ(rig.calls.size(), 2u);
}

TEST(TrayIcon, RestoreBringsBackTheActiveForm) {
    Rig rig;
    rig.Show();
    QWidget other;
    rig.form.show();
    other.show();
    other.activateWindow();
    // other is the active window when the form is minimised; restoring must reactivate it, not
    // third.
    ASSERT_TRUE(test::RunLoopUntil([&] { return QApplication::activeWindow() == &other; }));
    int minimised = 0;
    rig.icon->OnMinimize = [&](VOrvTrayIcon*) { ++minimised; };
    rig.form.setWindowState(Qt::WindowMinimized);
    EXPECT_EQ(minimised, 1);
    EXPECT_FALSE(rig.form.isVisible());  // Hide: out of the taskbar while minimised
    QWidget third;
    third.show();
    third.activateWindow();
    ASSERT_TRUE(test::RunLoopUntil([&] { return QApplication::activeWindow() == &third; }));
    // A double click restores at once, with no wait for the interval.
    rig.Send({TM::LeftDoubleClick, TM::LeftUp});
    EXPECT_TRUE(rig.form.isVisible());
    EXPECT_FALSE(rig.form.isMinimized());
    EXPECT_TRUE(test::RunLoopUntil([&] { return QApplication::activeWindow() == &other; }));
}

TEST(TrayIcon, RightClickPopsUpTheMenu) {
    Rig rig;
    QMenu menu;
    menu.addAction("Konec");
    rig.icon->SetPopupMenu(&menu);
    rig.Show();
    // The menu is deferred like the balloon, until a double-click interval has passed and Idle
    // runs.
    rig.Send({TM::RightDown, TM::RightUp});
    EXPECT_FALSE(menu.isVisible());
    rig.clock.Advance(QApplication::doubleClickInterval() + 1);
    rig.icon->Idle();
    EXPECT_TRUE(menu.isVisible());
    menu.close();
}

TEST(TrayIcon, SessionEndIsReportedNotActedOn) {
    Rig rig;
    rig.Show();
    int reports = 0;
    rig.icon->OnEndSession = [&](VOrvTrayIcon*) { ++reports; };
    // false means the session end is not certain: no report, the icon stays visible and no shell
    // call is made.
    rig.shell->endSession(false);  // a log-off that may be cancelled
    EXPECT_EQ(reports, 0);
    EXPECT_TRUE(rig.icon->Visible());
    EXPECT_EQ(rig.calls.size(), 1u);
    // true gives one report, a delete, and the icon hidden.
    rig.shell->endSession(true);
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(rig.calls.back().kind, "delete");
    EXPECT_FALSE(rig.icon->Visible());
    rig.icon->SetHint("after");  // no more shell calls
    // After the session end neither a hint change nor showing again reaches the shell.
    rig.icon->SetVisible(true);
    EXPECT_EQ(rig.calls.back().kind, "delete");
}

}  // namespace
}  // namespace qv
