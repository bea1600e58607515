// The real program, run unattended against the device simulator of this
// process, ended by a signal: the exit code and the reason on standard
// error are checked (tests/app/qvinit_run.h starts it).
#include "tests/app/qvinit_run.h"

#ifdef QVINIT_BINARY

namespace qv {
namespace {

using namespace test;

TEST_F(QvinitRun, TerminationDuringTheWriteEndsWithThree) {
    const std::filesystem::path file = dir / "cfg.xml";
    SaveEmptyConfiguration(dir.path());
    sim::DeviceSimulator device(Device(2));
    // Slow enough that the write is still running when the signal comes.
    device.SetBaud(1200);
    device.Start();
    const RunResult run = Run({"/PORT=" + device.SlavePath(), "/WRITE=" + file.string()}, kRunBound,
                              [&](pid_t pid) {
                                  // The first block write has reached the device.
                                  const auto end = std::chrono::steady_clock::now() + kRunBound;
                                  while (device.BytesToDevice().find("\r\x05") == std::string::npos &&
                                         std::chrono::steady_clock::now() < end)
                                      std::this_thread::sleep_for(std::chrono::milliseconds(10));
                                  ::kill(pid, SIGTERM);
                              });
    EXPECT_EQ(run.code, 3) << run.err;
    EXPECT_EQ(run.err.find("Sanitizer"), std::string::npos) << run.err;
}

// The windows the stored options show (the terminal at the expert level,
// floating or docked in the frame, the monitoring page of the QVA7 frame)
// never hold an unattended run: a missing file ends it with 2, a written
// file with 1, and a termination signal while /READ= waits ends it with 3
// (by itself: the run's bound would kill it).
TEST_F(QvinitRun, EveryRunEndsWhateverWindowsTheStoredOptionsShow) {
    const std::filesystem::path sample = std::filesystem::path(QV_TEST_SOURCE_DIR) / "../data/samples/A2-D3-80.xml";
    const auto qva7 = [] {
        sim::Gen3DeviceOptions options;
        options.device_id = 0xA2D380;
        options.version = 0x0200;
        options.status_interval_ms = 50;
        return std::make_unique<sim::DeviceSimulator>(std::make_unique<sim::Gen3DevicePersona>(options));
    };
    struct Windows {
        const char* what;
        bool docked;
        int signal;
    };
    const Windows cases[] = {
        {"terminal floating", false, SIGTERM},
        {"terminal docked", true, SIGINT},
    };
    for (const Windows& w : cases) {
        SCOPED_TRACE(w.what);
        {
            SettingsStore settings(SettingsLocation{dir / "store/user/settings.ini", {}});
            VOrvAppInfo info(&settings);
            info.SetAppName("QV Init");
            info.WriteInteger("Options\\General", "UserExpLevel", 2);
            info.WriteInteger("Options\\General", "Terminal", 1);
            info.WriteInteger("Options\\Forms\\VOrvTerminal1_Form", "Docked", w.docked ? 1 : 0);
            info.WriteInteger("Options\\Forms\\VOrvTerminal1_Form", "Left", 40);
            info.WriteInteger("Options\\Forms\\VOrvTerminal1_Form", "Top", 30);
        }

        const RunResult missing = Run({"/PORT=" + (dir / "no-such-port").string(),
                                       "/WRITE=" + (dir / "missing.xml").string()},
                                      kRunBound);
        EXPECT_EQ(missing.code, 2) << missing.err;
        EXPECT_NE(missing.err.find("could not be loaded"), std::string::npos) << missing.err;

        {
            const std::unique_ptr<sim::DeviceSimulator> device = qva7();
            device->Start();
            const RunResult written =
                Run({"/PORT=" + device->SlavePath(), "/WRITE=" + sample.string()}, kRunBound);
            EXPECT_EQ(written.code, 1) << written.err;
        }

        const std::unique_ptr<sim::DeviceSimulator> device = qva7();
        device->Start();
        const RunResult read = Run({sample.string(), "/PORT=" + device->SlavePath(), "/READ=1"},
                                   kRunBound, [&](pid_t pid) {
                                       // Connected, its exchange with the device gone round a
                                       // few times, with the frame and its docked pages up.
                                       const auto end = std::chrono::steady_clock::now() + kRunBound;
                                       pid_t program = 0;
                                       while (std::chrono::steady_clock::now() < end &&
                                              !((program = ProgramOf(pid)) && Catches(program, w.signal) &&
                                                test::CountFrames(device->BytesToDevice(), qvcmd::BeginMode) >= 5))
                                           std::this_thread::sleep_for(std::chrono::milliseconds(10));
                                       ::kill(pid, w.signal);
                                   });
        EXPECT_EQ(read.code, 3) << read.err;
        EXPECT_NE(read.err.find(w.signal == SIGINT ? "interrupted: SIGINT" : "interrupted: SIGTERM"),
                  std::string::npos)
            << read.err;
        EXPECT_EQ(read.err.find("Sanitizer"), std::string::npos) << read.err;
    }
}

// A first run that shows an error box at its start (a file of the command
// line is missing) ends on one SIGTERM, while the box is up; and a start
// says nothing about sound, with or without a sound card.
TEST_F(QvinitRun, OneSigtermEndsAFirstRunShowingAnErrorBoxAndNothingIsSaidOfSound) {
    {
        SettingsStore settings(SettingsLocation{dir / "store/user/settings.ini", {}});
        VOrvAppInfo info(&settings);
        info.SetAppName("QV Init");
        info.DeleteValue("Options", "FirstTime");
    }
    const RunResult run = Run({(dir / "missing.xml").string()}, kRunBound, [](pid_t pid) {
        // Once the program has taken the signal over, its start shows the
        // box soon; the signal may come before the box or while it is up.
        const auto end = std::chrono::steady_clock::now() + kRunBound;
        pid_t program = 0;
        while (std::chrono::steady_clock::now() < end && !((program = ProgramOf(pid)) && Catches(program, SIGTERM)))
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        ::kill(pid, SIGTERM);
    });
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.err.find("ALSA"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("Sanitizer"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace qv

#endif  // QVINIT_BINARY
