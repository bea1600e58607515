/*
 * Wraps POSIX descriptor calls so that every failure becomes an EQvError, mostly with the system's
 * text for errno. The descriptor is opened during construction, handed over on a move with -1 left
 * behind, and closed only by the object still holding a non-negative value.
 */
#include "core/file_stream.h"

#include <cerrno>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

#include "core/diagnostics.h"
#include "core/error.h"

namespace qv {

namespace {

[[noreturn]] void ThrowIoError(const char* what, int err) {
    throw EQvError(std::string(what) + ": " + SystemErrorText(static_cast<std::uint32_t>(err)));
}

int OpenOrThrow(const std::filesystem::path& file_name, int flags, mode_t mode) {
    int fd;
    do {
        // The open is retried while a signal interrupts it; any other failure ends the loop.
        fd = ::open(file_name.c_str(), flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int err = errno;
        // errno is copied first so that TouchValue exposes it to a debugger; the thrown message
        // names only the file.
        TouchValue(&err);
        throw EQvError("Cannot create file " + file_name.string());
    }
    return fd;
}

}  // namespace

TOrvFileStream::TOrvFileStream(const std::filesystem::path& file_name, int flags, mode_t mode)
    : fd_(OpenOrThrow(file_name, flags, mode)) {}

TOrvFileStream TOrvFileStream::CreateReadWrite(const std::filesystem::path& file_name, int flags,
                                               mode_t mode) {
    // The caller's access bits are replaced, so O_RDONLY or O_WRONLY become O_RDWR, while creation
    // flags such as O_CREAT pass through.
    return TOrvFileStream(OpenOrThrow(file_name, (flags & ~O_ACCMODE) | O_RDWR, mode));
}

TOrvFileStream::~TOrvFileStream() {
    if (fd_ >= 0) ::close(fd_);
}

TOrvFileStream::TOrvFileStream(TOrvFileStream&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)) {}

TOrvFileStream& TOrvFileStream::operator=(TOrvFileStream&& other) noexcept {
    if (this != &other) {
        // The descriptor already held is closed before the other one is taken; the self-check
        // keeps a self-move from closing its own descriptor.
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

std::size_t TOrvFileStream::Read(void* buffer, std::size_t count) {
    auto* p = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(fd_, p + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            ThrowIoError("Read error", errno);
        }
        // A read of 0 bytes is end of file, so the loop stops and the result may fall short of
        // count.
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

void TOrvFileStream::Write(const void* buffer, std::size_t count) {
    const auto* p = static_cast<const char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(fd_, p + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            ThrowIoError("Write error", errno);
        }
        if (n == 0) ThrowIoError("Write error", EIO);  // no progress: never spin
        done += static_cast<std::size_t>(n);
    }
}

std::int64_t TOrvFileStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    const int whence = origin == TSeekOrigin::soBeginning ? SEEK_SET
                       : origin == TSeekOrigin::soCurrent ? SEEK_CUR
                                                          : SEEK_END;
    const off_t pos = ::lseek(fd_, static_cast<off_t>(offset), whence);
    if (pos < 0) ThrowIoError("Seek error", errno);
    return pos;
}

std::int64_t TOrvFileStream::Size() const {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) ThrowIoError("Cannot read file size", errno);
    return st.st_size;
}

}  // namespace qv
