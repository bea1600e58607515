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

}  // namespace
}  // namespace qv
