#include "app/port_list.h"

#include "platform/serial_port.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace qv {
namespace {

std::string Upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Splits "…123" into the text before the digits and the number (0 and the
// whole name when it does not end with a digit).
std::string_view SplitNumber(std::string_view name, unsigned long long& number) {
    std::size_t start = name.size();
    while (start > 0 && std::isdigit(static_cast<unsigned char>(name[start - 1]))) --start;
    number = 0;
    // Too many digits to be a port number: compare the bytes.
    if (start == name.size() || name.size() - start > 18) return name;
    for (std::size_t i = start; i < name.size(); ++i) number = number * 10 + static_cast<unsigned>(name[i] - '0');
    return name.substr(0, start);
}

}  // namespace

std::string PortKindText(std::string_view driverName) {
    static constexpr std::string_view kDevice = "\\DEVICE\\";
    struct TKind {
        std::string_view Prefix, Text;
    };
    static constexpr TKind kKinds[] = {
        {"SERIAL", "Serial"},      {"LTMODEM", "Winmodem"},     {"AGEREMODEM", "Winmodem"},
        {"VCP", "virt. FTDI"},     {"CYG_SER", "virt. Cygnal"}, {"ORVCOMPORT", "virt. ORV"},
        {"BTPORT", "Bluetooth"},   {"BTMODEM", "Bluetooth Modem"},
    };
    const std::string upper = Upper(driverName);
    const std::size_t skip = upper.starts_with(kDevice) ? kDevice.size() : 0;
    const std::string_view rest = std::string_view(upper).substr(skip);
    for (const TKind& k : kKinds)
        if (rest.starts_with(k.Prefix)) return std::string(k.Text);
    return std::string(driverName.substr(skip));
}

bool PortNameBefore(std::string_view a, std::string_view b) {
    if (a.empty() || b.empty()) return !a.empty() && b.empty();
    // Ordered by (text before the number, has a number, number, whole name):
    // a total order, which a rule that mixes numeric and plain comparison
    // pair by pair would not be.
    unsigned long long na = 0, nb = 0;
    const std::string_view pa = SplitNumber(a, na), pb = SplitNumber(b, nb);
    const bool ha = pa.size() != a.size(), hb = pb.size() != b.size();
    if (pa != pb) return pa < pb;
    if (ha != hb) return hb;
    if (na != nb) return na < nb;
    return a < b;
}

void SortPortList(std::vector<TSerialDeviceEntry>& ports) {
    std::stable_sort(ports.begin(), ports.end(), [](const TSerialDeviceEntry& x, const TSerialDeviceEntry& y) {
        return PortNameBefore(x.DevicePath, y.DevicePath);
    });
}

std::vector<TSerialDeviceEntry> PortsToProbe(std::vector<TSerialDeviceEntry> ports,
                                             const std::vector<std::string>& more) {
    // The device a name opens, its links followed.
    const auto device = [](const std::string& name) {
        const std::string path = SerialDevicePath(name).value_or(name);
        std::error_code ec;
        const std::filesystem::path real = std::filesystem::canonical(path, ec);
        return ec ? path : real.string();
    };
    std::vector<std::string> devices;
    for (const TSerialDeviceEntry& port : ports) devices.push_back(device(port.DevicePath));
    for (const std::string& name : more) {
        if (name.empty()) continue;
        const std::string opened = device(name);
        if (std::find(devices.begin(), devices.end(), opened) != devices.end()) continue;
        devices.push_back(opened);
        ports.push_back({.DriverName = {}, .DevicePath = name});
    }
    return ports;
}

std::string PortKindOfName(const std::string& name, const std::vector<TSerialDeviceEntry>& ports) {
    std::string path = SerialDevicePath(name).value_or(name);
    if (const std::string target = StableNameTarget(path); !target.empty()) path = target;
    for (const TSerialDeviceEntry& port : ports)
        if (port.DevicePath == path) return PortKindText(port.DriverName);
    return {};
}

}  // namespace qv
