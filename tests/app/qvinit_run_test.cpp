// The real program, run unattended against the device simulator of this
// process, ended by a signal: the exit code and the reason on standard
// error are checked (tests/app/qvinit_run.h starts it).
#include "tests/app/qvinit_run.h"

#include <algorithm>
#include <string>
#include <vector>

#include "tests/core/language_test_util.h"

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
        const char* said;  // the signal's name in the reason
    };
    const Windows cases[] = {
        {"terminal floating", false, SIGTERM, "SIGTERM"},
        {"terminal docked", true, SIGINT, "SIGINT"},
        {"terminal floating, the run's terminal closed", false, SIGHUP, "SIGHUP"},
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
        EXPECT_NE(missing.err.find("soubor nelze nahrát"), std::string::npos) << missing.err;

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
        EXPECT_NE(read.err.find(std::string("přerušeno: ") + w.said), std::string::npos)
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

// The lines of the run's own ("QV Init: ...").
std::vector<std::string> RunLines(const std::string& err) {
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < err.size();) {
        const std::size_t end = std::min(err.find('\n', start), err.size());
        const std::string line = err.substr(start, end - start);
        if (line.rfind("QV Init: ", 0) == 0) lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// SIGTERM while /READ= holds a data call whose modem has fallen silent: the
// run ends with 3 within the close's bound, and says, after the reason it
// ended with, that the call may still be up.
TEST_F(QvinitRun, TerminationInACallWhoseModemFellSilentSaysTheCallMayBeUp) {
    sim::GsmModemOptions options;
    options.device = [] { return Device(3); };
    sim::DeviceSimulator modem(std::make_unique<sim::GsmModemPersona>(options));
    modem.Start();
    const auto inModem = [&modem](auto f) { return modem.WithPersona<sim::GsmModemPersona>(f); };
    const RunResult run = Run({"/PORT=" + modem.SlavePath(), "/PHONE=123", "/READ=1"}, kRunBound, [&](pid_t pid) {
        // The call up and the program's first frame through it; then the
        // modem answers nothing any more.
        const auto end = std::chrono::steady_clock::now() + kRunBound;
        const auto waitFor = [&](auto condition) {
            while (std::chrono::steady_clock::now() < end && !inModem(condition))
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        };
        waitFor([](sim::GsmModemPersona& m) { return m.InCall() && m.BytesToDevice() > 0; });
        inModem([](sim::GsmModemPersona& m) { m.options().vanishAtMs = 0; });
        waitFor([](sim::GsmModemPersona& m) { return m.Vanished(); });
        ::kill(pid, SIGTERM);
    });
    EXPECT_EQ(run.code, 3) << run.err;
    EXPECT_EQ(RunLines(run.err), (std::vector<std::string>{"QV Init: přerušeno: SIGTERM",
                                                           "QV Init: Modem nepotvrdil zavěšení, hovor může dál trvat."}))
        << run.err;
    EXPECT_TRUE(inModem([](sim::GsmModemPersona& m) { return m.InCall(); })) << "the modem hung up after all";
    EXPECT_EQ(run.err.find("Sanitizer"), std::string::npos) << run.err;
}

// Without a language stored, under an Austrian German locale, with the
// terminal docked: the run speaks German on every line, the reason it ends
// with included, and the offscreen platform's notes stay out of its output.
// A file of the command line that is not there is said there too: the run
// is unattended from its first load and waits on no box.
TEST_F(QvinitRun, AFirstStartSpeaksTheLocalesLanguageOnEveryLine) {
    SaveEmptyConfiguration(dir.path());
    {
        SettingsStore settings(SettingsLocation{dir / "store/user/settings.ini", {}});
        VOrvAppInfo info(&settings);
        info.SetAppName("QV Init");
        info.DeleteValue("Options\\General", "Language");
        info.WriteInteger("Options\\General", "UserExpLevel", 2);
        info.WriteInteger("Options\\General", "Terminal", 1);
        info.WriteInteger("Options\\Forms\\VOrvTerminal1_Form", "Docked", 1);
    }
    const test::ScopedUserLocale locale(nullptr, nullptr, "de_AT.UTF-8", nullptr);
    // English words of the run's own lines.
    const char* const english[] = {"could not", "was lost", "refused", "answered", "failed", "interrupted", "closed"};

    const std::string missing = (dir / "fehlt.xml").string();
    const RunResult failed = Run({"/WRITE=" + missing}, std::chrono::seconds(30));
    EXPECT_EQ(failed.code, 2) << failed.err;
    const std::vector<std::string> lines = RunLines(failed.err);
    EXPECT_EQ(lines, (std::vector<std::string>{"QV Init: Konfigurationsdatei nicht gefunden: " + missing,
                                               "QV Init: die Konfigurationsdatei konnte nicht geladen werden: " +
                                                   missing}))
        << failed.err;

    const std::string noPort = (dir / "no-such-port").string();
    const RunResult missingFile = Run({missing, "/PORT=" + noPort, "/READ=1"}, std::chrono::seconds(30));
    EXPECT_EQ(missingFile.code, 2) << missingFile.err;
    const std::vector<std::string> said = RunLines(missingFile.err);
    ASSERT_EQ(said.size(), 2u) << missingFile.err;
    EXPECT_EQ(said[0], "QV Init: Konfigurationsdatei nicht gefunden: " + missing);
    EXPECT_EQ(said[1].rfind("QV Init: der Port konnte nicht geöffnet werden: " + noPort, 0), 0u) << said[1];
    EXPECT_EQ(missingFile.err.find("This plugin does not support"), std::string::npos) << missingFile.err;

    sim::DeviceSimulator device(Device(3));
    sim::Memory blank;
    blank.fill(0xFF);
    device.SetMemory(blank);
    device.Start();
    const RunResult written =
        Run({"/PORT=" + device.SlavePath(), "/WRITE=" + (dir / "cfg.xml").string()}, std::chrono::seconds(30));
    EXPECT_EQ(written.code, 1) << written.err;
    EXPECT_EQ(written.err.find("This plugin does not support"), std::string::npos) << written.err;
    for (const std::string& line : RunLines(written.err))
        for (const char* word : english) EXPECT_EQ(line.find(word), std::string::npos) << line;
}

}  // namespace
}  // namespace qv

#endif  // QVINIT_BINARY
