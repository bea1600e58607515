// Closing the program with a changed configuration, as its user meets it:
// the close question answered from the keyboard, and termination signals
// (the first closes as the window's close button does, a second ends the
// program without saving); and closing while connected.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/gui/termination_signals.h"
#include "tests/core/gui/qt_app.h"
#include "tests/program/program_harness.h"
#include "tests/program/sample_device.h"
#include "tests/sim/device_simulator.h"
#include "tests/sim/sim_gen2.h"

QV_QT_APP("screen_1024x740.json");

namespace qv {
namespace {

using test::ProgramHarness;

// Steps run in order from a timer, also while a modal window's own loop
// runs (a test that waited in a loop of its own would wait under it): each
// waits for its condition, then acts.
class TSteps {
public:
    TSteps() {
        QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
        timer_.start(5);
    }
    void Then(std::function<bool()> ready, std::function<void()> act) {
        steps_.push_back({std::move(ready), std::move(act)});
    }
    bool Done() const { return next_ == steps_.size(); }
    std::size_t Reached() const { return next_; }

private:
    void Poll() {
        // One at a time: an act may run a loop in which this timer fires.
        if (acting_ || Done() || !steps_[next_].ready()) return;
        acting_ = true;
        steps_[next_++].act();
        acting_ = false;
    }
    struct TStep {
        std::function<bool()> ready;
        std::function<void()> act;
    };
    std::vector<TStep> steps_;
    std::size_t next_ = 0;
    bool acting_ = false;
    QTimer timer_;
};

// Lets every modal window go once `ms` have passed, so that a test whose
// window stays up fails instead of waiting under it for ever.
class TRescue {
public:
    explicit TRescue(int ms) {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            for (QWidget* window : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<QDialog*>(window); dialog && dialog->isVisible() && dialog->isModal()) {
                    rescued = true;
                    dialog->reject();
                }
        });
        timer_.start(ms);
    }
    bool rescued = false;

private:
    QTimer timer_;
};

// The question that stands, if one does.
QMessageBox* StandingBox() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    return box && box->isVisible() ? box : nullptr;
}

// A key pressed and let go in the window that has the keyboard, as the
// window system delivers it.
void PressKey(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers, const QString& text) {
    QWidget* target = window->focusWidget() ? window->focusWidget() : window;
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(target, &release);
}

// The program started on the 01-DA-02 sample as its last configuration
// (its own file, which Yes at the close question writes), with a port of
// the command line (no automatic port search), in English; nobody but the
// test answers a box.
struct TChangedProgram {
    explicit TChangedProgram(std::string port) : program({"/PORT=" + port}) {
        file = program.dir / "station.xml";
        std::filesystem::copy_file(test::ShippedDataDir() / "samples/01-DA-02.xml", file);
        program.info->WriteString("Options\\Project", "ConfigFile", file.string());
        program.boxes.answerAfterMs = std::numeric_limits<int>::max();
    }

    // Started, and the station's name changed as a user types it.
    bool StartAndChange() {
        if (!program.Start()) return false;
        program.ChooseLanguage("English");
        TFormMain& main = program.Main();
        if (!main.ConfigSaved()) return false;
        auto* station = program.Find<QLineEdit>("EditStationName");
        if (!station) return false;
        PressKey(station, Qt::Key_X, Qt::NoModifier, "X");
        PressKey(station, Qt::Key_Return, Qt::NoModifier, QString());
        name = station->text().toStdString();
        return test::RunLoopUntil([&] { return !main.ConfigSaved(); }, 10000);
    }

    // The close button of the window, as the window system sends it: the
    // question it asks runs a loop of its own, which the test's steps run in.
    void CloseButton() {
        TFormMain& main = program.Main();
        QMetaObject::invokeMethod(&main, [&main] { main.close(); }, Qt::QueuedConnection);
    }

    // Whether the file holds the changed name.
    bool StationSaved() const { return test::ReadFile(file).find(">" + name + "<") != std::string::npos; }

    ProgramHarness program;
    std::filesystem::path file;
    std::string name;
};

// With a port of the command line the main tick rests while nothing needs
// it, as during the close question: each answer that lets the program go
// ends it, also where the key "presses" its button a moment later (a
// mnemonic), with nothing else done by the user.
TEST(Closing, TheCloseQuestionAnsweredFromTheKeyboardEndsTheProgram) {
    struct Answer {
        const char* what;
        QMessageBox::StandardButton button;  // whose mnemonic is pressed; NoButton: Enter
        Qt::KeyboardModifiers modifiers;
        bool saved;
    };
    const Answer answers[] = {
        {"N", QMessageBox::No, Qt::NoModifier, false},
        {"Alt+N", QMessageBox::No, Qt::AltModifier, false},
        {"Alt+Y", QMessageBox::Yes, Qt::AltModifier, true},
        {"Enter (Yes, the default)", QMessageBox::NoButton, Qt::NoModifier, true},
    };
    for (const Answer& answer : answers) {
        SCOPED_TRACE(answer.what);
        TChangedProgram changed("/nonexistent/qvinit-port");
        ASSERT_TRUE(changed.StartAndChange());
        TFormMain& main = changed.program.Main();
        ASSERT_TRUE(main.PortPickStopped());

        std::string asked;
        TRescue rescue(40000);
        TSteps steps;
        steps.Then([] { return true; }, [&] { changed.CloseButton(); });
        // The window manager gives the question the keyboard.
        steps.Then([] { return StandingBox() != nullptr; }, [] { StandingBox()->activateWindow(); });
        steps.Then([] { return StandingBox() && QApplication::activeWindow() == StandingBox(); },
                   [&] {
                       QMessageBox* box = StandingBox();
                       asked = box->text().toStdString();
                       if (answer.button == QMessageBox::NoButton) {
                           PressKey(box, Qt::Key_Return, Qt::NoModifier, QString());
                           return;
                       }
                       QAbstractButton* button = box->button(answer.button);
                       ASSERT_NE(button, nullptr);
                       ASSERT_FALSE(button->shortcut().isEmpty()) << "a button without a mnemonic";
                       const Qt::Key key = button->shortcut()[0].key();
                       const QString text = answer.modifiers ? QString() : QString(QChar(static_cast<char16_t>(key)).toLower());
                       PressKey(box, key, answer.modifiers, text);
                   });
        ASSERT_TRUE(test::RunLoopUntil([&] { return main.Closed(); }, 30000))
            << "the window stays up; the question " << (StandingBox() ? "stands" : "was answered");
        EXPECT_FALSE(rescue.rescued) << "the key did not answer the question";
        EXPECT_NE(asked.find(changed.file.string()), std::string::npos) << asked;
        EXPECT_EQ(changed.StationSaved(), answer.saved);
        EXPECT_FALSE(main.isVisible());
    }
}

// Termination signals with a changed configuration, connected to a device:
// the first closes as the window's close button does, so the question
// stands (asked by the signal, or already by the close button) and is left
// for an answer; a second ends the program without saving, the connection
// ended and the port closed. Two that come together ask nothing. Without
// changes one signal closes at once. The options are stored each time.
TEST(Closing, ASecondSignalEndsTheProgramWithoutSaving) {
    struct Case {
        const char* what;
        bool closeButtonFirst;
        int first;
        int second;  // 0: one signal is enough
        bool together;
        bool changed;
    };
    const Case cases[] = {
        {"SIGTERM twice", false, SIGTERM, SIGTERM, false, true},
        {"the close button, then SIGINT and SIGTERM", true, SIGINT, SIGTERM, false, true},
        {"two SIGTERMs at once", false, SIGTERM, SIGTERM, true, true},
        {"SIGTERM, nothing changed", false, SIGTERM, 0, false, false},
        {"SIGHUP twice", false, SIGHUP, SIGHUP, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto device =
            test::SampleDevice(std::make_unique<sim::Gen3DevicePersona>(test::SampleDeviceOptions(0x01DA02, 0x0200)),
                               "01-DA-02.xml");
        TChangedProgram program(device->SlavePath());
        if (c.changed) {
            ASSERT_TRUE(program.StartAndChange());
        } else {
            ASSERT_TRUE(program.program.Start());
        }
        TFormMain& main = program.program.Main();
        ASSERT_TRUE(test::ConnectDevice(program.program));
        ASSERT_TRUE(main.Port().IsOpen());

        TTerminationSignals termination;
        termination.OnSignal = [&main](int signal) { main.RequestClose(SignalName(signal)); };
        std::vector<std::string> asked;
        QPointer<QMessageBox> question;
        bool stood = false;
        bool anyBox = false;
        QElapsedTimer standing;
        TRescue rescue(40000);
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] { anyBox = anyBox || StandingBox(); });
        watch.start(2);
        TSteps steps;
        if (c.closeButtonFirst) {
            steps.Then([] { return true; }, [&] { program.CloseButton(); });
            steps.Then([] { return StandingBox() != nullptr; }, [&] { question = StandingBox(); });
        }
        steps.Then([] { return true; }, [&] {
            std::raise(c.first);
            if (c.together) std::raise(c.second);
        });
        if (c.second && !c.together) {
            steps.Then([&] { return StandingBox() != nullptr; },
                       [&] {
                           if (!question) question = StandingBox();
                           asked.push_back(question->text().toStdString());
                           standing.start();
                       });
            // Left up for an answer, and the same question: a while is
            // enough to see it go.
            steps.Then([&] { return !question || !question->isVisible() || standing.elapsed() > 500; },
                       [&] { stood = question && question->isVisible() && StandingBox() == question; });
            steps.Then([] { return true; }, [&] { std::raise(c.second); });
        }
        ASSERT_TRUE(test::RunLoopUntil([&] { return main.Closed(); }, 30000))
            << "reached step " << steps.Reached() << (StandingBox() ? ", a box stands" : "");
        EXPECT_TRUE(steps.Done());
        EXPECT_FALSE(rescue.rescued) << "a window stayed up";
        if (c.second && !c.together) {
            EXPECT_TRUE(stood) << "the first signal took the question away";
            ASSERT_EQ(asked.size(), 1u);
            EXPECT_NE(asked[0].find(program.file.string()), std::string::npos) << asked[0];
        }
        if (c.together || !c.changed) EXPECT_FALSE(anyBox) << "nothing is asked";
        if (c.changed) EXPECT_FALSE(program.StationSaved());
        EXPECT_FALSE(main.Port().IsOpen());
        EXPECT_EQ(main.Session()->GetMetaState(), TMetaState::StateDeleted);
        EXPECT_EQ(program.program.info->ReadString("Options\\General", "CommPort", ""), device->SlavePath())
            << "the options are stored";
    }
}

// Closing while a generation-2 device is connected ends the connection with
// its reset, asked as often as a reset is (five times, 300 ms apart) while
// the device does not answer it: the window goes at once, and the program
// ends once the reset is answered or its patience has run out. Whether the
// device took it could only be said in a box, and none is shown.
TEST(Closing, ClosingWhileConnectedResetsTheDeviceAsOftenAsAResetIsAsked) {
    for (const int lost : {1, 5}) {
        SCOPED_TRACE(std::to_string(lost) + " resets lost");
        sim::DeviceSimulator device(
            std::make_unique<sim::Gen2Persona>(sim::Gen2Options{.device_id = 0x01DA02, .version = 0x0200}));
        device.AddFault({sim::Fault::Kind::Drop, 1, sim::Gen2Persona::kReset, 0, 1, lost});
        device.Start();
        ProgramHarness program({"/PORT=" + device.SlavePath()});
        ASSERT_TRUE(program.Start());
        VUniModule& session = *program.Main().Session();
        program.Find<QAbstractButton>("BtnConnect")->click();
        ASSERT_TRUE(test::RunLoopUntil([&] { return session.GetMetaState() == TMetaState::StateNormal; }, 60000));
        program.Main().close();
        EXPECT_FALSE(program.Main().isVisible()) << "the window goes at once";
        ASSERT_TRUE(test::RunLoopUntil([&] { return program.Main().Closed(); }, 60000));
        const int resets =
            device.WithPersona<sim::Gen2Persona>([](sim::Gen2Persona& p) { return p.Count(sim::Gen2Persona::kReset); });
        EXPECT_EQ(resets, std::min(lost + 1, 5));
        EXPECT_TRUE(program.boxes.texts.empty());
    }
}

}  // namespace
}  // namespace qv
