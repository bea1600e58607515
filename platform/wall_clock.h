// The PC's wall-clock time and time-zone rules, which some devices take over
// when their configuration is written (their clock and their daylight-saving
// rules). Both come from interfaces that tests replace, so values built from
// them are deterministic; the millisecond tick of time-outs is apart, in
// platform/clock.h.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace qv {

// A calendar date and time of day.
struct TCalendarTime {
    int Year = 1970;
    int Month = 1;  // 1-12
    int Day = 1;    // 1-31
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
    int DayOfWeek = 4;  // 0 Sunday to 6 Saturday

    friend bool operator==(const TCalendarTime&, const TCalendarTime&) = default;
};

// The UTC calendar time of an instant (seconds since 1970-01-01 00:00 UTC).
TCalendarTime UtcCalendarTime(std::int64_t seconds);

class IWallClock {
public:
    virtual ~IWallClock() = default;
    // Milliseconds since 1970-01-01 00:00 UTC.
    virtual std::int64_t NowMilliseconds() const = 0;
    // Whole seconds since 1970-01-01 00:00 UTC.
    std::int64_t Now() const;
};

class SystemWallClock final : public IWallClock {
public:
    std::int64_t NowMilliseconds() const override;
};

class FakeWallClock final : public IWallClock {
public:
    // `now` in seconds since 1970-01-01 00:00 UTC.
    explicit FakeWallClock(std::int64_t now = 0) : nowMs_(now * 1000) {}
    std::int64_t NowMilliseconds() const override { return nowMs_; }
    void Set(std::int64_t now) { nowMs_ = now * 1000; }
    void SetMilliseconds(std::int64_t nowMs) { nowMs_ = nowMs; }

private:
    std::int64_t nowMs_;
};

// The clock the program reads the time of day from (the system's unless a
// test installed another; the caller keeps an installed clock alive).
IWallClock& CurrentWallClock();
void SetCurrentWallClock(IWallClock* clock);

class ScopedWallClock {
public:
    explicit ScopedWallClock(IWallClock& clock) : previous_(&CurrentWallClock()) {
        SetCurrentWallClock(&clock);
    }
    ~ScopedWallClock() { SetCurrentWallClock(previous_); }
    ScopedWallClock(const ScopedWallClock&) = delete;
    ScopedWallClock& operator=(const ScopedWallClock&) = delete;

private:
    IWallClock* previous_;
};

// ---- date-times as day counts

// A date and time as days since 1899-12-30 00:00, the time of day as the
// fraction of a day: the form in which the program keeps date-times.
using TDateTime = double;

// The day count of a calendar date and time (DayOfWeek is not read), with
// `milliseconds` into the second. The date must be a valid one.
TDateTime CalendarToDateTime(const TCalendarTime& time, int milliseconds = 0);
// The calendar date and time of a day count, to the nearest millisecond and
// then to the second below it.
TCalendarTime DateTimeToCalendar(TDateTime value);

// Now, milliseconds included, from the current wall clock: in the current
// time zone, and in UTC.
TDateTime LocalNow();
TDateTime UtcNow();

// When a zone changes to the other time: on the given day of the week of the
// given week of the month (5 is the last one), at the given local time of
// the time then in effect. Month 0 means the zone never changes.
struct TZoneChange {
    int Month = 0;      // 1-12
    int Week = 0;       // 1-5
    int DayOfWeek = 0;  // 0 Sunday to 6 Saturday
    int Hour = 0;
    int Minute = 0;
    int Second = 0;

    friend bool operator==(const TZoneChange&, const TZoneChange&) = default;
};

// The yearly rules of a time zone. Offsets in minutes east of UTC; a zone
// without daylight saving has both changes empty and equal offsets.
struct TTimeZoneRules {
    int StandardOffset = 0;
    int DaylightOffset = 0;
    TZoneChange DaylightStart;
    TZoneChange StandardStart;

    bool HasDaylight() const { return DaylightStart.Month != 0; }
    friend bool operator==(const TTimeZoneRules&, const TTimeZoneRules&) = default;
};

class ITimeZone {
public:
    virtual ~ITimeZone() = default;
    // The local calendar time of an instant.
    virtual TCalendarTime ToLocal(std::int64_t seconds) const = 0;
    virtual TTimeZoneRules Rules() const = 0;
};

// The zone of the process: TZ when set (a zone name, a zone file, or a rule
// such as "CET-1CEST,M3.5.0,M10.5.0/3"), else /etc/localtime; UTC when
// neither can be read.
class SystemTimeZone final : public ITimeZone {
public:
    TCalendarTime ToLocal(std::int64_t seconds) const override;
    TTimeZoneRules Rules() const override;
};

// A zone with a fixed local offset and given rules (tests).
class FakeTimeZone final : public ITimeZone {
public:
    FakeTimeZone(int localOffsetMinutes, const TTimeZoneRules& rules)
        : offset_(localOffsetMinutes), rules_(rules) {}
    TCalendarTime ToLocal(std::int64_t seconds) const override {
        return UtcCalendarTime(seconds + std::int64_t{offset_} * 60);
    }
    TTimeZoneRules Rules() const override { return rules_; }

private:
    int offset_;
    TTimeZoneRules rules_;
};

ITimeZone& CurrentTimeZone();
void SetCurrentTimeZone(ITimeZone* zone);

class ScopedTimeZone {
public:
    explicit ScopedTimeZone(ITimeZone& zone) : previous_(&CurrentTimeZone()) { SetCurrentTimeZone(&zone); }
    ~ScopedTimeZone() { SetCurrentTimeZone(previous_); }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    ITimeZone* previous_;
};

// A POSIX time-zone rule ("std offset [dst [offset] [,start[/time],end[/time]]]",
// the changes in the Mm.w.d form). A change time outside 0-24 hours moves the
// change to the neighbouring day of the week within the same week. False for
// a rule that cannot be read; the rules then hold what was read before the
// fault (at least a zone without daylight saving).
bool ParsePosixTimeZone(std::string_view rule, TTimeZoneRules& rules);

// The rule for the years after the last transition of a zone file (its
// version 2+ footer). False when the file cannot be read or has none.
bool ReadTzFileRule(const std::filesystem::path& file, std::string& rule);
// The same from the bytes of a zone file.
bool ReadTzDataRule(std::string_view data, std::string& rule);

// The rules for a TZ value (nullptr: TZ not set).
TTimeZoneRules TimeZoneRulesFor(const char* tz);

}  // namespace qv
