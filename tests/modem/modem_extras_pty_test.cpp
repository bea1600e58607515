// The credit, the alarms and the OBEX fetcher of the GSM component on a real
// serial port: the simulator's phone on a pseudo-terminal, the port's
// threads, the tree ticked every 10 ms.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "modem/gsm_modem.h"
#include "platform/clock.h"
#include "platform/wall_clock.h"
#include "tests/modem/gsm_port_session.h"

namespace qv {
namespace {

using namespace std::chrono_literals;

using PhoneOnAPort = test::GsmPortSession;

// Takes the options by value, so the caller's copy stays as it is and calls can be chained.
// "23003" gives one operator with the long name "Net 23003", the short name "N23003" and that
// code.
sim::GsmModemOptions OnOperator(const std::string& numeric, sim::GsmModemOptions o = {}) {
    o.operators = {{"Net " + numeric, "N" + numeric, numeric}};
    return o;
}

TEST(ModemExtrasOnAPort, TheCreditComesByUssdAndFromTheSimsMeters) {
    // A fresh session for each operator code. Operator 23003 gets the credit by one "*22#" USSD
    // request, worded "Kredit 75 CZK". Operator 23002 sends no USSD and reads the SIM with +CRSM
    // instead, giving "75 CZK".
    for (const std::string numeric : {"23003", "23002"}) {
        SCOPED_TRACE(numeric);
        sim::GsmModemOptions o = OnOperator(numeric);
        o.ussdDelayMs = 100;
        PhoneOnAPort p(o);
        ASSERT_TRUE(p.opened);
        std::vector<std::string> told;
        p.modem.ChangedNetworkCredit = [&](const void*, const std::string& text) { told.push_back(text); };
        ASSERT_TRUE(p.RunUntil([&] { return p.modem.IsReadyToGo(); }));
        p.modem.Network().CreditWanted = true;
        ASSERT_TRUE(p.RunUntil([&] { return !told.empty(); }));
        EXPECT_EQ(told, std::vector<std::string>{numeric == "23003" ? "Kredit 75 CZK" : "75 CZK"});
        EXPECT_EQ(p.LinesWith("+CUSD=1,\"*22#\""), numeric == "23003" ? 1 : 0);
        EXPECT_EQ(p.LinesWith("+CRSM=178,28473") > 0, numeric == "23002");
        // The modem must become ready again afterwards, so fetching the credit leaves nothing
        // holding it.
        ASSERT_TRUE(p.RunUntil([&] { return p.modem.IsReadyToGo(); }));
    }
}

TEST(ModemExtrasOnAPort, AnAlarmIsSetAndReadBack) {
    PhoneOnAPort p({});
    ASSERT_TRUE(p.opened);
    ASSERT_TRUE(p.modem.Operation().Options.Has(vsmpOpOp_workCALA));
    auto& record = p.modem.Operation();
    // Alarm 2 must be known before it is written, and WantedTime returning to 0 marks the write as
    // done.
    ASSERT_TRUE(p.RunUntil([&] { return record.Alarm(2) && record.Alarm(2)->Known(); }));
    auto& alarm = *record.Alarm(2);
    const double when = LocalNow() + 2.0;  // in two days
    alarm.WantedTime = when;
    alarm.WantedText = "Port";
    ASSERT_TRUE(p.RunUntil([&] { return alarm.WantedTime == 0; }));
    // A typed query makes the second "+CALA?" line. Waiting until no command is current lets its
    // answer be parsed before the text is checked.
    p.modem.SendRawLine(GetTickCount(), "AT+CALA?");
    ASSERT_TRUE(p.RunUntil([&] { return p.LinesWith("+CALA?") == 2 && !p.modem.IsCommandCurrent(); }));
    // The result is not asserted here, so a timeout lets the checks below report the wrong text.
    p.RunUntil([&] { return alarm.Text() == "Port"; });
    EXPECT_EQ(alarm.Text(), "Port");
    EXPECT_EQ(alarm.Kind(), 1);
    EXPECT_TRUE(SameAlarmTime(alarm.Time(), when));
}

TEST(ModemExtrasOnAPort, ABigObjectComesInContinuePieces) {
    std::string object;
    for (int i = 0; object.size() < 16384; ++i) object += "BEGIN:VCARD\r\nN:Name " + std::to_string(i) + "\r\nEND:VCARD\r\n";
    // Cut to exactly 16384 bytes, so the last piece is only partly filled.
    object.resize(16384);
    PhoneOnAPort p(sim::ObexPhone({{"telecom/pb.vcf", object}}));
    ASSERT_TRUE(p.opened);
    std::vector<std::string> told;
    p.modem.ChangedOBEX = [&](const void*, const std::string& name) { told.push_back(name); };
    auto& fetched = p.modem.OBEX().Request("telecom/pb.vcf");
    // Done only when the fetcher has reported the object and DataMode is back to 0; the 60 s limit
    // leaves room for the real port.
    ASSERT_TRUE(p.RunUntil([&] { return !told.empty() && p.modem.DataMode().GetValue() == 0; }, 60s));
    EXPECT_EQ(fetched.Content(), object);
    const int gets = p.sim.WithPersona<sim::GsmModemPersona>([](sim::GsmModemPersona& m) {
        int n = 0;
        for (const auto& e : m.Log()) n += e.kind == sim::GsmLogEntry::Kind::ObexRequest && e.text[0] == '\x83';
        return n;
    });
    // Ceiling division: (16384 + 121) / 122 = 135, since 134 pieces hold only 16348 bytes.
    EXPECT_EQ(gets, (16384 + 121) / 122);  // 122 bytes of body in each packet of 128
    ASSERT_TRUE(p.RunUntil([&] { return p.modem.IsReadyToGo(); }));
}

TEST(ModemExtrasOnAPort, TheProgramsComponentSendsNoneOfTheirCommands) {
    sim::GsmModemOptions o = sim::ObexPhone({{"telecom/pb.vcf", "x"}}, OnOperator("23003"));
    o.alarms = {{1, {"24/05/20,08:00:00", "A", ""}}};
    // The phone offers the credit, an alarm and an OBEX object, yet after SetUpProgramModem none
    // of the listed commands may appear even 3 s after ready.
    PhoneOnAPort p(o, [](VOrvModem& m) { SetUpProgramModem(m); });
    ASSERT_TRUE(p.opened);
    ASSERT_TRUE(p.RunUntil([&] { return p.modem.IsReadyToGo(); }));
    p.link->RunFor(3s);
    EXPECT_TRUE(p.modem.IsReadyToGo());
    for (const std::string c : {"+CUSD", "+CACM", "+CAMM", "+CPUC", "+CALA", "+CALD", "*EOBEX", "D*"})
        EXPECT_EQ(p.LinesWith(c), 0) << c;
}

}  // namespace
}  // namespace qv
