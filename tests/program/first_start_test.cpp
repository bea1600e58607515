// The first start shows the options window over the main window where the
// window manager placed it. A window manager places a window some time after
// it is shown; on a busy machine that is after the program's first tick.
#include <gtest/gtest.h>

#include <QApplication>
#include <QExposeEvent>
#include <QScreen>
#include <QWindow>

#include <optional>

#include "tests/core/gui/qt_app.h"
#include "tests/program/program_harness.h"

QV_QT_APP("screen_1024x740.json");

namespace qv {
namespace {

using test::ProgramHarness;

// A window manager that places the main window late: the window system
// does not show it (its exposure is held back) until the test places it
// somewhere else than where the program put it, and then shows it.
class TLateWindowManager : public QObject {
public:
    explicit TLateWindowManager(QWidget& window) : window_(window) { qApp->installEventFilter(this); }
    ~TLateWindowManager() override { qApp->removeEventFilter(this); }

    bool Placed() const { return !holding_; }
    void Place(const QPoint& at) {
        holding_ = false;
        window_.move(at);
        QExposeEvent exposed(QRegion(QRect(QPoint(), window_.size())));
        QCoreApplication::sendEvent(window_.windowHandle(), &exposed);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        return holding_ && event->type() == QEvent::Expose && window_.windowHandle() &&
               watched == window_.windowHandle();
    }

private:
    QWidget& window_;
    bool holding_ = true;
};

TEST(FirstStart, TheOptionsWindowOpensOverTheMainWindowWhereTheWindowManagerPlacedIt) {
    ProgramHarness program({}, true);
    program.Make();
    TFormMain& main = program.Main();
    QWidget& options = program.Windows().Options();
    TLateWindowManager manager(main);

    // What the options window stands over when it is up; it is then closed.
    struct TSeen {
        QRect options;
        QRect main;
        bool placed;
    };
    std::optional<TSeen> seen;
    test::WhenModal([&](QWidget* modal) { return modal == &options && modal->isVisible(); },
                    [&](QWidget* modal) {
                        seen = TSeen{modal->frameGeometry(), main.frameGeometry(), manager.Placed()};
                        static_cast<QDialog*>(modal)->reject();
                        return true;
                    });
    ASSERT_TRUE(program.Start());
    // The ticks go on while the main window waits for its place.
    const int first = program.ticks;
    ASSERT_TRUE(test::RunLoopUntil([&] { return seen || program.ticks > first + 20; }, 20000));

    // Elsewhere than the program put it: the bottom right of the screen.
    const QRect area = main.screen()->availableGeometry();
    const QPoint at = area.bottomRight() - QPoint(main.frameGeometry().width(), main.frameGeometry().height());
    ASSERT_GT((at - main.frameGeometry().topLeft()).manhattanLength(), 100) << "the main window is placed elsewhere";
    manager.Place(at);
    ASSERT_TRUE(test::RunLoopUntil([&] { return seen.has_value(); }, 20000)) << "the options window is shown";

    EXPECT_TRUE(seen->placed) << "shown before the window manager had placed the main window";
    const QPoint off = seen->options.center() - seen->main.center();
    EXPECT_LE(off.manhattanLength(), 10) << "the options window is centred " << off.x() << ", " << off.y()
                                         << " off the main window's middle";
    EXPECT_EQ(seen->main.topLeft(), main.frameGeometry().topLeft());
}

}  // namespace
}  // namespace qv
