// Replaces a file so that a reader, a crash or a full disk never leaves a
// part of it: the new content goes to a temporary file in the same folder,
// is flushed to disk and then renamed over the target. An existing target
// keeps its permissions; a new one gets 0666 less the umask, or the mode set
// with SetNewFileMode. A target that is a symbolic link stays one: the file
// it points to is replaced.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include <sys/types.h>

namespace qv {

class AtomicFileWriter {
public:
    // The step at which a call failed, for callers that tell them apart.
    enum class TStep { None, Open, Write, Flush, Close, Rename };

    // The temporary file's name starts with `tempPrefix` (a caller may look
    // for those a killed program left); by default ".<target name>.tmp-".
    explicit AtomicFileWriter(std::filesystem::path target, std::string tempPrefix = {});
    // Removes the temporary file unless Commit succeeded.
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // The mode of the file when the target does not exist yet (before Open).
    void SetNewFileMode(mode_t mode) {
        newFileMode_ = mode;
        hasNewFileMode_ = true;
    }
    // Creates the temporary file; false (errno set) when it cannot be created.
    bool Open();
    // False (errno set) when the bytes cannot be written.
    bool Write(std::string_view bytes);
    // Flushes to disk and puts the file in place of the target; false (errno
    // set) on failure, the target then being untouched.
    bool Commit();

    const std::filesystem::path& Target() const { return target_; }
    TStep FailedStep() const { return failedStep_; }
    // The open temporary file, to set its mode or read its status before
    // Commit; -1 when none is open.
    int Handle() const { return fd_; }

private:
    void Discard();

    bool Fail(TStep step);

    std::filesystem::path target_;
    std::filesystem::path path_;  // the file replaced: the target, or where its link points
    std::string tempPrefix_;
    std::string temp_;
    int fd_ = -1;
    mode_t newFileMode_ = 0;
    bool hasNewFileMode_ = false;
    bool failed_ = false;
    TStep failedStep_ = TStep::None;
};

// Before a damaged file is replaced, keeps it beside itself as
// "<file>.damaged" (or ".damaged-2" and so on, up to 100), readable by its
// owner alone. True when it was kept or there is no file to keep, with
// `kept` naming the copy (empty then); false, with `error` saying why, when
// no copy could be made: the file must not be replaced then.
bool KeepDamagedCopy(const std::filesystem::path& file, std::filesystem::path& kept, std::string& error);

}  // namespace qv
