/*
 * Tests ListSerialDevices against a fake sysfs tree. Each listed tty is named after the driver
 * bound to its device, followed by its tty number. The list is sorted by device path.
 */
#include "platform/serial_devices.h"

#include "tests/platform/fake_sysfs.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(SerialDevices, ListFromSysfsNamesAdaptersByKindInDeviceOrder) {
    test::FakeSysfs sysfs;
    sysfs.AddTty("ttyUSB10", "cp210x", "usb-serial");
    sysfs.AddTty("ttyUSB1", "ftdi_sio", "usb-serial");
    sysfs.AddTty("ttyUSB2", "pl2303", "usb-serial");
    sysfs.AddTty("ttyACM0", "cdc_acm", "usb");
    sysfs.AddVirtualTty("rfcomm0");
    sysfs.AddSerialCoreTty("ttyS0", "serial", "4");
    sysfs.AddSerialCoreTty("ttyS2", "serial8250", "0");  // placeholder without a UART
    sysfs.AddTty("ttyS10", "serial8250", "platform", "4");
    sysfs.AddTty("ttyS11", "serial8250", "platform", "0");
    sysfs.AddVirtualTty("tty0");
    sysfs.AddVirtualTty("ptmx");
    sysfs.AddVirtualTty("console");

    std::vector<std::pair<std::string, std::string>> got;
    for (const auto& e : ListSerialDevices(sysfs.Root())) got.emplace_back(e.DriverName, e.DevicePath);
    // ttyUSB10 follows ttyUSB2, so numbers sort by value; ttyS2 and ttyS11 with type 0, tty0, ptmx
    // and console are left out, while rfcomm0 is kept although it has no device.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"BtPort0", "/dev/rfcomm0"},  {"USBSER0", "/dev/ttyACM0"},
        {"Serial0", "/dev/ttyS0"},    {"Serial10", "/dev/ttyS10"},
        {"VCP1", "/dev/ttyUSB1"},     {"pl23032", "/dev/ttyUSB2"},
        {"slab_ser10", "/dev/ttyUSB10"},
    };
    EXPECT_EQ(got, expected);
}

TEST(SerialDevices, MissingSysfsGivesAnEmptyList) {
    test::TempDir empty;
    // A root without a class/tty folder is not an error.
    EXPECT_TRUE(ListSerialDevices(empty.path()).empty());
}

}  // namespace
}  // namespace qv
