/*
 * Converts between Unix seconds, calendar fields and TDateTime (days since 1899-12-30 with the
 * time of day as the fraction), and keeps the process-wide wall clock and time zone as replaceable
 * atomic pointers that fall back to the system implementations. Time zone rules come from
 * TimeZoneRulesFor: it picks a zone file from TZ, TZDIR or /etc/localtime, ReadTzFileRule loads
 * it, ReadTzDataRule skips the binary blocks to the POSIX rule in the footer, and
 * ParsePosixTimeZone turns that rule into offsets and change dates. A TZ that names no readable
 * file is parsed as a rule itself.
 */
#include "platform/wall_clock.h"

#include <time.h>

#include <atomic>
#include <cctype>
#include <cmath>
#include <chrono>
#include <cstdlib>
#include <fstream>

namespace qv {

// Flooring to the day keeps the time of day non-negative before 1970: -1 gives 1969-12-31
// 23:59:59, and DayOfWeek counts from Sunday as 0, so that Wednesday is 3.
TCalendarTime UtcCalendarTime(std::int64_t seconds) {
    using namespace std::chrono;
    const sys_seconds t{std::chrono::seconds{seconds}};
    const sys_days day = floor<days>(t);
    const year_month_day ymd{day};
    const hh_mm_ss<std::chrono::seconds> hms{t - day};
    TCalendarTime out;
    out.Year = static_cast<int>(ymd.year());
    out.Month = static_cast<int>(static_cast<unsigned>(ymd.month()));
    out.Day = static_cast<int>(static_cast<unsigned>(ymd.day()));
    out.Hour = static_cast<int>(hms.hours().count());
    out.Minute = static_cast<int>(hms.minutes().count());
    out.Second = static_cast<int>(hms.seconds().count());
    out.DayOfWeek = static_cast<int>(weekday{day}.c_encoding());
    return out;
}

namespace {

// The whole seconds of a millisecond count, rounded down also before 1970.
std::int64_t FloorSeconds(std::int64_t ms) { return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000); }

// Day 0 of TDateTime, so 1970-01-01 is day 25569.
constexpr std::chrono::sys_days kDayZero{std::chrono::year(1899) / std::chrono::December / 30};
constexpr std::int64_t kMsPerDay = 86400000;

}  // namespace

// FloorSeconds rounds toward minus infinity, so -1500 ms gives -2 seconds, not -1.
std::int64_t IWallClock::Now() const { return FloorSeconds(NowMilliseconds()); }

std::int64_t SystemWallClock::NowMilliseconds() const {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Adds the whole days since kDayZero to the fraction of the day: 1970-01-01 12:00:00.000 gives
// 25569 + 43200/86400 = 25569.5.
TDateTime CalendarToDateTime(const TCalendarTime& time, int milliseconds) {
    using namespace std::chrono;
    const year_month_day date{year(time.Year), month(static_cast<unsigned>(time.Month)),
                              day(static_cast<unsigned>(time.Day))};
    const double seconds = time.Hour * 3600.0 + time.Minute * 60.0 + time.Second + milliseconds / 1000.0;
    return static_cast<double>((sys_days(date) - kDayZero).count()) + seconds / 86400.0;
}

// Flooring keeps the fraction in [0, 1) also before day zero: -0.25 is day -1 at 18:00, that is
// 1899-12-29 18:00.
TCalendarTime DateTimeToCalendar(TDateTime value) {
    const double whole = std::floor(value);
    std::int64_t days = static_cast<std::int64_t>(whole);
    // Rounded first, so that 13:45 read back from its fraction is not 13:44:59.999.
    std::int64_t ms = std::llround((value - whole) * static_cast<double>(kMsPerDay));
    // Rounding can reach a full day, for a fraction just below 1; the carry moves it to 00:00 of
    // the next day.
    if (ms >= kMsPerDay) {
        ++days;
        ms -= kMsPerDay;
    }
    // Shifts from days since 1899-12-30 to days since 1970-01-01 by subtracting 25569; the
    // milliseconds are then dropped.
    const std::int64_t unixDays = days - (std::chrono::sys_days{} - kDayZero).count();
    return UtcCalendarTime(unixDays * 86400 + ms / 1000);
}

namespace {

// Reads the clock once and splits it into whole seconds and a remainder of 0 to 999 ms, which
// stays non-negative before 1970 because FloorSeconds rounds down.
template <typename ToCalendar>
TDateTime NowAsDateTime(ToCalendar toCalendar) {
    const std::int64_t ms = CurrentWallClock().NowMilliseconds();
    const std::int64_t seconds = FloorSeconds(ms);
    return CalendarToDateTime(toCalendar(seconds), static_cast<int>(ms - seconds * 1000));
}

}  // namespace

TDateTime LocalNow() {
    return NowAsDateTime([](std::int64_t seconds) { return CurrentTimeZone().ToLocal(seconds); });
}

TDateTime UtcNow() { return NowAsDateTime(UtcCalendarTime); }

namespace {
SystemWallClock g_systemClock;
// The pointers are never null and own nothing: a clock or zone set here must outlive every use
// through CurrentWallClock or CurrentTimeZone.
std::atomic<IWallClock*> g_wallClock{&g_systemClock};
SystemTimeZone g_systemZone;
std::atomic<ITimeZone*> g_zone{&g_systemZone};
}  // namespace

IWallClock& CurrentWallClock() { return *g_wallClock.load(std::memory_order_acquire); }

// Null restores the system clock.
void SetCurrentWallClock(IWallClock* clock) {
    g_wallClock.store(clock ? clock : &g_systemClock, std::memory_order_release);
}

ITimeZone& CurrentTimeZone() { return *g_zone.load(std::memory_order_acquire); }

void SetCurrentTimeZone(ITimeZone* zone) { g_zone.store(zone ? zone : &g_systemZone, std::memory_order_release); }

TCalendarTime SystemTimeZone::ToLocal(std::int64_t seconds) const {
    // tzset picks up a TZ changed since the last call; localtime_r alone may not.
    tzset();
    const time_t t = static_cast<time_t>(seconds);
    tm parts{};
    // A time localtime_r cannot convert is given in UTC instead.
    if (!localtime_r(&t, &parts)) return UtcCalendarTime(seconds);
    TCalendarTime out;
    out.Year = parts.tm_year + 1900;
    out.Month = parts.tm_mon + 1;
    out.Day = parts.tm_mday;
    out.Hour = parts.tm_hour;
    out.Minute = parts.tm_min;
    out.Second = parts.tm_sec;
    out.DayOfWeek = parts.tm_wday;
    return out;
}

// Reads TZ on each call, so a changed TZ takes effect at once.
TTimeZoneRules SystemTimeZone::Rules() const { return TimeZoneRulesFor(std::getenv("TZ")); }

// --- POSIX rules ------------------------------------------------------------

namespace {

// A cursor over a POSIX TZ rule; each reader returns false on malformed text, and the callers then
// give up the whole rule.
class TRuleReader {
public:
    explicit TRuleReader(std::string_view text) : text_(text) {}

    bool AtEnd() const { return pos_ >= text_.size(); }
    char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }
    bool Take(char c) {
        // Peek gives '\0' at the end, so without the AtEnd test Take('\0') would succeed past the
        // text.
        if (Peek() != c || AtEnd()) return false;
        ++pos_;
        return true;
    }

    // A zone abbreviation: three or more letters, or anything within < >.
    bool Name() {
        if (Take('<')) {
            const size_t end = text_.find('>', pos_);
            // At least three characters must lie between the brackets: "<+03>" passes, "<+3>" does
            // not.
            if (end == std::string_view::npos || end - pos_ < 3) return false;
            pos_ = end + 1;
            return true;
        }
        const size_t start = pos_;
        while (!AtEnd() && std::isalpha(static_cast<unsigned char>(Peek()))) ++pos_;
        return pos_ - start >= 3;
    }

    // Reads at most maxDigits digits, so Number(h, 3) on "1234" gives 123 and leaves the 4; false
    // when no digit is read.
    bool Number(int& value, int maxDigits) {
        const size_t start = pos_;
        value = 0;
        while (!AtEnd() && std::isdigit(static_cast<unsigned char>(Peek())) && pos_ - start < static_cast<size_t>(maxDigits)) {
            value = value * 10 + (Peek() - '0');
            ++pos_;
        }
        return pos_ > start;
    }

    // [+-]hh[:mm[:ss]] in seconds; hours up to 167 as RFC 8536 allows.
    bool Time(int& seconds) {
        int sign = 1;
        if (Take('-')) {
            sign = -1;
        } else {
            Take('+');
        }
        int h = 0, m = 0, s = 0;
        if (!Number(h, 3) || h > 167) return false;
        if (Take(':')) {
            if (!Number(m, 2) || m > 59) return false;
            if (Take(':') && (!Number(s, 2) || s > 59)) return false;
        }
        // "-1:30" gives -5400, "5" gives 18000.
        seconds = sign * (h * 3600 + m * 60 + s);
        return true;
    }

    // Mm.w.d[/time]; the day-of-year forms (Jn, n) are not read.
    bool Change(TZoneChange& change) {
        int month = 0, week = 0, dow = 0;
        if (!Take('M') || !Number(month, 2) || month < 1 || month > 12) return false;
        if (!Take('.') || !Number(week, 1) || week < 1 || week > 5) return false;
        if (!Take('.') || !Number(dow, 1) || dow > 6) return false;
        // Without "/time" the change happens at 02:00.
        int time = 2 * 3600;
        if (Take('/') && !Time(time)) return false;
        // A time past the day moves the change to the next day of the week
        // (and before it to the previous one), keeping the week.
        int dayShift = time >= 0 ? time / 86400 : -((-time + 86399) / 86400);
        time -= dayShift * 86400;
        change.Month = month;
        change.Week = week;
        change.DayOfWeek = ((dow + dayShift) % 7 + 7) % 7;
        change.Hour = time / 3600;
        change.Minute = time / 60 % 60;
        change.Second = time % 60;
        return true;
    }

private:
    std::string_view text_;
    size_t pos_ = 0;
};

TTimeZoneRules UtcRules() { return {}; }

// Only a whole component counts: "a/../b" and ".." do, "a..b" does not. The loop also checks the
// empty part after a trailing slash.
bool ContainsParentStep(std::string_view name) {
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        if (name.substr(start, end - start) == "..") return true;
        start = end + 1;
    }
    return false;
}

// The caller must have checked that four bytes remain at pos.
std::uint32_t BigEndian32(std::string_view data, size_t pos) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(data[pos])) << 24 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(data[pos + 1])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(data[pos + 2])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(data[pos + 3]));
}

}  // namespace

// "CET-1CEST,M3.5.0,M10.5.0/3" gives StandardOffset 60 and, with no daylight time given,
// DaylightOffset 120 minutes east of UTC; "EST5" gives -300 for both and keeps the default change
// dates.
bool ParsePosixTimeZone(std::string_view rule, TTimeZoneRules& rules) {
    rules = UtcRules();
    TRuleReader r(rule);
    int stdOffset = 0;
    if (!r.Name() || !r.Time(stdOffset)) return false;
    // POSIX offsets count west of UTC.
    rules.StandardOffset = rules.DaylightOffset = -stdOffset / 60;
    if (r.AtEnd()) return true;
    if (!r.Name()) return false;
    // Daylight time defaults to one hour ahead of standard time.
    int dstOffset = stdOffset - 3600;
    // An offset follows the daylight name unless the change rules start right away with a comma.
    if (!r.AtEnd() && r.Peek() != ',' && !r.Time(dstOffset)) return false;
    TZoneChange start, end;
    if (r.AtEnd()) {
        // A daylight name without rules: the rules POSIX systems assume.
        TRuleReader(std::string_view("M3.2.0")).Change(start);
        TRuleReader(std::string_view("M11.1.0")).Change(end);
    } else if (!r.Take(',') || !r.Change(start) || !r.Take(',') || !r.Change(end) || !r.AtEnd()) {
        return false;
    }
    rules.DaylightOffset = -dstOffset / 60;
    rules.DaylightStart = start;
    rules.StandardStart = end;
    return true;
}

bool ReadTzFileRule(const std::filesystem::path& file, std::string& rule) {
    rule.clear();
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    // Zone files are a few kilobytes; anything far larger is not one.
    constexpr std::streamsize kMaxSize = 1 << 20;
    std::string data;
    // Reads one byte more than the limit so that a file of exactly 1 MiB can be told from a larger
    // one.
    data.resize(static_cast<size_t>(kMaxSize) + 1);
    in.read(data.data(), kMaxSize + 1);
    data.resize(static_cast<size_t>(in.gcount()));
    if (data.size() > static_cast<size_t>(kMaxSize)) return false;
    return ReadTzDataRule(data, rule);
}

bool ReadTzDataRule(std::string_view data, std::string& rule) {
    rule.clear();
    constexpr size_t kHeader = 44;
    // The footer rule exists only from version 2 on, hence the test of the version byte.
    if (data.size() < kHeader || data.compare(0, 4, "TZif") != 0 || data[4] < '2') return false;
    // Skip the version 1 block and the 64-bit block that follows it.
    size_t pos = 0;
    for (int block = 0; block < 2; ++block) {
        if (data.size() < pos + kHeader || data.compare(pos, 4, "TZif") != 0) return false;
        // The six counts of the header, at offsets 20 to 40, each big-endian.
        const std::uint64_t isut = BigEndian32(data, pos + 20);
        const std::uint64_t isstd = BigEndian32(data, pos + 24);
        const std::uint64_t leap = BigEndian32(data, pos + 28);
        const std::uint64_t times = BigEndian32(data, pos + 32);
        const std::uint64_t types = BigEndian32(data, pos + 36);
        const std::uint64_t chars = BigEndian32(data, pos + 40);
        const std::uint64_t timeSize = block == 0 ? 4 : 8;
        // Held in 64 bits so that counts up to 2^32-1 times 8 cannot wrap. The block holds the
        // transition times, one type index per transition, six bytes per type, the abbreviation
        // characters, the leap records (a time and four bytes) and one byte per indicator.
        const std::uint64_t size =
            times * timeSize + times + types * 6 + chars + leap * (timeSize + 4) + isstd + isut;
        // Cannot underflow, because the check above guarantees a full header at pos.
        if (size > data.size() - pos - kHeader) return false;
        pos += kHeader + static_cast<size_t>(size);
    }
    // The footer is a newline, the rule and a newline; "\n\n" gives an empty rule and still
    // returns true.
    if (pos >= data.size() || data[pos] != '\n') return false;
    const size_t end = data.find('\n', pos + 1);
    if (end == std::string_view::npos) return false;
    rule = std::string(data.substr(pos + 1, end - pos - 1));
    return true;
}

TTimeZoneRules TimeZoneRulesFor(const char* tz) {
    TTimeZoneRules rules;
    std::string footer;
    // Without TZ the rules come from /etc/localtime; when it cannot be read, the default rules
    // stay.
    if (!tz) {
        if (ReadTzFileRule("/etc/localtime", footer)) ParsePosixTimeZone(footer, rules);
        return rules;
    }
    std::string_view name(tz);
    // An empty TZ means UTC, as for the C library.
    if (name.empty()) return UtcRules();
    // A leading ':' restricts TZ to a file name; such a name is never parsed as a rule.
    const bool fileOnly = name.front() == ':';
    if (fileOnly) name.remove_prefix(1);
    std::filesystem::path file;
    if (name.empty()) {
        file = "/etc/localtime";
    } else if (name.front() == '/') {
        file = std::filesystem::path(name);
    } else if (!ContainsParentStep(name)) {
        const char* dir = std::getenv("TZDIR");
        file = std::filesystem::path(dir && *dir ? dir : "/usr/share/zoneinfo") / std::filesystem::path(name);
    }
    if (!file.empty() && ReadTzFileRule(file, footer)) {
        ParsePosixTimeZone(footer, rules);
        return rules;
    }
    // A name such as "XYZ-2" that names no readable file is read as a POSIX rule.
    if (!fileOnly) ParsePosixTimeZone(name, rules);
    return rules;
}

}  // namespace qv
