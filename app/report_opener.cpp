/*
 * Opens reports with xdg-open as child processes and keeps their pids. Children that have ended
 * are collected at each later open and at destruction, so they do not stay as zombies.
 */
#include "app/report_opener.h"

#include <algorithm>
#include <string>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace qv {

TReportOpener::~TReportOpener() { Reap(); }

bool TReportOpener::Open(const std::filesystem::path& file) {
    Reap();
    std::error_code ec;
    std::string path = std::filesystem::absolute(file, ec).string();
    if (ec) return false;
    std::string program = "xdg-open";
    char* argv[] = {program.data(), path.data(), nullptr};
    pid_t pid = 0;
    if (::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
    children_.push_back(pid);
    return true;
}

void TReportOpener::Reap() {
    children_.erase(std::remove_if(children_.begin(), children_.end(),
                                   [](pid_t pid) {
                                       int status = 0;
                                       // With WNOHANG, waitpid gives 0 while the child still runs,
                                       // so its pid stays listed. A returned pid (collected) or -1
                                       // (unknown child) drops it.
                                       return ::waitpid(pid, &status, WNOHANG) != 0;
                                   }),
                    children_.end());
}

}  // namespace qv
