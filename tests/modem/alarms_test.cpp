// The alarms of the operation handler against the simulator's phone, whose
// clock keeps its alarms as 27.007 8.16 has them: reading them, setting a
// time, a text or weekdays, deleting one, and what the handler does with
// what the phone refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "modem/operation.h"
#include "platform/wall_clock.h"
#include "tests/modem/gsm_session.h"

namespace qv {
namespace {

using test::GsmSession;

VOrvModemPerif_Operation& Op(VOrvModem& m) { return *m.FindHandler<VOrvModemPerif_Operation>(); }

// The PC's clock: 2024-05-17 13:45:30 local (UTC).
struct PcClock {
    FakeWallClock clock{1715953530};
    ScopedWallClock useClock{clock};
    FakeTimeZone zone{0, TTimeZoneRules{}};
    ScopedTimeZone useZone{zone};
};

double At(int year, int month, int day, int hour, int minute) {
    TCalendarTime c;
    c.Year = year;
    c.Month = month;
    c.Day = day;
    c.Hour = hour;
    c.Minute = minute;
    return CalendarToDateTime(c);
}

// The alarm commands as 27.007 8.16 writes them, in the order
// <time>,<n>,<type>,<text>,<recurr>: a quoted time with date, the number,
// and either a text in the fourth place or weekdays in the fifth.
void ExpectSyntax(const std::vector<std::string>& commands) {
    static const std::regex kSet(R"re(\+CALA="\d\d/\d\d/\d\d,\d\d:\d\d:\d\d",\d+(,,"([^"\\]|\\[0-9A-F]{2})*"|,,,"[1-7](,[1-7])*")?)re");
    static const std::regex kOther(R"re(\+CALA\?|\+CALA=\?|\+CALD=\d+|\+CALA="00/00/00,00:00:00",\d+)re");
    for (const auto& c : commands)
        EXPECT_TRUE(std::regex_match(c, kSet) || std::regex_match(c, kOther)) << c;
}

struct AlarmRun {
    explicit AlarmRun(sim::GsmModemOptions o = {}) : s(std::move(o)) {
        s.modem.ChangedOperationCALA = [this](const void* sender) {
            EXPECT_EQ(sender, &s.modem);
            ++events;
        };
    }
    VOrvModemPerifRecord_Operation& record() { return s.modem.Operation(); }
    VOrvModemPerif_Operation_Alarm& alarm(int n) { return *record().Alarm(n); }
    // Until every alarm the phone named is known and no alarm command runs.
    bool Known() {
        return s.RunUntil([&] {
            if (Op(s.modem).AlarmNumbers().empty() || Op(s.modem).Query() != kOpNone) return false;
            for (const auto& a : record().Alarms())
                if (a && !a->Known()) return false;
            return true;
        });
    }
    std::vector<std::string> Sent() const {
        auto all = s.SentCommandTexts("+CAL");
        ExpectSyntax(all);
        return all;
    }
    void Type(const std::string& line) { s.modem.SendRawLine(s.rig.Now(), line); }

    PcClock pc;
    GsmSession s;
    int events = 0;
};

TEST(ModemAlarms, TheAlarmsAreReadAsThePhoneHasThem) {
    sim::GsmModemOptions o;
    // Three plus signs in a quoted text are text, not the escape.
    o.alarms = {{2, {"24/05/18,06:30:00", "Wake up+++", ""}}, {4, {"07:15:00", "", "1,2,3,4,5"}}};
    AlarmRun r(o);
    ASSERT_TRUE(r.Known());
    EXPECT_EQ(Op(r.s.modem).AlarmNumbers(), "1-5");
    EXPECT_EQ(r.record().Alarms().size(), 6u);
    EXPECT_EQ(r.record().Alarm(0), nullptr);  // a gap
    EXPECT_EQ(r.alarm(2).Kind(), 1);
    EXPECT_EQ(r.alarm(2).Time(), At(2024, 5, 18, 6, 30));
    EXPECT_EQ(r.alarm(2).Text(), "Wake up+++");
    EXPECT_EQ(r.alarm(2).TextMin(), 0);
    EXPECT_EQ(r.alarm(2).TextMax(), 16);
    EXPECT_EQ(r.alarm(4).Kind(), 2);
    EXPECT_EQ(AlarmDaysText(r.alarm(4).Days()), "1,2,3,4,5");
    EXPECT_EQ(r.alarm(4).Days()[6], 2);
    for (const int n : {1, 3, 5}) {
        EXPECT_TRUE(r.alarm(n).Known());
        EXPECT_EQ(r.alarm(n).Time(), kAlarmNone);
    }
    EXPECT_EQ(r.Sent(), (std::vector<std::string>{"+CALA=?", "+CALA?"}));
    EXPECT_GE(r.events, 1);
    // Nothing more while nothing is wished.
    r.s.Run(20000);
    EXPECT_EQ(r.Sent().size(), 2u);
}

TEST(ModemAlarms, WishesGoOutAndAreConfirmedByTheOk) {
    sim::GsmModemOptions o;
    o.alarms = {{1, {"24/05/17,10:00:00", "Old", ""}}, {2, {"24/05/20,08:00:00", "Gone", ""}}};
    AlarmRun r(o);
    ASSERT_TRUE(r.Known());
    // A single alarm whose wished time has passed is left alone; the next
    // alarm's wish goes. A text goes with its quote, backslash and accented
    // letter escaped, cut to the longest text the phone takes.
    r.alarm(1).WantedTime = At(2024, 5, 17, 9, 0);
    r.alarm(3).WantedTime = At(2024, 5, 21, 7, 5);
    r.alarm(3).WantedText = "Say \"hi\" \\ \xE8" "erven, and more";
    ASSERT_TRUE(r.s.RunUntil([&] { return r.alarm(3).WantedTime == 0; }));
    const std::string cut = "Say \"hi\" \\ \xE8" "erve";  // 16 characters
    EXPECT_EQ(r.s.sim.options().alarms.at(3), (sim::SimAlarm{"24/05/21,07:05:00", cut, ""}));
    EXPECT_EQ(r.alarm(3).Time(), At(2024, 5, 21, 7, 5));
    EXPECT_EQ(r.alarm(3).Text(), cut);
    EXPECT_EQ(r.alarm(3).Kind(), 1);
    // The wished text was longer than what went: it stays a wish, but one
    // that is cut the same way changes nothing more.
    r.s.Run(10000);
    // Deleting: "+CALD=" with the number; after its OK nothing more.
    r.alarm(2).WantedTime = kAlarmNone;
    ASSERT_TRUE(r.s.RunUntil([&] { return r.alarm(2).Time() == kAlarmNone; }));
    EXPECT_EQ(r.s.sim.options().alarms.count(2), 0u);
    r.s.Run(10000);
    const auto sent = r.Sent();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "+CALD=2"), 1);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "+CALA=\"24/05/17,09:00:00\",1"), 0);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "+CALA=\"24/05/21,07:05:00\",3,,\"Say \\22hi\\22 \\5C \\E8erve\""),
              1);
}

TEST(ModemAlarms, AWeekdaysWishIsSetConfirmedAndReadBack) {
    sim::GsmModemOptions o;
    o.alarms = {{2, {"07:30:00", "", "1,2"}}};
    AlarmRun r(o);
    ASSERT_TRUE(r.Known());
    r.alarm(2).SetWantedDaysOfWeek("1-5");
    EXPECT_EQ(r.alarm(2).WantedDaysOfWeek(), "1,2,3,4,5");
    ASSERT_TRUE(r.s.RunUntil([&] { return AlarmDaysText(r.alarm(2).Days()) == "1,2,3,4,5"; }));
    EXPECT_EQ(r.s.sim.options().alarms.at(2).recurr, "1,2,3,4,5");
    // Read back by "+CALA?".
    r.Type("AT+CALA?");
    ASSERT_TRUE(r.s.RunUntil([&] { return r.s.LinesWith("+CALA?") == 2 && Op(r.s.modem).Query() == kOpNone; }));
    EXPECT_EQ(AlarmDaysText(r.alarm(2).Days()), "1,2,3,4,5");
    EXPECT_EQ(r.alarm(2).Kind(), 2);
    r.s.Run(10000);
    const auto sent = r.Sent();
    ASSERT_EQ(std::count_if(sent.begin(), sent.end(), [](const std::string& c) { return c.rfind("+CALA=\"", 0) == 0; }),
              1);
    const std::regex days(R"re(\+CALA="\d\d/\d\d/\d\d,07:30:00",2,,,"1,2,3,4,5")re");
    EXPECT_TRUE(std::any_of(sent.begin(), sent.end(), [&](const std::string& c) { return std::regex_match(c, days); }));
}

TEST(ModemAlarms, TheSetParametersCarryTheWishesAndWhatTheModemHas) {
    PcClock pc;
    const double t1 = At(2024, 5, 20, 8, 0), t2 = At(2024, 5, 21, 9, 30);
    struct Case {
        std::string name;
        std::uint8_t kind;
        bool known;
        double time;
        std::string text, days;  // in the modem
        double wantedTime;
        std::string wantedText, wantedDays;  // wantedDays empty: no wish
        std::string params;
    };
    const std::vector<Case> cases = {
        {"a time", 1, true, t1, "A", "", t2, "", "", "=\"24/05/21,09:30:00\",4,,\"A\""},
        {"a text", 1, true, t1, "A", "", 0, "B\"", "", "=\"24/05/20,08:00:00\",4,,\"B\\22\""},
        {"a text cut", 1, true, t1, "A", "", 0, "abcdefghijk", "", "=\"24/05/20,08:00:00\",4,,\"abcdefgh\""},
        {"a text too short", 1, true, t1, "A", "", 0, "B", "", ""},
        {"the same text", 1, true, t1, "abcdefgh", "", 0, "abcdefghijk", "", ""},
        {"days", 2, true, t1, "", "1,2", 0, "", "1-5", "=\"24/05/20,08:00:00\",4,,,\"1,2,3,4,5\""},
        {"a time keeps the days", 2, true, t1, "", "1,2", t2, "", "", "=\"24/05/21,09:30:00\",4,,,\"1,2\""},
        {"no day left", 2, true, t1, "", "1,2", 0, "", "9", ""},
        {"the same days", 2, true, t1, "", "1,2", 0, "", "2,1", ""},
        {"no time for a text", 0, true, kAlarmNone, "", "", 0, "Hello", "", ""},
        {"a new alarm", 0, true, kAlarmNone, "", "", t2, "Hello", "", "=\"24/05/21,09:30:00\",4,,\"Hello\""},
        {"the same time to the second", 1, true, t1, "A", "", t1 + 0.4 / 86400, "", "", ""},
        {"not known, no wish", 0, false, 0, "", "", 0, "", "", "?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VOrvModemPerifRecord_Operation record;
        VOrvModemPerif_Operation_Alarm alarm(record);
        alarm.SetKind(c.kind);
        alarm.SetKnown(c.known);
        alarm.SetTime(c.time);
        alarm.SetText(c.text);
        if (!c.days.empty()) alarm.SetDays(AlarmDaysOf(c.days));
        alarm.SetTextRange(2, 8);
        alarm.WantedTime = c.wantedTime;
        alarm.WantedText = c.wantedText;
        if (!c.wantedDays.empty()) alarm.SetWantedDaysOfWeek(c.wantedDays);
        EXPECT_EQ(AlarmSetParameters(alarm, 4), c.params);
    }
}

TEST(ModemAlarms, WrittenDaysAreARangeListOfWeekdays) {
    struct Case {
        std::string written, read;
    };
    for (const Case& c : {Case{"1-5", "1,2,3,4,5"}, Case{"(1,3,7)", "1,3,7"}, Case{"7,1", "1,7"}, Case{"0-9", "1,2,3,4,5,6,7"},
                          Case{"", ""}, Case{"8", ""}}) {
        SCOPED_TRACE(c.written);
        VOrvModemPerifRecord_Operation record;
        VOrvModemPerif_Operation_Alarm alarm(record);
        alarm.SetWantedDaysOfWeek(c.written);
        EXPECT_EQ(alarm.WantedDaysOfWeek(), c.read);
        for (const auto flag : alarm.WantedDays()) EXPECT_NE(flag, 0);
    }
}

TEST(ModemAlarms, WithoutCaldTheZeroTimeDeletes) {
    sim::GsmModemOptions o;
    o.refused = {"+CALD"};
    o.alarms = {{3, {"24/05/20,08:00:00", "Gone", ""}}};
    AlarmRun r(o);
    ASSERT_TRUE(r.Known());
    r.alarm(3).WantedTime = kAlarmNone;
    ASSERT_TRUE(r.s.RunUntil([&] { return r.alarm(3).WantedTime == 0; }));
    EXPECT_EQ(r.alarm(3).Time(), kAlarmNone);
    EXPECT_EQ(Op(r.s.modem).Support().cald, 2);
    EXPECT_EQ(r.s.sim.options().alarms.count(3), 0u);
    r.s.Run(10000);
    const auto sent = r.Sent();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "+CALD=3"), 1);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "+CALA=\"00/00/00,00:00:00\",3"), 1);
}

TEST(ModemAlarms, AnErrorDropsTheWishesTheCommandCarriedAndNothingRepeats) {
    sim::GsmModemOptions o;
    // The phone reports an alarm beyond those it takes commands for, and
    // texts no longer than 4.
    o.alarms = {{7, {"24/05/20,08:00:00", "", "3"}}, {1, {"24/05/20,09:00:00", "x", ""}}};
    o.alarmTextLength = 4;
    AlarmRun r(o);
    ASSERT_TRUE(r.Known());
    r.alarm(7).WantedTime = At(2024, 5, 22, 8, 0);
    r.alarm(7).SetWantedDaysOfWeek("6-7");
    ASSERT_TRUE(r.s.RunUntil([&] { return r.alarm(7).WantedTime == 0; }));
    EXPECT_EQ(r.alarm(7).WantedDaysOfWeek(), "");
    EXPECT_EQ(r.alarm(7).Time(), At(2024, 5, 20, 8, 0));
    // A time and a text the phone refuses as too long: both dropped. (The
    // handler cuts texts to what the test answer said, which this phone
    // does not keep to.)
    r.alarm(1).SetTextRange(0, 10);
    r.alarm(1).WantedTime = At(2024, 5, 23, 9, 0);
    r.alarm(1).WantedText = "too long!";
    ASSERT_TRUE(r.s.RunUntil([&] { return r.alarm(1).WantedText.empty(); }));
    EXPECT_EQ(r.alarm(1).WantedTime, 0);
    EXPECT_EQ(r.alarm(1).Text(), "x");
    r.s.Run(20000);
    const auto sent = r.Sent();
    EXPECT_EQ(std::count_if(sent.begin(), sent.end(), [](const std::string& c) { return c.rfind("+CALA=\"", 0) == 0; }),
              2);
    EXPECT_EQ(Op(r.s.modem).Support().cala, 1);
}

TEST(ModemAlarms, AnAnswerThatOmitsAnAlarmMarksItUnsetAndALineOfNoCommandChangesNothing) {
    sim::GsmModemOptions o;
    o.alarms = {{1, {"24/05/20,08:00:00", "A", ""}}, {2, {"24/05/20,09:00:00", "B", ""}}};
    AlarmRun r(o);
    ASSERT_TRUE(r.Known());
    // The alarm went off in the phone, which says so on its own.
    r.s.sim.options().alarms.erase(1);
    const int before = r.events;
    r.s.rig.Deliver("\r\n+CALA: \"24/05/20,08:00:00\",1,0,\"A\",,0\r\n");
    EXPECT_EQ(r.events, before);
    EXPECT_EQ(r.alarm(1).Time(), At(2024, 5, 20, 8, 0));
    // The next read does not name it: no alarm set, told once for the read.
    r.Type("AT+CALA?");
    ASSERT_TRUE(r.s.RunUntil([&] { return r.alarm(1).Time() == kAlarmNone; }));
    EXPECT_EQ(r.events, before + 1);
    EXPECT_EQ(r.alarm(2).Time(), At(2024, 5, 20, 9, 0));
    // A restart makes the alarms the phone named again, to be read.
    r.s.modem.Restart();
    ASSERT_NE(r.record().Alarm(5), nullptr);
    EXPECT_FALSE(r.alarm(5).Known());
    EXPECT_EQ(r.alarm(5).TextMax(), 16);
    ASSERT_TRUE(r.Known());
    EXPECT_EQ(r.alarm(2).Text(), "B");
}

TEST(ModemAlarms, AModemWithoutAlarmsIsAskedOnceAndTheProgramAsksNothing) {
    sim::GsmModemOptions o;
    o.refused = {"+CALA"};
    AlarmRun r(o);
    ASSERT_TRUE(r.s.RunUntil([&] { return Op(r.s.modem).Support().cala == 2; }));
    r.s.Run(20000);
    EXPECT_EQ(r.Sent(), std::vector<std::string>{"+CALA=?"});
    ASSERT_TRUE(r.s.RunUntil([&] { return r.s.modem.IsReadyToGo(); }));

    GsmSession program({}, [](VOrvModem& m) { SetUpProgramModem(m); });
    ASSERT_TRUE(program.RunUntil([&] { return program.modem.IsReadyToGo(); }));
    program.Run(20000);
    EXPECT_EQ(program.LinesWith("+CAL"), 0);
}

}  // namespace
}  // namespace qv
