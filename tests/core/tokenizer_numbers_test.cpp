/*
 * Tests the number and date readers. The Cut forms read from the front of a string, while the Scan
 * forms read at a position and move it only when asked. The number readers stop a digit run just
 * after its value passes 1000000. CutDateTime reads modem-style dates and times with given
 * separators and field order, and fills missing parts from a now value. On failure it leaves the
 * string as it was and sets the error flag. The last test makes it take now from a fake wall clock
 * and time zone.
 */
#include "core/tokenizer.h"

#include "platform/wall_clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace qv {
namespace {

// Only an optional '-' and decimal digits are taken. A '+' or a leading blank reads nothing and
// returns the default.
TEST(CutInteger, SignDigitsAndDefault) {
    struct Case {
        std::string text;
        int def;
        int value;
        std::string rest;
    };
    // In 98765432 the prefix 9876543 is the first above 1000000, so "2" stays. 1000000 itself is
    // read whole, and 10000009 stops before the x.
    const std::vector<Case> cases = {
        {"-", 7, 7, "-"},
        {"-12x", 0, -12, "x"},
        {"+5", 0, 0, "+5"},
        {" 5", 0, 0, " 5"},
        {"007,", 1, 7, ","},
        {"abc", 3, 3, "abc"},
        {"", 4, 4, ""},
        {"1000000", 0, 1000000, ""},
        // The digit that crosses the bound counts once: in the value and consumed.
        {"98765432", 0, 9876543, "2"},
        {"-98765432", 0, -9876543, "2"},
        {"10000009x", 0, 10000009, "x"},
    };
    for (const auto& c : cases) {
        std::string s = c.text;
        EXPECT_EQ(CutInteger(s, c.def), c.value) << c.text;
        EXPECT_EQ(s, c.rest) << c.text;

        // The Ex form with false returns the same value but leaves the string as it was.
        s = c.text;
        EXPECT_EQ(CutIntegerEx(s, c.def, false), c.value) << c.text;
        EXPECT_EQ(s, c.text);

        const std::string text = "ab" + c.text;
        std::size_t pos = 2;
        // With false pos stays; with true it lands where CutInteger's rest begins.
        EXPECT_EQ(ScanInteger(pos, text, c.def, false), c.value) << c.text;
        EXPECT_EQ(pos, 2u);
        EXPECT_EQ(ScanInteger(pos, text, c.def, true), c.value) << c.text;
        EXPECT_EQ(text.substr(pos), c.rest) << c.text;
    }
}

// Each call stops after passing the bound and the next resumes at the following digit: 1234567,
// then 89012.
TEST(CutInteger, LongDigitRunsAreNotReadTwice) {
    std::string s = "123456789012";
    std::string digits;
    while (!s.empty()) digits += std::to_string(CutInteger(s, -1));
    EXPECT_EQ(digits, "123456789012");
}

TEST(ScanNumber, BasesPrefixesAndWhatCounts) {
    constexpr int kAuto = 0;
    struct Case {
        std::string text;
        int base;
        int scanValue;  // default -1
        std::size_t scanEnd;
        int cutValue;
        std::string cutRest;
    };
    const std::vector<Case> cases = {
        {"0x1F", kAuto, 31, 4, 31, ""},
        {"0X1f", kAuto, 31, 4, 31, ""},
        {"$FF", kAuto, 255, 3, 255, ""},
        {"$FF", 16, -1, 0, -1, "$FF"},
        {"x1F", kAuto, -1, 0, 31, ""},
        {"0$1F", kAuto, 0, 1, 31, ""},
        {"0x", kAuto, 0, 2, 0, ""},
        {"$", kAuto, -1, 0, 0, ""},
        {"-", kAuto, -1, 0, -1, "-"},
        {"-$10,", kAuto, -16, 4, -16, ","},
        {"-0x10", 7, -16, 5, -16, ""},
        {"007", kAuto, 7, 3, 7, ""},
        {"09", kAuto, 9, 2, 9, ""},
        {"0A", kAuto, 0, 1, 0, "A"},
        {"FF", kAuto, -1, 0, -1, "FF"},
        {"12ab", 10, 12, 2, 12, "ab"},
        {"12ab", 16, 0x12ab, 4, 0x12ab, ""},
        {"0x12", 10, 0, 1, 0, "x12"},
        {"FFFFFFF", 16, 0xFFFFF, 5, 0xFFFFF, "FF"},  // stops past 1000000
    };
    // Base 0 is decimal unless a 0x, 0X or $ prefix follows the sign; so 09 is nine and FF reads
    // nothing. Base 16 rejects $, base 7 still takes 0x, and base 10 does not. CutNumber differs
    // from ScanNumber on a bare x prefix, on $ after a 0, and on a lone $, which it consumes as 0.
    for (const auto& c : cases) {
        std::size_t pos = 0;
        EXPECT_EQ(ScanNumber(pos, c.text, -1, c.base), c.scanValue) << c.text << " base " << c.base;
        EXPECT_EQ(pos, c.scanEnd) << c.text << " base " << c.base;
        std::string s = c.text;
        EXPECT_EQ(CutNumber(s, -1, c.base), c.cutValue) << c.text << " base " << c.base;
        EXPECT_EQ(s, c.cutRest) << c.text << " base " << c.base;
    }
}

// A local date-time as a day count since 30 December 1899.
TDateTime At(int y, unsigned m, unsigned d, int h = 0, int mi = 0, int s = 0) {
    using namespace std::chrono;
    // For 10 June 2024 the chrono day count is 19884; adding 25569 gives 45453, and 15:30 adds
    // 0.6458 of a day.
    const auto days = sys_days{year{y} / month{m} / day{d}}.time_since_epoch().count();
    return days + 25569 + (h * 3600 + mi * 60 + s) / 86400.0;
}

// Order 2 reads yy/mm/dd, 1 reads dd/mm/yyyy and 0 reads mm/dd/yy. On error the result still holds
// the fields accepted before the bad one: 25:00 gives midnight of 17 May, 13:61 gives 13:00, and a
// wrong separator gives now.
TEST(CutDateTime, ModemClockAnswersAndPartialForms) {
    const TDateTime now = At(2024, 6, 10, 15, 30);
    struct Case {
        std::string text;
        int order;
        TDateTime result;
        bool error;
        std::string rest;  // S afterwards (unchanged on error)
    };
    // With now at 15:30 on 10 June, "30" is 30 hours after midnight, which is 06:00 on the 11th.
    // "12:00" has already passed, so it means tomorrow.
    const std::vector<Case> cases = {
        {"24/05/17,13:45:00+08", 2, At(2024, 5, 17, 13, 45), false, "+08"},
        {"24/05/17,25:00", 2, At(2024, 5, 17), true, "24/05/17,25:00"},
        {"24/05/17,13:61", 2, At(2024, 5, 17, 13), true, "24/05/17,13:61"},
        {"24/05/17,13:45:60", 2, At(2024, 5, 17, 13, 45), true, "24/05/17,13:45:60"},
        {"24/05/17,13x45", 2, now, true, "24/05/17,13x45"},
        {"24/05/17", 2, At(2024, 5, 17), false, ""},
        {" 24 / 05 / 17 , 13 : 45 : 07 ;", 2, At(2024, 5, 17, 13, 45, 7), false, ";"},
        {"24/05/17 13:45", 2, At(2024, 5, 17, 13, 45), false, ""},  // time right after the date
        {"17/05/2024,08:00", 1, At(2024, 5, 17, 8), false, ""},
        {"05/17/24", 0, At(2024, 5, 17), false, ""},
        {"17/05/13:45", 1, At(2024, 5, 17, 13, 45), false, ""},  // the third number was the hour
        // Missing date fields are today's.
        {"24/05", 2, At(2024, 5, 10), false, ""},
        {"24/", 2, At(2024, 6, 10), false, ""},
        {"24/0", 2, At(2024, 6, 10), false, ""},
        {"24/05/x", 2, At(2024, 5, 10), false, "x"},
        {"24/05/0,1", 2, At(2024, 5, 10), false, "0,1"},
        {"00/05/17", 2, At(2000, 5, 17), false, ""},
        // A lone number is hours from today's midnight; a time alone is the next one to come.
        {"5", 2, At(2024, 6, 10, 5), false, ""},
        {"30", 2, At(2024, 6, 11, 6), false, ""},
        {"16:45:10", 2, At(2024, 6, 10, 16, 45, 10), false, ""},
        {"12:00", 0, At(2024, 6, 11, 12), false, ""},
        {"25:00", 2, At(2024, 6, 10), true, "25:00"},
        // Failures.
        {"", 2, now, true, ""},
        {"  ", 2, now, true, "  "},
        {"0", 2, now, true, "0"},
        {"0/05/17", 0, now, true, "0/05/17"},
        {"24-05", 2, now, true, "24-05"},
        {"24/0/17", 2, now, true, "24/0/17"},
        {"x", 2, now, true, "x"},
    };
    for (const auto& c : cases) {
        std::string s = c.text;
        // The flag starts opposite to the expected outcome, so the test sees it set either way
        // rather than merely left alone.
        bool error = !c.error;
        const TDateTime result = CutDateTime(s, error, "/", ":", ",", c.order, now);
        EXPECT_NEAR(result, c.result, 1e-7) << '"' << c.text << '"';
        EXPECT_EQ(error, c.error) << '"' << c.text << '"';
        EXPECT_EQ(s, c.rest) << '"' << c.text << '"';
    }
}

TEST(CutDateTime, InvalidCalendarDatesAndNoDateTimeSeparator) {
    const TDateTime now = At(2024, 6, 10, 15, 30);
    bool error = false;
    std::string s = "24/02/30";
    // A date the calendar rejects is today: the date of the `now` given.
    EXPECT_NEAR(CutDateTime(s, error, "/", ":", ",", 2, now), At(2024, 6, 10), 1e-7);
    EXPECT_TRUE(error);
    EXPECT_EQ(s, "24/02/30");

    // Without date-time separators nothing after a full date is read.
    s = "24/05/17,13:45";
    error = false;
    // With an empty date-time separator, the leftover ",13:45" makes the whole read fail and
    // return now.
    EXPECT_NEAR(CutDateTime(s, error, "/", ":", "", 2, now), now, 1e-7);
    EXPECT_TRUE(error);
    EXPECT_EQ(s, "24/05/17,13:45");
    s = "24/05/17";
    EXPECT_NEAR(CutDateTime(s, error, "/", ":", "", 2, now), At(2024, 5, 17), 1e-7);
    EXPECT_FALSE(error);
}

// Without a `now` given, now is the local time of the wall clock.
TEST(CutDateTime, NowComesFromTheWallClock) {
    // These seconds since 1970 divide to 19884.6458 days, the instant At(2024, 6, 10, 15, 30).
    // With this fake zone the expected local values equal that UTC time.
    FakeWallClock clock(1718033400);  // 2024-06-10 15:30 UTC
    ScopedWallClock useClock(clock);
    FakeTimeZone zone(0, {});
    ScopedTimeZone useZone(zone);
    struct Case {
        std::string text;
        TDateTime result;
        bool error;
    };
    const Case cases[] = {
        {"12:00", At(2024, 6, 11, 12), false},  // a time already past is tomorrow's
        {"16:00", At(2024, 6, 10, 16), false},
        {"24/05", At(2024, 5, 10), false},      // today's day
        {"24/02/30", At(2024, 6, 10), true},    // an impossible date is today
        {"x", At(2024, 6, 10, 15, 30), true},   // nothing read: now
    };
    for (const Case& c : cases) {
        std::string s = c.text;
        bool error = !c.error;
        EXPECT_NEAR(CutDateTime(s, error, "/", ":", ",", 2), c.result, 1e-7) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

}  // namespace
}  // namespace qv
