// A record of what a generation-2 run did: every request the engine sent,
// with its time on the fake clock, and how the run ended, folded into one
// hash; and the fixture file that holds the hashes of runs made before a
// change, one "name hash" line a run. A change that must not alter the
// engine's behaviour leaves every hash as it was.
//
// QV_GEN2_RECORD_WRITE=<file> writes the hashes of the runs instead of
// comparing them (the fixture anew, once a change means it).
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>

namespace qv::test {

class Gen2Record {
public:
    void Add(std::string_view bytes) {
        Add(static_cast<std::uint64_t>(bytes.size()));
        for (const char c : bytes) Byte(static_cast<std::uint8_t>(c));
    }
    void Add(std::uint64_t value) {
        for (int i = 0; i < 8; ++i) Byte(static_cast<std::uint8_t>(value >> (8 * i)));
    }
    // A request sent at `tick`.
    void Sent(std::uint32_t tick, std::string_view bytes) {
        Add(std::uint64_t{0x5E});
        Add(std::uint64_t{tick});
        Add(bytes);
    }
    std::string Hex() const {
        char out[17];
        std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(hash_));
        return out;
    }

private:
    void Byte(std::uint8_t b) {
        hash_ ^= b;
        hash_ *= 0x100000001B3ull;
    }
    std::uint64_t hash_ = 0xCBF29CE484222325ull;
};

// The fixture's runs: name to hash.
inline std::map<std::string, std::string> LoadGen2Record(const std::string& path) {
    std::map<std::string, std::string> runs;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        const auto blank = line.rfind(' ');
        if (line.empty() || line[0] == '#' || blank == std::string::npos) continue;
        runs[line.substr(0, blank)] = line.substr(blank + 1);
    }
    return runs;
}

// Where QV_GEN2_RECORD_WRITE asks the hashes to go; empty: compare them.
inline std::string Gen2RecordWritePath() {
    const char* path = std::getenv("QV_GEN2_RECORD_WRITE");
    return path ? path : "";
}

// Appends "name hash" lines to `path`.
inline void AppendGen2Record(const std::string& path, const std::string& lines) {
    std::ofstream out(path, std::ios::app);
    out << lines;
}

}  // namespace qv::test
