// The terminal's optional log file: everything the output shows, appended,
// and cut back to its newest part when it grows too long. The link traffic
// may carry what nobody else should read, so the file is the user's alone.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

class TTerminalLog {
public:
    TTerminalLog() = default;
    ~TTerminalLog() { Close(); }
    TTerminalLog(const TTerminalLog&) = delete;
    TTerminalLog& operator=(const TTerminalLog&) = delete;

    // Closes the file in use and opens the one at `path`, created with mode
    // 0600 when missing, never through a symbolic link, not inherited by
    // child programs and held exclusively; writes CR LF CR LF at its end as a
    // separator. False when it cannot be opened: nothing is written then.
    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }

    // Appends `bytes`; when the file is then longer than `maxLength`, its
    // last (maxLength div 10) x 9 bytes become the whole file.
    void Append(std::string_view bytes, std::int64_t maxLength);

private:
    int fd_ = -1;
};

}  // namespace qv
