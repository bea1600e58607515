#include "platform/serial_devices.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <string_view>

namespace qv {

namespace {

namespace fs = std::filesystem;

// Kernel driver -> the name under which the port is listed (followed by the
// number of its device). The program recognises adapters by these names:
// Silicon Labs bridges by "*slab_ser*", FTDI bridges by "VCP*", Bluetooth
// serial ports by a name beginning with "BTPORT" (they never report an empty
// send queue). CDC modems and on-board UARTs get names that no pattern picks.
// A driver missing here is listed under its own kernel name.
struct DriverKind {
    std::string_view kernelDriver;
    std::string_view listedAs;
};
constexpr DriverKind kDriverKinds[] = {
    {"cp210x", "slab_ser"},   // Silicon Labs CP210x USB bridge
    {"ftdi_sio", "VCP"},      // FTDI USB bridge
    {"rfcomm", "BtPort"},     // Bluetooth serial port (has no driver link in sysfs)
    {"cdc_acm", "USBSER"},    // USB CDC modem
    {"serial8250", "Serial"}, // on-board 8250/16550 UART (legacy platform device)
    {"serial", "Serial"},     // on-board 8250/16550 UART found through PnP or PCI
};

std::string LinkBaseName(const fs::path& link, bool* serialBase = nullptr) {
    std::error_code ec;
    const fs::path target = fs::read_symlink(link, ec);
    if (ec) return {};
    if (serialBase) *serialBase = target.string().find("/serial-base/") != std::string::npos;
    return target.filename().string();
}

// The driver of the hardware behind a tty. Newer kernels put a port and a
// controller device of their own ("serial-base" bus) between the tty and the
// hardware; their drivers say nothing about the adapter, so look past them.
std::optional<std::string> KernelDriver(const fs::path& ttyDir, const std::string& ttyName) {
    std::error_code ec;
    fs::path device = fs::canonical(ttyDir / "device", ec);
    if (!ec) {
        for (int step = 0; step < 4 && !device.empty(); ++step) {
            bool serialBase = false;
            const std::string driver = LinkBaseName(device / "driver", &serialBase);
            if (driver.empty()) break;
            if (!serialBase) return driver;
            device = device.parent_path();
        }
    }
    if (ttyName.rfind("rfcomm", 0) == 0) return std::string("rfcomm");
    return std::nullopt;
}

// Serial-core ports report the UART found at their address; 0 means none
// (the kernel keeps placeholder ttyS ports for addresses that may hold one).
bool UartAbsent(const fs::path& ttyDir) {
    std::ifstream f(ttyDir / "type");
    int type = -1;
    return f && (f >> type) && type == 0;
}

std::string_view TrailingNumber(std::string_view name) {
    std::size_t i = name.size();
    while (i > 0 && name[i - 1] >= '0' && name[i - 1] <= '9') --i;
    return name.substr(i);
}

// ttyS2 before ttyS10.
bool NaturalLess(const std::string& a, const std::string& b) {
    const auto na = TrailingNumber(a), nb = TrailingNumber(b);
    const auto pa = std::string_view(a).substr(0, a.size() - na.size());
    const auto pb = std::string_view(b).substr(0, b.size() - nb.size());
    if (pa != pb) return pa < pb;
    if (na.size() != nb.size()) return na.size() < nb.size();
    return na < nb;
}

}  // namespace

std::vector<TSerialDeviceEntry> ListSerialDevices(const fs::path& sysfsRoot) {
    const fs::path classDir = sysfsRoot / "class" / "tty";
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(classDir, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end(), NaturalLess);

    std::vector<TSerialDeviceEntry> list;
    for (const auto& name : names) {
        const fs::path dir = classDir / name;
        const auto driver = KernelDriver(dir, name);
        if (!driver || UartAbsent(dir)) continue;
        std::string listed = *driver;
        for (const auto& kind : kDriverKinds)
            if (kind.kernelDriver == *driver) listed = kind.listedAs;
        list.push_back({listed + std::string(TrailingNumber(name)), "/dev/" + name});
    }
    return list;
}

std::vector<std::string> ListSerialStableNames(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code linkError;
        if (it->is_symlink(linkError)) names.push_back(it->path().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string StableNameTarget(const std::string& name) {
    std::error_code ec;
    const fs::path target = fs::read_symlink(name, ec);
    // udev links point up into /dev ("../../ttyUSB0").
    if (ec || target.filename().empty()) return {};
    return "/dev/" + target.filename().string();
}

}  // namespace qv
