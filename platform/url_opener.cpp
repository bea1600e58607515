#include "platform/url_opener.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <thread>
#include <vector>

extern char** environ;

namespace qv {

namespace {

// How long the question to xdg-mime may take before it counts as "no".
constexpr int kQueryMs = 5000;

bool HasControlCharacter(const std::string& s) {
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7F) return true;
    return false;
}

// File actions of a child: its input from /dev/null, its output to Out
// (-1: inherited), its errors to /dev/null.
class TFileActions {
public:
    explicit TFileActions(int Out) {
        posix_spawn_file_actions_init(&actions_);
        posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        if (Out >= 0) posix_spawn_file_actions_adddup2(&actions_, Out, STDOUT_FILENO);
        if (Out >= 0) posix_spawn_file_actions_addopen(&actions_, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    ~TFileActions() { posix_spawn_file_actions_destroy(&actions_); }
    TFileActions(const TFileActions&) = delete;
    TFileActions& operator=(const TFileActions&) = delete;
    const posix_spawn_file_actions_t* Get() const { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

int Spawn(pid_t& Pid, const std::vector<std::string>& Args, int Out) {
    std::vector<char*> argv;
    for (const std::string& a : Args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const TFileActions actions(Out);
    return posix_spawnp(&Pid, argv[0], actions.Get(), nullptr, argv.data(), environ);
}

// Whether the child ended in failure: an exit status other than 0 (xdg-open:
// 3 no program for the target, 4 the program failed). Ended by a signal, it
// was stopped rather than failed.
bool Reap(pid_t Pid) {
    int status = 0;
    int waited;
    while ((waited = ::waitpid(Pid, &status, 0)) < 0 && errno == EINTR) {
    }
    return waited == Pid && WIFEXITED(status) && WEXITSTATUS(status) != 0;
}

// The standard output of a short query, or nothing when it fails, times out
// or ends with an error.
bool Query(const std::vector<std::string>& Args, std::string& Output) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    pid_t pid = 0;
    const int spawned = Spawn(pid, Args, fds[1]);
    ::close(fds[1]);
    if (spawned != 0) {
        ::close(fds[0]);
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kQueryMs);
    bool ended = false;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{fds[0], POLLIN, 0};
        const int n = ::poll(&p, 1, static_cast<int>(left.count()));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        char buf[512];
        const ssize_t got = ::read(fds[0], buf, sizeof buf);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            ended = true;
            break;
        }
        if (Output.size() < 4096) Output.append(buf, static_cast<std::size_t>(got));
    }
    ::close(fds[0]);
    if (!ended) ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

std::string FindOnPath(const std::string& Name) {
    const char* path = std::getenv("PATH");
    if (!path || Name.empty() || Name.find('/') != std::string::npos) return {};
    for (std::string_view dirs = path;;) {
        const std::size_t colon = dirs.find(':');
        const std::string_view dir = dirs.substr(0, colon);
        // An empty entry is the current folder.
        std::string candidate(dir.empty() ? std::string_view(".") : dir);
        candidate += '/';
        candidate += Name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        if (colon == std::string_view::npos) return {};
        dirs.remove_prefix(colon + 1);
    }
}

bool TXdgUrlOpener::SchemeAvailable(const std::string& Scheme) {
    if (const auto known = schemes_.find(Scheme); known != schemes_.end()) return known->second;
    bool available = !Scheme.empty() && !FindOnPath("xdg-open").empty();
    for (char c : Scheme)
        available = available && ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.');
    if (available) {
        std::string handler;
        available = Query({"xdg-mime", "query", "default", "x-scheme-handler/" + Scheme}, handler) &&
                    handler.find_first_not_of(" \t\r\n") != std::string::npos;
    }
    schemes_.emplace(Scheme, available);
    return available;
}

bool TXdgUrlOpener::Open(const std::string& Target, std::string& Error) { return OpenWatched(Target, Error, {}); }

bool TXdgUrlOpener::OpenWatched(const std::string& Target, std::string& Error, TOpenEnded Ended) {
    // One argument that cannot be taken for an option or hide a second line.
    if (Target.empty() || Target[0] == '-' || HasControlCharacter(Target)) {
        Error = "The address cannot be opened: it is empty or holds characters an address may not hold.";
        return false;
    }
    pid_t pid = 0;
    const int error = Spawn(pid, {"xdg-open", Target}, -1);
    if (error != 0) {
        Error = "Cannot start xdg-open to open " + Target + ": " + std::strerror(error) + ".";
        if (error == ENOENT) Error += " Install the package xdg-utils.";
        return false;
    }
    // xdg-open may wait for the program it starts; only this thread waits.
    std::thread([pid, ended = std::move(Ended)] {
        const bool failed = Reap(pid);
        if (ended) ended(failed);
    }).detach();
    return true;
}

}  // namespace qv
