// The real program run unattended, as the tests of its runs start it:
// under `timeout`, with a scratch settings store and on the offscreen
// platform, against the device simulator of the test's process; and what
// those tests share (configurations saved, devices played, signals).
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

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
#include "tests/devices/basic/golden_communicators.h"
#include "tests/devices/qv6/qv6v2_fixtures.h"
#include "tests/link/script_link.h"
#include "tests/sim/device_simulator.h"
#include "tests/sim/sim_gen2.h"
#include "tests/sim/sim_gen3_device.h"
#include "tests/sim/sim_gsm_modem.h"
#include "tests/test_util.h"

extern char** environ;

#ifdef QVINIT_BINARY

namespace qv::test {

inline constexpr std::uint32_t kDevice = 0x01DA02;
inline constexpr std::uint16_t kVersion = 0x0200;

// How long a run may take before it counts as hung, and how long a test
// waits for what a run does: far beyond a run on a machine with every core
// busy.
inline constexpr std::chrono::seconds kRunBound{120};

// The empty 01-DA-02 configuration (or that of the device `id` of module
// `className`, registered by `registerModules`) saved as an XML file and as
// a memory dump (cfg.xml, cfg.eep in `folder`); its data bytes.
inline std::vector<std::uint8_t> SaveEmptyConfiguration(const std::filesystem::path& folder,
                                                        const char* className = "01DA0_123_01",
                                                        std::uint32_t id = kDevice,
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
inline pid_t ProgramOf(pid_t pid) {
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
inline bool Catches(pid_t pid, int signal) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("SigCgt:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1;
    return false;
}

inline std::unique_ptr<sim::Persona> Device(int generation, std::set<int> wrongSums = {},
                                            std::set<int> commitErrors = {}, std::uint32_t id = kDevice,
                                            std::uint16_t version = kVersion) {
    if (generation == 2) return std::make_unique<sim::Gen2Persona>(sim::Gen2Options{.device_id = id, .version = version});
    sim::Gen3DeviceOptions options;
    options.device_id = id;
    options.version = version;
    options.status_interval_ms = 50;
    options.wrong_buffer_sum = std::move(wrongSums);
    options.commit_error = std::move(commitErrors);
    return std::make_unique<sim::Gen3DevicePersona>(options);
}

inline std::set<int> FirstN(int n) {
    std::set<int> s;
    for (int i = 1; i <= n; ++i) s.insert(i);
    return s;
}

}  // namespace qv::test

#endif  // QVINIT_BINARY
