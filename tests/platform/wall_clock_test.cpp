/*
 * Checks the wall clock and time-zone code against the system's own tools and fixed tables.
 * UtcCalendarTime and SystemTimeZone().ToLocal are compared with `date` output, and POSIX TZ
 * strings and TZif file footers are parsed into TTimeZoneRules. Transitions derived from those
 * rules by ChangeInstant and RuleTransitions are compared as sets with what ZdumpTransitions reads
 * from `zdump`. Tests that replace the global clock, zone or the TZ variable do it through scoped
 * objects (ScopedWallClock, ScopedTimeZone, EnvTz), so later tests see the system ones again.
 */
#include "platform/wall_clock.h"

#include <gtest/gtest.h>

#include <time.h>

#include <chrono>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "tests/test_util.h"

namespace qv {
namespace {

TEST(WallClock, UtcCalendarTimeAgreesWithDate) {
    for (const std::int64_t t : {0LL, -1LL, 951782400LL /* 2000-02-29 */, 1710070490LL, 4102444799LL}) {
        const TCalendarTime c = UtcCalendarTime(t);
        char got[64];
        std::snprintf(got, sizeof got, "%04d %02d %02d %02d %02d %02d %d\n", c.Year, c.Month, c.Day, c.Hour, c.Minute,
                      c.Second, c.DayOfWeek);
        // The format ends in a newline because the tool's output does, and `%w` counts Sunday as
        // 0, so DayOfWeek is expected in the same numbering.
        EXPECT_EQ(got, test::RunTool("date -u -d @" + std::to_string(t) + " '+%Y %m %d %H %M %S %w'")) << t;
    }
}

TEST(WallClock, ScopedClockAndZoneReplaceAndRestore) {
    IWallClock* clockBefore = &CurrentWallClock();
    ITimeZone* zoneBefore = &CurrentTimeZone();
    {
        FakeWallClock clock(1000);
        // Both offsets are 90 minutes with no changes, so instant 0 reads locally as 01:30, which
        // the next lines check.
        FakeTimeZone zone(90, TTimeZoneRules{90, 90, {}, {}});
        ScopedWallClock c(clock);
        ScopedTimeZone z(zone);
        EXPECT_EQ(CurrentWallClock().Now(), 1000);
        EXPECT_EQ(CurrentTimeZone().ToLocal(0).Hour, 1);
        EXPECT_EQ(CurrentTimeZone().ToLocal(0).Minute, 30);
    }
    EXPECT_EQ(&CurrentWallClock(), clockBefore);
    EXPECT_EQ(&CurrentTimeZone(), zoneBefore);
    // Once the scopes end the real clock is back, so Now must sit within 5 seconds of time().
    EXPECT_NEAR(static_cast<double>(CurrentWallClock().Now()), static_cast<double>(::time(nullptr)), 5.0);
}

// Week 5 stands for the month's last such weekday, and DayOfWeek counts Sunday as 0, as
// ChangeInstant below reads them.
TZoneChange Change(int month, int week, int dow, int h, int m = 0, int s = 0) { return {month, week, dow, h, m, s}; }

TEST(WallClock, PosixRules) {
    struct Case {
        const char* rule;
        bool ok;
        TTimeZoneRules rules;
    };
    // Offsets are minutes east of UTC, the sign opposite to the POSIX text: "CET-1" gives 60. A
    // change without a time takes 02:00, and EST5EDT without rules takes M3.2.0 and M11.1.0. A
    // failed parse may still leave the standard offset read so far, with daylight equal to it.
    const Case cases[] = {
        {"CET-1CEST,M3.5.0,M10.5.0/3", true, {60, 120, Change(3, 5, 0, 2), Change(10, 5, 0, 3)}},
        {"AEST-10AEDT,M10.1.0,M4.1.0/3", true, {600, 660, Change(10, 1, 0, 2), Change(4, 1, 0, 3)}},
        {"UTC0", true, {}},
        {"<+0545>-5:45", true, {345, 345, {}, {}}},
        {"NZST-12NZDT-13,M9.5.0,M4.1.0/3", true, {720, 780, Change(9, 5, 0, 2), Change(4, 1, 0, 3)}},
        {"<-0330>3:30<-0230>,M3.2.0/0:01:30,M11.1.0", true,
         {-210, -150, Change(3, 2, 0, 0, 1, 30), Change(11, 1, 0, 2)}},
        // Times past the day move to the next day of the week, before it
        // to the previous one.
        {"IST-2IDT,M3.4.4/26,M10.5.0", true, {120, 180, Change(3, 4, 5, 2), Change(10, 5, 0, 2)}},
        {"<-02>2<-01>,M3.5.0/-1,M10.5.0/0", true, {-120, -60, Change(3, 5, 6, 23), Change(10, 5, 0, 0)}},
        {"EST5EDT", true, {-300, -240, Change(3, 2, 0, 2), Change(11, 1, 0, 2)}},
        // Day-of-year changes are not read: the standard time stays.
        {"<+0330>-3:30<+0430>,J79/24,J263/24", false, {210, 210, {}, {}}},
        {"CET-1CEST,M13.5.0,M10.5.0", false, {60, 60, {}, {}}},
        {"", false, {}},
        {"X1", false, {}},
    };
    for (const Case& c : cases) {
        // Every field is seeded with a nonzero value so that the comparison shows the parser
        // overwrites all of them, even when it fails.
        TTimeZoneRules rules{1, 2, Change(1, 1, 1, 1), Change(1, 1, 1, 1)};
        EXPECT_EQ(ParsePosixTimeZone(c.rule, rules), c.ok) << c.rule;
        EXPECT_EQ(rules, c.rules) << c.rule;
    }
}

TEST(WallClock, ZoneFileRule) {
    std::string rule;
    ASSERT_TRUE(ReadTzFileRule("/usr/share/zoneinfo/Europe/Prague", rule));
    EXPECT_EQ(rule, "CET-1CEST,M3.5.0,M10.5.0/3");

    // Broken files give no rule.
    test::TempDir dir;
    const std::string prague = test::ReadFile("/usr/share/zoneinfo/Europe/Prague");
    // Empty, header only, half a file, the file less its last byte, and a wrong magic must each
    // fail.
    for (const std::string& bytes : {std::string(), std::string("TZif2"), prague.substr(0, prague.size() / 2),
                                     prague.substr(0, prague.size() - 1), "XZif" + prague.substr(4)}) {
        test::WriteFile(dir / "zone", bytes);
        EXPECT_FALSE(ReadTzFileRule(dir / "zone", rule)) << bytes.size();
    }
    EXPECT_FALSE(ReadTzFileRule(dir / "missing", rule));
}

// The instant (UTC) a change takes effect in `year`, by the rules.
std::int64_t ChangeInstant(const TZoneChange& c, int year, int offsetBefore) {
    using namespace std::chrono;
    // ChangeInstant works in the proleptic calendar of std::chrono; `first` is the month's first
    // day.
    const sys_days first{std::chrono::year{year} / c.Month / 1};
    const int firstDow = static_cast<int>(weekday{first}.c_encoding());
    // The first matching weekday, then Week-1 weeks on. March 2024 starts on a Friday (5): for
    // Sunday (5 is wrapped to 2), day 3, and week 5 gives 3 + 28 = 31.
    int day = 1 + (c.DayOfWeek - firstDow + 7) % 7 + 7 * (c.Week - 1);
    const int monthDays =
        static_cast<int>(static_cast<unsigned>(year_month_day_last{std::chrono::year{year} / c.Month / last}.day()));
    while (day > monthDays) day -= 7;
    // Days since 1970 times 86400 plus the time of day: the local wall time counted as though it
    // were UTC.
    const std::int64_t local = (first.time_since_epoch().count() + day - 1) * 86400LL + c.Hour * 3600 +
                               c.Minute * 60 + c.Second;
    // Subtracting the offset in force before the change gives UTC. 2024-03-31 02:00 in Prague with
    // 60 minutes gives 01:00 UTC, 1711846800, the instant used further down.
    return local - offsetBefore * 60LL;
}

using TTransition = std::tuple<std::int64_t, bool, int>;  // instant, daylight, offset in seconds

// The transitions zdump lists for a zone in one year.
std::set<TTransition> ZdumpTransitions(const std::string& zone, int year) {
    // The -c range keeps the listing to changes inside `year`.
    const std::string out = test::RunTool("zdump -v -c " + std::to_string(year) + "," + std::to_string(year + 1) +
                                          " " + zone);
    static const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::set<TTransition> transitions;
    std::istringstream lines(out);
    std::string line;
    std::int64_t previous = 0;
    while (std::getline(lines, line)) {
        // Only transition lines carry " UT = "; the words read next are the UT date before it.
        if (line.find(" UT = ") == std::string::npos) continue;
        std::istringstream words(line);
        std::string name, dow, month, clock, ut, eq, isdst, gmtoff;
        int day = 0, y = 0;
        words >> name >> dow >> month >> day >> clock >> y;
        tm parts{};
        parts.tm_year = y - 1900;
        for (int i = 0; i < 12; ++i) {
            if (month == kMonths[i]) parts.tm_mon = i;
        }
        parts.tm_mday = day;
        std::sscanf(clock.c_str(), "%d:%d:%d", &parts.tm_hour, &parts.tm_min, &parts.tm_sec);
        // timegm reads the broken-down UT time as UTC, with no local zone applied.
        const std::int64_t t = timegm(&parts);
        const size_t d = line.find("isdst=");
        const size_t g = line.find("gmtoff=");
        // Each transition is listed as its last second before and its first.
        if (t == previous + 1) {
            // The characters after "isdst=" and "gmtoff=" are the new state's flag and its offset
            // in seconds.
            transitions.insert({t, line[d + 6] == '1', std::atoi(line.c_str() + g + 7)});
        }
        previous = t;
    }
    return transitions;
}

// Builds the same triples as ZdumpTransitions from parsed rules; a zone without daylight yields
// none, as zdump lists none for UTC.
std::set<TTransition> RuleTransitions(const TTimeZoneRules& r, int year) {
    std::set<TTransition> out;
    if (!r.HasDaylight()) return out;
    // Each change is placed using the offset in force just before it, and offsets go from minutes
    // to seconds to match gmtoff.
    out.insert({ChangeInstant(r.DaylightStart, year, r.StandardOffset), true, r.DaylightOffset * 60});
    out.insert({ChangeInstant(r.StandardStart, year, r.DaylightOffset), false, r.StandardOffset * 60});
    return out;
}

// Sets or removes TZ for its scope and, on destruction, puts back the earlier value or removes TZ
// again if there was none.
class EnvTz {
public:
    explicit EnvTz(const char* value) {
        // The comma operator saves the old value and marks that one existed, both only when TZ was
        // set.
        if (const char* old = std::getenv("TZ")) saved_ = old, had_ = true;
        if (value) {
            ::setenv("TZ", value, 1);
        } else {
            ::unsetenv("TZ");
        }
    }
    ~EnvTz() {
        if (had_) {
            ::setenv("TZ", saved_.c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
    }

private:
    std::string saved_;
    bool had_ = false;
};

TEST(WallClock, ZoneRulesAgreeWithZdump) {
    struct Case {
        std::string zone;  // for zdump
        const char* tz;    // for the rules
        int standardOffset;
    };
    const Case cases[] = {
        {"Europe/Prague", "Europe/Prague", 60},
        {"Europe/Prague", ":/usr/share/zoneinfo/Europe/Prague", 60},
        {"Australia/Sydney", "Australia/Sydney", 600},
        {"America/New_York", "America/New_York", -300},
        {"UTC", "UTC", 0},
    };
    for (const Case& c : cases) {
        const TTimeZoneRules rules = TimeZoneRulesFor(c.tz);
        EXPECT_EQ(rules.StandardOffset, c.standardOffset) << c.tz;
        for (int year : {2025, 2030, 2037}) {
            const auto listed = ZdumpTransitions(c.zone, year);
            // The daylight zones change exactly twice a year; UTC never does.
            EXPECT_EQ(listed.size(), c.standardOffset == 0 ? 0u : 2u) << c.zone;
            EXPECT_EQ(RuleTransitions(rules, year), listed) << c.tz << " " << year;
        }
        // With TZ set to the same text, the system zone must hold the same rules as
        // TimeZoneRulesFor.
        EnvTz env(c.tz);
        EXPECT_EQ(SystemTimeZone().Rules(), rules) << c.tz;
    }
    {
        // Without TZ the system's zone file.
        EnvTz env(nullptr);
        // Without TZ the system zone must agree with the zone file behind /etc/localtime.
        EXPECT_EQ(RuleTransitions(SystemTimeZone().Rules(), 2030), ZdumpTransitions("/etc/localtime", 2030));
    }
}

TEST(WallClock, TzValuesThatAreNoZoneFile) {
    struct Case {
        const char* tz;
        TTimeZoneRules rules;
    };
    const Case cases[] = {
        {"", {}},  // empty: UTC
        {"CET-1CEST,M3.5.0,M10.5.0/3", {60, 120, Change(3, 5, 0, 2), Change(10, 5, 0, 3)}},
        {"../zoneinfo/Europe/Prague", {}},  // never a path out of the zone folder
        {":No/Such_Zone", {}},
        {"<+03>-3", {180, 180, {}, {}}},
    };
    // Each value that is not a usable zone file gives all-zero rules, unless it parses as a POSIX
    // rule.
    for (const Case& c : cases) EXPECT_EQ(TimeZoneRulesFor(c.tz), c.rules) << c.tz;
}

TEST(WallClock, SystemLocalTimeFollowsTz) {
    // The cases are that second, the first summer second after it, and 200 days later.
    const std::int64_t t = 1711846799;  // a second before Prague's change to summer time in 2024
    for (const char* zone : {"Europe/Prague", "Australia/Sydney", "UTC"}) {
        EnvTz env(zone);
        for (const std::int64_t s : {t, t + 1, t + 86400 * 200}) {
            const TCalendarTime c = SystemTimeZone().ToLocal(s);
            char got[64];
            std::snprintf(got, sizeof got, "%04d-%02d-%02d %02d:%02d:%02d %d\n", c.Year, c.Month, c.Day, c.Hour,
                          c.Minute, c.Second, c.DayOfWeek);
            EXPECT_EQ(got, test::RunTool(std::string("TZ=") + zone + " date -d @" + std::to_string(s) +
                                         " '+%Y-%m-%d %H:%M:%S %w'"))
                << zone << " " << s;
        }
    }
}

// Date-times are day counts from 1899-12-30 with the time as the fraction of
// a day; the conversion goes both ways, across leap days and before the epoch.
TEST(WallClock, DayCountsOfCalendarTimes) {
    struct Case {
        TCalendarTime time;
        int ms;
        double days;
    };
    // A time before the epoch keeps its day below and adds the time upward: 18:00 on 29 December
    // is -1 + 0.75 = -0.25.
    const Case cases[] = {
        {{1899, 12, 30, 0, 0, 0}, 0, 0},                          // the epoch
        {{1899, 12, 29, 18, 0, 0}, 0, -1 + 0.75},                  // before it: the day below, then the time
        {{1, 1, 1, 0, 0, 0}, 0, -693593},                         // the first day there is
        {{1900, 3, 1, 0, 0, 0}, 0, 61},                           // 1900 has no 29 February
        {{1970, 1, 1, 0, 0, 0}, 0, 25569},                        // the Unix epoch
        {{2000, 2, 29, 12, 0, 0}, 0, 36585.5},                    // 2000 has one
        {{2024, 2, 29, 23, 59, 59}, 999, 45351 + 86399.999 / 86400},
        {{2024, 3, 1, 13, 45, 0}, 0, 45352 + (13 * 60 + 45) / 1440.0},
        {{2100, 2, 28, 0, 0, 0}, 0, 73109},                       // 2100 has none
        {{2100, 3, 1, 6, 0, 0}, 0, 73110.25},
        {{9999, 12, 31, 0, 0, 0}, 0, 2958465},
    };
    for (const Case& c : cases) {
        const TCalendarTime& t = c.time;
        const std::string name = std::to_string(t.Year) + "-" + std::to_string(t.Month) + "-" + std::to_string(t.Day) +
                                  " " + std::to_string(t.Hour) + ":" + std::to_string(t.Minute);
        EXPECT_NEAR(CalendarToDateTime(t, c.ms), c.days, 1e-9) << name;
        // The way back is checked only to whole seconds; the milliseconds are not compared.
        const TCalendarTime back = DateTimeToCalendar(c.days);
        EXPECT_EQ(std::tie(back.Year, back.Month, back.Day, back.Hour, back.Minute, back.Second),
                  std::tie(t.Year, t.Month, t.Day, t.Hour, t.Minute, t.Second))
            << name;
    }
}

// Now comes from the wall clock: the local time follows the zone across its
// daylight-saving changes, UTC does not.
TEST(WallClock, NowAsDayCountLocallyAndInUtc) {
    // Prague is UTC+1 in winter and UTC+2 in summer, so the epoch reads locally as 25569 plus 3600
    // seconds.
    EnvTz env("Europe/Prague");
    struct Case {
        const char* what;
        std::int64_t ms;     // since 1970-01-01 00:00 UTC
        double localDays;    // the local date's day count ...
        double localSeconds; // ... and its time of day
    };
    const Case cases[] = {
        {"the Unix epoch", 0, 25569, 3600},
        {"half a second before it", -500, 25569, 3599.5},
        {"a leap day's last UTC half hour is 1 March here", 1709249400000, 45352, 1800},
        {"last moment of winter time", 1711846799500, 45382, 2 * 3600 - 0.5},
        {"first moment of summer time", 1711846800000, 45382, 3 * 3600},
        {"last moment of summer time", 1729990799000, 45592, 3 * 3600 - 1},
        {"first moment of winter time again", 1729990800000, 45592, 2 * 3600},
    };
    FakeWallClock clock;
    ScopedWallClock useClock(clock);
    for (const Case& c : cases) {
        clock.SetMilliseconds(c.ms);
        // The expected value puts the local time of day as a fraction of a day on top of the local
        // date's count.
        EXPECT_NEAR(LocalNow(), c.localDays + c.localSeconds / 86400, 1e-9) << c.what;
        EXPECT_NEAR(UtcNow(), 25569 + static_cast<double>(c.ms) / 86400000, 1e-9) << c.what;
        // Now gives whole seconds rounded down, so -500 ms is -1, which plain integer division
        // would truncate to 0.
        EXPECT_EQ(clock.Now(), c.ms >= 0 ? c.ms / 1000 : -1) << c.what;
    }
}

}  // namespace
}  // namespace qv
