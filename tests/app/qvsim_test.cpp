// qvsim, the simulator program: it answers on the linked terminal, keeps its
// memory in the file, changes an input on SIGUSR1 and cleans up on SIGTERM.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/station_store.h"
#include "core/app_info_store.h"
#include "core/hex_text.h"
#include "link/qv7v4.h"
#include "platform/settings_store.h"
#include "tests/sim/sim_frame.h"
#include "tests/test_util.h"

extern char** environ;

namespace qv {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

bool WaitFor(const std::function<bool()>& condition, int ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (!condition()) {
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

class Qvsim {
public:
    explicit Qvsim(std::vector<std::string> args) {
        args.insert(args.begin(), QVSIM_PATH);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        EXPECT_EQ(::posix_spawn(&pid_, QVSIM_PATH, nullptr, nullptr, argv.data(), environ), 0);
    }
    ~Qvsim() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    // The exit status, or -1 when it did not end within `ms`.
    int Wait(int ms) {
        int status = 0;
        const bool ended = WaitFor([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; }, ms);
        if (!ended) return -1;
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    void Signal(int signal) { ::kill(pid_, signal); }

private:
    pid_t pid_ = -1;
};

// The simulator's terminal opened raw; -1 when it cannot be.
int OpenRaw(const fs::path& link) {
    const int fd = ::open(link.c_str(), O_RDWR | O_NOCTTY);
    if (fd < 0) return -1;
    termios raw{};
    if (::tcgetattr(fd, &raw) == 0) {
        ::cfmakeraw(&raw);
        if (::tcsetattr(fd, TCSANOW, &raw) == 0) return fd;
    }
    ::close(fd);
    return -1;
}

// One request and its reply (up to CR) over the raw terminal.
std::string Ask(int fd, const std::string& frame) {
    EXPECT_EQ(::write(fd, frame.data(), frame.size()), static_cast<ssize_t>(frame.size()));
    std::string reply;
    const auto end = Clock::now() + std::chrono::seconds(10);
    while (reply.empty() || reply.back() != '\r') {
        if (Clock::now() > end) break;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        char c;
        if (::read(fd, &c, 1) == 1) reply += c;
    }
    return reply;
}

std::string FileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A generation-4 login over the raw terminal: the device's result (0:
// accepted), or -1 when a reply is missing.
int LogIn(int fd, const std::string& password) {
    sim::Bytes request(34, 0);
    request[0] = 0x74;
    const std::optional<sim::Bytes> challenge = sim::DecodeParamsStrict(Ask(fd, sim::MakeCommandFrame(0x11, request)));
    if (!challenge || challenge->size() < 23) return -1;
    TQvLoginBytes asked{}, answer{};
    std::copy(challenge->begin() + 1, challenge->begin() + 23, asked.begin());
    ComputeLoginAnswer(asked, password, answer);
    sim::Bytes reply = {0x84};
    reply.insert(reply.end(), answer.begin(), answer.end());
    const std::optional<sim::Bytes> result = sim::DecodeParamsStrict(Ask(fd, sim::MakeCommandFrame(0x12, reply)));
    if (!result || result->size() < 3) return -1;
    return (*result)[2];
}

TEST(Qvsim, PlaysTheDeviceOnTheLinkAndKeepsItsMemoryInTheFile) {
    test::TempDir dir;
    const fs::path memory = dir / "device.bin";
    const fs::path link = dir / "tty";
    std::string bytes(2048, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
    std::ofstream(memory, std::ios::binary) << bytes;

    Qvsim sim({"--gen", "2", "--id", "01DA02", "--version", "2.0", "--link", link.string(), "--memory",
               memory.string()});
    ASSERT_TRUE(WaitFor([&] { return fs::is_symlink(link); }, 10000)) << "no link";
    const int fd = OpenRaw(link);
    ASSERT_GE(fd, 0);

    EXPECT_EQ(Ask(fd, sim::MakeCommandFrame(0x01)), sim::MakeCommandFrame(0x81));
    // The memory read back is the file's; a written block reaches the file.
    EXPECT_EQ(Ask(fd, sim::MakeCommandFrame(0x04, {0x10, 0x00})),
              sim::MakeCommandFrame(0x84, sim::Bytes(bytes.begin() + 16, bytes.begin() + 24)));
    EXPECT_EQ(Ask(fd, sim::MakeCommandFrame(0x05, {0x20, 0x00, 1, 2, 3, 4, 5, 6, 7, 8})),
              sim::MakeCommandFrame(0x85));
    ::close(fd);

    sim.Signal(SIGTERM);
    EXPECT_EQ(sim.Wait(10000), 0);
    EXPECT_FALSE(fs::exists(fs::symlink_status(link))) << "the link stays";
    for (int i = 0; i < 8; ++i) bytes[32 + i] = static_cast<char>(i + 1);
    EXPECT_EQ(FileBytes(memory), bytes);
}

// --late-reply makes block replies of generation 2 late: every Nth, or with
// once: only the Nth; the replies after a late one keep their order.
TEST(Qvsim, SendsTheChosenBlockRepliesLate) {
    test::TempDir dir;
    const fs::path link = dir / "tty";
    struct Case {
        const char* option;
        std::vector<bool> late;  // of the first four block reads
    };
    const Case cases[] = {
        {"once:2:1500", {false, true, false, false}},
        {"2:1500", {false, true, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        Qvsim sim({"--gen", "2", "--link", link.string(), "--late-reply", c.option});
        ASSERT_TRUE(WaitFor([&] { return fs::is_symlink(link); }, 10000)) << "no link";
        const int fd = OpenRaw(link);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(Ask(fd, sim::MakeCommandFrame(0x01)), sim::MakeCommandFrame(0x81));
        for (std::size_t i = 0; i < c.late.size(); ++i) {
            const auto asked = Clock::now();
            EXPECT_EQ(Ask(fd, sim::MakeCommandFrame(0x04, {static_cast<std::uint8_t>(8 * i), 0x00})),
                      sim::MakeCommandFrame(0x84, sim::Bytes(8, 0xFF)));
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - asked).count();
            if (c.late[i])
                EXPECT_GE(ms, 1500) << "read " << i;
            else
                EXPECT_LT(ms, 1000) << "read " << i;
        }
        ::close(fd);
        sim.Signal(SIGTERM);
        EXPECT_EQ(sim.Wait(10000), 0);
    }
    for (const char* wrong : {"once:0", "once:", "2:x", "3:61000"}) {
        Qvsim refused({"--gen", "2", "--link", link.string(), "--late-reply", wrong});
        EXPECT_EQ(refused.Wait(10000), 2) << wrong;
    }
}

// What comes on `fd` until `expected` bytes are there (or a generous
// deadline passes), and then a little more: an unexpected further reply
// comes right behind the rest and shows as a difference.
std::string ReadReplies(int fd, std::size_t expected) {
    std::string all;
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    int quiet_polls = 0;
    while (Clock::now() < deadline && quiet_polls < 5) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) {
            if (all.size() >= expected) ++quiet_polls;
            continue;
        }
        char buffer[256];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) all.append(buffer, static_cast<std::size_t>(n));
    }
    return all;
}

// Sends `requests` to the device `sim` plays on `link`, and stops it: what
// the device sent back, which should be `expected`.
std::string Exchange(Qvsim& sim, const fs::path& link, const std::string& requests, const std::string& expected) {
    if (!WaitFor([&] { return fs::is_symlink(link); }, 10000)) {
        ADD_FAILURE() << "no link";
        return {};
    }
    const int fd = OpenRaw(link);
    if (fd < 0) {
        ADD_FAILURE() << "cannot open " << link;
        return {};
    }
    EXPECT_EQ(::write(fd, requests.data(), requests.size()), static_cast<ssize_t>(requests.size()));
    const std::string replies = ReadReplies(fd, expected.size());
    ::close(fd);
    sim.Signal(SIGTERM);
    EXPECT_EQ(sim.Wait(10000), 0);
    return replies;
}

// --lost-reply and --double-reply: the chosen block replies never come, or
// come twice, the copy right behind; with --all-replies every reply counts,
// Hello's too. Replies keep their order, so the bytes the device sends for
// a row of requests show each one's fate.
TEST(Qvsim, LosesOrDoublesTheChosenReplies) {
    test::TempDir dir;
    const fs::path link = dir / "tty";
    struct Case {
        std::vector<std::string> options;
        std::vector<int> copies;  // of the replies to Hello and to four block reads
    };
    const Case cases[] = {
        {{"--lost-reply", "2"}, {1, 1, 0, 1, 0}},
        {{"--double-reply", "once:3"}, {1, 1, 1, 2, 1}},
        {{"--lost-reply", "2", "--all-replies"}, {1, 0, 1, 0, 1}},
    };
    for (const Case& c : cases) {
        std::string what;
        for (const std::string& o : c.options) what += o + " ";
        SCOPED_TRACE(what);
        std::vector<std::string> args = {"--gen", "2", "--link", link.string()};
        args.insert(args.end(), c.options.begin(), c.options.end());
        Qvsim sim(args);
        std::string requests = sim::MakeCommandFrame(0x01);
        std::string expected;
        for (int i = 0; i < c.copies[0]; ++i) expected += sim::MakeCommandFrame(0x81);
        for (int b = 0; b < 4; ++b) {
            requests += sim::MakeCommandFrame(0x04, {static_cast<std::uint8_t>(8 * b), 0x00});
            for (int i = 0; i < c.copies[b + 1]; ++i) expected += sim::MakeCommandFrame(0x84, sim::Bytes(8, 0xFF));
        }
        EXPECT_EQ(sim::Printable(Exchange(sim, link, requests, expected)), sim::Printable(expected));
    }
    // Only a generation-2 device on its own line has these faults.
    for (const std::vector<std::string>& wrong : {std::vector<std::string>{"--gen", "3", "--lost-reply", "2"},
                                                 {"--gen", "2", "--double-reply", "2:100"},
                                                 {"--gen", "4", "--all-replies"}}) {
        std::vector<std::string> args = wrong;
        args.insert(args.end(), {"--link", link.string()});
        Qvsim refused(args);
        EXPECT_EQ(refused.Wait(10000), 2) << wrong[2];
    }
}

// --silent on generation 2: the detection's Hello (and its GetParameters) is
// answered, and nothing from the next Hello on: a device that falls silent
// after the detection.
TEST(Qvsim, AGeneration2DeviceFallsSilentAfterTheDetection) {
    test::TempDir dir;
    const fs::path link = dir / "tty";
    Qvsim sim({"--gen", "2", "--link", link.string(), "--silent"});
    const std::string requests = sim::MakeCommandFrame(0x01) + sim::MakeCommandFrame(0x03) +
                                 sim::MakeCommandFrame(0x01) + sim::MakeCommandFrame(0x02);
    const std::string expected = sim::MakeCommandFrame(0x81) + sim::MakeCommandFrame(0x83, {0x04, 0x02});
    EXPECT_EQ(sim::Printable(Exchange(sim, link, requests, expected)), sim::Printable(expected));
}

TEST(Qvsim, PlaysTheDeviceBehindAGsmModem) {
    test::TempDir dir;
    const fs::path memory = dir / "device.bin";
    const fs::path link = dir / "tty";
    Qvsim sim({"--modem", "--gen", "3", "--id", "01DA02", "--version", "2.0", "--link", link.string(), "--memory",
               memory.string()});
    ASSERT_TRUE(WaitFor([&] { return fs::is_symlink(link); }, 10000)) << "no link";
    // An independent AT client dials it, exchanges a device frame, escapes
    // and hangs up.
    int status = -1;
    const std::string out = test::RunTool("timeout 60 /usr/bin/perl " QV_TEST_DATA_DIR "/modem/gsm_client.pl " +
                                              link.string() + " " + (dir / "client.log").string() + " call 2>&1",
                                          &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out.substr(0, out.find("\nescape ") + 1),
              "connect ok\ndial 1 CONNECT 9600\nframe " + BinToHex(sim::MakeFrame("\x87" "30")) + "\n");
    // The device's status frames may come before the escape's OK.
    const std::string end = "OK\nhangup OK\n";
    EXPECT_EQ(out.substr(out.size() - std::min(out.size(), end.size())), end) << out;
    sim.Signal(SIGTERM);
    EXPECT_EQ(sim.Wait(10000), 0);
    // A missing file is an erased memory, written at the end.
    EXPECT_EQ(FileBytes(memory), std::string(2048, '\xFF'));

    Qvsim wrong({"--modem", "--call-fault", "late"});
    EXPECT_EQ(wrong.Wait(10000), 2);
}

// A generation-4 device asks for the password a new station of the program
// starts with, unless told otherwise: a first connection logs in.
TEST(Qvsim, AGeneration4DeviceTakesThePasswordOfANewStation) {
    test::TempDir dir;
    SettingsStore store(SettingsLocation{dir / "user.ini", dir / "machine.ini"});
    VOrvAppInfo info(&store);
    info.SetAppName("QV Init");
    const std::string password = DefaultStationPassword(info);
    struct Case {
        const char* what;
        std::vector<std::string> options;
        bool accepted;
    };
    const Case cases[] = {
        {"by default", {}, true},
        {"another password given", {"--password", password + "0"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path link = dir / "tty";
        std::vector<std::string> args = {"--gen", "4", "--link", link.string()};
        args.insert(args.end(), c.options.begin(), c.options.end());
        Qvsim sim(args);
        ASSERT_TRUE(WaitFor([&] { return fs::is_symlink(link); }, 10000)) << "no link";
        const int fd = OpenRaw(link);
        ASSERT_GE(fd, 0);

        const int result = LogIn(fd, password);
        ASSERT_GE(result, 0);
        EXPECT_EQ(result == 0, c.accepted) << result;
        ::close(fd);
        sim.Signal(SIGTERM);
        EXPECT_EQ(sim.Wait(10000), 0);
    }
}

// SIGUSR1 changes the device's first input, which its next poll reports:
// on, then off again.
TEST(Qvsim, SigUsr1ChangesTheFirstInput) {
    test::TempDir dir;
    const fs::path link = dir / "tty";
    Qvsim sim({"--gen", "4", "--link", link.string(), "--password", "Heslo1"});
    ASSERT_TRUE(WaitFor([&] { return fs::is_symlink(link); }, 10000)) << "no link";
    const int fd = OpenRaw(link);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(LogIn(fd, "Heslo1"), 0);
    // PollValues: tag, group 1, index 0, count 1; the reply's last byte is the input.
    auto input = [&] {
        const std::optional<sim::Bytes> reply =
            sim::DecodeParamsStrict(Ask(fd, sim::MakeCommandFrame(0x0A, {0x50, 1, 0, 1})));
        return reply && reply->size() == 4 ? (*reply)[3] : -1;
    };
    EXPECT_EQ(input(), 0);
    for (const int expected : {1, 0}) {
        sim.Signal(SIGUSR1);
        EXPECT_TRUE(WaitFor([&] { return input() == expected; }, 5000)) << expected;
    }
    ::close(fd);
    sim.Signal(SIGTERM);
    EXPECT_EQ(sim.Wait(10000), 0);
}

TEST(Qvsim, RefusesAMemoryFileOfAnotherSizeAndAnOccupiedPath) {
    test::TempDir dir;
    std::ofstream(dir / "short.bin", std::ios::binary) << "abc";
    Qvsim shortFile({"--link", (dir / "tty").string(), "--memory", (dir / "short.bin").string()});
    EXPECT_EQ(shortFile.Wait(10000), 1);
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "tty")));

    std::ofstream(dir / "file") << "mine";
    Qvsim occupied({"--link", (dir / "file").string()});
    EXPECT_EQ(occupied.Wait(10000), 1);
    EXPECT_EQ(FileBytes(dir / "file"), "mine");

    Qvsim wrong({"--gen", "7"});
    EXPECT_EQ(wrong.Wait(10000), 2);
}

}  // namespace
}  // namespace qv
