/*
 * Replaces a file in one step: the new contents go into a temporary file beside it, which is then
 * renamed over the target, so readers see either the old file or the whole new one. Open creates
 * the temporary file and copies the target's mode onto it. Write appends to it. Commit flushes it
 * to disk, renames it and syncs the directory. Any failure, Discard or the destructor closes and
 * unlinks the temporary file, and failedStep_ records which step failed. KeepDamagedCopy
 * separately hard-links a file to a numbered ".damaged" name.
 */
#include "platform/atomic_file.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv {

namespace {

// A name beside the target that no other writer picks at the same moment;
// O_EXCL settles the rare clash.
std::string TempName(const std::filesystem::path& target, const std::string& prefix) {
    // The process id keeps names apart across processes, and the counter keeps them apart between
    // calls within this process.
    static std::atomic<unsigned> counter{0};
    const unsigned long value = (static_cast<unsigned long>(::getpid()) << 20) ^
                                (counter.fetch_add(1) * 2654435761u) ^
                                static_cast<unsigned long>(::time(nullptr));
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "%lx", value);
    std::filesystem::path dir = target.parent_path();
    if (dir.empty()) dir = ".";
    std::string name = prefix;
    // With no prefix, a target "cfg.json" gets a hidden name such as ".cfg.json.tmp-1a2b3c".
    if (name.empty()) {
        name.assign(1, '.');
        name += target.filename().string();
        name += ".tmp-";
    }
    name += suffix;
    return (dir / name).string();
}

}  // namespace

AtomicFileWriter::AtomicFileWriter(std::filesystem::path target, std::string tempPrefix)
    : target_(std::move(target)), tempPrefix_(std::move(tempPrefix)) {}

AtomicFileWriter::~AtomicFileWriter() { Discard(); }

void AtomicFileWriter::Discard() {
    // The close and unlink calls below must not overwrite the errno that the failed step left for
    // the caller.
    const int err = errno;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
    errno = err;
}

bool AtomicFileWriter::Fail(TStep step) {
    failedStep_ = step;
    Discard();
    return false;
}

bool AtomicFileWriter::Open() {
    Discard();
    failed_ = false;
    failedStep_ = TStep::None;
    // Renaming over a link would put a plain file in its place and cut it off
    // from the file the user keeps elsewhere.
    path_ = target_;
    std::error_code ec;
    // If canonical fails, ec is set and path_ stays the link itself.
    if (std::filesystem::is_symlink(target_, ec)) {
        std::filesystem::path real = std::filesystem::canonical(target_, ec);
        if (!ec) path_ = std::move(real);
    }
    // Only EEXIST, a name clash, tries another name; any other open error stops at once.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = TempName(path_, tempPrefix_);
        // The umask applies to the mode given here, as for any new file.
        fd_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd_ >= 0) {
            temp_ = std::move(name);
            struct stat st {};
            // stat follows a link, so the real file's permission bits are copied, and only from a
            // regular file. A missing target gets newFileMode_ when one is set, else 0666 less the
            // umask.
            if (::stat(target_.c_str(), &st) == 0) {
                if (S_ISREG(st.st_mode)) ::fchmod(fd_, st.st_mode & 07777);
            } else if (hasNewFileMode_) {
                ::fchmod(fd_, newFileMode_);
            }
            return true;
        }
        if (errno != EEXIST) break;
    }
    failedStep_ = TStep::Open;
    return false;
}

bool AtomicFileWriter::Write(std::string_view bytes) {
    // After one write error, every later Write and Commit returns false and keeps the errno of
    // that error; EBADF is set only when nothing is open.
    if (fd_ < 0 || failed_) {
        if (fd_ < 0) errno = EBADF;
        return false;
    }
    while (!bytes.empty()) {
        // Short writes continue from where they stopped, and EINTR retries.
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            failed_ = true;
            failedStep_ = TStep::Write;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

bool AtomicFileWriter::Commit() {
    if (fd_ < 0 || failed_) {
        if (fd_ < 0) errno = EBADF;
        return false;
    }
    if (::fsync(fd_) != 0) return Fail(TStep::Flush);
    const int rc = ::close(fd_);
    // fd_ is cleared before rc is checked, so Fail's Discard does not close the descriptor a
    // second time.
    fd_ = -1;
    if (rc != 0) return Fail(TStep::Close);
    if (::rename(temp_.c_str(), path_.c_str()) != 0) return Fail(TStep::Rename);
    // Cleared so a later Discard unlinks nothing, since that name no longer belongs to this
    // writer.
    temp_.clear();
    // Make the rename itself durable.
    std::filesystem::path dir = path_.parent_path();
    if (dir.empty()) dir = ".";
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A directory that cannot be opened or synced does not fail the commit.
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

bool KeepDamagedCopy(const std::filesystem::path& file, std::filesystem::path& kept, std::string& error) {
    kept.clear();
    // Tries "file.damaged", then "file.damaged-2" up to "-100". A hard link keeps the data without
    // copying it, and EEXIST moves on to the next name.
    for (int n = 1; n <= 100; ++n) {
        std::string backup = file.string() + ".damaged";
        if (n > 1) {
            backup += '-';
            backup += std::to_string(n);
        }
        if (::link(file.c_str(), backup.c_str()) == 0) {
            // The copy shares the old file's data, and may hold secrets: its
            // owner's alone, whatever mode the file had.
            if (::chmod(backup.c_str(), 0600) != 0) {
                error = "cannot set the mode of " + backup + ": " + std::strerror(errno);
                ::unlink(backup.c_str());
                return false;
            }
            kept = backup;
            return true;
        }
        // ENOENT means the file itself is gone: success with kept left empty.
        if (errno == ENOENT) return true;  // nothing left to keep
        if (errno != EEXIST) {
            error = "cannot keep a copy of the damaged file " + file.string() + ": " + std::strerror(errno);
            return false;
        }
    }
    error = "too many copies of damaged files beside " + file.string();
    return false;
}

}  // namespace qv
