#include "app/command_line.h"

#include <gtest/gtest.h>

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
        EXPECT_EQ(line.Unattended(), c.unattended);
    }
}

TEST(CommandLine, ViewsKeepTheOrderGiven) {
    const TCommandLine line =
        ParseCommandLine({"a.xml", "/PORT=/dev/ttyS0", "/phone=1", "b.xml", "/PORT=/dev/ttyUSB0", "/PHONE=2"});
    EXPECT_EQ(line.Files(), (std::vector<std::string>{"a.xml", "b.xml"}));
    EXPECT_EQ(line.Ports(), (std::vector<std::string>{"/dev/ttyS0", "/dev/ttyUSB0"}));
    EXPECT_EQ(line.Phone(), "1");
    EXPECT_EQ(ParseCommandLine({"a.xml"}).Phone(), std::nullopt);
}

}  // namespace
}  // namespace qv
