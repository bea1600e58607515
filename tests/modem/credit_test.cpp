// The prepaid credit of the network handler: the method of each operator
// against the simulator's phone (a service-code call, a USSD request, the call
// meters through "+CACM"/"+CAMM" or the SIM's files), the commands it claims,
// the answers it takes, and the requests that go unanswered.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/format_settings.h"
#include "modem/network.h"
#include "tests/modem/gsm_session.h"

namespace qv {
namespace {

using test::GsmSession;

VOrvModemPerif_Network& Net(VOrvModem& m) { return *m.FindHandler<VOrvModemPerif_Network>(); }

// The phone registered on the operator with that numeric code.
sim::GsmModemOptions OnOperator(const std::string& numeric, sim::GsmModemOptions o = {}) {
    o.operators = {{"Net " + numeric, "N" + numeric, numeric}};
    return o;
}

struct CreditRun {
    explicit CreditRun(sim::GsmModemOptions o) : s(std::move(o)) {
        s.modem.ChangedNetworkCredit = [this](const void* sender, const std::string& text) {
            EXPECT_EQ(sender, &s.modem);
            told.push_back(text);
        };
        s.modem.Network().CreditWanted = true;
    }
    // Until the wish is met or given up and no request runs.
    bool Settle(std::uint32_t limit = 60000) {
        return s.RunUntil(
            [&] { return !s.modem.Network().CreditWanted && Net(s.modem).RunningCredit().empty(); }, limit);
    }
    GsmSession s;
    std::vector<std::string> told;
};

TEST(ModemCredit, TheTextIsTheShortestNumberWithTheSeparator) {
    struct Case {
        double amount;
        char separator;
        std::string text;
    };
    for (const Case& c : {Case{75, '.', "75 CZK"}, Case{12.5, ',', "12,5 CZK"}, Case{-25, '.', "-25 CZK"},
                          Case{0.1 + 0.2, '.', "0.3 CZK"}, Case{1.0 / 3, ',', "0,333333333333333 CZK"},
                          Case{123456789012345678.0, '.', "1.23456789012346e+17 CZK"}, Case{0, '.', "0 CZK"}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FormatCredit(c.amount, c.separator, "CZK"), c.text);
    }
}

TEST(ModemCredit, TheCallMetersGiveTheSameCreditThroughCommandsAndThroughTheSim) {
    struct Case {
        std::uint32_t acm, acmMax;
        std::string price;
        char separator;
        std::string credit;
    };
    const std::vector<Case> cases = {
        {100, 250, "0.50", '.', "75 CZK"},
        {100, 125, "0.50", ',', "12,5 CZK"},
        {0x10, 0xFFFFFF, "1", '.', "16777199 CZK"},
        {250, 100, "0,25", '.', "-37.5 CZK"},
        {0, 10, "free", '.', "10 CZK"},  // a price that does not read counts as 1
    };
    for (const auto& c : cases) {
        for (const bool throughSim : {false, true}) {
            SCOPED_TRACE(c.credit + (throughSim ? " through the SIM" : " through +CACM"));
            ScopedFormatSettings format;
            FormatSettings().DecimalSeparator = c.separator;
            sim::GsmModemOptions o = OnOperator("23002");
            o.card.acm = c.acm;
            o.card.acmMax = c.acmMax;
            o.pricePerUnit = c.price;
            o.refused = throughSim ? std::vector<std::string>{"+CACM", "+CAMM"} : std::vector<std::string>{"+CRSM"};
            CreditRun r(o);
            ASSERT_TRUE(r.Settle());
            EXPECT_EQ(r.s.modem.Network().Credit(), c.credit);
            EXPECT_EQ(r.told, std::vector<std::string>{c.credit});
            EXPECT_EQ(r.s.LinesWith("+CACM?") > 0, !throughSim);
            EXPECT_EQ(r.s.LinesWith("+CRSM=178,28473") > 0, throughSim);  // EF ACM, a record
            EXPECT_EQ(r.s.LinesWith("+CRSM=176,28471") > 0, throughSim);  // EF ACMmax
            EXPECT_EQ(r.s.modem.Network().Currency, "CZK");
            EXPECT_TRUE(r.s.RunUntil([&] { return r.s.modem.IsReadyToGo(); }));
        }
    }
}

TEST(ModemCredit, TheNetworkAnswersAServiceCodeCallOrAUssdRequest) {
    struct Case {
        std::string numeric;
        std::string command;
        std::string credit;
    };
    for (const Case& c : {Case{"23001", "D*101#;", "Zbyva 75 Kc"}, Case{"23003", "+CUSD=1,\"*22#\"", "Kredit 75 CZK"}}) {
        SCOPED_TRACE(c.numeric);
        CreditRun r(OnOperator(c.numeric));
        std::string holds;
        bool readyWhileRunning = true;
        ASSERT_TRUE(r.s.RunUntil([&] { return !Net(r.s.modem).RunningCredit().empty(); }));
        holds = r.s.modem.HoldReasons();
        readyWhileRunning = Net(r.s.modem).IsReadyToGo();
        EXPECT_EQ(Net(r.s.modem).FirstUnmetCondition(), 8);
        ASSERT_TRUE(r.Settle());
        EXPECT_NE(holds.find('C'), std::string::npos);
        EXPECT_EQ(r.s.modem.HoldReasons().find('C'), std::string::npos);
        EXPECT_FALSE(readyWhileRunning);
        EXPECT_EQ(r.s.modem.Network().Credit(), c.credit);
        EXPECT_EQ(r.told, std::vector<std::string>{c.credit});
        // The request went alone on its line, once.
        EXPECT_EQ(r.s.LinesWith(c.command.substr(0, 3)), 1);
        const auto lines = r.s.Commands();
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.command), lines.end());
        ASSERT_TRUE(r.s.RunUntil([&] { return r.s.modem.IsReadyToGo(); }));
    }
}

TEST(ModemCredit, AnAnswerWantingMoreEndsTheRequestWhichGoesAgain) {
    sim::GsmModemOptions o = OnOperator("23003");
    o.ussdStatus = 1;
    CreditRun r(o);
    ASSERT_TRUE(r.s.RunUntil([&] { return r.s.LinesWith("+CUSD=1") == 2; }));
    EXPECT_TRUE(r.s.modem.Network().CreditWanted);
    EXPECT_TRUE(r.told.empty());
    EXPECT_EQ(Net(r.s.modem).CreditTimeouts(), 0);
}

TEST(ModemCredit, AWishThatCannotBeMetIsDroppedWithATrace) {
    struct Case {
        std::string name;
        sim::GsmModemOptions options;
        std::string trace;
        int requests;  // "+CUSD=1" commands sent
        std::uint32_t atLeastMs;
    };
    sim::GsmModemOptions silent = OnOperator("23003");
    silent.ussdSilent = true;
    sim::GsmModemOptions noMeters = OnOperator("23002");
    noMeters.refused = {"+CRSM", "+CACM"};
    const std::vector<Case> cases = {
        {"an operator outside the table", OnOperator("23005"), "Credit: no method for the operator 23005", 0, 0},
        {"three requests unanswered", silent, "Credit: no answer to *22#", 3, 180000},
        {"no meters at all", noMeters, "Credit: the call meters cannot be read", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CreditRun r(c.options);
        const std::uint32_t start = r.s.rig.Now();
        ASSERT_TRUE(r.Settle(400000));
        EXPECT_GE(r.s.rig.Now() - start, c.atLeastMs);
        EXPECT_TRUE(r.s.Traced(c.trace));
        EXPECT_EQ(r.s.LinesWith("+CUSD=1"), c.requests);
        EXPECT_EQ(r.s.LinesWith("D*"), 0);
        EXPECT_TRUE(r.told.empty());
        EXPECT_EQ(r.s.modem.HoldReasons().find('C'), std::string::npos);
        ASSERT_TRUE(r.s.RunUntil([&] { return r.s.modem.IsReadyToGo(); }));
    }
}

// The component passive in command mode: the test types each command line
// and delivers what the modem answers.
struct Typed {
    test::ModemRig<VOrvModem> rig;
    VOrvModem& modem = *rig.modem;
    VOrvModemPerif_Network& net = Net(modem);

    Typed() { rig.Settle(VOrvDECTModemActivity_Passive); }
    void Ask(const std::string& commands, const std::string& answer) {
        modem.SendRawLine(rig.Now(), "AT" + commands);
        rig.Deliver(answer);
    }
};

TEST(ModemCredit, TypedCommandsAreClaimedAndAnswered) {
    struct Case {
        std::string typed;
        int query;
        std::string running;  // the credit request after the claim
    };
    const std::vector<Case> cases = {
        {"+CACM?", kNetCACMRead, ""},
        {"+CACM=\"1234\"", kNetCACMSet, ""},
        {"+cacm=?", kNetCACMTest, ""},
        {"+CAMM?", kNetCAMMRead, ""},
        {"+CAMM=\"0000FF\",\"1234\"", kNetCAMMSet, ""},
        {"+CAMM=?", kNetCAMMTest, ""},
        {"+CPUC?", kNetCPUCRead, ""},
        {"+CPUC=\"EUR\",\"0.20\"", kNetCPUCSet, ""},
        {"+CPUC=?", kNetCPUCTest, ""},
        {"+CUSD?", kNetCUSDRead, ""},
        {"+CUSD=?", kNetCUSDTest, ""},
        {"+CUSD=1,\"*22#\"", kNetCUSDSet, "*22#"},
        {"+CUSD=1,\"*22#\",15", kNetCUSDSet, "*22#"},
        {"+CUSD=2,\"x\"", kNetCUSDSet, ""},
        {"+CUSD=1", kNetNone, ""},
        {"D*101#;", kNetNone, "*101#"},
        {"D*100*1#;", kNetNone, "*100*1#"},
        {"D*101#", kNetNone, ""},  // a data call
        {"D123;", kNetNone, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        Typed t;
        t.modem.SendRawLine(t.rig.Now(), "AT" + c.typed);
        EXPECT_EQ(t.net.Query(), c.query);
        EXPECT_EQ(t.net.RunningCredit(), c.running);
        EXPECT_EQ(t.modem.HoldReasons().find('C') != std::string::npos, !c.running.empty());
    }
}

TEST(ModemCredit, AnswersAreTakenOnlyForTheirQueryAndTheRunningRequest) {
    Typed t;
    auto& r = t.modem.Network();
    std::vector<std::string> told;
    t.modem.ChangedNetworkCredit = [&](const void*, const std::string& text) { told.push_back(text); };
    // No request runs: a USSD answer changes nothing.
    t.rig.Deliver("+CUSD: 0,\"Kredit 10 CZK\",15\r\n");
    EXPECT_EQ(r.Credit(), "");
    // The answer to another code than the operator's does not give the
    // credit, but ends the request.
    t.Ask("+CUSD=1,\"*33#\"", "OK\r\n");
    EXPECT_EQ(t.net.RunningCredit(), "*33#");
    t.rig.Deliver("+CUSD: 0,\"Kredit 10 CZK\",15\r\n");
    EXPECT_EQ(t.net.RunningCredit(), "");
    EXPECT_EQ(r.Credit(), "");
    // Test and read answers are only answers.
    t.Ask("+CUSD=?", "+CUSD: (0-2)\r\nOK\r\n");
    t.Ask("+CACM=?", "+CACM: 1\r\nOK\r\n");
    EXPECT_EQ(r.CallMeter.Value, 0u);
    // Meters are hexadecimal, with the lines' times; the price reads with
    // either separator.
    ScopedFormatSettings format;
    FormatSettings().DecimalSeparator = ',';
    t.Ask("+CACM?", "+CACM: \"000064\"\r\nOK\r\n");
    EXPECT_EQ(r.CallMeter.Value, 100u);
    EXPECT_EQ(r.CallMeter.Tick, t.rig.Now());
    t.Ask("+CAMM?", "+CAMM: \"0000FA\"\r\nOK\r\n");
    t.Ask("+CPUC?", "+CPUC: \"CZK\",\"0.5\"\r\nOK\r\n");
    EXPECT_EQ(r.PricePerUnit, 0.5);
    EXPECT_EQ(told, std::vector<std::string>{"75 CZK"});
    // A meter read more than 10 s before the price gives no credit until
    // it is read again.
    t.rig.Run(10010);
    t.Ask("+CPUC?", "+CPUC: \"EUR\",\"1\"\r\nOK\r\n");
    EXPECT_EQ(told.size(), 1u);
    t.Ask("+CACM?;+CAMM?", "+CACM: \"0\"\r\n+CAMM: \"10\"\r\nOK\r\n");
    EXPECT_EQ(told, (std::vector<std::string>{"75 CZK", "16 EUR"}));
    // A meter line while another query of this handler is current belongs
    // to the next command.
    t.modem.SendRawLine(t.rig.Now(), "AT+CSQ;+CACM?");
    ASSERT_EQ(t.net.Query(), kNetCSQ);
    t.rig.Deliver("+CACM: \"1\"\r\n");
    EXPECT_EQ(r.CallMeter.Value, 1u);
    EXPECT_EQ(t.net.Query(), kNetAnswered);
}

TEST(ModemCredit, ARestartForgetsTheWishAndThePriceAndTheMetersAreStale) {
    GsmSession s(OnOperator("23002"));
    auto& r = s.modem.Network();
    ASSERT_TRUE(s.RunUntil([&] { return s.modem.IsReadyToGo(); }));
    r.CreditWanted = true;
    r.Currency = "CZK";
    r.PricePerUnit = 2;
    r.CallMeter = {5, s.rig.Now()};
    s.modem.Restart();
    EXPECT_FALSE(r.CreditWanted);
    EXPECT_EQ(r.Currency, "");
    EXPECT_EQ(r.PricePerUnit, 0);
    EXPECT_EQ(s.rig.Now() - r.CallMeter.Tick, 10000u);
    EXPECT_EQ(s.rig.Now() - r.CallMeterMax.Tick, 10000u);
    // The credit text stays until a new one comes.
    EXPECT_EQ(r.Credit(), "");
    // The restart's tree is followed: a read of the files gives the meters.
    r.CreditWanted = true;
    ASSERT_TRUE(s.RunUntil([&] { return !r.Credit().empty(); }));
    EXPECT_EQ(r.Credit(), "75 CZK");
}

TEST(ModemCredit, ARestartEndsTheRunningRequestAndItsTimeOuts) {
    sim::GsmModemOptions o = OnOperator("23003");
    o.ussdSilent = true;
    CreditRun r(o);
    auto& net = Net(r.s.modem);
    // One request runs out of time, the second runs.
    ASSERT_TRUE(r.s.RunUntil([&] { return net.CreditTimeouts() == 1 && !net.RunningCredit().empty(); }, 120000));
    r.s.modem.Restart();
    EXPECT_EQ(net.RunningCredit(), "");
    EXPECT_EQ(net.CreditTimeouts(), 0);
    EXPECT_EQ(r.s.modem.HoldReasons().find('C'), std::string::npos);
    // Ready again well before the old request would have run out.
    const std::uint32_t restarted = r.s.rig.Now();
    ASSERT_TRUE(r.s.RunUntil([&] { return r.s.modem.IsReadyToGo(); }, 30000));
    EXPECT_LT(r.s.rig.Now() - restarted, 30000u);
    // A new wish has its three tries of its own.
    const int before = r.s.LinesWith("+CUSD=1");
    r.s.modem.Network().CreditWanted = true;
    ASSERT_TRUE(r.Settle(400000));
    EXPECT_TRUE(r.s.Traced("Credit: no answer to *22#"));
    EXPECT_EQ(r.s.LinesWith("+CUSD=1") - before, 3);
}

TEST(ModemCredit, TheProgramsComponentAsksForNoCredit) {
    GsmSession s(OnOperator("23003"), [](VOrvModem& m) { SetUpProgramModem(m); });
    ASSERT_TRUE(s.RunUntil([&] { return s.modem.IsReadyToGo(); }));
    s.Run(20000);
    EXPECT_EQ(s.LinesWith("+CUSD"), 0);
    EXPECT_EQ(s.LinesWith("+CACM"), 0);
    EXPECT_TRUE(s.modem.IsReadyToGo());
}

}  // namespace
}  // namespace qv
