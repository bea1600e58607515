// Test program of the heap checker. It runs with the checker in place of the
// allocator, so it checks the program's own allocations as well as direct
// calls. Plain main: the checks must see every allocation of the process.
#include "core/mem_check.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

using namespace qv;

namespace {

int g_failures = 0;

#define CHECK(cond, ...)                                              \
    do {                                                              \
        if (!(cond)) {                                                \
            ++g_failures;                                             \
            std::fprintf(stderr, "%s:%d: check failed: %s: ", __FILE__, __LINE__, #cond); \
            std::fprintf(stderr, __VA_ARGS__);                        \
            std::fputc('\n', stderr);                                 \
        }                                                             \
    } while (0)

// Reports are recorded without allocating (the hook runs under the checker's lock).
constexpr int kMaxReports = 256;
const char* g_reports[kMaxReports];
std::atomic<int> g_reportCount{0};
int g_reportFd = -1;  // a child writes its reports here

void Record(const char* text) {
    const int n = g_reportCount.fetch_add(1);
    if (n < kMaxReports) g_reports[n] = text;
    if (g_reportFd >= 0) {
        [[maybe_unused]] ssize_t r = ::write(g_reportFd, text, std::strlen(text));
        r = ::write(g_reportFd, "\n", 1);
    }
}

// The reports since the last call, joined by "|".
std::string TakeReports() {
    const int n = g_reportCount.exchange(0);
    std::string out;
    for (int i = 0; i < n && i < kMaxReports; ++i) {
        if (i) out += '|';
        out += g_reports[i];
    }
    return out;
}

// An index the compiler cannot see through, so that stray writes stay in.
volatile std::size_t g_zero = 0;
std::size_t Opaque(std::size_t n) { return n + g_zero; }

bool Aligned(const void* p) { return reinterpret_cast<std::uintptr_t>(p) % alignof(std::max_align_t) == 0; }

void StrayWrites() {
    // One byte past the end, for block lengths around the guard's width.
    for (std::size_t length : {0, 1, 3, 4, 7, 15, 16, 100, 4096}) {
        auto* p = static_cast<unsigned char*>(CheckedGetMem(length));
        CHECK(p && Aligned(p), "length %zu", length);
        for (std::size_t i = 0; i < length; ++i) CHECK(p[i] == 0, "not zeroed at %zu", i);
        p[Opaque(length)] ^= 0x5A;
        CheckedFreeMem(p);
        const std::string r = TakeReports();
        CHECK(r == "tos posral 3.", "overrun of %zu: %s", length, r.c_str());
    }
    // One byte before the start.
    auto* p = static_cast<unsigned char*>(CheckedGetMem(8));
    *(p - Opaque(1)) ^= 0x5A;
    CheckedFreeMem(p);
    std::string r = TakeReports();
    CHECK(r == "tos posral 2.", "underrun: %s", r.c_str());

    // The same through the program's own allocation functions, called
    // directly: a new-expression whose block never escapes may be elided.
    char* s = static_cast<char*>(::operator new[](10));
    s[Opaque(10)] = 'x';
    ::operator delete[](s);
    r = TakeReports();
    CHECK(r == "tos posral 3.", "new[] overrun: %s", r.c_str());
}

void CleanUseReportsNothing() {
    std::vector<void*> blocks;
    blocks.reserve(300);
    const long long before = MemCheckStats().LiveBytes;
    for (std::size_t length = 0; length < 300; ++length) {
        blocks.push_back(CheckedGetMem(length));
        CHECK(Aligned(blocks.back()), "length %zu", length);
    }
    for (int i = 0; i < 50; ++i) {
        auto* n = new std::string(static_cast<std::size_t>(i) * 7, 'q');
        CHECK(Aligned(n) && Aligned(n->data()), "new %d", i);
        delete n;
    }
    CHECK(MemCheckStats().LiveBytes == before + 299 * 300 / 2, "live %lld", MemCheckStats().LiveBytes);
    while (!blocks.empty()) {
        CheckedFreeMem(blocks.back());
        blocks.pop_back();
    }
    CHECK(MemCheckStats().LiveBytes == before, "live %lld, was %lld", MemCheckStats().LiveBytes, before);
    const std::string r = TakeReports();
    CHECK(r.empty(), "%s", r.c_str());
}

void Resizing() {
    auto* p = static_cast<char*>(CheckedGetMem(10));
    std::memset(p, 'a', 10);
    CHECK(CheckedReallocMem(p, 10) == p, "same length moved the block");
    auto* q = static_cast<char*>(CheckedReallocMem(p, 20));
    CHECK(std::memcmp(q, "aaaaaaaaaa\0\0\0\0\0\0\0\0\0\0", 20) == 0, "grown");
    auto* r = static_cast<char*>(CheckedReallocMem(q, 5));
    CHECK(std::memcmp(r, "aaaaa", 5) == 0, "shrunk");
    CheckedFreeMem(r);
    const std::string reports = TakeReports();
    CHECK(reports.empty(), "%s", reports.c_str());
}

// Blocks the checker did not hand out are reported and left alone (releasing
// them would corrupt the heap; the test releases them itself).
void ForeignBlocks() {
    const std::size_t length = 5003;  // no other block of the program has it
    auto* raw = static_cast<unsigned char*>(std::calloc(1, kMemCheckHeaderSize + length + 4));
    std::memcpy(raw, &length, sizeof length);
    CheckedFreeMem(raw + kMemCheckHeaderSize);
    std::string r = TakeReports();
    CHECK(r == "freeing memory that was not allocated", "%s", r.c_str());

    void* live = CheckedGetMem(length);
    CheckedFreeMem(raw + kMemCheckHeaderSize);
    r = TakeReports();
    CHECK(r == "problem v seznamu", "%s", r.c_str());
    CheckedFreeMem(live);

    const std::size_t huge = std::size_t{1} << 40;
    std::memcpy(raw, &huge, sizeof huge);
    CheckedFreeMem(raw + kMemCheckHeaderSize);
    r = TakeReports();
    CHECK(r == "tos posral 1.", "%s", r.c_str());
    std::free(raw);
    r = TakeReports();
    CHECK(r.empty(), "%s", r.c_str());
}

void Threads() {
    const long long before = MemCheckStats().LiveBytes;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            std::mt19937 random(static_cast<unsigned>(t));
            std::vector<void*> mine;
            for (int i = 0; i < 20000; ++i) {
                if (mine.size() < 64 && random() % 2) {
                    mine.push_back(CheckedGetMem(random() % 200));
                } else if (!mine.empty()) {
                    CheckedFreeMem(mine.back());
                    mine.pop_back();
                }
            }
            for (void* p : mine) CheckedFreeMem(p);
        });
    }
    for (auto& th : threads) th.join();
    threads.clear();
    threads.shrink_to_fit();
    CHECK(MemCheckStats().LiveBytes == before, "live %lld, was %lld", MemCheckStats().LiveBytes, before);
    const std::string r = TakeReports();
    CHECK(r.empty(), "%s", r.c_str());
}

// Runs this program again in `mode` and returns what its checker reported.
std::string RunChild(const char* self, const char* mode) {
    int fds[2];
    if (::pipe(fds) != 0) return "pipe failed";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], 1);
        ::close(fds[0]);
        ::close(fds[1]);
        ::execl(self, self, mode, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    std::string out;
    char buf[256];
    ssize_t n;
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) out += "[child failed]";
    return out;
}

char* volatile g_leaked = nullptr;

}  // namespace

int main(int argc, char** argv) {
    SetMemCheckReportHook(Record);
    if (argc == 2) {
        // A child: report to the standard output, at the end of the program.
        g_reportFd = 1;
        if (std::strcmp(argv[1], "--leak") == 0) g_leaked = new char[37];
        return 0;
    }

    StrayWrites();
    CleanUseReportsNothing();
    Resizing();
    ForeignBlocks();
    Threads();

    const std::string leaking = RunChild(argv[0], "--leak");
    CHECK(leaking.find("not freed everything\n") != std::string::npos, "leak not reported: %s",
          leaking.c_str());
    const std::string clean = RunChild(argv[0], "--clean");
    CHECK(clean.find("not freed everything") == std::string::npos, "clean run reported: %s",
          clean.c_str());

    if (g_failures == 0) std::printf("memcheck: all checks passed\n");
    return g_failures == 0 ? 0 : 1;
}
