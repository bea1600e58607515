// The calls handler and its call records: how reports of the modem are
// matched to calls, what each call state leads the handler to send, and the
// call-related commands the handler learns, against the simulator's modem.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "modem/calls.h"
#include "tests/modem/gsm_session.h"

namespace qv {
namespace {

using test::GsmSession;
using Rig = test::ModemRig<VOrvModem>;

// Dereferences what FindHandler returns, so every test here relies on the modem having a calls
// handler.
VOrvModemPerif_Calls& Handler(VOrvModem& m) { return *m.FindHandler<VOrvModemPerif_Calls>(); }
VOrvModemPerif_Calls& Handler(GsmSession& s) { return Handler(s.modem); }

// False means the session never reported ready within RunUntil's limit; the tests assert on it so
// that a stalled start fails there and not in a later check.
bool ReadyForCalls(GsmSession& s) { return s.RunUntil([&] { return s.modem.IsReadyToGo(); }); }

// A voice call of the session, dialled and connected.
VOrvModemPerifRecord_Call& VoiceCall(GsmSession& s, const std::string& number) {
    // Only the wanted phone and type are set before Dial; the current state and phone come from
    // the modem's reports as the session runs, which is why callers wait on State() afterwards.
    VOrvModemPerifRecord_Call& call = *s.modem.Calls().Add();
    call.WantedPhone = number;
    call.WantedCallType = vsmctVoice;
    call.Dial();
    return call;
}

// Values outside the enumerations, such as 10 for a state or -1 for a reason, give "?" instead of
// failing.
TEST(ModemCalls, TheNamesOfStatesAndReasons) {
    EXPECT_EQ(CallStateName(vsmcsActive), "Active");
    EXPECT_EQ(CallStateName(vsmcsFreed), "Freed");
    EXPECT_EQ(CallStateName(10), "?");
    EXPECT_EQ(CallFinishReasonName(vsmcfNOCARRIER), "vsmcfNOCARRIER");
    EXPECT_EQ(CallFinishReasonName(-1), "?");
}

// The cases show that W and ! are refused as the first character but taken later, that a lowercase
// p and the letters A to D are taken, and that a semicolon, carriage return, quote, space or E
// rejects the whole string; the empty string is not dialable.
TEST(ModemCalls, OnlyADialStringFollowsTheDial) {
    struct Case {
        std::string number;
        bool dialable;
    };
    const std::vector<Case> cases = {
        {"123", true},     {"+420123456", true}, {"*99#", true},  {"T123", true},  {"p0,123", true},
        {"0W123!", true},  {"ABCD", true},       {"", false},     {"W12", false},  {"!1", false},
        {"123;H", false},  {"12\r", false},      {"\"1", false},  {"12 3", false}, {"1E2", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsDialString(c.number), c.dialable) << c.number;
}

// For each bad number, no command line starting with D may go out, and the call must leave the
// list through the abort path.
TEST(ModemCalls, ABadDialStringSendsNothingAndEndsTheCall) {
    for (const std::string number : {"123;H", "12\r", "\"1", "W12"}) {
        SCOPED_TRACE(number);
        GsmSession s;
        ASSERT_TRUE(ReadyForCalls(s));
        s.DataCall(number);
        s.Run(3000);
        for (const auto& line : s.Commands()) EXPECT_NE(line.substr(0, 1), "D") << line;
        EXPECT_EQ(s.modem.Calls().Count(), 0);
        ASSERT_GE(s.callEvents.size(), 2u);
        // The last two events must be Finished with reason Abort and then Freed, in that order.
        const auto& finished = s.callEvents[s.callEvents.size() - 2];
        EXPECT_EQ(finished.state, vsmcsFinished);
        EXPECT_EQ(finished.reason, vsmcfAbort);
        EXPECT_EQ(s.callEvents.back().state, vsmcsFreed);
        EXPECT_TRUE(s.Traced("hangup: reason=vsmcfAbort"));
    }
}

// The session is never run, so the call cannot have reached the modem; Hangup must end it at once
// with Idle, Finished and Freed, and the Freed event's count of 0 shows the list is already empty.
TEST(ModemCalls, HangingUpACallNeverDialledAbortsItAtOnce) {
    GsmSession s;
    auto& call = *s.modem.Calls().Add();
    call.WantedPhone = "123";
    call.Dial();
    call.Hangup();
    EXPECT_EQ(s.CallStates(), (std::vector<int>{vsmcsIdle, vsmcsFinished, vsmcsFreed}));
    EXPECT_EQ(s.callEvents[1].reason, vsmcfAbort);
    EXPECT_EQ(s.callEvents[2].count, 0);
    EXPECT_TRUE(s.Traced("hangup: reason=vsmcfAbort"));
}

// A bare rig drives UpdateCall directly; its first argument is the index (-1 for none), the second
// the direction (0 outgoing, 1 incoming, -1 unknown).
TEST(ModemCalls, ReportsFindTheirCalls) {
    Rig rig;
    auto& h = Handler(*rig.modem);
    auto& calls = rig.modem->Calls();
    // A dial the handler did not place itself makes a call that is wanted.
    auto* dialled = h.UpdateCall(-1, 0, vsmcsDialing, vsmctVoice, "T555");
    ASSERT_NE(dialled, nullptr);
    EXPECT_EQ(dialled->WantedState, vsmcsActive);
    EXPECT_EQ(dialled->Phone(), "555");
    // A report without a direction about no known call is dropped.
    EXPECT_EQ(h.UpdateCall(7, -1, vsmcsActive, vsmctVoice, ""), nullptr);
    EXPECT_EQ(calls.Count(), 1);
    // An outgoing report with the same number finds it, and keeps its index.
    EXPECT_EQ(h.UpdateCall(1, 0, vsmcsAlerting, vsmctUnknown, "555"), dialled);
    EXPECT_EQ(dialled->Index, 1);
    EXPECT_EQ(dialled->State(), vsmcsAlerting);
    // An incoming call next to it: the reports go by direction and number.
    auto& ringing = *calls.Add();
    ringing.Incoming = true;
    ringing.SetState(vsmcsIncoming);
    ringing.SetPhone("+420777");
    EXPECT_EQ(h.UpdateCall(-1, 1, vsmcsWaiting, vsmctUnknown, "+420777"), &ringing);
    // An outgoing report with no number still finds the dialled call, the only outgoing one.
    EXPECT_EQ(h.UpdateCall(-1, 0, vsmcsActive, vsmctUnknown, ""), dialled);
    // By the index, whatever else the report says.
    EXPECT_EQ(h.UpdateCall(1, 1, vsmcsHeld, vsmctUnknown, "999"), dialled);
    EXPECT_TRUE(dialled->Incoming);
    // "+" numbers compare equal however they are written.
    EXPECT_EQ(NormalisedPhone("+420777"), NormalisedPhone("P+420777"));
}

// Clearing Options keeps a finished call in the list, as the count of 1 after hangup shows; a RING
// then reuses that record instead of adding one.
TEST(ModemCalls, AKeptFinishedCallIsTakenByTheNextRing) {
    GsmSession s({}, [](VOrvModem& m) { m.Calls().Options = {}; });
    ASSERT_TRUE(ReadyForCalls(s));
    auto& call = VoiceCall(s, "123");
    ASSERT_TRUE(s.RunUntil([&] { return call.State() == vsmcsActive; }));
    call.Hangup();
    ASSERT_TRUE(s.RunUntil([&] { return call.State() == vsmcsFinished; }));
    EXPECT_EQ(call.FinishReason(), vsmcfHangup);
    EXPECT_EQ(s.modem.Calls().Count(), 1);
    s.rig.Deliver("\r\nRING\r\n");
    EXPECT_EQ(s.modem.Calls().Count(), 1);
    EXPECT_EQ(call.State(), vsmcsAlerting);
    EXPECT_TRUE(call.Incoming);
    EXPECT_EQ(call.WantedState, vsmcsWaiting);
}

// The simulator's defaults: 1 where the modem offers a command, 2 where it refused it, as the
// other tests read these fields.
TEST(ModemCalls, TheCallGroupsTheModemOffers) {
    GsmSession s;
    ASSERT_TRUE(ReadyForCalls(s));
    auto& h = Handler(s);
    EXPECT_EQ(h.CHLDList(), "0-4,11-17,21-27");
    EXPECT_EQ(h.Support().chld, 1);
    EXPECT_EQ(h.Support().clcc, 1);
    // No vendor's call list, no call progress reports.
    EXPECT_EQ(h.Support().scni, 2);
    EXPECT_EQ(h.Support().ecam, 2);
    EXPECT_TRUE(h.ListKnown());
}

// Two active calls are built by hand with indexes 1 and 2, so the handler knows both without
// dialling.
TEST(ModemCalls, OneCallOfTwoEndsByItsNumber) {
    GsmSession s;
    ASSERT_TRUE(ReadyForCalls(s));
    std::vector<VOrvModemPerifRecord_Call*> calls;
    for (int index : {1, 2}) {
        const std::string number = std::to_string(index) + "11";
        auto* call = s.modem.Calls().Add();
        call->Index = index;
        call->SetCallType(vsmctVoice);
        call->SetPhone(number);
        call->SetState(vsmcsActive);
        call->WantedState = vsmcsActive;
        call->WantedCallType = vsmctVoice;
        call->WantedPhone = number;
        calls.push_back(call);
    }
    // A call still wanted active is left alone; after Hangup the same check says End.
    EXPECT_EQ(VOrvModemPerif_Calls::HangupCheck(*calls[0]), THangupCheck::Leave);
    const std::size_t before = s.Commands().size();
    calls[1]->Hangup();
    EXPECT_EQ(VOrvModemPerif_Calls::HangupCheck(*calls[1]), THangupCheck::End);
    // 27.007's +CHLD=1x releases only call x, so ending call 2 must go as "+CHLD=12".
    ASSERT_TRUE(s.RunUntil([&] { return s.LinesWith("+CHLD=12") == 1; }, 3000));
    const auto lines = s.Commands();
    // Each H in the lines sent must belong to "CHLD"; a bare H would hang up both calls.
    for (std::size_t i = before; i < lines.size(); ++i) EXPECT_EQ(lines[i].find('H'), lines[i].find("HLD")) << lines[i];
}

// Passive activity lets the test type lines; only a plain voice dial ending in ";" becomes a
// followed call, while lines starting with a service code such as *31# or *101# add none.
TEST(ModemCalls, VoiceDialsAreFollowedButServiceCodesAreNot) {
    struct Case {
        std::string line;
        int calls;
    };
    for (const Case& c : {Case{"ATD123;", 1}, Case{"ATD*31#123;", 0}, Case{"ATD*101#;", 0}}) {
        SCOPED_TRACE(c.line);
        GsmSession s;
        ASSERT_TRUE(ReadyForCalls(s));
        s.modem.SetActivity(VOrvDECTModemActivity_Passive);
        s.modem.SendRawLine(s.rig.Now(), c.line);
        ASSERT_EQ(s.modem.Calls().Count(), c.calls);
        if (c.calls) {
            const auto& call = *s.modem.Calls().GetItem(0);
            EXPECT_EQ(call.CallType(), vsmctVoice);
            EXPECT_EQ(call.State(), vsmcsDialing);
            EXPECT_EQ(call.WantedState, vsmcsActive);
        }
    }
}

// Without progress reports the call list is polled about once a second (8 to 10 reads in 10 s);
// setting CurrentECAM to 1 slows it to about every 5 s (3 to 4 in 20 s); the ranges leave room for
// where the windows fall.
TEST(ModemCalls, TheListIsReadLessOftenWhileTheModemReportsProgress) {
    GsmSession s;
    ASSERT_TRUE(ReadyForCalls(s));
    auto& call = VoiceCall(s, "123");
    ASSERT_TRUE(s.RunUntil([&] { return call.State() == vsmcsActive; }));
    auto count = [&](std::uint32_t ms) {
        const int before = s.LinesWith("+CLCC");
        s.Run(ms);
        return s.LinesWith("+CLCC") - before;
    };
    const int everySecond = count(10000);
    EXPECT_GE(everySecond, 8);
    EXPECT_LE(everySecond, 10);
    s.modem.Calls().CurrentECAM = 1;
    const int everyFive = count(20000);
    EXPECT_GE(everyFive, 3);
    EXPECT_LE(everyFive, 4);
    EXPECT_EQ(call.State(), vsmcsActive);
}

// A dial the modem refuses ends without a reason of its own, carrying the
// modem's words; a dial it answers with a call result carries none.
TEST(ModemCalls, ARefusedDialCarriesTheModemsWords) {
    // The reason is None when the modem answers with an error, and finishText carries that error
    // in the form the wanted CMEE value gives: 0 plain ERROR, 1 a number, 2 words; BUSY and NO
    // CARRIER map to their own reasons with no text.
    struct Case {
        sim::DialFault fault;
        VOrvModemPerifOperation_CMEEValue cmee;
        VOrvModem_CallFinishReason reason;
        std::string text;
    };
    const std::vector<Case> cases = {
        {sim::DialFault::Error, vsmpOperation_CMEEValue0, vsmcfNone, "ERROR"},
        {sim::DialFault::CmeError, vsmpOperation_CMEEValue2, vsmcfNone, "+CME ERROR: no network service"},
        {sim::DialFault::CmeError, vsmpOperation_CMEEValue1, vsmcfNone, "+CME ERROR: 30"},
        {sim::DialFault::Busy, vsmpOperation_CMEEValue0, vsmcfBUSY, ""},
        {sim::DialFault::NoCarrier, vsmpOperation_CMEEValue0, vsmcfNOCARRIER, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        sim::GsmModemOptions o;
        o.dialFault = c.fault;
        // The setup lambda sets the CMEE wish before the session starts, so the error format is in
        // force before the dial.
        GsmSession s(o, [&](VOrvModem& m) { m.Operation().SetWantedCMEEValue(c.cmee); });
        ASSERT_TRUE(ReadyForCalls(s));
        s.DataCall("123");
        ASSERT_TRUE(s.RunUntil([&] { return s.modem.Calls().Count() == 0; }));
        const auto finished = std::find_if(s.callEvents.begin(), s.callEvents.end(),
                                           [](const auto& e) { return e.state == vsmcsFinished; });
        ASSERT_NE(finished, s.callEvents.end());
        EXPECT_EQ(finished->reason, c.reason);
        EXPECT_EQ(finished->finishText, c.text);
    }
}

// A dial the modem never answers ends within the modem's own carrier wait
// (its register S7, read once the modem is found) and a margin of 10 s.
TEST(ModemCalls, ADialThatNeverEndsIsBoundByTheModemsCarrierWait) {
    // With S7 at 20 s the dial's estimate is 20 s plus the 10 s margin, 30000 ms; the call must
    // end no sooner than the carrier wait and within one second past the estimate.
    sim::GsmModemOptions o;
    o.dialFault = sim::DialFault::Silent;
    o.carrierWaitS = 20;
    GsmSession s(o);
    ASSERT_TRUE(ReadyForCalls(s));
    EXPECT_EQ(Handler(s).CarrierWaitS(), 20);
    test::ExpectEstimates(Handler(s), {{"D123", 30000, ""}, {"H", 5000, ""}});
    auto& call = s.DataCall("123");
    ASSERT_TRUE(s.RunUntil([&] { return call.State() == vsmcsDialing; }));
    const std::uint32_t dialled = s.rig.Now();
    ASSERT_TRUE(s.RunUntil([&] { return s.modem.Calls().Count() == 0; }, 60000));
    EXPECT_LE(s.rig.Now() - dialled, 31000u);
    EXPECT_GE(s.rig.Now() - dialled, 20000u);
}

TEST(ModemCalls, TheMakersQuirks) {
    struct Case {
        std::string manufacturer;
        bool sharing;
        std::uint8_t scni, ecam;
        int abort;
    };
    const std::vector<Case> cases = {
        {"SIEMENS", false, 0, 2, 0},
        {"ERICSSON", true, 2, 0, 0},
        {"WAVECOM", true, 2, 2, 2},
        {"NOKIA", true, 2, 2, 0},
    };
    // Each maker gets a fresh rig so quirks from one case cannot leak into the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.manufacturer);
        Rig rig;
        auto& h = Handler(*rig.modem);
        h.ModelQuirks(c.manufacturer, "X");
        EXPECT_EQ(h.HangupSharing(), c.sharing);
        EXPECT_EQ(h.Support().scni, c.scni);
        EXPECT_EQ(h.Support().ecam, c.ecam);
        EXPECT_EQ(h.DialAbortChoice(), c.abort);
    }
    // Without a manufacturer nothing changes.
    Rig rig;
    auto& h = Handler(*rig.modem);
    // An empty model still applies the maker's quirks (WAVECOM sets the abort choice to 2), and
    // the later call with no manufacturer leaves that value unchanged.
    h.ModelQuirks("WAVECOM", "");
    h.ModelQuirks("", "X");
    EXPECT_EQ(h.DialAbortChoice(), 2);
    // A maker whose modems take "H" only alone on its line.
    sim::GsmModemOptions o;
    // SIEMENS turns off hangup sharing, so the hangup must be exactly one line holding just "H",
    // and any other line with an H must be a CHLD command.
    o.manufacturer = "SIEMENS";
    GsmSession s(o);
    ASSERT_TRUE(ReadyForCalls(s));
    auto& call = VoiceCall(s, "123");
    ASSERT_TRUE(s.RunUntil([&] { return call.State() == vsmcsActive; }));
    call.Hangup();
    ASSERT_TRUE(s.RunUntil([&] { return s.modem.Calls().Count() == 0; }));
    const auto lines = s.Commands();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "H"), 1);
    for (const auto& line : lines)
        if (line.find('H') != std::string::npos && line.find("CHLD") == std::string::npos) EXPECT_EQ(line, "H");
}

// The test answer offers only mode 0, so the wish for 1 is never sent: the single "+CRC=" line is
// the "+CRC=?" test.
TEST(ModemCalls, TheReportingModeTakesWhatTheModemOffers) {
    sim::GsmModemOptions o;
    o.testAnswers = {{"+CRC", "(0)"}};
    GsmSession s(o, [](VOrvModem& m) { m.Calls().WantedCRC = 1; });
    ASSERT_TRUE(ReadyForCalls(s));
    s.Run(2000);
    EXPECT_EQ(s.LinesWith("+CRC="), 1);  // the test alone
    EXPECT_EQ(s.LinesWith("+CLIP=1"), 1);
    // A value the modem said otherwise is set to what it offers.
    s.modem.Calls().CurrentCRC = 1;
    ASSERT_TRUE(s.RunUntil([&] { return s.LinesWith("+CRC=0") == 1; }, 3000));
    ASSERT_TRUE(s.RunUntil([&] { return s.modem.Calls().CurrentCRC == 0; }, 3000));
    s.Run(3000);
    EXPECT_EQ(s.LinesWith("+CRC=0"), 1);
}

}  // namespace
}  // namespace qv
