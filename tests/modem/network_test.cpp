// The network handler: registration, signal, operators and the bearer,
// against the simulator's GSM modem, and dialogues scripted line by line
// where a test needs the modem to say exactly one thing.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "modem/network.h"
#include "tests/modem/gsm_session.h"

namespace qv {
namespace {

using test::GsmSession;
using Rig = test::ModemRig<VOrvModem>;

// Shortcut to the session's network handler.
VOrvModemPerif_Network& Net(GsmSession& s) { return s.Handler<VOrvModemPerif_Network>(); }

// The component passive in command mode, so that nothing polls: the test
// sends each command line and delivers the modem's answer itself.
struct Dialogue {
    Rig rig;
    VOrvModem& modem = *rig.modem;
    // Members are built in declaration order, so rig exists before modem and net take references
    // into it.
    VOrvModemPerif_Network& net = *modem.FindHandler<VOrvModemPerif_Network>();

    // Settled passive, so nothing polls: only the lines the test sends and delivers reach the
    // handler.
    Dialogue() { rig.Settle(VOrvDECTModemActivity_Passive); }
    // A command line and what the modem answers to it.
    void Ask(const std::string& commands, const std::string& answer) {
        // The answer is delivered while this line is the one in flight, so the handlers treat it
        // as the answer to these commands.
        modem.SendRawLine(rig.Now(), "AT" + commands);
        rig.Deliver(answer);
    }
    void Say(const std::string& line) { rig.Deliver(line); }
    // The dialogue after which the handler is ready to go.
    void Ready() {
        // After this dialogue FirstUnmetCondition is 0. "+CGATT: 1" makes +CGREG the registration
        // source, "+CGREG=2" asks for full reporting, and its read answer gives the location.
        Ask("+CGATT?", "+CGATT: 1\r\nOK\r\n");
        Ask("+CGREG=?", "+CGREG: (0-2)\r\nOK\r\n");
        Ask("+CREG=?", "+CREG: (0-2)\r\nOK\r\n");
        Ask("+CGREG=2", "OK\r\n");
        Ask("+CGREG?", "+CGREG: 2,1,\"00C3\",\"1A2B\"\r\nOK\r\n");
        Ask("+CSQ", "+CSQ: 20,0\r\nOK\r\n");
        Ask("+COPS=?", "+COPS: (2,\"QV Net\",\"QVNET\",\"23001\"),(1,\"Other\",\"OTH\",\"23002\"),,(0-4),(0-2)\r\nOK\r\n");
        Ask("+COPS?", "+COPS: 0,0,\"QV Net\"\r\nOK\r\n");
    }
};

TEST(ModemNetwork, GetsReadyAgainstTheSimulator) {
    GsmSession s;
    // Counts of the change events. Only cbst is expected exactly once, and the others at least
    // once.
    int csq = 0, creg = 0, cops = 0, copsList = 0, cbst = 0;
    s.modem.ChangedNetworkCSQ = [&](const void*, int, int) { ++csq; };
    s.modem.ChangedNetworkCREG = [&](const void*, auto, auto, int, int) { ++creg; };
    s.modem.ChangedNetworkCOPS = [&](const void*, auto, auto, const VOrvModemPerif_Network_Operator* op) {
        cops += op != nullptr;
    };
    s.modem.ChangedNetworkCOPSList = [&](const void*) { ++copsList; };
    s.modem.ChangedNetworkCBST = [&](const void*, int, int, int) { ++cbst; };
    ASSERT_TRUE(s.RunUntil([&] { return Net(s).IsReadyToGo(); }));
    const auto& r = s.modem.Network();
    EXPECT_EQ(r.CREGValue(), vsmpNetwork_CREGValueRegist);
    EXPECT_EQ(r.CREGSolic(), vsmpNetwork_CREGSolicFull);
    // "00C3" and "1A2B" are read as hexadecimal, giving 195 and 6699.
    EXPECT_EQ(r.LocArea(), 0xC3);
    EXPECT_EQ(r.CellID(), 0x1A2B);
    EXPECT_EQ(r.Signal(), 20);
    EXPECT_EQ(r.ErrorRate(), 0);
    EXPECT_EQ(r.COPSMode(), vsmpNetwork_COPSModeAuto);
    ASSERT_NE(r.CurrentOperator(), nullptr);
    EXPECT_EQ(r.CurrentOperator()->LongName(), "QV Net");
    EXPECT_EQ(r.CurrentOperator()->ShortName(), "QVNET");
    EXPECT_EQ(r.CurrentOperator()->Numeric(), "23001");
    EXPECT_EQ(r.CBSTspeed(), 7);
    // The modem is attached to the packet network: its registration is read.
    EXPECT_EQ(Net(s).RegSource(), TRegSource::CGREG);
    EXPECT_GE(csq, 1);
    EXPECT_GE(creg, 1);
    EXPECT_GE(cops, 1);
    EXPECT_GE(copsList, 1);
    EXPECT_EQ(cbst, 1);
    // The long name came first; the short one is asked by switching the
    // format, and the current operator read again after its OK.
    const auto lines = s.Commands();
    std::vector<std::string> cops3;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        for (const std::string c : {"+COPS=3,1", "+COPS=3,2"}) {
            if (lines[i].find(c) == std::string::npos) continue;
            cops3.push_back(c);
            // Guards the read of the following line.
            ASSERT_LT(i + 1, lines.size());
            EXPECT_NE(lines[i + 1].find("+COPS?"), std::string::npos) << lines[i + 1];
        }
    }
    EXPECT_EQ(cops3, (std::vector<std::string>{"+COPS=3,1", "+COPS=3,2"}));
}

TEST(ModemNetwork, RegistrationReportsAsTheyCome) {
    struct Case {
        std::string line;
        bool ericsson;
        VOrvModemPerifNetwork_CREGValue value;
        int loc, cell;
        VOrvModemPerifNetwork_CREGSolic solic;
        bool located;
    };
    using S = VOrvModemPerifNetwork_CREGSolic;
    // A report without a mode word leaves the reporting mode unknown.
    const S unknown = vsmpNetwork_CREGSolic_Unknown;
    const std::vector<Case> cases = {
        // One word: the state alone.
        {"+CREG: 1", false, vsmpNetwork_CREGValueRegist, -1, -1, unknown, false},
        {"+CREG: 5", false, vsmpNetwork_CREGValueRoaming, -1, -1, unknown, false},
        // Three words: the state with location and cell, in hexadecimal;
        // the modem reports them by itself.
        {"+CREG: 1,\"00C3\",\"1A2B\"", false, vsmpNetwork_CREGValueRegist, 0xC3, 0x1A2B, unknown, true},
        {"+CREG: 1,\"1234\",\"ABCD\"", true, vsmpNetwork_CREGValueRegist, 0x3412, 0xCDAB, unknown, true},
        // Four words, with the reporting mode.
        {"+CREG: 2,5,\"0A\",\"0B\"", false, vsmpNetwork_CREGValueRoaming, 10, 11, vsmpNetwork_CREGSolicFull, true},
        // Not a report: a read answer for a later command, or no number.
        {"+CREG: 1,1", false, vsmpNetwork_CREGValue_Unknown, -1, -1, unknown, false},
        {"+CREG: X", false, vsmpNetwork_CREGValue_Unknown, -1, -1, unknown, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        Dialogue d;
        // With the Ericsson quirk the two bytes of each hex field swap: "1234" gives 0x3412 and
        // "ABCD" gives 0xCDAB.
        if (c.ericsson) d.net.ModelQuirks("ERICSSON", "T68");
        // Nothing is in flight in a Dialogue, so each line arrives unsolicited. A two-word "+CREG:
        // 1,1" is then not treated as a report and changes nothing.
        d.Say(c.line + "\r\n");
        const auto& r = d.modem.Network();
        EXPECT_EQ(r.CREGValue(), c.value);
        EXPECT_EQ(r.LocArea(), c.loc);
        EXPECT_EQ(r.CellID(), c.cell);
        EXPECT_EQ(r.CREGSolic(), c.solic);
        EXPECT_EQ(d.net.LocationReported(), c.located);
    }
    // A packet registration tells that the modem is attached.
    Dialogue d;
    // An unsolicited "+CGREG:" switches the registration source to the packet network.
    d.Say("+CGREG: 1\r\n");
    EXPECT_EQ(d.net.RegSource(), TRegSource::CGREG);
}

// Each case starts ready, changes one thing, and expects that condition number to be the first
// unmet one.
TEST(ModemNetwork, ReadyToGoNeedsEveryCondition) {
    struct Case {
        const char* name;
        std::function<void(Dialogue&)> change;
        int unmet;
    };
    const std::vector<Case> cases = {
        {"searching again", [](Dialogue& d) { d.Say("+CGREG: 2\r\n"); }, 1},
        {"no signal", [](Dialogue& d) { d.Ask("+CSQ", "+CSQ: 99,99\r\nOK\r\n"); }, 2},
        {"stale signal", [](Dialogue& d) { d.rig.Run(15010); }, 2},
        {"list wanted", [](Dialogue& d) { d.modem.Network().ListWanted = true; }, 3},
        {"other format wanted",
         [](Dialogue& d) { d.modem.Network().WantedCOPSFormat = vsmpNetwork_COPSFormatNumeric; }, 3},
        {"other reporting wanted",
         [](Dialogue& d) { d.modem.Network().WantedCREGSolic = vsmpNetwork_CREGSolicYes; }, 5},
        {"location lost", [](Dialogue& d) { d.Say("+CGREG: 1\r\n"); }, 6},
        {"roaming unreported",
         [](Dialogue& d) {
             // Reporting set off and then a roaming answer (value 5): the handler is not ready
             // while roaming goes unreported.
             d.modem.Network().WantedCREGSolic = vsmpNetwork_CREGSolicNo;
             d.Ask("+CGREG=0", "OK\r\n");
             d.Ask("+CGREG?", "+CGREG: 0,5\r\nOK\r\n");
         },
         7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Dialogue d;
        d.Ready();
        ASSERT_EQ(d.net.FirstUnmetCondition(), 0);
        ASSERT_TRUE(d.net.IsReadyToGo());
        c.change(d);
        EXPECT_EQ(d.net.FirstUnmetCondition(), c.unmet);
        EXPECT_FALSE(d.net.IsReadyToGo());
    }
    // The registration source and the tests must be known.
    Dialogue d;
    // The same readiness dialogue without "+CGATT?" leaves the registration source unknown, which
    // is condition 4.
    d.Ask("+CGREG=?", "+CGREG: (0-2)\r\nOK\r\n");
    d.Ask("+CREG=?", "+CREG: (0-2)\r\nOK\r\n");
    d.Ask("+CREG=2", "OK\r\n");
    d.Ask("+CREG?", "+CREG: 2,1,\"00C3\",\"1A2B\"\r\nOK\r\n");
    d.Ask("+CSQ", "+CSQ: 20,0\r\nOK\r\n");
    d.Ask("+COPS=?", "+COPS: (2,\"QV Net\",\"QVNET\",\"23001\"),,(0-4),(0-2)\r\nOK\r\n");
    d.Ask("+COPS?", "+COPS: 0,0,\"QV Net\"\r\nOK\r\n");
    EXPECT_EQ(d.net.FirstUnmetCondition(), 4);
    // "+CGATT: 0" settles the source as +CREG, and the handler becomes ready.
    d.Ask("+CGATT?", "+CGATT: 0\r\nOK\r\n");
    EXPECT_EQ(d.net.RegSource(), TRegSource::CREG);
    EXPECT_TRUE(d.net.IsReadyToGo());
}

TEST(ModemNetwork, WithoutRegistrationTestsOrGsmTheModemIsReady) {
    Dialogue d;
    EXPECT_FALSE(d.net.IsReadyToGo());
    // An ERROR to "+CREG?" sets cregTest to 2, and the handler no longer waits for registration.
    d.Ask("+CREG?", "ERROR\r\n");
    EXPECT_EQ(d.net.Support().cregTest, 2);
    EXPECT_TRUE(d.net.IsReadyToGo());
    Dialogue fixed;
    // A fixed modem is ready without any dialogue at all.
    fixed.modem.Operation().FixedModem = true;
    EXPECT_TRUE(fixed.net.IsReady());
    EXPECT_TRUE(fixed.net.IsReadyToGo());
}

TEST(ModemNetwork, TheReportingModeStepsDownToWhatTheModemHas) {
    sim::GsmModemOptions o;
    // The simulator offers +CREG reporting modes 0 and 1 only, so mode 2 is never sent and mode 1
    // is set once. With +CGATT refused, no +CGREG line goes out.
    o.testAnswers = {{"+CREG", "(0,1)"}};
    o.refused = {"+CGATT"};
    GsmSession s(o);
    ASSERT_TRUE(s.RunUntil([&] { return Net(s).IsReadyToGo(); }));
    EXPECT_EQ(Net(s).RegSource(), TRegSource::CREG);
    EXPECT_EQ(s.modem.Network().CREGSolic(), vsmpNetwork_CREGSolicYes);
    EXPECT_EQ(s.LinesWith("+CREG=1"), 1);
    EXPECT_EQ(s.LinesWith("+CREG=2"), 0);
    EXPECT_EQ(s.LinesWith("+CGREG"), 0);
    s.Run(30000);
    // After a refusal, 30 s of running must not bring "+CGATT" again.
    EXPECT_EQ(s.LinesWith("+CGATT"), 1);  // never again

    // A packet registration the modem refuses falls back to "+CREG".
    sim::GsmModemOptions g;
    // With only +CGREG refused, +CREG still offers mode 2, so full reporting is kept.
    g.refused = {"+CGREG"};
    GsmSession t(g);
    ASSERT_TRUE(t.RunUntil([&] { return Net(t).IsReadyToGo(); }));
    EXPECT_EQ(Net(t).RegSource(), TRegSource::CREG);
    EXPECT_EQ(t.modem.Network().CREGSolic(), vsmpNetwork_CREGSolicFull);
}

// The times at which the modem got "+CSQ" (not its test form).
std::vector<double> CsqTimes(const GsmSession& s) {
    // Lines containing "+CSQ=" (its test form) are skipped. A combined line such as "+CSQ;+CREG?"
    // still counts.
    std::vector<double> times;
    for (const auto& e : s.sim.Log())
        if (e.kind == sim::GsmLogEntry::Kind::CommandLine && e.text.find("+CSQ") != std::string::npos &&
            e.text.find("+CSQ=") == std::string::npos)
            times.push_back(e.ms);
    return times;
}

TEST(ModemNetwork, TheSignalIsAskedAgainSoonWhileUnknownAndThenEveryPeriod) {
    sim::GsmModemOptions o;
    // For its first 9000 ms the simulator answers with an unknown signal, which makes the handler
    // ask again after 2000 to 2500 ms.
    o.csqUnknownMs = 9000;
    GsmSession s(o);
    ASSERT_TRUE(s.RunUntil([&] { return s.modem.Network().Signal() == 20; }));
    s.Run(40000);
    const auto times = CsqTimes(s);
    ASSERT_GE(times.size(), 5u);
    int soon = 0, periodic = 0;
    for (std::size_t i = 1; i < times.size(); ++i) {
        const double gap = times[i] - times[i - 1];
        if (gap >= 2000 && gap < 2500) ++soon;
        // In 40 s after the signal became known, two 15000 ms periods fit, since 40000 / 15000 is
        // about 2.7. That gives exactly two periodic gaps.
        if (gap >= 15000 && gap < 15500) ++periodic;
        EXPECT_TRUE((gap >= 2000 && gap < 2500) || (gap >= 15000 && gap < 15500)) << gap;
    }
    EXPECT_GE(soon, 2);
    EXPECT_EQ(periodic, 2);
    EXPECT_TRUE(Net(s).IsReadyToGo());

    // Without a period the signal is asked once and stays good enough.
    GsmSession once({}, [](VOrvModem& m) { m.Network().RepeatCSQ = 0; });
    ASSERT_TRUE(once.RunUntil([&] { return Net(once).IsReadyToGo(); }));
    once.Run(60000);
    EXPECT_EQ(CsqTimes(once).size(), 1u);
    EXPECT_TRUE(Net(once).IsReadyToGo());
}

TEST(ModemNetwork, BearerTargetsStepDownTheModemsLists) {
    struct Case {
        int wanted;
        std::string list;
        bool speed;
        int target;
    };
    // The modem's list of speeds, with ranges written as "a-b".
    const std::string kList = "0-7,12,14,65,66,68,70,71,75";
    // -5 is the passed fallback, returned when nothing fits. The step-down is not simply the
    // nearest lower listed number: 4 in "0-3,5" gives 0, and 12 in "1-3,7" gives 1.
    const std::vector<Case> cases = {
        {75, kList, true, 75},    {75, "0-7,68,70,71", true, 71}, {75, "0-7,68", true, 68},
        {7, "0-6", true, 6},      {4, "0-3,5", true, 0},          {14, "7", true, -5},
        {0, "1-3", true, -5},     {12, "1-3,7", true, 1},         {-1, kList, true, -5},
        {2, "0,1", false, 0},     {0, "1", false, -5},            {1, "0-1", false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.wanted) + " in " + c.list);
        EXPECT_EQ(BearerTarget(c.wanted, c.list, -5, c.speed), c.target);
    }
}

TEST(ModemNetwork, TheWantedBearerIsSetFirstOnItsLine) {
    // The wanted speed is set in the setup callback, before the session runs.
    GsmSession s({}, [](VOrvModem& m) { m.Network().SetWantedCBSTspeed(71); });
    std::vector<int> reported;
    s.modem.ChangedNetworkCBST = [&](const void*, int speed, int, int) { reported.push_back(speed); };
    ASSERT_TRUE(s.RunUntil([&] { return s.modem.Network().CBSTspeed() == 71; }));
    EXPECT_EQ(reported.back(), 71);
    int sets = 0;
    for (const auto& line : s.Commands()) {
        if (line.find("+CBST=71,0,1") == std::string::npos) continue;
        ++sets;
        // Position 0 means no other command comes before "+CBST" on that command line.
        EXPECT_EQ(line.find("+CBST"), 0u) << line;
    }
    EXPECT_EQ(sets, 1);
    // A new wish is worked out at once.
    s.modem.Network().SetWantedCBSTspeed(75);
    EXPECT_EQ(Net(s).BearerTargets()[0], 75);
}

// ---------------------------------------------------------------- operators

TEST(ModemOperators, ANameIsKeptByItsFormatsRules) {
    VOrvModemPerif_Network_Operator op;
    // A numeric name of question marks is refused, and the stored code is kept.
    EXPECT_TRUE(op.SetName(vsmpNetwork_COPSFormatNumeric, "23001"));
    EXPECT_FALSE(op.SetName(vsmpNetwork_COPSFormatNumeric, "?????"));
    EXPECT_EQ(op.Numeric(), "23001");
    VOrvModemPerif_Network_Operator unknown;
    unknown.SetName(vsmpNetwork_COPSFormatNumeric, "?????");
    EXPECT_FALSE(unknown.Known(vsmpNetwork_COPSFormatNumeric));
    // A country code in place of a name does not replace a name.
    EXPECT_TRUE(op.SetName(vsmpNetwork_COPSFormatLong, "QV Net"));
    // A "CC 230" name does not replace a known long name, but a fresh operator accepts it.
    EXPECT_FALSE(op.SetName(vsmpNetwork_COPSFormatLong, "CC 230"));
    EXPECT_EQ(op.LongName(), "QV Net");
    VOrvModemPerif_Network_Operator fresh;
    EXPECT_TRUE(fresh.SetName(vsmpNetwork_COPSFormatLong, "CC 230"));
}

TEST(ModemOperators, TheModeAloneMeansNoNetwork) {
    Dialogue d;
    // "+CGREG: 1" registers first. Then "+COPS:" with the mode alone sets NotSearch and clears the
    // current operator.
    d.Say("+CGREG: 1\r\n");
    d.Ask("+COPS?", "+COPS: 0\r\nOK\r\n");
    EXPECT_EQ(d.modem.Network().CREGValue(), vsmpNetwork_CREGValueNotSearch);
    EXPECT_EQ(d.modem.Network().COPSMode(), vsmpNetwork_COPSModeAuto);
    EXPECT_EQ(d.modem.Network().CurrentOperator(), nullptr);
}

TEST(ModemOperators, AWantedOperatorIsSelectedByItsCode) {
    struct Case {
        VOrvModemPerifNetwork_COPSMode mode;
        std::string command;
        std::string current;  // an automatic selection takes the modem's choice
    };
    // A manual mode sends "+COPS=1,2,<code>" and the modem switches. An unknown mode sends the
    // automatic form, and the modem keeps 23001.
    for (const Case& c : {Case{vsmpNetwork_COPSModeManual, "+COPS=1,2,\"23002\"", "23002"},
                          Case{vsmpNetwork_COPSMode_Unknown, "+COPS=0,2,\"23002\"", "23001"}}) {
        SCOPED_TRACE(c.command);
        GsmSession s;
        auto& r = s.modem.Network();
        ASSERT_TRUE(s.RunUntil([&] { return Net(s).IsReadyToGo(); }));
        r.ListWanted = true;
        ASSERT_TRUE(s.RunUntil([&] { return !r.ListWanted; }));
        EXPECT_EQ(s.LinesWith("+COPS=?"), 1);
        VOrvModemPerif_Network_Operator* other = nullptr;
        for (const auto& op : r.Operators())
            if (op->Numeric() == "23002") other = op.get();
        ASSERT_NE(other, nullptr);
        // Status 1 comes from the operator's entry in the simulator's "+COPS=?" list.
        EXPECT_EQ(other->Status, 1);
        r.SetWantedOperator(other);
        r.WantedCOPSMode = c.mode;
        ASSERT_TRUE(s.RunUntil([&] { return s.LinesWith(c.command) == 1; }));
        // The wish is cleared once it has been sent, so the command goes out only once.
        ASSERT_TRUE(s.RunUntil([&] { return r.WantedOperator() == nullptr; }));
        ASSERT_TRUE(s.RunUntil([&] { return Net(s).IsReadyToGo(); }));
        EXPECT_EQ(r.CurrentOperator()->Numeric(), c.current);
        EXPECT_EQ(s.LinesWith(c.command), 1);
    }
}

TEST(ModemOperators, OnlyAnOperatorCodeGoesIntoTheSelection) {
    sim::GsmModemOptions o;
    // An operator whose numeric field holds a semicolon and a letter.
    o.operators.push_back({"Odd Net", "ODD", "2300;H"});
    GsmSession s(o);
    auto& r = s.modem.Network();
    ASSERT_TRUE(s.RunUntil([&] { return Net(s).IsReadyToGo(); }));
    r.ListWanted = true;
    ASSERT_TRUE(s.RunUntil([&] { return !r.ListWanted; }));
    for (const auto& op : r.Operators())
        if (op->LongName() == "Odd Net") r.SetWantedOperator(op.get());
    ASSERT_NE(r.WantedOperator(), nullptr);
    r.WantedCOPSMode = vsmpNetwork_COPSModeManual;
    s.Run(10000);
    // In 10 s, neither a manual selection nor that field reaches the modem.
    EXPECT_EQ(s.LinesWith("+COPS=1"), 0);
    EXPECT_EQ(s.LinesWith("2300;H"), 0);
}

TEST(ModemOperators, AModemWithoutOperatorsIsReadyWithoutThem) {
    sim::GsmModemOptions o;
    o.refused = {"+COPS"};
    GsmSession s(o);
    ASSERT_TRUE(s.RunUntil([&] { return Net(s).IsReadyToGo(); }));
    // A refused +COPS sets cops support to 2, and the handler stops asking: the count stays the
    // same over 20 s more.
    EXPECT_EQ(Net(s).Support().cops, 2);
    const int asked = s.LinesWith("+COPS");
    s.Run(20000);
    EXPECT_EQ(s.LinesWith("+COPS"), asked);
}

}  // namespace
}  // namespace qv
