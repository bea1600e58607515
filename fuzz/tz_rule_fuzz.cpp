// POSIX time-zone rules, as TZ and the footer of a zone file give them. A
// rule that reads is written back in the same form and reads to the same
// rules.
#include <cstdio>
#include <string>

#include "fuzz/fuzz_util.h"
#include "platform/wall_clock.h"

namespace {

// An offset in minutes east of UTC as POSIX writes it (hours west).
std::string Offset(int minutesEast) {
    const int west = -minutesEast;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s%d:%02d", west < 0 ? "-" : "", (west < 0 ? -west : west) / 60,
                  (west < 0 ? -west : west) % 60);
    return buf;
}

std::string Change(const qv::TZoneChange& c) {
    char buf[64];
    std::snprintf(buf, sizeof buf, ",M%d.%d.%d/%d:%02d:%02d", c.Month, c.Week, c.DayOfWeek, c.Hour, c.Minute,
                  c.Second);
    return buf;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qv::TTimeZoneRules rules;
    if (!qv::ParsePosixTimeZone(std::string_view(reinterpret_cast<const char*>(data), size), rules)) return 0;
    std::string rule = "STD" + Offset(rules.StandardOffset);
    if (rules.HasDaylight()) {
        // Written only when it is not the one an hour ahead that a rule
        // without it gets (which may lie beyond the hours an offset holds).
        rule += "DST";
        if (rules.DaylightOffset != rules.StandardOffset + 60) rule += Offset(rules.DaylightOffset);
        rule += Change(rules.DaylightStart) + Change(rules.StandardStart);
    }
    qv::TTimeZoneRules again;
    QV_FUZZ_CHECK(qv::ParsePosixTimeZone(rule, again));
    QV_FUZZ_CHECK(again == rules);
    return 0;
}
