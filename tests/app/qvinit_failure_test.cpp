// The real program, run unattended, failing or naming what a file cannot
// give: the exit code and the reason on standard error are checked
// (tests/app/qvinit_run.h starts it).
#include "tests/app/qvinit_run.h"

#include <algorithm>

#include "link/qv6v2.h"

#ifdef QVINIT_BINARY

namespace qv {
namespace {

using namespace test;

// A start-up state the QVA7 file gives in German words loads in the run's
// language; one in no language's words is named on standard error, and the
// rest of the file is written.
TEST_F(QvinitRun, AValueTheFileCannotGiveIsNamedOnStandardError) {
    std::string sample = test::ReadFile(std::filesystem::path(QV_TEST_SOURCE_DIR) / "../data/samples/A2-D3-80.xml");
    for (const char* text : {"Merken", "Vielleicht"}) {
        const std::size_t at = sample.find("<Startup x-content=\"");
        ASSERT_NE(at, std::string::npos);
        sample.replace(at, sample.find("</Startup>", at) - at, std::string("<Startup>") + text);
    }
    const std::filesystem::path file = dir / "qva7.xml";
    test::WriteFile(file, sample);
    sim::Gen3DeviceOptions options;
    options.device_id = 0xA2D380;
    options.version = 0x0200;
    options.status_interval_ms = 50;
    sim::DeviceSimulator device(std::make_unique<sim::Gen3DevicePersona>(options));
    device.Start();
    const RunResult run = Run({"/PORT=" + device.SlavePath(), "/WRITE=" + file.string()}, kRunBound);
    EXPECT_EQ(run.code, 1) << run.err;
    EXPECT_NE(run.err.find("DigitalOutputs/DigitalOutput name=\"2\"/Startup: \"Vielleicht\""), std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find("name=\"1\"/Startup"), std::string::npos) << run.err;
}

TEST_F(QvinitRun, FailuresEndWithTwoAndTheirReasonOnStandardError) {
    const std::filesystem::path file = dir / "cfg.xml";
    SaveEmptyConfiguration(dir.path());
    struct Case {
        const char* name;
        std::function<std::unique_ptr<sim::Persona>()> device;
    };
    const Case cases[] = {
        {"wrong sums", [] { return Device(3, FirstN(50)); }},
        {"commit refused", [] { return Device(3, {}, FirstN(50)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::DeviceSimulator device(c.device());
        device.Start();
        const RunResult run = Run({"/PORT=" + device.SlavePath(), "/WRITE=" + file.string()}, kRunBound);
        EXPECT_EQ(run.code, 2) << run.err;
        EXPECT_NE(run.err.find("QV Init: "), std::string::npos) << run.err;
    }

    {
        // A line on which nothing answers: the detection would go on for ever.
        sim::DeviceSimulator device(Device(2));
        device.SetSilent(true);
        device.Start();
        const RunResult run = Run({"/PORT=" + device.SlavePath(), "/WRITE=" + file.string()}, kRunBound);
        EXPECT_EQ(run.code, 2) << run.err;
        EXPECT_NE(run.err.find("žádné zařízení neodpovědělo"), std::string::npos) << run.err;
    }

    // A file that is not there, a port that is not there or no port:
    // nothing is written, and each says why.
    const RunResult missing = Run({"/WRITE=" + (dir / "missing.xml").string()}, kRunBound);
    EXPECT_EQ(missing.code, 2) << missing.err;
    EXPECT_NE(missing.err.find("missing.xml"), std::string::npos) << missing.err;
    // A name that is not ASCII is named as it was given.
    const std::string named = (dir / "jiří.xml").string();
    const RunResult notAscii = Run({"/WRITE=" + named}, kRunBound);
    EXPECT_EQ(notAscii.code, 2) << notAscii.err;
    EXPECT_NE(notAscii.err.find("soubor nelze nahrát: " + named + "\n"), std::string::npos) << notAscii.err;
    const RunResult noPort =
        Run({"/PORT=" + (dir / "no-such-port").string(), "/WRITE=" + file.string()}, kRunBound);
    EXPECT_EQ(noPort.code, 2) << noPort.err;
    EXPECT_NE(noPort.err.find("port nelze otevřít: " + (dir / "no-such-port").string() +
                              " neexistuje: je převodník připojen?\n"),
              std::string::npos)
        << noPort.err;
    // A folder given for the port: not a serial port, all of it said in the
    // run's language.
    const RunResult folder = Run({"/PORT=" + dir.path().string(), "/WRITE=" + file.string()}, kRunBound);
    EXPECT_EQ(folder.code, 2) << folder.err;
    EXPECT_NE(folder.err.find("port nelze otevřít: " + dir.path().string() + " není sériový port.\n"),
              std::string::npos)
        << folder.err;
    // The offscreen platform is not asked for what it cannot do.
    for (const RunResult* run : {&missing, &notAscii, &noPort, &folder})
        EXPECT_EQ(run->err.find("This plugin does not support"), std::string::npos) << run->err;
}

// A generation-2 device that acknowledges the writes of one block and keeps
// its old bytes there (a cell it cannot write): the unattended write once
// went on writing that block without end, then blamed the line. It ends
// with 2, the reason on standard error in the run's language: the device
// does not keep what is written at that address.
TEST_F(QvinitRun, AWriteToABlockTheDeviceDoesNotKeepEndsWithTwoAndItsReason) {
    const std::filesystem::path file = dir / "cfg.xml";
    SaveEmptyConfiguration(dir.path());
    const std::pair<const char*, const char*> languages[] = {
        {"\xC8" "esky", "Zařízení neuchovává data zapsaná na adresu 0x0040"},
        {"English", "The device does not keep the data written to address 0x0040"},
    };
    for (const auto& [language, reason] : languages) {
        SCOPED_TRACE(reason);
        {
            SettingsStore settings(SettingsLocation{dir / "store/user/settings.ini", {}});
            VOrvAppInfo info(&settings);
            info.SetAppName("QV Init");
            info.WriteString("Options\\General", "Language", language);
        }
        sim::Memory blank;
        blank.fill(0xFF);
        sim::DeviceSimulator device(std::make_unique<sim::Gen2Persona>(
            sim::Gen2Options{.device_id = kDevice, .version = kVersion, .unwritableBlock = 0x40}));
        device.SetMemory(blank);
        device.Start();
        const RunResult run = Run({"/PORT=" + device.SlavePath(), "/WRITE=" + file.string()}, kRunBound);
        EXPECT_EQ(run.code, 2) << run.err;
        EXPECT_NE(run.err.find(reason), std::string::npos) << run.err;
        const int writes = device.WithPersona<sim::Gen2Persona>([](sim::Gen2Persona& p) {
            const std::vector<int> blocks = p.BlockAddresses(sim::Gen2Persona::kWriteBlock8);
            return static_cast<int>(std::count(blocks.begin(), blocks.end(), 0x40));
        });
        EXPECT_LE(writes, Gen2BlockWritesMax());
    }
}

// A /WRITE= that names no file, or a folder, says so with the argument as
// given; a file of another extension is named with its extension's fault.
TEST_F(QvinitRun, AWriteOfNoConfigurationFileSaysWhatItNamed) {
    const std::string folder = dir.path().string();
    std::filesystem::create_directory(dir / "saved.xml");
    struct Case {
        std::string argument;
        std::string said;
    };
    const Case cases[] = {
        {"/WRITE=", "QV Init: není zadán žádný konfigurační soubor: /WRITE=\n"},
        {"/write=" + folder, "QV Init: zadána je složka, ne konfigurační soubor: /write=" + folder + "\n"},
        {"/WRITE=" + folder + "/saved.xml",
         "QV Init: zadána je složka, ne konfigurační soubor: /WRITE=" + folder + "/saved.xml\n"},
        {"/WRITE=" + folder + "/cfg.txt", "Neznámá přípona konfiguračního souboru " + folder + "/cfg.txt\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        const RunResult run = Run({c.argument}, kRunBound);
        EXPECT_EQ(run.code, 2) << run.err;
        EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
        if (c.said.find("přípona") == std::string::npos)
            EXPECT_EQ(run.err.find("přípona"), std::string::npos) << run.err;
    }
}

}  // namespace
}  // namespace qv

#endif  // QVINIT_BINARY
