// The opener against stand-ins of xdg-open and xdg-mime on PATH.
#include "platform/url_opener.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <utility>
#include <thread>
#include <vector>

#include "tests/test_util.h"

namespace qv {
namespace {

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) saved_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (saved_) ::setenv(name_, saved_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> saved_;
};

// A folder on PATH with a compiled xdg-open, which writes its whole argument
// vector (argv[0] included, each ended by a NUL) to the file $QV_STUB_OUT,
// and a script xdg-mime that names a program for http only and counts the
// questions in $QV_STUB_OUT.asked.
class Stubs {
public:
    Stubs() : out_(dir_ / "argv"), path_("PATH", dir_.path().string() + ":/usr/bin:/bin"), env_("QV_STUB_OUT", out_.string()) {
        const std::filesystem::path source = dir_ / "stub.c";
        test::WriteFile(source,
                        "#include <stdio.h>\n#include <stdlib.h>\n#include <string.h>\n"
                        "int main(int argc, char** argv) {\n"
                        "  const char* out = getenv(\"QV_STUB_OUT\");\n"
                        "  char tmp[4096]; snprintf(tmp, sizeof tmp, \"%s.tmp\", out);\n"
                        "  FILE* f = fopen(tmp, \"wb\");\n"
                        "  for (int i = 0; i < argc; ++i) fwrite(argv[i], 1, strlen(argv[i]) + 1, f);\n"
                        "  fclose(f); return rename(tmp, out);\n}\n");
        int status = -1;
        test::RunTool("cc -o " + (dir_ / "xdg-open").string() + " " + source.string() + " 2>&1", &status);
        EXPECT_EQ(status, 0);
        const std::filesystem::path mime = dir_ / "xdg-mime";
        test::WriteFile(mime,
                        "#!/bin/sh\necho \"$3\" >> \"$QV_STUB_OUT.asked\"\n"
                        "if [ \"$1 $2 $3\" = \"query default x-scheme-handler/http\" ]; then echo firefox.desktop; fi\n"
                        "exit 0\n");
        ::chmod(mime.c_str(), 0755);
    }

    // The argument vector the started xdg-open got, once it has written it.
    std::vector<std::string> Argv() const {
        for (int i = 0; i < 1000 && !std::filesystem::exists(out_); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::vector<std::string> args;
        const std::string bytes = test::ReadFile(out_);
        std::size_t start = 0;
        for (std::size_t nul; (nul = bytes.find('\0', start)) != std::string::npos; start = nul + 1)
            args.push_back(bytes.substr(start, nul - start));
        std::filesystem::remove(out_);
        return args;
    }
    std::string Asked() const { return test::ReadFile(out_.string() + ".asked"); }
    const test::TempDir& Dir() const { return dir_; }

private:
    test::TempDir dir_;
    std::filesystem::path out_;
    ScopedEnv path_, env_;
};

TEST(UrlOpener, ArgumentVectorIsExactlyTheAddress) {
    Stubs stubs;
    TXdgUrlOpener opener;
    std::string error;
    ASSERT_TRUE(opener.Open("mailto:a@b.cz", error)) << error;
    EXPECT_EQ(stubs.Argv(), (std::vector<std::string>{"xdg-open", "mailto:a@b.cz"}));
    // Quotes, ";" and "$(...)" arrive as one literal argument: no shell.
    const std::string marker = (stubs.Dir() / "ran").string();
    const std::string hostile = "http://x/'\"; touch " + marker + " $(touch " + marker + ") `touch " + marker + "`";
    ASSERT_TRUE(opener.Open(hostile, error)) << error;
    EXPECT_EQ(stubs.Argv(), (std::vector<std::string>{"xdg-open", hostile}));
    EXPECT_FALSE(std::filesystem::exists(marker));
    // An absolute path, as the report is opened.
    ASSERT_TRUE(opener.Open("/tmp/report 1.html", error)) << error;
    EXPECT_EQ(stubs.Argv(), (std::vector<std::string>{"xdg-open", "/tmp/report 1.html"}));
}

TEST(UrlOpener, RefusesWhatIsNoAddress) {
    Stubs stubs;
    TXdgUrlOpener opener;
    for (const std::string& target : std::vector<std::string>{"", "-h", "http://x/\nb", std::string("http://x/\0b", 11)}) {
        std::string error;
        EXPECT_FALSE(opener.Open(target, error)) << target;
        EXPECT_FALSE(error.empty());
    }
}

TEST(UrlOpener, FailureToStartIsReported) {
    test::TempDir empty;
    ScopedEnv path("PATH", empty.path().string());
    TXdgUrlOpener opener;
    std::string error;
    EXPECT_FALSE(opener.Open("http://x/", error));
    EXPECT_NE(error.find("xdg-open"), std::string::npos) << error;
    EXPECT_NE(error.find("xdg-utils"), std::string::npos) << error;
    EXPECT_FALSE(opener.SchemeAvailable("http"));
}

TEST(UrlOpener, SchemeAvailableWhenTheDesktopNamesAProgram) {
    Stubs stubs;
    TXdgUrlOpener opener;
    EXPECT_TRUE(opener.SchemeAvailable("http"));
    EXPECT_FALSE(opener.SchemeAvailable("mailto"));
    // Each scheme is asked once.
    EXPECT_TRUE(opener.SchemeAvailable("http"));
    EXPECT_FALSE(opener.SchemeAvailable("mailto"));
    EXPECT_EQ(stubs.Asked(), "x-scheme-handler/http\nx-scheme-handler/mailto\n");
    EXPECT_FALSE(opener.SchemeAvailable("bad scheme"));
}

// How the started opener ended reaches the caller, from another thread: a
// failure for any exit status but 0 (xdg-open: 3 no program for the target,
// 4 the program failed), as when the browser cannot start.
TEST(UrlOpener, AWatchedOpenTellsHowTheOpenerEnded) {
    test::TempDir dir;
    const std::filesystem::path script = dir / "xdg-open";
    test::WriteFile(script, "#!/bin/sh\nexit \"$QV_STUB_STATUS\"\n");
    ::chmod(script.c_str(), 0755);
    ScopedEnv path("PATH", dir.path().string() + ":/usr/bin:/bin");
    for (const int status : {0, 3, 4}) {
        SCOPED_TRACE(status);
        ScopedEnv code("QV_STUB_STATUS", std::to_string(status));
        std::promise<std::pair<bool, std::thread::id>> ended;
        std::future<std::pair<bool, std::thread::id>> result = ended.get_future();
        TXdgUrlOpener opener;
        std::string error;
        ASSERT_TRUE(opener.OpenWatched("/tmp/report.html", error, [&ended](bool failed) {
            ended.set_value({failed, std::this_thread::get_id()});
        })) << error;
        ASSERT_EQ(result.wait_for(std::chrono::seconds(60)), std::future_status::ready);
        const auto [failed, thread] = result.get();
        EXPECT_EQ(failed, status != 0);
        EXPECT_NE(thread, std::this_thread::get_id());
    }
}

}  // namespace
}  // namespace qv
