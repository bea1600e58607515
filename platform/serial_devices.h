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

// Where the system's sysfs tree is mounted.
inline const std::filesystem::path kSysfsRoot = "/sys";

// The serial devices present, ordered by device name (ttyS2 before ttyS10),
// as the sysfs tree at `sysfsRoot` lists them (tests give a fake tree).
// Virtual terminals and pseudo-terminals are not listed, nor on-board ports
// behind which no UART was found.
std::vector<TSerialDeviceEntry> ListSerialDevices(const std::filesystem::path& sysfsRoot = kSysfsRoot);

// Where udev keeps the stable names of the serial devices: links named
// after the adapter (maker, model, serial number) that stay the same
// whichever kernel name the adapter gets.
inline const std::filesystem::path kSerialByIdFolder = "/dev/serial/by-id";

// The stable names of `folder`, full paths in name order; links only.
std::vector<std::string> ListSerialStableNames(const std::filesystem::path& folder = kSerialByIdFolder);

// The kernel device a stable name links to ("/dev/ttyUSB0"); empty when
// `name` is no link.
std::string StableNameTarget(const std::string& name);

}  // namespace qv
