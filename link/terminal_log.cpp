/*
 * Keeps a log file that only this process may hold and that trims itself to its newest bytes. Open
 * takes an exclusive, non-blocking lock and writes a separator. Append writes at the end that
 * fstat reports; when a length limit is given and exceeded, it copies the tail of the file to the
 * front and truncates the rest. Close releases the descriptor and with it the lock, and the
 * destructor calls Close.
 */
#include "link/terminal_log.h"

#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv {

namespace {

// pread or pwrite until all `size` bytes are done.
template <typename Buffer, typename Io>
bool AllAt(Io io, int fd, Buffer* data, std::size_t size, off_t offset) {
    // Loops because pread and pwrite may move fewer bytes than asked. A call interrupted by a
    // signal is retried. An error, or a transfer of zero bytes (end of file for pread), gives
    // false.
    while (size > 0) {
        const ssize_t n = io(fd, data, size, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
        offset += n;
    }
    return true;
}

bool WriteAt(int fd, const char* data, std::size_t size, off_t offset) { return AllAt(::pwrite, fd, data, size, offset); }
bool ReadAt(int fd, char* data, std::size_t size, off_t offset) { return AllAt(::pread, fd, data, size, offset); }

off_t FileSize(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 ? st.st_size : -1;
}

}  // namespace

bool TTerminalLog::Open(const std::string& path) {
    Close();
    if (path.empty()) return false;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // LOCK_NB makes a second holder fail at once instead of blocking, so two instances never write
    // into one log.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    // A maxLength of -1 skips trimming, so the separator is written even when the file is already
    // over any limit.
    Append("\r\n\r\n", -1);
    return true;
}

void TTerminalLog::Close() {
    if (fd_ < 0) return;
    ::close(fd_);  // also gives up the lock
    fd_ = -1;
}

void TTerminalLog::Append(std::string_view bytes, std::int64_t maxLength) {
    if (fd_ < 0) return;
    const off_t end = FileSize(fd_);
    if (end < 0 || !WriteAt(fd_, bytes.data(), bytes.size(), end)) return;
    if (maxLength < 0) return;
    const off_t size = end + static_cast<off_t>(bytes.size());
    if (size <= maxLength) return;
    // Division comes first. For example, maxLength 1000 keeps 900 bytes, so a file that reached
    // 1040 bytes has bytes 140 to 1039 copied to offset 0 and is cut to 900. maxLength 15 keeps 9.
    const auto keep = static_cast<std::size_t>(maxLength / 10 * 9);
    std::vector<char> tail(keep);
    if (!ReadAt(fd_, tail.data(), keep, size - static_cast<off_t>(keep))) return;
    if (!WriteAt(fd_, tail.data(), keep, 0)) return;
    [[maybe_unused]] const int cut = ::ftruncate(fd_, static_cast<off_t>(keep));
}

}  // namespace qv
