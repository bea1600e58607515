// A byte stream over a file descriptor that it opens itself and owns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

#include <fcntl.h>
#include <sys/types.h>

namespace qv {

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class TOrvFileStream {
public:
    // Opens `file_name` with exactly these open(2) flags (access mode and
    // creation flags such as O_CREAT | O_TRUNC) and, for a created file, this
    // mode; close-on-exec is always added. Throws EQvError
    // "Cannot create file <name>" when the file cannot be opened.
    TOrvFileStream(const std::filesystem::path& file_name, int flags, mode_t mode = 0666);
    // The same with read and write access.
    static TOrvFileStream CreateReadWrite(const std::filesystem::path& file_name, int flags,
                                          mode_t mode = 0666);

    ~TOrvFileStream();
    TOrvFileStream(TOrvFileStream&& other) noexcept;
    TOrvFileStream& operator=(TOrvFileStream&& other) noexcept;
    TOrvFileStream(const TOrvFileStream&) = delete;
    TOrvFileStream& operator=(const TOrvFileStream&) = delete;

    // Reads up to `count` bytes; fewer only at the end of the file. Throws
    // EQvError on a read error.
    std::size_t Read(void* buffer, std::size_t count);
    // Writes all `count` bytes or throws EQvError.
    void Write(const void* buffer, std::size_t count);
    // The new position from the start of the file; throws EQvError on failure.
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin);
    std::int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
    std::int64_t Size() const;

    int Handle() const { return fd_; }

private:
    explicit TOrvFileStream(int fd) : fd_(fd) {}
    int fd_ = -1;
};

}  // namespace qv
