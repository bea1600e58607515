// The 07/08-D3-02 configuration memory on its own: the pointers, the
// checksum, the phone lists, and the clock and time-zone rules the layout
// takes from the machine when it is written, checked against the system's
// zone data.
#include "devices/basic/qv4x_layout.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "settings/byte_strings.h"
#include "settings/phone_lists.h"
#include "settings/values.h"
#include "tests/devices/basic/layout_rig.h"
#include "tests/devices/basic/module_fixtures.h"
#include "tests/devices/kit/module_rig.h"
#include "tests/test_util.h"

namespace qv {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct Qv4xLayout {
    test::MachineTime machine;
    test::LayoutRig rig{kQV4XLayout};
    const TPointerTableLayout& L() const { return rig.layout; }
};

int Pointer(const Bytes& b, int at) { return b[static_cast<size_t>(at)] | b[static_cast<size_t>(at) + 1] << 8; }

TEST(Qv4xLayout, TheEmptyLayoutAndItsSpoiledChecksum) {
    Qv4xLayout m;
    const Bytes empty = test::Qv4xEmptyConfiguration();
    EXPECT_EQ(empty, m.rig.Laid());
    m.rig.services.spoilCrc = true;
    Bytes spoiled = empty;
    spoiled[0x3C] = 0xDC;
    EXPECT_EQ(spoiled, m.rig.Laid());
}

// A message of ten characters for input 1 moves every pointer after it by
// ten; the options stay at 0x40.
TEST(Qv4xLayout, AMessageMovesEveryLaterPointer) {
    Qv4xLayout m;
    const Bytes before = m.rig.Laid();
    m.L().Text(qv4xMessInLH, 0)->LoadBytes("0123456789");
    const Bytes after = m.rig.Laid();
    ASSERT_EQ(before.size() + 10, after.size());
    EXPECT_EQ(0x8B, Pointer(after, 0));
    for (int p = 2; p < 0x38; p += 2) EXPECT_EQ(Pointer(before, p) + 10, Pointer(after, p)) << p;
    EXPECT_EQ(0x40, Pointer(after, 0x38));
    EXPECT_EQ(std::string("0123456789"), std::string(after.begin() + 0x8B, after.begin() + 0x95));
}

// A read takes the bytes where the pointers say; a checksum that does not
// match is not reported. A list is its numbers, each ending in 0, then 0.
TEST(Qv4xLayout, AReadFollowsThePointersAndIgnoresTheChecksum) {
    Qv4xLayout a;
    test::Qv4xFill(a.L());
    Bytes laid = a.rig.Laid();
    laid[0x3C] ^= 0x55;
    Qv4xLayout b;
    ASSERT_EQ(static_cast<int>(laid.size()), b.rig.Read(laid));
    for (int i = 0; i < kQV4XInputs; ++i) {
        EXPECT_EQ(a.L().Text(qv4xMessInLH, i)->GetBytes(), b.L().Text(qv4xMessInLH, i)->GetBytes()) << i;
        EXPECT_EQ(a.L().PhoneList(qv4xPhoneLists, i)->Entries(), b.L().PhoneList(qv4xPhoneLists, i)->Entries()) << i;
    }
    // The list of input 6: two numbers and the end byte.
    const int list = Pointer(laid, 0x04 + 2 * 5);
    const std::string first = test::InvertedNumber("603111222");
    const std::string second = test::InvertedNumber("+46708251358");
    const std::string expected = first + second + '\0';
    EXPECT_EQ(expected, std::string(laid.begin() + list, laid.begin() + list + static_cast<int>(expected.size())));
    EXPECT_EQ(list + static_cast<int>(expected.size()), Pointer(laid, 0x04 + 2 * 6));
}

// The clock and the zone are the machine's at every write, never taken
// when the layout is only measured.
TEST(Qv4xLayout, ClockAndZoneAreTakenWhenWrittenOnly) {
    Qv4xLayout m;
    const Bytes first = m.rig.Laid();
    const std::string clock = m.L().Bytes(qv4xClock)->GetBytes();
    EXPECT_EQ(std::string("\x00\x46\x13\x05\x15\x03\x24", 7), clock);
    // 2025-01-05 22:59:55 UTC: Sunday 23:59:55 local, Monday 00:00:05 ten
    // seconds ahead.
    m.machine.clock.Set(1736117995);
    TTimeZoneRules none;
    none.StandardOffset = none.DaylightOffset = 60;
    FakeTimeZone fixed(60, none);
    ScopedTimeZone zone(fixed);
    int position = 0;
    m.rig.image.GetRoot()->Write(m.rig.image, position, true);
    EXPECT_EQ(kQV4XEmptyLength, position);
    EXPECT_EQ(clock, m.L().Bytes(qv4xClock)->GetBytes());
    const Bytes second = m.rig.Laid();
    EXPECT_EQ(std::string("\x05\x00\x00\x01\x06\x01\x25", 7), m.L().Bytes(qv4xClock)->GetBytes());
    const std::string rules(second.begin() + qv4xTimeZone, second.begin() + qv4xTimeZone + 18);
    EXPECT_EQ(std::string(14, '\0') + std::string("\x3C\x00\x3C\x00", 4), rules);
    // Nothing else moved.
    for (size_t i = 0; i < first.size(); ++i) {
        const bool taken = (i >= qv4xClock && i < qv4xClock + 7) || (i >= qv4xTimeZone && i < qv4xTimeZone + 18);
        if (!taken && i != 0x3C) EXPECT_EQ(first[i], second[i]) << i;
    }
}

// ---- the zone's rules against the system's zone data

int Bcd(std::uint8_t b) { return (b >> 4) * 10 + (b & 0x0F); }

std::int64_t DaysFromCivil(int y, int m, int d) {
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return std::int64_t{era} * 146097 + doe - 719468;
}

// The UTC instant of a change of the 18 bytes in a year: the n-th (5: the
// last) weekday of the month at the local time of the offset then in force.
std::int64_t ChangeInstant(const std::string& rules, int at, int year, int offsetMinutes) {
    const auto byte = [&](int i) { return static_cast<std::uint8_t>(rules[static_cast<size_t>(at + i)]); };
    const int second = Bcd(byte(0)), minute = Bcd(byte(1)), hour = Bcd(byte(2)), week = Bcd(byte(3));
    const int weekday = byte(4), month = Bcd(byte(5));
    const std::int64_t first = DaysFromCivil(year, month, 1);
    const int firstWeekday = static_cast<int>((first + 4) % 7);  // 1970-01-01 was a Thursday
    std::int64_t day = first + (weekday - firstWeekday + 7) % 7 + 7 * (week - 1);
    const std::int64_t next = DaysFromCivil(month == 12 ? year + 1 : year, month == 12 ? 1 : month + 1, 1);
    while (day >= next) day -= 7;
    return day * 86400 + hour * 3600 + minute * 60 + second - std::int64_t{offsetMinutes} * 60;
}

std::int16_t Offset(const std::string& rules, int at) {
    return static_cast<std::int16_t>(static_cast<std::uint8_t>(rules[static_cast<size_t>(at)]) |
                                     static_cast<std::uint8_t>(rules[static_cast<size_t>(at) + 1]) << 8);
}

// The changes of 2025 as zdump lists them: the instant each begins, with
// the offset in minutes that follows.
std::map<std::int64_t, int> ZdumpChanges(const std::string& zone) {
    std::istringstream lines(test::RunTool("zdump -v -c 2025,2026 " + zone));
    std::map<std::int64_t, int> changes;
    std::map<std::string, int> months = {{"Jan", 1}, {"Feb", 2}, {"Mar", 3}, {"Apr", 4},  {"May", 5},  {"Jun", 6},
                                         {"Jul", 7}, {"Aug", 8}, {"Sep", 9}, {"Oct", 10}, {"Nov", 11}, {"Dec", 12}};
    std::string previous;
    for (std::string line; std::getline(lines, line);) {
        // "Zone  Sun Mar 30 01:00:00 2025 UT = Sun Mar 30 03:00:00 2025 CEST isdst=1 gmtoff=7200"
        std::istringstream words(line);
        std::string name, weekday, month, time, ut;
        int day = 0, year = 0;
        if (!(words >> name >> weekday >> month >> day >> time >> year >> ut) || ut != "UT") continue;
        const size_t gmtoff = line.find("gmtoff=");
        if (gmtoff == std::string::npos || months.count(month) == 0) continue;
        int h = 0, mi = 0, s = 0;
        if (std::sscanf(time.c_str(), "%d:%d:%d", &h, &mi, &s) != 3) continue;
        // Each change is listed as its last second before and its first
        // second after; the second of the pair is the change.
        if (s == 59) continue;
        const std::int64_t instant = DaysFromCivil(year, months[month], day) * 86400 + h * 3600 + mi * 60 + s;
        changes[instant] = std::atoi(line.c_str() + gmtoff + 7) / 60;
    }
    return changes;
}

class ScopedTz {
public:
    explicit ScopedTz(const char* zone) {
        if (const char* old = std::getenv("TZ")) saved_ = old;
        had_ = std::getenv("TZ") != nullptr;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~ScopedTz() {
        if (had_) {
            ::setenv("TZ", saved_.c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }
    ScopedTz(const ScopedTz&) = delete;
    ScopedTz& operator=(const ScopedTz&) = delete;

private:
    bool had_ = false;
    std::string saved_;
};

TEST(Qv4xLayout, TheZoneRulesDescribeTheChangesOfTheSystemsZoneData) {
    for (const char* zone : {"Europe/Prague", "Australia/Sydney", "America/New_York", "UTC"}) {
        SCOPED_TRACE(zone);
        ScopedTz tz(zone);
        // The layout's zone is the process's (the rig installs none of its own).
        test::LayoutRig rig(kQV4XLayout);
        const Bytes laid = rig.Laid();
        const std::string rules(laid.begin() + qv4xTimeZone, laid.begin() + qv4xTimeZone + 18);
        const int standard = Offset(rules, 14), daylight = Offset(rules, 16);
        std::map<std::int64_t, int> described;
        if (rules[5] != 0) {
            described[ChangeInstant(rules, 0, 2025, standard)] = daylight;
            described[ChangeInstant(rules, 7, 2025, daylight)] = standard;
        } else {
            EXPECT_EQ(standard, daylight);
            EXPECT_EQ(std::string(14, '\0'), rules.substr(0, 14));
        }
        EXPECT_EQ(ZdumpChanges(zone), described);
        if (described.empty()) {
            // A zone without changes: its one offset.
            std::time_t now = 1750000000;
            std::tm local{};
            ::localtime_r(&now, &local);
            EXPECT_EQ(local.tm_gmtoff / 60, standard);
        }
    }
}

}  // namespace
}  // namespace qv
