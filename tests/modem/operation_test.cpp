// The operation handler against the simulator's GSM modem: the phone
// functionality and its wishes, the error reporting, the clock kept against
// the PC's, the battery, and a modem without GSM functions.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "modem/operation.h"
#include "platform/wall_clock.h"
#include "tests/modem/gsm_session.h"

namespace qv {
namespace {

using test::GsmSession;

// Every test reaches the operation handler through this, so its type is named in one place.
VOrvModemPerif_Operation& Op(GsmSession& s) { return s.Handler<VOrvModemPerif_Operation>(); }

// Each case starts a fresh session with the phone in the given +CFUN state. Only state 1 is ready
// to go; 0 maps to Off, and any other value, here 4, maps to Unknown.
TEST(ModemOperation, ThePhoneMustBeOnToGo) {
    struct Case {
        int cfun;
        bool ready;
    };
    for (const Case c : {Case{1, true}, Case{0, false}, Case{4, false}}) {
        SCOPED_TRACE(c.cfun);
        sim::GsmModemOptions o;
        o.cfun = c.cfun;
        GsmSession s(o);
        // Waiting for both the +CFUN? line and an idle query keeps the check from reading
        // readiness before the answer was parsed; the extra second lets the handler settle.
        ASSERT_TRUE(s.RunUntil([&] { return s.LinesWith("+CFUN?") > 0 && Op(s).Query() == kOpNone; }));
        s.Run(1000);
        EXPECT_EQ(Op(s).IsReadyToGo(), c.ready);
        EXPECT_EQ(s.modem.Operation().CFUN(), c.cfun == 1   ? vsmpOperation_CFUNStateOn
                                              : c.cfun == 0 ? vsmpOperation_CFUNStateOff
                                                            : vsmpOperation_CFUNState_Unknown);
    }
    // Without "+CFUN" at all the phone counts as on.
    sim::GsmModemOptions o;
    // With every +CFUN command refused, the handler treats the phone as on. The test command's
    // support code is 2, the value the next test gives a mode missing from the test answer.
    o.refused = {"+CFUN"};
    GsmSession s(o);
    ASSERT_TRUE(s.RunUntil([&] { return Op(s).IsReadyToGo(); }));
    EXPECT_EQ(Op(s).Support().cfunTest, 2);
}

// Only the first parenthesised list of the +CFUN=? answer counts: Off, On and Sleep each get 1
// when listed there and 2 when not. The second list's 0 does not mark Off. From these cases 0 is
// Off, 1 is On and 5 is Sleep, 4 counts for none, and a range such as 0-1 covers both ends.
TEST(ModemOperation, TheValueListOfTheTestAnswerDecidesWhatIsSupported) {
    struct Case {
        std::string answer;
        std::array<std::uint8_t, 3> support;  // Off, On, Sleep
    };
    for (const Case& c : {Case{"(0,1,4),(0-1)", {1, 1, 2}}, Case{"(1,4),(0-1)", {2, 1, 2}},
                          Case{"(0-1,5)", {1, 1, 1}}, Case{"(1)", {2, 1, 2}}}) {
        SCOPED_TRACE(c.answer);
        sim::GsmModemOptions o;
        o.cfunTest = c.answer;
        GsmSession s(o);
        // The On entry stays 0 until the test answer was parsed, so a nonzero value shows the
        // support table is filled.
        ASSERT_TRUE(s.RunUntil([&] { return Op(s).Support().cfun[1] != 0; }));
        EXPECT_EQ(Op(s).Support().cfun, c.support);
    }
}

// The phone starts off and is wished into Sleep, which it cannot meet, so the handler's target
// falls back to On. Exactly one +CFUN=1 goes out, and at least one CFUN change is raised.
TEST(ModemOperation, AWishTheModemCannotMeetStepsDown) {
    sim::GsmModemOptions o;
    o.cfun = 0;
    GsmSession s(o, [](VOrvModem& m) { m.Operation().SetWantedCFUNState(vsmpOperation_CFUNStateSleep); });
    ASSERT_TRUE(s.RunUntil([&] { return Op(s).IsReadyToGo(); }));
    EXPECT_EQ(Op(s).TargetCFUN(), vsmpOperation_CFUNStateOn);
    // 5 went out with the test, before its answer showed it refused.
    EXPECT_EQ(s.LinesWith("+CFUN=1"), 1);
    EXPECT_GE(s.cfunEvents, 1);
    // A new wish is worked out at once.
    s.modem.Operation().SetWantedCFUNState(vsmpOperation_CFUNStateOff);
    // The target follows the new wish at once, before any command goes out. Once the phone reaches
    // Off it is not ready, as with state 0 in the first test.
    EXPECT_EQ(Op(s).TargetCFUN(), vsmpOperation_CFUNStateOff);
    ASSERT_TRUE(s.RunUntil([&] { return s.modem.Operation().CFUN() == vsmpOperation_CFUNStateOff; }));
    EXPECT_FALSE(Op(s).IsReadyToGo());
}

// Without a wish the handler aims for CMEE 2, sends +CMEE=2 once and reports the value through
// ChangedOperationCMEE. The -100 only shows whether the callback ran.
TEST(ModemOperation, ErrorReportingGoesToTheBestTheModemHas) {
    GsmSession s;
    int cmee = -100;
    s.modem.ChangedOperationCMEE = [&](const void*, std::int32_t v) { cmee = v; };
    ASSERT_TRUE(s.RunUntil([&] { return s.modem.Operation().CMEE() == vsmpOperation_CMEEValue2; }));
    EXPECT_EQ(cmee, 2);
    EXPECT_EQ(s.LinesWith("+CMEE=2"), 1);
    // With 2 refused, 1.
    s.modem.Operation().SetWantedCMEEValue(vsmpOperation_CMEEValue1);
    ASSERT_TRUE(s.RunUntil([&] { return s.modem.Operation().CMEE() == vsmpOperation_CMEEValue1; }));
}

// With +CMEE, +CPIN and +CFUN all refused and detectFixed on, the handler takes the modem as fixed
// and without a SIM. FixedModem is set, the PIN handler gets ready with no +CPIN answer shown, and
// +CMEE is not asked again over 20 more seconds.
TEST(ModemOperation, AModemWithoutErrorReportingIsAFixedModemWithoutASim) {
    sim::GsmModemOptions o;
    o.refused = {"+CMEE", "+CPIN", "+CFUN"};
    GsmSession s(o);  // the rig's component was read as the program's is
    ASSERT_TRUE(s.modem.Operation().Options.Has(vsmpOpOp_detectFixed));
    auto& pin = s.Handler<VOrvModemPerif_CPIN>();
    ASSERT_TRUE(s.RunUntil([&] { return pin.IsReadyToGo(); }));
    EXPECT_TRUE(s.modem.Operation().FixedModem);
    EXPECT_EQ(s.Shown().find("+CPIN: "), std::string::npos);
    const int asked = s.LinesWith("+CMEE");
    s.Run(20000);
    EXPECT_EQ(s.LinesWith("+CMEE"), asked);  // never again
    ASSERT_TRUE(s.RunUntil([&] { return s.modem.IsReadyToGo(); }));
}

// RepeatCBC asks for a read every second, but the handler keeps reads at least five seconds apart.
// Over 30 seconds that gives 30000 / 5000 = 6 reads at most, or 5 when the window's edges fall
// between reads.
TEST(ModemOperation, TheBatteryIsReadNoOftenerThanEveryFiveSeconds) {
    GsmSession s({}, [](VOrvModem& m) { m.Operation().RepeatCBC = 1000; });
    const auto& b = s.modem.Operation().Battery();
    // Level stays negative until the first +CBC answer is parsed; the simulator reports state 1
    // and level 85 on a scale of 100.
    ASSERT_TRUE(s.RunUntil([&] { return b.Level >= 0; }));
    EXPECT_EQ(b.State, 1);
    EXPECT_EQ(b.Level, 85);
    EXPECT_EQ(b.Scale, 100);
    const int before = s.LinesWith("+CBC");
    s.Run(30000);
    const int reads = s.LinesWith("+CBC") - before;
    EXPECT_GE(reads, 5);
    EXPECT_LE(reads, 6);
    // The vendors' commands of another maker are never tried.
    EXPECT_EQ(s.LinesWith("^SBC"), 0);
    EXPECT_EQ(s.LinesWith("*EBCA"), 0);
    EXPECT_EQ(s.LinesWith("^SMSO"), 0);
}

// The PC's clock and zone for the clock tests.
struct PcClock {
    FakeWallClock clock{1715953530};  // 2024-05-17 13:45:30 UTC
    // The scoped guards install the fake clock and a zero-offset zone for the struct's lifetime,
    // so each clock test sees the same fixed PC time.
    ScopedWallClock useClock{clock};
    FakeTimeZone zone{0, TTimeZoneRules{}};
    ScopedTimeZone useZone{zone};
};

// The simulator's clock runs 30 seconds ahead. Setting WantedCCLKofs to 0 asks for the modem clock
// to match the PC. One +CCLK= goes out with the PC time and the zone the modem reported;
// afterwards the measured offset and the simulator's lead are under a second, and no second set
// follows.
TEST(ModemOperation, AClockAheadIsSetToThePcsTime) {
    PcClock pc;
    sim::GsmModemOptions o;
    o.clockAheadSeconds = 30;
    GsmSession s(o);
    // A restart leaves the clock alone: the wish comes after it.
    auto& op = s.modem.Operation();
    op.WantedCCLKofs = 0;
    ASSERT_TRUE(s.RunUntil([&] { return s.LinesWith("+CCLK=") == 1 && Op(s).Query() == kOpNone; }));
    std::string set;
    for (const auto& c : s.Commands())
        if (c.find("+CCLK=") != std::string::npos) set = c;
    EXPECT_EQ(set, "+CCLK=\"24/05/17,13:45:30+04\"");  // alone in its line
    // The factor 86400 turns the offset, kept as a fraction of a day, into seconds.
    EXPECT_LT(std::fabs(op.ClockOffset()) * 86400, 1.0);
    EXPECT_LT(std::fabs(s.sim.options().clockAheadSeconds), 1.0);
    EXPECT_EQ(Op(s).ClockZone(), "+04");
    s.Run(30000);
    EXPECT_EQ(s.LinesWith("+CCLK="), 1);
}

TEST(ModemOperation, AClockZoneThatIsNoZoneIsNotSentBack) {
    PcClock pc;
    sim::GsmModemOptions o;
    o.clockAheadSeconds = 30;
    // The reported zone carries a quote and a further command. The handler keeps it as read, but
    // the set goes out without any zone, and no dial command reaches the line.
    o.clockZone = "+04\"\";ATD1";  // the modem's answer holds +04";ATD1
    GsmSession s(o);
    s.modem.Operation().WantedCCLKofs = 0;
    ASSERT_TRUE(s.RunUntil([&] { return s.LinesWith("+CCLK=") == 1 && Op(s).Query() == kOpNone; }));
    EXPECT_EQ(Op(s).ClockZone(), "+04\";ATD1");
    EXPECT_EQ(s.LinesWith("+CCLK=\"24/05/17,13:45:30\""), 1);
    EXPECT_EQ(s.LinesWith("ATD"), 0);
    EXPECT_EQ(s.LinesWith("D1"), 0);
}

TEST(ModemOperation, TheZoneAndTheTimeOfTheClockCommand) {
    struct Case {
        std::string zone, sent;
    };
    // ClockZoneToSend passes only a sign followed by one or two digits. A zone that is empty, has
    // three digits, has no sign, holds a non-digit or a quote, or is a bare sign gives an empty
    // string.
    for (const Case& c : {Case{"+04", "+04"}, Case{"-4", "-4"}, Case{"+4", "+4"}, Case{"", ""}, Case{"+123", ""},
                          Case{"04", ""}, Case{"+0a", ""}, Case{"+04\";ATD1", ""}, Case{"+", ""}}) {
        EXPECT_EQ(ClockZoneToSend(c.zone), c.sent) << c.zone;
    }
    const double t = CalendarToDateTime(TCalendarTime{2009, 1, 2, 3, 4, 5, 0});
    // FormatModemClock writes yy/MM/dd,hh:mm:ss and appends the zone only when it passes the same
    // check, so "x" is left off.
    EXPECT_EQ(FormatModemClock(t, "+08"), "09/01/02,03:04:05+08");
    EXPECT_EQ(FormatModemClock(t, "x"), "09/01/02,03:04:05");
}

// Nested BeginUpdate calls are counted, and only the outer EndUpdate tells the pending changes,
// always as CFUN, CCLK, Batt, CMEE whatever the order they were set in. Outside an update a change
// is told at once. Clear tells every kind in its own order, with CMEE as -1, and leaves
// WantedCCLKofs at kKeepModemClock.
TEST(ModemOperation, TheRecordTellsItsChangesAfterTheLastUpdateInOrder) {
    VOrvModemPerifRecord_Operation r;
    std::string told;
    r.OnCFUN = [&] { told += "CFUN "; };
    r.OnCCLK = [&] { told += "CCLK "; };
    r.OnBatt = [&] { told += "Batt "; };
    r.OnCMEE = [&](int v) { told += "CMEE" + std::to_string(v) + " "; };
    r.BeginUpdate();
    r.SetCMEE(vsmpOperation_CMEEValue1);
    r.BeginUpdate();
    r.SetBatteryLevel(50);
    r.SetCFUN(vsmpOperation_CFUNStateOn);
    r.EndUpdate();
    EXPECT_EQ(told, "");
    r.SetClockOffset(0.5);
    r.EndUpdate();
    EXPECT_EQ(told, "CFUN CCLK Batt CMEE1 ");
    told.clear();
    r.SetBatteryScale(100);  // with a level: told
    r.Clear();
    EXPECT_EQ(told, "Batt CFUN CCLK CMEE-1 ");
    told.clear();
    r.SetBatteryScale(50);  // without a level: not told
    EXPECT_EQ(told, "");
    EXPECT_EQ(r.WantedCCLKofs, kKeepModemClock);
}

}  // namespace
}  // namespace qv
