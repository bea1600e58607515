// The real program, run unattended against the device simulator of this
// process: each run under `timeout`, with a scratch settings store, on the
// offscreen platform. What reached the device, the exit code and the reason
// on standard error are checked.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "app/device_controller.h"
#include "devices/basic/basic_devices.h"
#include "devices/basic/qv4x_layout.h"
#include "devices/basic/qv4x_module.h"
#include "devices/qv6/qv6v1_module.h"
#include "link/distributor.h"
#include "tests/app/app_fakes.h"
#include "tests/core/language_test_util.h"
#include "tests/devices/basic/golden_communicators.h"
#include "tests/devices/qv6/qv6v2_fixtures.h"
#include "tests/sim/device_simulator.h"
#include "tests/sim/sim_gen2.h"
#include "tests/sim/sim_gen3_device.h"
#include "tests/sim/sim_gsm_modem.h"
#include "tests/test_util.h"

extern char** environ;

#ifdef QVINIT_BINARY

namespace qv {
namespace {

constexpr std::uint32_t kDevice = 0x01DA02;
constexpr std::uint16_t kVersion = 0x0200;

// The empty 01-DA-02 configuration (or that of the device `id` of module
// `className`, registered by `registerModules`) saved as an XML file and as
// a memory dump (cfg.xml, cfg.eep in `folder`); its data bytes.
std::vector<std::uint8_t> SaveEmptyConfiguration(const std::filesystem::path& folder,
                                                 const char* className = "01DA0_123_01", std::uint32_t id = kDevice,
                                                 void (*registerModules)(TModuleFactories&) = nullptr) {
    const std::filesystem::path file = folder / "cfg.eep";
    test::TempDir dir;
    test::ScratchStore store{dir};
    store.Enable(className);
    test::FakeApp app;
    test::YesBoxes boxes;
    test::KeyedTexts texts;
    test::FakeModem modem;
    test::FakeProtocols protocols;
    TModuleFactories modules;
    if (registerModules) {
        registerModules(modules);
    } else {
        RegisterBasicDevices(modules);
    }
    TVRQComm32 port;
    VOrvTopDistributor top{"top"};
    TQVADCdect controller(port, test::FakeContext(app, boxes, texts, modem, protocols, modules, store.appInfo, top));
    controller.ResetMemorySize();
    for (const TNewConfigDevice& device : controller.NewConfigMenu())
        if ((device.Tag & 0xFFFFFF) == id && !device.Versions.empty())
            controller.CreateNewClick(device.Tag, device.Versions.back().Tag);
    EXPECT_NE(controller.ActiveModule(), nullptr);
    EXPECT_TRUE(controller.SaveEepFile(file));
    EXPECT_TRUE(controller.SaveXml(folder / "cfg.xml"));
    controller.UnplugAll();

    std::ifstream in(file, std::ios::binary);
    VConfigByteArray_EEPROMid header;
    EXPECT_TRUE(header.LoadFromFile(in));
    in.seekg(2 + header.HeaderSize);
    std::vector<std::uint8_t> data(header.DataLength);
    in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size()));
    return data;
}

// The program `timeout` started (its one child, once it runs the program),
// or 0.
pid_t ProgramOf(pid_t pid) {
    std::ifstream children("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
    pid_t child = 0;
    children >> child;
    std::string name;
    std::ifstream(("/proc/" + std::to_string(child) + "/comm").c_str()) >> name;
    return child > 0 && name == "qvinit" ? child : 0;
}

struct RunResult {
    int code = -1;  // -1: did not end within the bound, or ended by a signal
    std::string err;
};

class QvinitRun : public ::testing::Test {
protected:
    // The shipped defaults are the machine layer; the user has run the
    // program before.
    QvinitRun() {
        std::filesystem::create_directories(dir / "store/machine");
        std::filesystem::copy_file(std::filesystem::path(QV_TEST_SOURCE_DIR) / "../data/settings.ini",
                                   dir / "store/machine/settings.ini");
        SettingsStore settings(SettingsLocation{dir / "store/user/settings.ini", {}});
        VOrvAppInfo info(&settings);
        info.SetAppName("QV Init");
        info.WriteInteger("Options", "FirstTime", 0);
        // The messages below are the Czech ones; without a choice the start
        // language follows the desktop's.
        info.WriteString("Options\\General", "Language", "\xC8" "esky");  // the name in its code page
    }

    // Starts the program under `timeout`; `during` runs while it runs, with
    // the process id of `timeout`, which passes signals on.
    RunResult Run(const std::vector<std::string>& arguments, std::chrono::seconds bound,
                  const std::function<void(pid_t)>& during = {}) {
        std::vector<std::string> args = {"timeout", "-s", "KILL", std::to_string(bound.count() + 30), QVINIT_BINARY};
        args.insert(args.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);

        std::vector<std::string> env = {"QVINIT_SETTINGS_ROOT=" + (dir / "store").string(),
                                        "HOME=" + (dir / "home").string(), "QT_QPA_PLATFORM=offscreen"};
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            if (entry.starts_with("QVINIT_SETTINGS_ROOT=") || entry.starts_with("HOME=") ||
                entry.starts_with("QT_QPA_PLATFORM="))
                continue;
            env.push_back(entry);
        }
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);

        const std::string errFile = (dir / "stderr.txt").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t pid = 0;
        const int spawned = posix_spawnp(&pid, "timeout", &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(spawned, 0);
        if (spawned != 0) return {};
        if (during) during(pid);

        RunResult result;
        const auto end = std::chrono::steady_clock::now() + bound;
        int status = 0;
        for (;;) {
            const pid_t done = ::waitpid(pid, &status, WNOHANG);
            if (done == pid) {
                if (WIFEXITED(status)) result.code = WEXITSTATUS(status);
                break;
            }
            if (std::chrono::steady_clock::now() > end) {
                // The program first: killed, `timeout` would leave it running.
                if (const pid_t program = ProgramOf(pid)) ::kill(program, SIGKILL);
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        result.err = test::ReadFile(errFile);
        return result;
    }

    test::TempDir dir;
};

// Whether a process has taken `signal` over (its handler is set).
bool Catches(pid_t pid, int signal) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("SigCgt:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1;
    return false;
}

std::unique_ptr<sim::Persona> Device(int generation, std::set<int> wrongSums = {}, std::set<int> commitErrors = {},
                                     std::uint32_t id = kDevice, std::uint16_t version = kVersion) {
    if (generation == 2) return std::make_unique<sim::Gen2Persona>(sim::Gen2Options{.device_id = id, .version = version});
    sim::Gen3DeviceOptions options;
    options.device_id = id;
    options.version = version;
    options.status_interval_ms = 50;
    options.wrong_buffer_sum = std::move(wrongSums);
    options.commit_error = std::move(commitErrors);
    return std::make_unique<sim::Gen3DevicePersona>(options);
}

std::set<int> FirstN(int n) {
    std::set<int> s;
    for (int i = 1; i <= n; ++i) s.insert(i);
    return s;
}

// A write that fits the device's buffer in one piece ends only once the head,
// sent last, is in the device too. The offscreen platform is asked nothing
// it lacks on the way (its notes would stand among the run's messages).
TEST_F(QvinitRun, WritesTheFilesBytesIntoTheDeviceAndEndsWithOne) {
    const std::vector<std::uint8_t> bytes = SaveEmptyConfiguration(dir.path());
    ASSERT_EQ(bytes.size(), 141u);
    const std::pair<const char*, int> cases[] = {{"cfg.xml", 2}, {"cfg.xml", 3}, {"cfg.eep", 3}};
    for (const auto& [name, generation] : cases) {
        SCOPED_TRACE(std::string(name) + " generation " + std::to_string(generation));
        sim::DeviceSimulator device(Device(generation));
        sim::Memory blank;
        blank.fill(0xFF);
        device.SetMemory(blank);
        device.Start();
        const RunResult run =
            Run({"/PORT=" + device.SlavePath(), "/WRITE=" + (dir / name).string()}, std::chrono::seconds(30));
        EXPECT_EQ(run.code, 1) << run.err;
        EXPECT_EQ(run.err.find("This plugin does not support"), std::string::npos) << run.err;
        const sim::Memory memory = device.GetMemory();
        for (std::size_t a = 0; a < bytes.size(); ++a)
            ASSERT_EQ(int{memory[a]}, int{bytes[a]}) << "at " << a << "\n" << run.err;
    }
}

// The shipped settings enable the QV6 with firmware 1.x: its file is
// written as it was saved.
TEST_F(QvinitRun, WritesAQV6Version1File) {
    const std::vector<std::uint8_t> bytes =
        SaveEmptyConfiguration(dir.path(), "A0__D3__02", kQV6Id, RegisterQv6V1Devices);
    ASSERT_EQ(bytes.size(), static_cast<size_t>(kQV6V1EmptyLength));
    sim::DeviceSimulator device(Device(3, {}, {}, kQV6Id, 0x0100));
    sim::Memory blank;
    blank.fill(0xFF);
    device.SetMemory(blank);
    device.Start();
    const RunResult run =
        Run({"/PORT=" + device.SlavePath(), "/WRITE=" + (dir / "cfg.xml").string()}, std::chrono::seconds(30));
    EXPECT_EQ(run.code, 1) << run.err;
    const sim::Memory memory = device.GetMemory();
    for (std::size_t a = 0; a < memory.size(); ++a)
        ASSERT_EQ(int{memory[a]}, a < bytes.size() ? int{bytes[a]} : 0xFF) << "at " << a << "\n" << run.err;
}

// A file of the 8-input variant of the 07/08-D3-02, written unattended to
// its device: an 08-D3-02 V7.0 reports the three identification bytes it
// shares with the 24-input one. Nothing is asked, and the device holds every
// byte of the variant's golden image; the clock is the machine's at the
// write, the zone rules those of the zone the program runs in.
TEST_F(QvinitRun, WritesThe8InputVariantToItsDevice) {
    test::ScopedEnv zone("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
    const std::filesystem::path file = dir / "variant.xml";
    test::WriteFile(file, test::Qv4xVariantGoldenXml());
    const std::vector<std::uint8_t> golden = test::Qv4xVariantGoldenImage();
    for (const int generation : {2, 3}) {
        SCOPED_TRACE(generation);
        sim::DeviceSimulator device(Device(generation, {}, {}, kQV4XId, 0x0700));
        sim::Memory blank;
        blank.fill(0xFF);
        device.SetMemory(blank);
        device.Start();
        const RunResult run =
            Run({"/PORT=" + device.SlavePath(), "/WRITE=" + file.string()}, std::chrono::seconds(30));
        EXPECT_EQ(run.code, 1) << run.err;
        const sim::Memory memory = device.GetMemory();
        for (std::size_t a = 0; a < memory.size(); ++a) {
            if (a >= static_cast<std::size_t>(qv4xClock) && a < static_cast<std::size_t>(qv4xClock) + 7) continue;
            ASSERT_EQ(int{memory[a]}, a < golden.size() ? int{golden[a]} : 0xFF) << "at " << a << "\n" << run.err;
        }
    }
}

// The version-2 devices, enabled by the shipped defaults, take their shipped
// samples: the identification and both checksums check in what the device
// holds, and the sample's texts are there.
TEST_F(QvinitRun, WritesTheVersion2SamplesWithTheirChecksums) {
    struct Case {
        std::uint32_t id;
        const char* sample;
        std::vector<std::uint8_t> identification;  // "bootEEP" from byte 4
        std::size_t emptyLength;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {0xA0D302, "A0-D3-02.xml", {0x02, 0xD3, 0xA0, 0x02, 0x00, 0x00}, 117, {"Sample QV6"}},
        {0xA2D380, "A2-D3-80.xml", {0x80, 0xD3, 0xA2, 0x01, 0x00, 0x00}, 322, {"Sample QVA7", "Tank"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sample);
        sim::Gen3DeviceOptions options;
        options.device_id = c.id;
        options.version = 0x0200;
        options.status_interval_ms = 50;
        sim::DeviceSimulator device(std::make_unique<sim::Gen3DevicePersona>(options));
        sim::Memory blank;
        blank.fill(0xFF);
        device.SetMemory(blank);
        device.Start();
        const std::filesystem::path sample = std::filesystem::path(QV_TEST_SOURCE_DIR) / "../data/samples" / c.sample;
        const RunResult run =
            Run({"/PORT=" + device.SlavePath(), "/WRITE=" + sample.string()}, std::chrono::seconds(30));
        EXPECT_EQ(run.code, 1) << run.err;
        const sim::Memory held = device.GetMemory();
        const std::vector<std::uint8_t> memory(held.begin(), held.end());
        const auto word = [&memory](std::size_t at) { return memory[at] | memory[at + 1] << 8; };
        const auto crc = [&memory](std::size_t from, std::size_t to) { return test::Qv6Crc(memory, from, to); };
        EXPECT_EQ(c.identification, std::vector<std::uint8_t>(memory.begin() + 4, memory.begin() + 10));
        // "bootEEP" from 2 up to "wholeEEP2", whose used length "wholeEEP" follows.
        const std::size_t whole2 = static_cast<std::size_t>(word(0));
        const std::size_t used = static_cast<std::size_t>(word(whole2));
        ASSERT_GT(whole2, 16u);
        ASSERT_GT(used, c.emptyLength);
        ASSERT_LT(used, memory.size());
        EXPECT_EQ(crc(4, whole2), word(2));
        EXPECT_EQ(crc(whole2 + 4, used), word(whole2 + 2));
        const std::string text(memory.begin(), memory.begin() + static_cast<long>(used));
        for (const std::string& t : c.texts) EXPECT_NE(std::string::npos, text.find(t)) << t;
        EXPECT_EQ(0xFF, memory[used]);
    }
}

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
    const RunResult run = Run({"/PORT=" + device.SlavePath(), "/WRITE=" + file.string()}, std::chrono::seconds(30));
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
        const RunResult run = Run({"/PORT=" + device.SlavePath(), "/WRITE=" + file.string()}, std::chrono::seconds(30));
        EXPECT_EQ(run.code, 2) << run.err;
        EXPECT_NE(run.err.find("QV Init: "), std::string::npos) << run.err;
    }

    {
        // A line on which nothing answers: the detection would go on for ever.
        sim::DeviceSimulator device(Device(2));
        device.SetSilent(true);
        device.Start();
        const RunResult run = Run({"/PORT=" + device.SlavePath(), "/WRITE=" + file.string()}, std::chrono::seconds(30));
        EXPECT_EQ(run.code, 2) << run.err;
        EXPECT_NE(run.err.find("žádné zařízení neodpovědělo"), std::string::npos) << run.err;
    }

    // A file that is not there, a port that is not there: nothing is
    // written, and each says why.
    const RunResult missing = Run({"/WRITE=" + (dir / "missing.xml").string()}, std::chrono::seconds(30));
    EXPECT_EQ(missing.code, 2) << missing.err;
    EXPECT_NE(missing.err.find("missing.xml"), std::string::npos) << missing.err;
    // A name that is not ASCII is named as it was given.
    const std::string named = (dir / "jiří.xml").string();
    const RunResult notAscii = Run({"/WRITE=" + named}, std::chrono::seconds(30));
    EXPECT_EQ(notAscii.code, 2) << notAscii.err;
    EXPECT_NE(notAscii.err.find("soubor nelze nahrát: " + named + "\n"), std::string::npos) << notAscii.err;
    const RunResult noPort =
        Run({"/PORT=" + (dir / "no-such-port").string(), "/WRITE=" + file.string()}, std::chrono::seconds(30));
    EXPECT_EQ(noPort.code, 2) << noPort.err;
    EXPECT_NE(noPort.err.find("port nelze otevřít: " + (dir / "no-such-port").string() + " is not there"),
              std::string::npos)
        << noPort.err;
    // The offscreen platform is not asked for what it cannot do.
    for (const RunResult* run : {&missing, &notAscii, &noPort})
        EXPECT_EQ(run->err.find("This plugin does not support"), std::string::npos) << run->err;
}

// The questions of a device that is not the configuration's get their
// refusal: the run ends with 2 and its reason, the device keeps every byte.
TEST_F(QvinitRun, ADeviceOfAnotherKindOrVersionIsRefusedAndKeepsItsMemory) {
    const std::filesystem::path file = dir / "cfg.xml";
    SaveEmptyConfiguration(dir.path());
    struct Case {
        const char* what;
        bool write;  // else /READ=
        std::uint32_t id;
        std::uint16_t version;
        const char* question;
    };
    const Case cases[] = {
        {"/WRITE=, another device", true, 0x01DA03, 0x0108, "Bylo nalezeno jiné zařízení"},
        {"/WRITE=, another major version", true, kDevice, 0x0300, "Bylo nalezeno zařízení jiné verze"},
        {"the file loaded and /READ=, another device", false, 0x01DA03, 0x0108, "Bylo nalezeno jiné zařízení"},
    };
    for (const int generation : {2, 3}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", generation " + std::to_string(generation));
            std::unique_ptr<sim::Persona> persona;
            if (generation == 2) {
                persona = std::make_unique<sim::Gen2Persona>(sim::Gen2Options{.device_id = c.id, .version = c.version});
            } else {
                sim::Gen3DeviceOptions options;
                options.device_id = c.id;
                options.version = c.version;
                options.status_interval_ms = 50;
                persona = std::make_unique<sim::Gen3DevicePersona>(options);
            }
            sim::DeviceSimulator device(std::move(persona));
            const sim::Memory before = sim::RandomMemory(21);
            device.SetMemory(before);
            device.Start();
            const std::string port = "/PORT=" + device.SlavePath();
            const RunResult run = c.write ? Run({port, "/WRITE=" + file.string()}, std::chrono::seconds(30))
                                          : Run({file.string(), port, "/READ=1"}, std::chrono::seconds(30));
            EXPECT_EQ(run.code, 2) << run.err;
            EXPECT_NE(run.err.find(c.question), std::string::npos) << run.err;
            EXPECT_NE(run.err.find("zařízení bylo odmítnuto"), std::string::npos) << run.err;
            EXPECT_EQ(run.err.find("Sanitizer"), std::string::npos) << run.err;
            EXPECT_TRUE(device.GetMemory() == before) << "the device's memory changed\n" << run.err;
        }
    }
}

// Through a GSM data call: the run dials the number of "/PHONE=", writes
// and hangs up as it ends; a busy station ends the run with 2, the box's
// text and the reason.
TEST_F(QvinitRun, WritesThroughAModemCall) {
    const std::vector<std::uint8_t> bytes = SaveEmptyConfiguration(dir.path());
    for (const bool busy : {false, true}) {
        SCOPED_TRACE(busy ? "busy" : "connected");
        sim::GsmModemOptions options;
        options.device = [] { return Device(3); };
        sim::Memory blank;
        blank.fill(0xFF);
        options.deviceMemory = blank;
        if (busy) options.dialFault = sim::DialFault::Busy;
        sim::DeviceSimulator modem(std::make_unique<sim::GsmModemPersona>(options));
        modem.Start();
        const RunResult run = Run({"/PORT=" + modem.SlavePath(), "/PHONE=123", "/WRITE=" + (dir / "cfg.xml").string()},
                                  std::chrono::seconds(60));
        const auto [inCall, dialled, memory] = modem.WithPersona<sim::GsmModemPersona>([](sim::GsmModemPersona& m) {
            return std::make_tuple(m.InCall(), m.DialledNumber(), m.Device() ? m.Device()->memory() : sim::Memory{});
        });
        EXPECT_EQ(dialled, "123");
        EXPECT_FALSE(inCall) << "the run hangs up as it ends";
        if (busy) {
            EXPECT_EQ(run.code, 2) << run.err;
            EXPECT_NE(run.err.find("Volaná stanice má obsazeno."), std::string::npos) << run.err;
            EXPECT_NE(run.err.find("hovor přes modem se nezdařil"), std::string::npos) << run.err;
        } else {
            EXPECT_EQ(run.code, 1) << run.err;
            for (std::size_t a = 0; a < bytes.size(); ++a)
                ASSERT_EQ(int{memory[a]}, int{bytes[a]}) << "at " << a << "\n" << run.err;
        }
        EXPECT_EQ(run.err.find("Sanitizer"), std::string::npos) << run.err;
    }
}

TEST_F(QvinitRun, TerminationDuringTheWriteEndsWithThree) {
    const std::filesystem::path file = dir / "cfg.xml";
    SaveEmptyConfiguration(dir.path());
    sim::DeviceSimulator device(Device(2));
    // Slow enough that the write is still running when the signal comes.
    device.SetBaud(1200);
    device.Start();
    const RunResult run = Run({"/PORT=" + device.SlavePath(), "/WRITE=" + file.string()}, std::chrono::seconds(30),
                              [&](pid_t pid) {
                                  // The first block write has reached the device.
                                  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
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
// within a second.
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
                                      std::chrono::seconds(30));
        EXPECT_EQ(missing.code, 2) << missing.err;
        EXPECT_NE(missing.err.find("soubor nelze nahrát"), std::string::npos) << missing.err;

        {
            const std::unique_ptr<sim::DeviceSimulator> device = qva7();
            device->Start();
            const RunResult written =
                Run({"/PORT=" + device->SlavePath(), "/WRITE=" + sample.string()}, std::chrono::seconds(30));
            EXPECT_EQ(written.code, 1) << written.err;
        }

        const std::unique_ptr<sim::DeviceSimulator> device = qva7();
        device->Start();
        std::chrono::steady_clock::time_point signalled{};
        const RunResult read = Run({sample.string(), "/PORT=" + device->SlavePath(), "/READ=1"},
                                   std::chrono::seconds(30), [&](pid_t pid) {
                                       // Connected, with the frame and its docked pages up.
                                       const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                                       pid_t program = 0;
                                       while (std::chrono::steady_clock::now() < end &&
                                              !((program = ProgramOf(pid)) && Catches(program, w.signal) &&
                                                !device->BytesToDevice().empty()))
                                           std::this_thread::sleep_for(std::chrono::milliseconds(10));
                                       std::this_thread::sleep_for(std::chrono::seconds(1));
                                       signalled = std::chrono::steady_clock::now();
                                       ::kill(pid, w.signal);
                                   });
        const auto took = std::chrono::steady_clock::now() - signalled;
        EXPECT_EQ(read.code, 3) << read.err;
        EXPECT_LT(took, std::chrono::seconds(1)) << read.err;
        EXPECT_NE(read.err.find(w.signal == SIGINT ? "přerušeno: SIGINT" : "přerušeno: SIGTERM"),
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
    const RunResult run = Run({(dir / "missing.xml").string()}, std::chrono::seconds(60), [](pid_t pid) {
        // Once the program has taken the signal over, its start shows the
        // box soon; the signal may come before the box or while it is up.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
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
