// The program itself, offscreen with a scratch settings store: the time from
// exec to its first main tick and from SIGTERM (which closes it as its close
// button does) to its end (medians of 5 starts), and the processor time it
// takes while it runs idle, with no port open, for 10 s.
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_util.h"
#include "core/app_info_store.h"
#include "platform/settings_store.h"

extern char** environ;

#ifdef QVINIT_BINARY

namespace {

namespace fs = std::filesystem;

struct Program {
    pid_t pid = -1;
    int err = -1;  // read end of its standard error
};

Program Start(const fs::path& scratch) {
    std::vector<std::string> env = {"QVINIT_SETTINGS_ROOT=" + (scratch / "store").string(),
                                    "HOME=" + (scratch / "home").string(), "QT_QPA_PLATFORM=offscreen",
                                    "QVINIT_REPORT_FIRST_TICK=1"};
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (!entry.starts_with("QVINIT_") && !entry.starts_with("HOME=") && !entry.starts_with("QT_QPA_PLATFORM="))
            env.push_back(entry);
    }
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string binary = QVINIT_BINARY;
    char* argv[] = {binary.data(), nullptr};

    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    Program program;
    if (posix_spawn(&program.pid, binary.c_str(), &actions, nullptr, argv, envp.data()) != 0) program.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    program.err = pipeFds[0];
    return program;
}

// Waits (at most 20 s) for the first tick's line.
bool WaitFirstTick(const Program& program) {
    std::string seen;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
        pollfd p{program.err, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        char buffer[512];
        const ssize_t got = ::read(program.err, buffer, sizeof buffer);
        if (got <= 0) return false;
        seen.append(buffer, static_cast<std::size_t>(got));
        if (seen.find("first tick") != std::string::npos) return true;
    }
    return false;
}

// Closes the program with SIGTERM; the milliseconds until it ended, -1
// when it had to be killed (or never ran).
double Stop(Program& program) {
    double took = -1;
    if (program.pid > 0) {
        const double t0 = qv::bench::NowMs();
        ::kill(program.pid, SIGTERM);
        int status = 0;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            if (::waitpid(program.pid, &status, WNOHANG) != 0) {
                took = qv::bench::NowMs() - t0;
                break;
            }
            if (std::chrono::steady_clock::now() > end) {
                ::kill(program.pid, SIGKILL);
                ::waitpid(program.pid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    if (program.err >= 0) ::close(program.err);
    program = {};
    return took;
}

// User and system time of a process, in clock ticks.
long CpuTicks(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    long utime = 0, stime = 0;
    // Fields 3 to 15 of the stat line; utime and stime are 14 and 15.
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::stol(field);
        if (i == 15) stime = std::stol(field);
    }
    return utime + stime;
}

}  // namespace

int main() {
    const fs::path scratch = fs::temp_directory_path() / ("qvinit-bench-" + std::to_string(::getpid()));
    fs::create_directories(scratch / "store/user");
    fs::create_directories(scratch / "home");
    {
        qv::SettingsStore settings(qv::SettingsLocation{scratch / "store/user/settings.ini", {}});
        qv::VOrvAppInfo info(&settings);
        info.SetAppName("QV Init");
        info.WriteInteger("Options", "FirstTime", 0);
    }

    std::vector<double> starts, closes;
    for (int i = 0; i < 5; ++i) {
        const double t0 = qv::bench::NowMs();
        Program program = Start(scratch);
        const bool ticked = program.pid > 0 && WaitFirstTick(program);
        if (ticked) starts.push_back(qv::bench::NowMs() - t0);
        const double closed = Stop(program);
        if (ticked && closed >= 0) closes.push_back(closed);
    }
    const auto median = [](std::vector<double>& values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    if (!starts.empty()) qv::bench::Report("startup_first_tick_ms", median(starts), "ms");
    if (!closes.empty()) qv::bench::Report("close_to_exit_ms", median(closes), "ms");

    Program program = Start(scratch);
    if (program.pid > 0 && WaitFirstTick(program)) {
        // Let the start-up's own work settle first.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const long before = CpuTicks(program.pid);
        const double t0 = qv::bench::NowMs();
        std::this_thread::sleep_for(std::chrono::seconds(10));
        const long after = CpuTicks(program.pid);
        const double seconds = (qv::bench::NowMs() - t0) / 1000.0;
        const double percent = 100.0 * static_cast<double>(after - before) / static_cast<double>(::sysconf(_SC_CLK_TCK)) / seconds;
        qv::bench::Report("idle_cpu_percent", percent, "%");
    }
    Stop(program);
    fs::remove_all(scratch);
}

#else

int main() {}

#endif
