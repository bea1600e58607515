// Opens a saved report with the desktop's program for it: "xdg-open" with the
// file's absolute path as its one argument, started without a shell, so that
// no character of the name is ever interpreted.
#pragma once

#include <filesystem>
#include <vector>

#include <sys/types.h>

namespace qv {

class TReportOpener {
public:
    TReportOpener() = default;
    // Collects the openers that have ended; one still running is left to the
    // system when the program ends.
    ~TReportOpener();
    TReportOpener(const TReportOpener&) = delete;
    TReportOpener& operator=(const TReportOpener&) = delete;

    // False when the opener could not be started.
    bool Open(const std::filesystem::path& file);
    // Collects the exit status of the openers that have ended.
    void Reap();

private:
    std::vector<pid_t> children_;
};

}  // namespace qv
