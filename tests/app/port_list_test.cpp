#include "app/port_list.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/test_util.h"

namespace qv {
namespace {

TEST(PortList, KindFromTheDriverName) {
    const std::pair<const char*, const char*> cases[] = {
        {"Serial0", "Serial"},           {"VCP1", "virt. FTDI"},       {"\\Device\\vcp3", "virt. FTDI"},
        {"BtPort0", "Bluetooth"},        {"btmodem2", "Bluetooth Modem"}, {"AgereModem", "Winmodem"},
        {"ORVCOMPORT1", "virt. ORV"},    {"cyg_ser0", "virt. Cygnal"}, {"USBSER0", "USBSER0"},
        {"\\DEVICE\\slab_ser0", "slab_ser0"}, {"", ""},
    };
    for (const auto& [driver, kind] : cases) EXPECT_EQ(PortKindText(driver), kind) << driver;
}

// The order stays total where numbered and other names mix (x2, x10, x1b).
TEST(PortList, NumberedNamesSortByNumberNamedOnesFirst) {
    std::vector<TSerialDeviceEntry> ports = {
        {"a", "COM10"}, {"b", ""}, {"c", "/dev/ttyUSB10"}, {"d", "COM2"}, {"e", "/dev/ttyS1"},
        {"f", "/dev/ttyUSB2"}, {"g", "COM1"}, {"h", "/dev/ttyACM0"}, {"i", "/dev/ttyUSB"},
        {"j", "x1b"}, {"k", "x10"}, {"l", "x2"},
    };
    SortPortList(ports);
    std::vector<std::string> order;
    for (const auto& p : ports) order.push_back(p.DevicePath);
    EXPECT_EQ(order, (std::vector<std::string>{"/dev/ttyACM0", "/dev/ttyS1", "/dev/ttyUSB", "/dev/ttyUSB2",
                                               "/dev/ttyUSB10", "COM1", "COM2", "COM10",
                                               "x2", "x10", "x1b", ""}));
}

// The stable names udev keeps are links up into /dev; the kind they show is
// that of the device they name, as is the kind of "COMn".
TEST(PortList, TheKindOfANameIsThatOfThePortItOpens) {
    test::TempDir byId;
    std::filesystem::create_symlink("../../ttyUSB0", byId / "usb-Silicon_Labs_CP2102-if00-port0");
    std::filesystem::create_symlink("../../ttyUSB9", byId / "usb-gone-if00-port0");
    test::WriteFile(byId / "not-a-link", "x");
    EXPECT_EQ(ListSerialStableNames(byId.path()),
              (std::vector<std::string>{(byId / "usb-Silicon_Labs_CP2102-if00-port0").string(),
                                        (byId / "usb-gone-if00-port0").string()}));
    EXPECT_TRUE(ListSerialStableNames(byId / "missing").empty());

    const std::vector<TSerialDeviceEntry> ports = {{"cyg_ser0", "/dev/ttyUSB0"}, {"Serial0", "/dev/ttyS0"}};
    const std::pair<std::string, const char*> cases[] = {
        {"/dev/ttyUSB0", "virt. Cygnal"},
        {(byId / "usb-Silicon_Labs_CP2102-if00-port0").string(), "virt. Cygnal"},
        {"COM1", "Serial"},
        {"com1", "Serial"},
        {(byId / "usb-gone-if00-port0").string(), ""},
        {"/dev/ttyACM7", ""},
        {"COM2", ""},
    };
    for (const auto& [name, kind] : cases) EXPECT_EQ(PortKindOfName(name, ports), kind) << name;
}

// The port search probes the system's ports and the names the user gave,
// each port once: a name that opens a listed port (a link to it, "COMn")
// adds nothing, nor does a name given twice or an empty one.
TEST(PortList, TheSearchProbesTheNamedPortsOnce) {
    test::TempDir dir;
    for (const char* name : {"ttyA", "ttyB", "pts7"}) test::WriteFile(dir / name, "");
    std::filesystem::create_symlink(dir / "ttyA", dir / "by-id");
    std::filesystem::create_symlink(dir / "pts7", dir / "qvsim-tty");
    const std::string a = (dir / "ttyA").string(), b = (dir / "ttyB").string();
    const std::vector<TSerialDeviceEntry> system = {{"Serial0", "/dev/ttyS0"}, {"VCP0", a}, {"USBSER0", b}};
    struct Case {
        const char* what;
        std::vector<std::string> more;
        std::vector<std::string> added;  // after the system's, in order
    };
    const Case cases[] = {
        {"nothing more", {}, {}},
        {"the port in use among the system's", {a, ""}, {}},
        {"a link to a listed port, and COM1", {(dir / "by-id").string(), "COM1"}, {}},
        {"a pseudo-terminal's link, named twice", {(dir / "qvsim-tty").string(), (dir / "pts7").string(), a},
         {(dir / "qvsim-tty").string()}},
        {"a typed path that is not there, and the port in use", {(dir / "none").string(), (dir / "pts7").string()},
         {(dir / "none").string(), (dir / "pts7").string()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<TSerialDeviceEntry> probed = PortsToProbe(system, c.more);
        ASSERT_EQ(probed.size(), system.size() + c.added.size());
        for (std::size_t i = 0; i < system.size(); ++i) EXPECT_EQ(probed[i].DevicePath, system[i].DevicePath);
        for (std::size_t i = 0; i < c.added.size(); ++i) {
            EXPECT_EQ(probed[system.size() + i].DevicePath, c.added[i]);
            EXPECT_EQ(probed[system.size() + i].DriverName, "");
        }
    }
}

}  // namespace
}  // namespace qv
