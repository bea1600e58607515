// What the tests of the version-2 layouts check their bytes with: a machine
// clock in UTC, words low byte first and the MODBUS CRC-16 as python3-crcmod
// computes it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/wall_clock.h"
#include "tests/test_util.h"

namespace qv::test {

// 2024-03-05 14:07:50 UTC.
inline constexpr std::int64_t kMarchFifth = 1709647670;

// The machine in UTC at 2024-03-05 14:07:50: the clock reads 14:08:00.
struct UtcMachine {
    FakeWallClock clock{kMarchFifth};
    FakeTimeZone zone{0, TTimeZoneRules{}};
    ScopedWallClock clockGuard{clock};
    ScopedTimeZone zoneGuard{zone};
};

inline int Word(const std::vector<std::uint8_t>& b, size_t at) { return b.at(at) | b.at(at + 1) << 8; }

// The MODBUS CRC-16 of bytes [from, to) as python3-crcmod computes it.
inline int OracleCrc(const std::vector<std::uint8_t>& b, size_t from, size_t to) {
    std::string hex;
    for (size_t i = from; i < to; ++i) {
        char h[3];
        std::snprintf(h, sizeof h, "%02x", b[i]);
        hex += h;
    }
    int status = -1;
    const std::string out = RunTool(
        "/usr/bin/python3 -c 'import crcmod.predefined,sys;f=crcmod.predefined.mkCrcFun(\"modbus\");"
        "assert f(b\"123456789\")==0x4B37;print(f(bytes.fromhex(sys.argv[1])))' " + hex,
        &status);
    EXPECT_EQ(0, status) << out;
    return std::stoi(out);
}

}  // namespace qv::test
