// Helpers of the fuzz targets: the check that turns a broken property into a
// finding, the input read as a row of choices, and scratch files for the
// readers that take a path.
//
// Every target defines LLVMFuzzerTestOneInput and nothing else global. It is
// built twice: with libFuzzer (scripts/fuzz.sh, clang) and with
// fuzz/replay_main.cpp into an ordinary program that the test suite runs over
// the target's seeds and regression inputs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

// A property of the target that the input broke: reported and aborted, so
// that libFuzzer keeps the input and the replay test fails.
#define QV_FUZZ_CHECK(condition) \
    ((condition) ? static_cast<void>(0) : ::qv::fuzz::Broken(#condition, __FILE__, __LINE__))

namespace qv::fuzz {

[[noreturn]] inline void Broken(const char* what, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: property broken: %s\n", file, line, what);
    std::abort();
}

// The input as a row of choices taken from the front; an input that runs out
// answers 0 and empty texts, so that every input is a valid row.
class TInput {
public:
    TInput(const std::uint8_t* data, std::size_t size)
        : rest_(reinterpret_cast<const char*>(data), size) {}

    bool Empty() const { return rest_.empty(); }
    std::uint8_t Byte() {
        if (rest_.empty()) return 0;
        const auto b = static_cast<std::uint8_t>(rest_.front());
        rest_.remove_prefix(1);
        return b;
    }
    bool Bool() { return (Byte() & 1) != 0; }
    // A number from lo to hi (hi - lo below 256).
    int Pick(int lo, int hi) { return lo + Byte() % (hi - lo + 1); }
    std::uint32_t Word32() {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v = v << 8 | Byte();
        return v;
    }
    // The next `count` bytes, or as many as are left.
    std::string_view Take(std::size_t count) {
        const std::string_view piece = rest_.substr(0, count);
        rest_.remove_prefix(piece.size());
        return piece;
    }
    // The bytes up to the next 0 byte (dropped), or the rest.
    std::string_view Piece() {
        const std::size_t end = rest_.find('\0');
        const std::string_view piece = rest_.substr(0, end);
        rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 1);
        return piece;
    }
    std::string_view Rest() {
        const std::string_view rest = rest_;
        rest_ = {};
        return rest;
    }

private:
    std::string_view rest_;
};

// A file held in memory whose path readers open like any other; rewritten
// for every input, never on disk.
class TScratchFile {
public:
    TScratchFile() : fd_(::memfd_create("qv-fuzz", MFD_CLOEXEC)) {
        if (fd_ < 0) Broken("memfd_create", __FILE__, __LINE__);
        path_ = "/proc/self/fd/" + std::to_string(fd_);
    }
    ~TScratchFile() { ::close(fd_); }
    TScratchFile(const TScratchFile&) = delete;
    TScratchFile& operator=(const TScratchFile&) = delete;

    const std::string& Write(std::string_view bytes) {
        if (::ftruncate(fd_, 0) != 0) Broken("ftruncate", __FILE__, __LINE__);
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
            if (n <= 0) Broken("pwrite", __FILE__, __LINE__);
            done += static_cast<std::size_t>(n);
        }
        return path_;
    }
    const std::string& Path() const { return path_; }

private:
    int fd_;
    std::string path_;
};

// Replaces a file's content with `bytes`.
inline void WriteBytes(const std::filesystem::path& file, std::string_view bytes) {
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (!out) Broken("fopen", __FILE__, __LINE__);
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()) Broken("fwrite", __FILE__, __LINE__);
    std::fclose(out);
}

// A folder of the process's own, for readers and writers that need real
// files (a writer replaces its file by renaming and syncing it): in memory
// where the system has /dev/shm, else below the temporary folder; removed
// when the process ends.
inline const std::filesystem::path& ScratchFolder() {
    static const std::filesystem::path folder = [] {
        std::error_code ec;
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        std::string pattern = (base / "qv-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) Broken("mkdtemp", __FILE__, __LINE__);
        return std::filesystem::path(pattern);
    }();
    static const struct TRemover {
        ~TRemover() {
            std::error_code ec;
            std::filesystem::remove_all(folder, ec);
        }
    } remover;
    return folder;
}

}  // namespace qv::fuzz
