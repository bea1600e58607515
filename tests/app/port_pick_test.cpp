#include "app/port_pick.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(PortPick, FirstPortWhoseDriverMatchesAPattern) {
    struct Case {
        const char* name;
        std::vector<TSerialDeviceEntry> ports;
        std::optional<std::string> picked;
    };
    const Case cases[] = {
        {"none", {}, std::nullopt},
        {"no pattern matches", {{"Serial0", "/dev/ttyS0"}, {"USBSER0", "/dev/ttyACM0"}, {"vcp1", "/dev/x"},
                                {"BtPort0", "/dev/rfcomm0"}, {"AVCP1", "/dev/y"}}, std::nullopt},
        {"list order, not pattern order", {{"Serial0", "/dev/ttyS0"}, {"VCP0", "/dev/ttyUSB0"},
                                           {"slab_ser0", "/dev/ttyUSB1"}}, "/dev/ttyUSB0"},
        {"slab anywhere in the name", {{"x_slab_ser3", "/dev/ttyUSB3"}}, "/dev/ttyUSB3"},
        {"cygnal", {{"cyg_ser", "/dev/ttyUSB4"}}, "/dev/ttyUSB4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = PickAutomaticPort(c.ports);
        EXPECT_EQ(got ? std::optional<std::string>(got->DevicePath) : std::nullopt, c.picked);
    }
}

struct Picker {
    std::vector<TSerialDeviceEntry> ports;
    int searches = 0;
    TPortPicker picker{[this] {
        ++searches;
        return ports;
    }};
};

// The main tick rests while nothing else needs it and wakes for the next
// search: a step after the wait searches, one before does not, also where
// the tick count wraps.
TEST(PortPick, WaitBeforeTheNextSearch) {
    for (const std::uint32_t start : {100u, 0xFFFFFE00u}) {
        SCOPED_TRACE(start);
        Picker p;
        EXPECT_EQ(p.picker.WaitBefore(start), TPortPicker::kNever) << "not started";
        p.picker.Start(start);
        EXPECT_EQ(p.picker.WaitBefore(start), 1001u);
        EXPECT_EQ(p.picker.WaitBefore(start + 600), 401u);
        const std::uint32_t due = start + p.picker.WaitBefore(start + 600) + 600;
        EXPECT_FALSE(p.picker.Step(due - 1, false));
        EXPECT_EQ(p.searches, 0);
        EXPECT_EQ(p.picker.WaitBefore(due), 0u);
        EXPECT_FALSE(p.picker.Step(due, false));
        EXPECT_EQ(p.searches, 1);
        EXPECT_EQ(p.picker.WaitBefore(due), 1001u) << "the next one a second later";
        p.picker.Stop();
        EXPECT_EQ(p.picker.WaitBefore(due), TPortPicker::kNever);
    }
}

TEST(PortPick, SearchesEverySecondWhileClosedAndTakesAPortOnce) {
    Picker p;
    EXPECT_FALSE(p.picker.Step(5000, false));  // not started: no search
    EXPECT_EQ(p.searches, 0);
    p.picker.Start(100);
    for (std::uint32_t t = 100; t <= 1100; t += 10) EXPECT_FALSE(p.picker.Step(t, false));
    EXPECT_EQ(p.searches, 0) << "searched within the first second";
    EXPECT_FALSE(p.picker.Step(1110, false));
    EXPECT_EQ(p.searches, 1);
    EXPECT_FALSE(p.picker.Step(2110, false));
    EXPECT_EQ(p.searches, 1);
    EXPECT_FALSE(p.picker.Step(5000, true)) << "the port is open";
    EXPECT_EQ(p.searches, 1);

    p.ports = {{"VCP0", "/dev/ttyUSB0"}};
    const auto found = p.picker.Step(5000, false);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->DevicePath, "/dev/ttyUSB0");
    EXPECT_TRUE(p.picker.Stopped());
    p.ports = {{"slab_ser0", "/dev/ttyUSB1"}};
    for (std::uint32_t t = 6000; t < 20000; t += 500) EXPECT_FALSE(p.picker.Step(t, false));
    EXPECT_EQ(p.searches, 2) << "searched again after a port was taken";
}

TEST(PortPick, APortSwitchStopsTheSearchAndTheTickMayWrap) {
    Picker fixed;
    fixed.ports = {{"VCP0", "/dev/ttyUSB0"}};
    fixed.picker.Start(0);
    fixed.picker.Stop();
    for (std::uint32_t t = 0; t < 10000; t += 250) EXPECT_FALSE(fixed.picker.Step(t, false));
    EXPECT_EQ(fixed.searches, 0);

    Picker wrap;
    wrap.picker.Start(0xFFFFFF00u);
    EXPECT_FALSE(wrap.picker.Step(0x00000100u, false));
    EXPECT_EQ(wrap.searches, 0);
    EXPECT_FALSE(wrap.picker.Step(0x00000400u, false));
    EXPECT_EQ(wrap.searches, 1);

    // A start at the tick that marks "never" still searches.
    Picker edge;
    edge.picker.Start(TPortPicker::kNever);
    EXPECT_FALSE(edge.picker.Stopped());
    EXPECT_FALSE(edge.picker.Step(2000, false));
    EXPECT_EQ(edge.searches, 1);
}

// With a stamp of the port names, a search that found nothing is repeated
// only when the names change, or after the recheck interval in case a port
// was replaced under the same name.
TEST(PortPick, UnchangedNamesSkipTheSearchUntilTheRecheck) {
    std::vector<std::string> names = {"ttyS0"};
    std::vector<TSerialDeviceEntry> ports = {{"Serial0", "/dev/ttyS0"}};
    int stamps = 0, searches = 0;
    TPortPicker picker(
        [&] {
            ++searches;
            return ports;
        },
        [&] {
            ++stamps;
            return names;
        });
    picker.Start(0);
    EXPECT_FALSE(picker.Step(1001, false));
    EXPECT_EQ(searches, 1) << "the first search always runs";
    for (std::uint32_t t = 2002; t < 1001 + TPortPicker::kRecheck; t += 1001) EXPECT_FALSE(picker.Step(t, false));
    EXPECT_EQ(searches, 1) << "searched again with the same names";
    EXPECT_GT(stamps, 5) << "the names were not looked at every second";

    // Past the recheck interval and a whole interval after the last step.
    const std::uint32_t recheck = 1001 + TPortPicker::kRecheck + TPortPicker::kInterval;
    EXPECT_FALSE(picker.Step(recheck, false));
    EXPECT_EQ(searches, 2) << "no recheck after its interval";

    // A new port: the very next interval finds it.
    names = {"ttyS0", "ttyUSB0"};
    ports.push_back({"VCP0", "/dev/ttyUSB0"});
    const auto found = picker.Step(recheck + 1001, false);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->DevicePath, "/dev/ttyUSB0");
    EXPECT_EQ(searches, 3);
    EXPECT_TRUE(picker.Stopped());
}

}  // namespace
}  // namespace qv
