// The report command from the proposed name to the opened page: the name is
// made safe, the page written, and the opener started with the file's
// absolute path as its one argument, never through a shell. A fake xdg-open
// first on PATH records what it was given.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "app/file_commands.h"
#include "core/xml_tree.h"
#include "tests/app/controller_harness.h"

namespace qv {
namespace {

using namespace std::chrono_literals;

using test::ScopedEnv;

using test::ScopedCwd;

// Waits, bounded, until a file exists and is complete (ends with a newline).
bool WaitForFile(const std::filesystem::path& file) {
    // The ten-second bound keeps a missing or silent opener from hanging the test; the file is
    // polled every 10 ms until it is complete or time runs out.
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < end) {
        const std::string text = test::ReadFile(file);
        // The fake opener writes its END line last, so text that ends in a newline and contains
        // "END\n" holds every argument; a file caught half written fails this check and is read
        // again.
        if (!text.empty() && text.back() == '\n' && text.find("END\n") != std::string::npos) return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

// Stands in for a module's report: it counts its calls, records whether the information block was
// already in the tree it was given, and returns three fixed lines.
struct FakeReport : ISettingsReport {
    bool Generate(VOrvXmlNode& root, std::vector<std::string>& lines) override {
        ++generated;
        // True only when "information/Device" already exists in root at the moment Generate runs,
        // which is what the check at the end of the test relies on.
        sawInformation = root.GetNode("information/Device") != nullptr;
        lines = {"<html>", "report", "</html>"};
        return true;
    }
    int generated = 0;
    bool sawInformation = false;
};

TEST(SafeBaseName, OutsideNamesBecomeSafeFileNames) {
    struct Case {
        std::string name;  // Windows-1250
        std::string safe;  // UTF-8
    };
    // The cases show the rules. Path separators and control characters are dropped, and leading
    // dots and dashes are stripped, so "../a" gives "..a" and then "a". A name left empty becomes
    // "Unknown". Input is Windows-1250 and output is UTF-8, cut to 200 bytes.
    const Case cases[] = {
        {"../a; touch X $(id)", "a; touch X $(id)"},
        {"", "Unknown"},
        {"...", "Unknown"},
        {"-rf --", "rf --"},
        {".-.x", "x"},
        {"a/b\\c", "abc"},
        {"x\ty\r\nz\x7f", "xyz"},
        {test::Cp1250("Zámek č. 1"), "Zámek č. 1"},
        {std::string(300, 'a'), std::string(200, 'a')},
    };
    for (const Case& c : cases) EXPECT_EQ(SafeBaseName(c.name), c.safe) << c.name;
    // Two-byte characters are never cut in half.
    std::string wide;
    // 150 one-byte Windows-1250 characters become 300 bytes of two-byte UTF-8. The 200-byte cut
    // keeps exactly 100 whole characters, so the size is 200 and the first two bytes are the
    // converted character.
    for (int i = 0; i < 150; ++i) wide += test::Cp1250("č");
    const std::string safe = SafeBaseName(wide);
    EXPECT_EQ(safe.size(), 200u);
    EXPECT_EQ(safe.substr(0, 2), "č");
}

TEST(ReportCommand, OneAbsoluteArgumentAndNoShell) {
    // Runs once with a module that supplies its own report and once without one, where the saved
    // page is the built-in unsupported-device page.
    for (const bool withReport : {false, true}) {
        SCOPED_TRACE(withReport ? "module report" : "unsupported device page");
        test::ControllerHarness h;
        // Ownership of report passes to the module only when its builder calls SetReport. Without
        // a report no builder takes it, so it is deleted by hand right after the module is added.
        auto* report = new FakeReport;
        h.AddModule("08__D3__02", {{0x08D302, {0x0100}}}, [](std::uint32_t, int, int) { return kScoreSupported; },
                    [&](test::FakeModule& m) {
                        // The station name carries a path step and shell syntax. A command run
                        // through a shell would create a file named X, which the checks after the
                        // save look for.
                        m.stationName = "../a; touch X $(id)";
                        if (withReport) m.buildFn = [report](test::FakeModule& mm, VConfigByteArray&, VSettingTop&) {
                            mm.SetReport(std::unique_ptr<ISettingsReport>(report));
                        };
                    });
        if (!withReport) delete report;
        VUniModule& controller = h.Make();
        TXdgUrlOpener opener;
        TConfigFileCommands commands(controller, opener);
        // Before a memory map is plugged there is no module to name, so no name is proposed.
        EXPECT_EQ(commands.ProposedName(), "");
        ASSERT_FALSE(controller.PlugMemoryMap(0x08D302, 1, 0, false));

        const auto bin = h.dir / "bin";
        std::filesystem::create_directories(bin);
        const auto args = h.dir / "args.txt";
        // The fake opener writes its argument count, then each argument on its own line, then END,
        // into the file named by QV_TEST_ARGS.
        test::WriteFile(bin / "xdg-open",
                        "#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; echo END; } > \"$QV_TEST_ARGS\"\n");
        // owner_all includes execute permission, which the PATH lookup of xdg-open needs.
        std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
        // bin is put ahead of the inherited PATH, so this script is found before any real
        // xdg-open.
        ScopedEnv path("PATH", bin.string() + ":" + std::getenv("PATH"));
        ScopedEnv record("QV_TEST_ARGS", args.string());
        // Working from h.dir makes the relative save path resolve there. The expected argument is
        // h.dir joined with that path, which shows the opener receives it absolute.
        ScopedCwd cwd(h.dir.path());

        const std::string name = commands.ProposedName();
        // Only the slash of the station name is gone. The dots before "a" are no longer leading
        // once the module prefix comes first, so they stay.
        EXPECT_EQ(name, "(08-D3-02) - ..a; touch X $(id)");
        std::filesystem::create_directories(h.dir / "reports");
        const auto relative = std::filesystem::path("reports") / (name + ".htm");
        ASSERT_TRUE(commands.SaveReport(relative));
        ASSERT_TRUE(WaitForFile(args));
        // A count of 1 proves one argument; a shell reading the path would have split it at the
        // semicolon and the spaces.
        EXPECT_EQ(test::ReadFile(args), "1\n" + (h.dir / relative).string() + "\nEND\n");
        EXPECT_FALSE(std::filesystem::exists(h.dir / "X"));
        EXPECT_FALSE(std::filesystem::exists(h.dir / "reports" / "X"));

        const std::string page = test::ReadFile(h.dir / relative);
        if (withReport) {
            EXPECT_EQ(page, "<html>\nreport\n</html>\n");
            EXPECT_EQ(report->generated, 1);
            EXPECT_TRUE(report->sawInformation) << "the information block is filled first";
        } else {
            // A find result of 0 means the page begins with this header, not merely that it
            // contains it.
            EXPECT_EQ(page.find("<HTML><HEAD><TITLE>QV Init Settings Report</TITLE></HEAD>\n<BODY>Unsupported device, please contact <A HREF=\"mailto:"),
                      0u)
                << page;
            EXPECT_NE(page.find("</A></BODY></HTML>\n"), std::string::npos);
        }
        EXPECT_TRUE(h.app.errors.empty());
    }
}

// A report saved where no opener can start is saved all the same: the
// note says so and where, it is no error.
TEST(ReportCommand, AReportNoOpenerCanShowIsSavedAndNoted) {
    test::ControllerHarness h;
    h.AddModule("08__D3__02", {{0x08D302, {0x0100}}}, [](std::uint32_t, int, int) { return kScoreSupported; });
    VUniModule& controller = h.Make();
    ASSERT_FALSE(controller.PlugMemoryMap(0x08D302, 1, 0, false));
    TXdgUrlOpener opener;
    TConfigFileCommands commands(controller, opener);
    // PATH names a directory that does not exist, so no opener can be found or started.
    ScopedEnv path("PATH", (h.dir / "empty").string());
    EXPECT_TRUE(commands.SaveReport(h.dir / "r.htm"));
    EXPECT_TRUE(std::filesystem::exists(h.dir / "r.htm"));
    EXPECT_TRUE(h.app.errors.empty());
    // The save queues exactly one note and raises no error box.
    ASSERT_EQ(h.app.QueuedKeys(), std::vector<std::string>{"ReportSaved"});
    const std::string& note = h.app.queued[0].text;
    // The note ends its sentence with the saved path, followed by the key of the not-shown text.
    EXPECT_NE(note.find((h.dir / "r.htm").string() + ".\n{ReportNotShown}"), std::string::npos) << note;
    EXPECT_EQ(h.app.queued[0].flags, static_cast<unsigned>(MB_ICONINFORMATION));
}

}  // namespace
}  // namespace qv
