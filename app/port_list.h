// The serial ports the port search lists: their order and the kind of
// adapter their driver names tell.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/serial_devices.h"

namespace qv {

// The kind column: "Serial", "Winmodem", "virt. FTDI", "virt. Cygnal",
// "virt. ORV", "Bluetooth", "Bluetooth Modem", or the driver name itself
// (less a leading "\DEVICE\").
std::string PortKindText(std::string_view driverName);

// Named ports first; two names that are the same but for the number they end
// with compare by that number (/dev/ttyUSB2 before /dev/ttyUSB10, COM2 before
// COM10); others by their bytes.
bool PortNameBefore(std::string_view a, std::string_view b);

// Sorts by device path with PortNameBefore; equal names keep their order.
void SortPortList(std::vector<TSerialDeviceEntry>& ports);

// The ports the search probes: the system's, then each of `more` (the port
// in use, one typed into the port box, those of the command line) that
// opens none of them, under its own name and without a kind. Names that
// open one port count once: a stable name or another link to a device, and
// "COMn" for /dev/ttyS<n-1>, are that device.
std::vector<TSerialDeviceEntry> PortsToProbe(std::vector<TSerialDeviceEntry> ports,
                                             const std::vector<std::string>& more);

// The kind of the port a name opens, from the ports' driver names: a
// kernel device path, a stable name that links to one, or "COMn" (which
// opens /dev/ttyS<n-1>); empty for a port the list does not hold.
std::string PortKindOfName(const std::string& name, const std::vector<TSerialDeviceEntry>& ports);

}  // namespace qv
