// The system's list of serial devices, read from sysfs: each port with a
// driver name and its device path. The driver names are chosen so that the
// program's tests of driver names and its automatic port patterns pick the
// same kinds of adapter as they were written for (see the table in the .cpp).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace qv {

struct TSerialDeviceEntry {
    std::string DriverName;  // "slab_ser0", "VCP1", "BtPort0", "USBSER0", "Serial0", ...
    std::string DevicePath;  // "/dev/ttyUSB0"
};

// The serial devices present, ordered by device name (ttyS2 before ttyS10).
// Virtual terminals and pseudo-terminals are not listed, nor on-board ports
// behind which no UART was found.
std::vector<TSerialDeviceEntry> ListSerialDevices();

// The sysfs root the list is read from; tests point it at a fake tree.
// An empty path restores /sys.
void SetSerialSysfsRoot(const std::filesystem::path& root);
std::filesystem::path SerialSysfsRoot();

}  // namespace qv
