// The network interfaces of the machine with their hardware addresses, read
// from sysfs (/sys/class/net/<name>/{ifindex,type,address}).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace qv {

struct NetAdapter {
    std::string Name;
    int IfIndex = 0;
    int Type = 0;  // ARPHRD_* (1: Ethernet, 772: loopback, ...)
    std::vector<std::uint8_t> Address;
};

inline constexpr const char* kSysClassNet = "/sys/class/net";

// The interfaces in the order of their index; one whose files cannot be read
// or make no sense is left out. `classNetDir` is replaced in tests.
std::vector<NetAdapter> ReadNetAdapters(const std::filesystem::path& classNetDir = kSysClassNet);

}  // namespace qv
