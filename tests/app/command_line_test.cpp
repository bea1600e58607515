/*
 * Tests for reading the command line: how each argument is sorted into a switch or a file, how the
 * views over the parsed items keep the given order, how a named file becomes a whole path, and how
 * a /WRITE= value is judged. ParseCommandLine is checked against whole item lists, the raw
 * arguments and the unattended flag. WholeFilePath runs in a scratch folder tree with a symbolic
 * link and a changed working folder. WriteFileProblem is checked against real folders, so that a
 * folder is told apart from a file by what exists on disk.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/test_util.h"

namespace qv {
namespace {

using K = TArgKind;

struct ParseCase {
    const char* name;
    std::vector<std::string> args;
    std::vector<TArgument> items;
    bool unattended;
};

TEST(CommandLine, SwitchesInAnyCaseAndEverythingElseIsAFile) {
    // Each case gives the parsed items and whether the run is unattended. A leading "/" followed
    // by a known name and "=" is a switch, whatever its case. Without the "=", or with more path
    // after the "/", the argument is a file. A repeated switch stays in the items twice.
    const ParseCase cases[] = {
        {"nothing", {}, {}, false},
        {"switch case", {"/port=/dev/ttyUSB0", "/Write=a.xml", "/PHONE=123"},
         {{K::Port, "/dev/ttyUSB0"}, {K::Write, "a.xml"}, {K::Phone, "123"}}, true},
        {"read value unused but kept", {"/rEaD="}, {{K::Read, ""}}, true},
        {"absolute paths are files", {"/home/u/PORT=x.xml", "/tmp/a.xml", "/PORT", "/WRITE"},
         {{K::File, "/home/u/PORT=x.xml"}, {K::File, "/tmp/a.xml"}, {K::File, "/PORT"}, {K::File, "/WRITE"}}, false},
        {"several files in order", {"b.xml", "a.xml", "/x/c.eep"},
         {{K::File, "b.xml"}, {K::File, "a.xml"}, {K::File, "/x/c.eep"}}, false},
        {"port twice", {"/PORT=/dev/ttyS0", "/port=/dev/ttyUSB1"},
         {{K::Port, "/dev/ttyS0"}, {K::Port, "/dev/ttyUSB1"}}, false},
        {"value keeps its own '='", {"/PHONE=+420=1"}, {{K::Phone, "+420=1"}}, false},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TCommandLine line = ParseCommandLine(c.args);
        EXPECT_EQ(line.Items, c.items);
        EXPECT_EQ(line.Raw, c.args);
        // Read, write and port switches make the run unattended in these cases, but two /PORT
        // switches alone do not.
        EXPECT_EQ(line.Unattended(), c.unattended);
    }
}

TEST(CommandLine, ViewsKeepTheOrderGiven) {
    const TCommandLine line =
        ParseCommandLine({"a.xml", "/PORT=/dev/ttyS0", "/phone=1", "b.xml", "/PORT=/dev/ttyUSB0", "/PHONE=2"});
    EXPECT_EQ(line.Files(), (std::vector<std::string>{"a.xml", "b.xml"}));
    EXPECT_EQ(line.Ports(), (std::vector<std::string>{"/dev/ttyS0", "/dev/ttyUSB0"}));
    // Of two /PHONE values the first is returned, while Files() and Ports() return every value, in
    // order.
    EXPECT_EQ(line.Phone(), "1");
    // With no /PHONE switch the result is empty, not an empty string.
    EXPECT_EQ(ParseCommandLine({"a.xml"}).Phone(), std::nullopt);
}

// A file named on the command line becomes a whole path without "." or
// "..", however it was named and wherever the program runs; a ".." after a
// link goes on from the link's target, as the system goes.
TEST(CommandLine, AFileNamedBecomesAWholeNormalPath) {
    test::TempDir scratch;
    // Canonical, so a temporary folder that is itself reached through a link compares equal to
    // what WholeFilePath resolves.
    const std::filesystem::path base = std::filesystem::canonical(scratch.path());
    const std::filesystem::path here = base / "work/here";
    std::filesystem::create_directories(here);
    std::filesystem::create_directories(base / "other/x");
    // here/link points at base/other/x, so "link/../pump.xml" must resolve to base/other/pump.xml
    // and not to here/pump.xml.
    std::filesystem::create_directory_symlink(base / "other/x", here / "link");
    // Relative names resolve against this folder until cwd goes out of scope.
    test::ScopedCwd cwd(here);
    struct Case {
        std::string named;
        std::filesystem::path whole;
    };
    // "./a/./b/../pump.xml" gives here/a/pump.xml even though a and b do not exist: a name with no
    // link in it is only folded lexically.
    const Case cases[] = {
        {"pump.xml", here / "pump.xml"},
        {"../../x/pump.xml", base / "x/pump.xml"},
        {"./a/./b/../pump.xml", here / "a/pump.xml"},
        {(here / "../there/pump.xml").string(), base / "work/there/pump.xml"},
        {"link/pump.xml", here / "link/pump.xml"},
        {"link/../pump.xml", base / "other/pump.xml"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        EXPECT_EQ(WholeFilePath(c.named), c.whole);
    }
}

// What keeps /WRITE= from naming a file; a file's own faults are the load's.
TEST(CommandLine, AWriteValueThatNamesNoFileIsTold) {
    test::TempDir scratch;
    const std::string folder = scratch.path().string();
    // A folder named like a file, so the "saved.xml" case must be judged by what is on disk and
    // not by its extension.
    std::filesystem::create_directory(scratch / "saved.xml");
    struct Case {
        std::string value;
        TWriteFileProblem problem;
    };
    // A trailing "/" makes a folder even where nothing exists ("gone/"), and the ".txt" extension
    // is not this check's concern.
    const Case cases[] = {
        {"", TWriteFileProblem::NoFile},
        {folder, TWriteFileProblem::Folder},
        {folder + "/", TWriteFileProblem::Folder},
        {folder + "/gone/", TWriteFileProblem::Folder},
        {folder + "/saved.xml", TWriteFileProblem::Folder},
        {folder + "/cfg.xml", TWriteFileProblem::None},
        {"cfg.txt", TWriteFileProblem::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(WriteFileProblem(c.value), c.problem);
    }
}

}  // namespace
}  // namespace qv
