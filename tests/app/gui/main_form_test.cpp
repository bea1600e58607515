// The main window offscreen: its start-up stages, the first run, an
// unattended run's store, and the close path with its save question, also
// when a termination signal asks for it.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <csignal>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "app/gui/main_form.h"
#include "app/gui/state_images.h"
#include "controls/gui/image_list.h"
#include "app/gui/termination_signals.h"
#include "core/gui/app_info.h"
#include "tests/app/app_fakes.h"
#include "tests/core/gui/qt_app.h"
#include "tests/test_util.h"

QV_QT_APP("screen_1024x740.json");

namespace qv {
namespace {

using test::FakeModule;

// Answers the modal boxes as they come, in order, and keeps their texts.
class BoxAnswerer {
public:
    explicit BoxAnswerer(std::deque<QMessageBox::StandardButton> answers) : answers_(std::move(answers)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { Answer(); });
        timer_.start(5);
    }
    std::vector<std::string> texts;

private:
    void Answer() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        texts.push_back(box->text().toStdString());
        const auto answer = answers_.empty() ? QMessageBox::Cancel : answers_.front();
        if (!answers_.empty()) answers_.pop_front();
        if (QAbstractButton* button = box->button(answer))
            button->click();
        else
            box->reject();
    }
    std::deque<QMessageBox::StandardButton> answers_;
    QTimer timer_;
};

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
        ASSERT_TRUE(test::RunLoopUntil([this] { return form->Running() && ticks > 0; }));
    }
    std::string UserFile() const { return test::ReadFile(dir / "user/settings.ini"); }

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

TEST_F(MainFormTest, TerminationSignalAsksTheSaveQuestionAndCancelOrAFailedSaveKeepsTheProgram) {
    // The configuration's file cannot be created: its folder is a file.
    test::WriteFile(dir / "blocker", "x");
    scratch.appInfo.WriteString("Options\\Project", "ConfigFile", (dir / "blocker/cfg.xml").string());
    TFormMain& main = Make();
    TTerminationSignals termination;
    termination.OnSignal = [&](int) { main.RequestClose("signal"); };
    Start();

    main.ConfigChanged();
    {
        BoxAnswerer boxes({QMessageBox::Cancel});
        std::raise(SIGTERM);
        ASSERT_TRUE(test::RunLoopUntil([&] { return boxes.texts.size() == 1; }));
        const int seen = ticks;
        test::RunLoopUntil([&] { return ticks > seen + 3; });
        EXPECT_NE(boxes.texts[0].find("cfg.xml ?"), std::string::npos) << boxes.texts[0];
    }
    EXPECT_FALSE(main.Closed());
    EXPECT_FALSE(main.CloseRequested());
    EXPECT_TRUE(main.isVisible());

    {
        // Yes: the save fails, its error is shown, and the program stays.
        BoxAnswerer boxes({QMessageBox::Yes, QMessageBox::Ok});
        std::raise(SIGINT);
        ASSERT_TRUE(test::RunLoopUntil([&] { return boxes.texts.size() == 2; }))
            << (boxes.texts.empty() ? std::string() : boxes.texts[0]);
        test::RunLoopFor(50);
        EXPECT_EQ(boxes.texts.size(), 2u);
    }
    EXPECT_FALSE(main.Closed());
    EXPECT_FALSE(main.CloseRequested());
    EXPECT_FALSE(main.ConfigSaved());

    {
        // No: the changes are dropped and the program closes over its ticks.
        BoxAnswerer boxes({QMessageBox::No});
        std::raise(SIGTERM);
        ASSERT_TRUE(test::RunLoopUntil([&] { return main.Closed(); }));
        EXPECT_EQ(boxes.texts.size(), 1u);
    }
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

}  // namespace
}  // namespace qv
