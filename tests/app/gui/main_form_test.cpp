// The main window offscreen: its start-up stages, the first run, an
// unattended run's store, and the close path with its save question, also
// when a termination signal asks for it.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMessageBox>
#include <QTimer>

#include <csignal>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "app/gui/autodetect_window.h"
#include "app/gui/main_form.h"
#include "app/gui/monitoring_window.h"
#include "app/gui/options_window.h"
#include "app/main_options.h"
#include "app/station_secrets.h"
#include "devices/basic/gui/basic_devices_gui.h"
#include "devices/kit/gui/device_frame.h"
#include "platform/url_opener.h"
#include "settings/gui/ana_in_window.h"
#include "settings/gui/global_user_list_window.h"
#include "settings/gui/phone_list_window.h"
#include "settings/gui/user_list_window.h"
#include "settings/list_windows.h"
#include "settings/setting.h"
#include "app/gui/state_images.h"
#include "controls/gui/image_list.h"
#include "app/gui/termination_signals.h"
#include "core/gui/app_info.h"
#include "platform/clock.h"
#include "tests/app/app_fakes.h"
#include "tests/core/gui/box_answerer.h"
#include "tests/core/gui/qt_app.h"
#include "tests/test_util.h"

QV_QT_APP("screen_1024x740.json");

namespace qv {
namespace {

using test::BoxAnswerer;
using test::FakeModule;

class MainFormTest : public ::testing::Test {
protected:
    MainFormTest() {
        scratch.appInfo.WriteInteger("Options", "FirstTime", 0);
        // One module, so that the start-up plugs it when nothing is loaded.
        modules.Register("08__D3__02", [this](IDeviceController& owner, int) {
            auto module = std::make_unique<FakeModule>(
                owner, std::vector<FakeModule::Listed>{{0x08D302, {0x0105}}},
                [](std::uint32_t id, int, int) { return id == 0x08D302 ? kScoreSupported : 0; });
            plugged = module.get();
            return std::unique_ptr<VPluggedMemoryMap>(std::move(module));
        });
        scratch.Enable("08__D3__02");
    }
    ~MainFormTest() override { form.reset(); }

    TFormMain& Make(std::vector<std::string> arguments = {}, TMainWindowPeers peers = {}) {
        TFormMainSetup setup;
        setup.Store = &scratch.store;
        setup.Modules = &modules;
        setup.Protocols = &protocols;
        setup.Arguments = std::move(arguments);
        setup.DataDir = dir / "data";
        setup.WithSound = false;
        form = std::make_unique<TFormMain>(std::move(setup));
        form->AttachPeers(std::move(peers));
        form->OnMainTick = [this] {
            ++ticks;
            if (!form->Running()) ++ticksBeforeRunning;
        };
        return *form;
    }
    // Shows the window and waits for the running stage.
    void Start() {
        form->show();
        ASSERT_TRUE(test::RunLoopUntil([this] { return form->Running() && ticks > 0; }, 20000));
    }
    std::string UserFile() const { return test::ReadFile(dir / "user/settings.ini"); }
    // Connects through the fake components: the detection finds generation
    // 3, whose component connects and keeps the link up.
    VUniModule& Connect() {
        VUniModule& session = *form->Session();
        session.ConnectClick();
        protocols.detect->SetDetectResult(3);
        protocols.detect->Set(TConnState::Connected);
        // The component is made and connects within the step, as an engine's
        // reply would come before the next.
        session.Tick();
        EXPECT_NE(protocols.protocol, nullptr);
        if (protocols.protocol) protocols.protocol->Set(TConnState::Connected);
        session.Tick();
        EXPECT_EQ(session.GetMetaState(), TMetaState::StateNormal);
        return session;
    }

    test::TempDir dir;
    test::ScopedEnv home{"HOME", (dir / "home").string()};
    test::ScopedEnv xdgDocuments{"XDG_DOCUMENTS_DIR", (dir / "home/Documents").string()};
    test::ScratchStore scratch{dir};
    TModuleFactories modules;
    test::FakeProtocols protocols;
    FakeModule* plugged = nullptr;
    std::unique_ptr<TFormMain> form;
    int ticks = 0;
    int ticksBeforeRunning = 0;
};

TEST_F(MainFormTest, StartsInThreeStagesAndClosesBeforeTheRunningStageOnlyAfterIt) {
    TFormMain& main = Make();
    EXPECT_EQ(main.Session(), nullptr) << "the controller is made at the first show";
    main.AppInfo().InhibitApplRunning = true;
    main.show();
    ASSERT_TRUE(test::RunLoopUntil([&] { return main.Session() != nullptr; }));
    test::RunLoopFor(50);
    EXPECT_FALSE(main.Running());
    EXPECT_EQ(ticks, 0) << "the main timer starts with the running stage";
    EXPECT_EQ(main.Session()->ActiveModule(), nullptr) << "nothing is plugged before the running stage";

    // A close now is only noted; the running stage carries it out.
    main.close();
    EXPECT_TRUE(main.isVisible());
    EXPECT_TRUE(main.CloseRequested());
    EXPECT_FALSE(main.Closed());

    main.AppInfo().InhibitApplRunning = false;
    ASSERT_TRUE(test::RunLoopUntil([&] { return main.Closed(); }));
    EXPECT_TRUE(main.Running());
    EXPECT_EQ(ticksBeforeRunning, 0);
    ASSERT_NE(main.Session()->ActiveModule(), nullptr) << "with no file, the one module is plugged";
    EXPECT_FALSE(main.isVisible());
    EXPECT_EQ(main.ExitCode(), 0);
}

TEST_F(MainFormTest, FirstRunShowsTheOptionsModallyOnTheFirstTickOnceAndIsOverAfterClose) {
    scratch.appInfo.DeleteValue("Options", "FirstTime");
    std::vector<int> shownAtTick;
    TMainWindowPeers peers;
    peers.ShowOptionsModal = [&] { shownAtTick.push_back(ticks); };
    TFormMain& main = Make({}, std::move(peers));
    Start();
    test::RunLoopUntil([&] { return ticks > 5; });
    EXPECT_EQ(shownAtTick, std::vector<int>{0});

    main.close();
    ASSERT_TRUE(test::RunLoopUntil([&] { return main.Closed(); }));
    EXPECT_EQ(scratch.appInfo.ReadInteger("Options", "FirstTime", 1), 0);
    EXPECT_EQ(scratch.appInfo.ReadString("Options\\General", "CommPort", "none"), "none")
        << "a port nobody chose is not stored";
}

TEST_F(MainFormTest, UnattendedRunOpensNoWindowAndLeavesTheStoreAsItWas) {
    scratch.appInfo.DeleteValue("Options", "FirstTime");
    scratch.appInfo.WriteString("Options\\General", "Language", "Nobody's");
    const std::string before = UserFile();
    int optionsShown = 0;
    TMainWindowPeers peers;
    peers.ShowOptionsModal = [&] { ++optionsShown; };
    TFormMain& main = Make({"/port=" + (dir / "no-such-port").string(), "/WRITE=" + (dir / "missing.xml").string()},
                           std::move(peers));
    main.show();
    ASSERT_TRUE(test::RunLoopUntil([&] { return main.Closed(); }));
    EXPECT_TRUE(main.BatchMode());
    EXPECT_TRUE(main.PortPickStopped()) << "a port from the command line ends the automatic search";
    EXPECT_EQ(main.ExitCode(), 2) << "the file to write could not be loaded";
    EXPECT_EQ(optionsShown, 0);
    EXPECT_EQ(UserFile(), before) << "nothing stored, and a first run stays one";
}

// A termination signal asks the save question as a close does: Cancel, or
// Yes with a save that fails, keeps the program; a second signal then ends
// it, asking nothing and saving nothing. No ends it at once.
TEST_F(MainFormTest, TerminationSignalAsksTheSaveQuestionAndASecondEndsTheProgramWithoutSaving) {
    // The configuration's file cannot be created: its folder is a file.
    test::WriteFile(dir / "blocker", "x");
    scratch.appInfo.WriteString("Options\\Project", "ConfigFile", (dir / "blocker/cfg.xml").string());
    struct Case {
        const char* what;
        std::deque<QMessageBox::StandardButton> answers;
        std::size_t boxes;  // the question, and the save's error
        bool stays;
    };
    const Case cases[] = {
        {"Cancel", {QMessageBox::Cancel}, 1, true},
        {"Yes, and the save fails", {QMessageBox::Yes, QMessageBox::Ok}, 2, true},
        {"No", {QMessageBox::No}, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TFormMain& main = Make();
        TTerminationSignals termination;
        termination.OnSignal = [&](int) { main.RequestClose("signal"); };
        Start();
        main.ConfigChanged();

        BoxAnswerer boxes(c.answers);
        std::raise(SIGTERM);
        ASSERT_TRUE(test::RunLoopUntil([&] { return boxes.texts.size() == c.boxes || main.Closed(); }));
        // The configuration never was in that file: it is not offered.
        EXPECT_EQ(boxes.texts[0].find("cfg.xml"), std::string::npos) << boxes.texts[0];
        if (c.stays) {
            test::RunLoopFor(50);
            EXPECT_FALSE(main.Closed());
            EXPECT_FALSE(main.CloseRequested());
            EXPECT_TRUE(main.isVisible());
            std::raise(SIGINT);
        }
        ASSERT_TRUE(test::RunLoopUntil([&] { return main.Closed(); }));
        EXPECT_EQ(boxes.texts.size(), c.boxes) << "asked again";
        EXPECT_EQ(main.ConfigSaved(), !c.stays) << "only No drops the changes";
    }
}

// The main window on a fake clock, connected through the fake components to
// a device that keeps the link up: for the waits of its close.
class MainFormConnected : public MainFormTest {
protected:
    VUniModule& StartConnected() {
        Make();
        Start();
        return Connect();
    }
    FakeClock clock{5000};
    ScopedClock scopedClock{clock};
};

// A second signal ends the program also where the link does not end (a
// device that keeps it up): the close waits for it a few seconds at most.
TEST_F(MainFormConnected, ASecondSignalEndsTheProgramAlsoWhenTheLinkDoesNotEnd) {
    VUniModule& session = StartConnected();
    ASSERT_FALSE(HasFailure());
    TFormMain& main = *form;

    main.RequestClose("SIGTERM");
    ASSERT_TRUE(test::RunLoopUntil([&] { return session.GetMetaState() == TMetaState::StateDeleting; }));
    int seen = ticks;
    ASSERT_TRUE(test::RunLoopUntil([&] { return ticks > seen + 5; }));
    EXPECT_FALSE(main.Closed()) << "one signal waits for the link";

    main.RequestClose("SIGTERM");
    seen = ticks;
    ASSERT_TRUE(test::RunLoopUntil([&] { return ticks > seen + 5; }));
    EXPECT_FALSE(main.Closed()) << "a second waits a little too";
    clock.Advance(10000);
    ASSERT_TRUE(test::RunLoopUntil([&] { return main.Closed(); }));
    EXPECT_EQ(session.GetMetaState(), TMetaState::StateDeleting);
}

// A user's close hides the window at once and waits for the link to end (a
// modem's hang-up, a device's reset), as long as the controller waits for a
// hang-up and a while more, but not for ever: a link that never ends leaves
// no process without a window.
TEST_F(MainFormConnected, AUsersCloseWaitsForTheLinkOnlySoLong) {
    VUniModule& session = StartConnected();
    ASSERT_FALSE(HasFailure());
    TFormMain& main = *form;

    BoxAnswerer boxes({});
    main.close();
    ASSERT_TRUE(test::RunLoopUntil([&] { return session.GetMetaState() == TMetaState::StateDeleting; }));
    EXPECT_FALSE(main.isVisible()) << "the window goes at once";
    for (const std::uint32_t step : {std::uint32_t{0}, session.ModemBounds().HangupMs}) {
        clock.Advance(step);
        const int seen = ticks;
        ASSERT_TRUE(test::RunLoopUntil([&] { return ticks > seen + 5; }));
        EXPECT_FALSE(main.Closed()) << "the close waits for the link after " << step << " ms";
    }
    clock.Advance(60000);
    ASSERT_TRUE(test::RunLoopUntil([&] { return main.Closed(); }));
    EXPECT_FALSE(main.Port().IsOpen());
    EXPECT_TRUE(boxes.texts.empty());
}

// A first run whose start shows an error box (a file of the command line
// is missing): one termination signal while the box is up ends the program;
// the first run's options window is not opened on the way out.
TEST_F(MainFormTest, OneTerminationSignalEndsAFirstRunThatShowsAnErrorBox) {
    scratch.appInfo.DeleteValue("Options", "FirstTime");
    int optionsShown = 0;
    TMainWindowPeers peers;
    peers.ShowOptionsModal = [&] { ++optionsShown; };
    TFormMain& main = Make({(dir / "missing.xml").string()}, std::move(peers));
    int boxes = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        if (++boxes == 1) {
            main.RequestClose("SIGTERM");
        } else {
            box->reject();  // a second box: the signal did not end the first one
        }
    });
    poll.start(5);
    main.show();
    ASSERT_TRUE(test::RunLoopUntil([&] { return main.Closed(); }, 20000));
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(optionsShown, 0);
}

// The signal may also come before the box: the start then shows no box.
TEST_F(MainFormTest, ATerminationSignalBeforeTheRunningStageShowsNoBoxOfTheStart) {
    scratch.appInfo.DeleteValue("Options", "FirstTime");
    int optionsShown = 0;
    TMainWindowPeers peers;
    peers.ShowOptionsModal = [&] { ++optionsShown; };
    TFormMain& main = Make({(dir / "missing.xml").string()}, std::move(peers));
    BoxAnswerer boxes({});
    main.AppInfo().InhibitApplRunning = true;
    main.show();
    ASSERT_TRUE(test::RunLoopUntil([&] { return main.Session() != nullptr; }));
    main.RequestClose("SIGTERM");
    main.AppInfo().InhibitApplRunning = false;
    ASSERT_TRUE(test::RunLoopUntil([&] { return main.Closed(); }, 20000));
    EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
    EXPECT_EQ(optionsShown, 0);
}

TEST(StateImages, TwentySixPicturesEachFrameOfAnAnimationItsOwn) {
    TImageList list;
    DrawStateImages(list);
    ASSERT_EQ(list.Count(), kStateImageCount);
    for (int i = 0; i < list.Count(); ++i) {
        const QImage image = list.Image(i);
        EXPECT_EQ(image.size(), QSize(kStateImageSize, kStateImageSize)) << i;
        bool drawn = false;
        for (int y = 0; y < image.height() && !drawn; ++y)
            for (int x = 0; x < image.width() && !drawn; ++x) drawn = qAlpha(image.pixel(x, y)) != 0;
        EXPECT_TRUE(drawn) << i;
    }
    // The three animations move, and differ from each other.
    for (const int first : {0, 8, 18})
        for (int i = 1; i < 8; ++i) EXPECT_NE(list.Image(first + i), list.Image(first + i - 1)) << first + i;
    EXPECT_NE(list.Image(0), list.Image(8));
    EXPECT_NE(list.Image(8), list.Image(18));
    EXPECT_NE(list.Image(16), list.Image(17));
}

TEST_F(MainFormTest, AnUnchangedConfigurationClosesWithoutAQuestion) {
    TFormMain& main = Make();
    Start();
    BoxAnswerer boxes({});
    main.close();
    ASSERT_TRUE(test::RunLoopUntil([&] { return main.Closed(); }));
    EXPECT_TRUE(boxes.texts.empty());
    EXPECT_FALSE(main.Port().IsOpen());
}

// A double click on the port box runs the port search; its port becomes the
// user's choice, and nothing changes when it returns none or the current one.
TEST_F(MainFormTest, DoubleClickOnThePortBoxTakesThePortTheSearchReturns) {
    struct Case {
        bool found;
        std::string returned;
        std::string port;  // the port afterwards
        bool chosen;
    };
    const Case cases[] = {
        {true, "/dev/ttyUSB7", "/dev/ttyUSB7", true},
        {false, "", "COM1", false},
        {true, "COM1", "COM1", false},
    };
    for (const Case& c : cases) {
        int searches = 0;
        TMainWindowPeers peers;
        peers.FindPort = [&](std::string& name) {
            ++searches;
            name = c.returned;
            return c.found;
        };
        TFormMain& main = Make({}, std::move(peers));
        Start();
        auto* box = main.findChild<QComboBox*>("ComboComm");
        ASSERT_NE(box, nullptr);
        QWidget* target = box->lineEdit() ? static_cast<QWidget*>(box->lineEdit()) : box;
        QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(5, 5), target->mapToGlobal(QPointF(5, 5)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &click);
        EXPECT_EQ(searches, 1) << c.returned;
        EXPECT_EQ(main.Port().CommPort(), c.port) << c.returned;
        EXPECT_EQ(main.PortChosen(), c.chosen) << c.returned;
        EXPECT_EQ(main.PortPickStopped(), c.chosen) << "a chosen port ends the automatic search";
        form.reset();
    }
}

// The program's windows made as the program block makes them, with the basic
// device modules and their frames; only the 01-DA-0x module is enabled, so
// the start-up plugs it.
class ProgramWindowsTest : public MainFormTest {
protected:
    ProgramWindowsTest() {
        scratch.Enable("08__D3__02", 0);
        scratch.Enable("01DA0_123_01");
    }
    ~ProgramWindowsTest() override { windows.reset(); }

    TFormMain& MakeProgram(std::vector<std::string> arguments = {}) {
        TFormMain& main = Make(std::move(arguments));
        RegisterBasicDevicesGui(modules, TDeviceFrameServices{.Terminal = &main.Terminal(),
                                                              .DataFolder = dir / "data",
                                                              .TabImage = {}});
        windows = std::make_unique<TProgramWindows>(main, secrets, opener);
        return main;
    }

    TFileStationSecrets secrets{dir / "secrets"};
    test::NoUrlOpener opener;
    std::unique_ptr<TProgramWindows> windows;
};

TEST_F(ProgramWindowsTest, StartUpWiresEveryWindowAndThePluggedModuleShowsItsFrame) {
    scratch.appInfo.WriteInteger(kOptionsGeneralKey, "UserExpLevel", 1);
    scratch.appInfo.WriteInteger(kOptionsProjectKey, "ReadEEPtwice", 0);
    TFormMain& main = MakeProgram();
    Start();

    // The single instances the settings open, and every root knows them.
    const TListWindows& list = windows->ListWindows();
    EXPECT_EQ(list.FormAnaIn, &windows->AnaIn());
    EXPECT_EQ(list.FormPhoneList, &windows->PhoneList());
    EXPECT_EQ(list.FormPhonePrefixList, &windows->PhonePrefixList());
    EXPECT_EQ(list.FormUserList, &windows->UserList());
    EXPECT_EQ(list.FormGlobalUserList, &windows->GlobalUserList());
    ASSERT_NE(main.Session(), nullptr);
    EXPECT_EQ(main.Session()->Settings()->GetListWindows(), &list);

    // The monitoring window follows the controller's protocol component.
    EXPECT_EQ(windows->Monitoring().Driver(), main.Session()->Driver());

    // The stored options reached the options window, and the controller
    // reads the window.
    EXPECT_EQ(windows->Options().RGroupExpLevel->ItemIndex(), 1);
    EXPECT_FALSE(windows->Options().CheckCheckEEREAD->isChecked());
    windows->Options().RGroupExpLevel->SetItemIndex(2);
    windows->Options().CheckCheckEEREAD->setChecked(true);
    ASSERT_TRUE(main.SaveOptions());
    EXPECT_EQ(scratch.appInfo.ReadInteger(kOptionsGeneralKey, "UserExpLevel", -1), 2);
    EXPECT_EQ(scratch.appInfo.ReadInteger(kOptionsProjectKey, "ReadEEPtwice", -1), 1);

    // The plugged module's frame stands in the main window with its pages.
    ASSERT_NE(main.Session()->ActiveModule(), nullptr);
    auto* phone = main.findChild<QLineEdit*>("EditPhoneNumber0");
    ASSERT_NE(phone, nullptr) << "the frame is placed in the main window";
    EXPECT_EQ(phone->window(), &main);
    TFrameWidget* frame = nullptr;
    for (QWidget* w = phone; w && !frame; w = w->parentWidget()) frame = dynamic_cast<TFrameWidget*>(w);
    ASSERT_NE(frame, nullptr) << "the edit sits in the module's frame";
    EXPECT_TRUE(frame->isVisibleTo(&main));
    EXPECT_FALSE(main.findChild<QWidget*>("LabelMainMessage")->isVisibleTo(&main));

    // The program's windows stay hidden until asked for.
    for (QWidget* window : std::initializer_list<QWidget*>{&windows->Options(), &windows->Monitoring(),
                                                           &windows->Autodetect(), &windows->AnaIn()})
        EXPECT_FALSE(window->isVisible()) << window->objectName().toStdString();
}

// Idle, with the 01-DA-0x module plugged, nothing to do and the port given
// (so no automatic port search wakes it once a second), the main tick rests:
// it does not come at all. A user's input wakes it, and it rests again once
// the work is done.
TEST_F(ProgramWindowsTest, TheIdleTickRestsUntilWorkComes) {
    TFormMain& main = MakeProgram({"/PORT=" + (dir / "no-such-port").string()});
    Start();
    ASSERT_NE(main.Session()->ActiveModule(), nullptr);
    ASSERT_TRUE(main.PortPickStopped());
    // The start's own work done, only the tick already due may come.
    ASSERT_TRUE(test::RunLoopUntil([&] { return !main.Session()->NeedsTick(); }));
    int before = ticks;
    test::RunLoopFor(500);
    EXPECT_LE(ticks - before, 1) << "an idle tick every 10 ms";

    auto* edit = main.findChild<QLineEdit*>("EditPhoneNumber0");
    ASSERT_NE(edit, nullptr);
    before = ticks;
    QKeyEvent key(QEvent::KeyPress, Qt::Key_1, Qt::NoModifier, "1");
    QApplication::sendEvent(edit, &key);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(edit, &enter);
    // Nothing but the input can bring a tick now.
    ASSERT_TRUE(test::RunLoopUntil([&] { return ticks > before; })) << "the input woke the tick";
    ASSERT_TRUE(test::RunLoopUntil([&] { return !main.Session()->Settings()->RefreshPending(); }))
        << "the edit was committed by a tick";
    EXPECT_FALSE(main.ConfigSaved());
    ASSERT_TRUE(test::RunLoopUntil([&] { return !main.Session()->NeedsTick(); }));
    before = ticks;
    test::RunLoopFor(500);
    EXPECT_LE(ticks - before, 1) << "resting again";
}

// A termination signal while the first run's options window is up: the
// window is cancelled and the program closes.
TEST_F(ProgramWindowsTest, TerminationSignalEndsTheFirstRunsModalOptionsWindow) {
    scratch.appInfo.DeleteValue("Options", "FirstTime");
    TFormMain& main = MakeProgram();
    bool signalled = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (signalled || QApplication::activeModalWidget() != &windows->Options()) return;
        signalled = true;
        main.RequestClose("SIGTERM");
    });
    poll.start(5);
    // Without the cancel the modal loop would never return: a bound ends it.
    bool rescued = false;
    QTimer::singleShot(15000, [&] {
        if (!windows->Options().isVisible()) return;
        rescued = true;
        windows->Options().reject();
    });
    main.show();
    ASSERT_TRUE(test::RunLoopUntil([&] { return main.Closed(); }, 20000));
    EXPECT_TRUE(signalled) << "the options window was shown modally";
    EXPECT_FALSE(rescued) << "the signal left the options window open";
    EXPECT_FALSE(windows->Options().isVisible());
}

}  // namespace
}  // namespace qv
