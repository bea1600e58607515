/*
 * Lists the machine's network interfaces by reading three small files in each interface folder
 * under `classNetDir`, then sorts the result by interface index. A folder whose index, type or
 * address file is missing, unreadable or malformed is skipped. A directory error ends the scan and
 * returns what was gathered so far.
 */
#include "platform/net_adapters.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <system_error>

namespace qv {

namespace {

// The first line of a small sysfs file.
std::optional<std::string> ReadLine(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line;
    if (!in || !std::getline(in, line)) return std::nullopt;
    return line;
}

std::optional<int> ReadInt(const std::filesystem::path& file) {
    const auto line = ReadLine(file);
    // At most 9 digits, so the value stays below 10^9 and cannot overflow an int: "999999999" is
    // the largest accepted.
    if (!line || line->empty() || line->size() > 9) return std::nullopt;
    int v = 0;
    for (char c : *line) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "00:1a:2b:3c:4d:5e"
std::optional<std::vector<std::uint8_t>> ParseAddress(const std::string& text) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < text.size(); i += 3) {
        // The last pair needs no colon after it; any earlier pair must be followed by one.
        if (i + 2 > text.size() || (i + 2 < text.size() && text[i + 2] != ':')) return std::nullopt;
        const int hi = HexValue(text[i]);
        const int lo = HexValue(text[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
    }
    // An empty address file yields no bytes and is treated as unreadable.
    if (bytes.empty()) return std::nullopt;
    return bytes;
}

}  // namespace

std::vector<NetAdapter> ReadNetAdapters(const std::filesystem::path& classNetDir) {
    std::vector<NetAdapter> adapters;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(classNetDir, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::filesystem::path dir = it->path();
        const auto index = ReadInt(dir / "ifindex");
        const auto type = ReadInt(dir / "type");
        const auto address = ReadLine(dir / "address");
        if (!index || !type || !address) continue;
        auto bytes = ParseAddress(*address);
        if (!bytes) continue;
        adapters.push_back({dir.filename().string(), *index, *type, std::move(*bytes)});
    }
    // Sorts by index because directory order is unspecified.
    std::sort(adapters.begin(), adapters.end(),
              [](const NetAdapter& a, const NetAdapter& b) { return a.IfIndex < b.IfIndex; });
    return adapters;
}

}  // namespace qv
