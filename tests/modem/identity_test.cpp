// The identity handler against the simulator's GSM modem: what it asks, what
// it keeps of the answers, the twins of refused commands, the one-at-a-time
// model quirk and the values asked again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modem/identity.h"
#include "tests/modem/gsm_session.h"

namespace qv {
namespace {

using test::GsmSession;

bool HasAll(const VOrvModemPerifRecord_Identity& r) {
    return !r.Manufacturer().empty() && !r.Model().empty() && !r.Revision().empty() && !r.IMEI().empty() &&
           !r.IMSI().empty() && !r.ICCID().empty();
}

TEST(ModemIdentity, ReadsWhatTheModemTellsAboutItselfOnce) {
    GsmSession s;
    const auto& id = s.modem.Identity();
    ASSERT_TRUE(s.RunUntil([&] { return HasAll(id); }));
    EXPECT_EQ(id.Manufacturer(), "NOKIA");
    EXPECT_EQ(id.Model(), "30");
    EXPECT_EQ(id.Revision(), "V 5.11");
    EXPECT_EQ(id.IMEI(), "490154203237518");
    EXPECT_EQ(id.IMSI(), "230019876543210");
    EXPECT_EQ(id.ICCID(), "8942001234567890123");
    EXPECT_TRUE(s.Handler<VOrvModemPerif_Identity>().IsReadyToGo());
    EXPECT_GE(s.identityEvents, 6);
    s.Run(20000);
    for (const std::string c : {"+GMM", "+GMI", "+GMR", "+GSN", "+CIMI", "+CCID"}) EXPECT_EQ(s.LinesWith(c), 1) << c;
    EXPECT_EQ(s.modem.HoldCount(), 0);
}

TEST(ModemIdentity, RefusedCommandsGiveWayToTheirTwins) {
    sim::GsmModemOptions o;
    o.refused = {"+GMI", "+GSN", "+CCID"};
    o.identityPrefixes = true;  // "+CGMI: NOKIA"
    GsmSession s(o);
    const auto& id = s.modem.Identity();
    ASSERT_TRUE(s.RunUntil([&] { return !id.Manufacturer().empty() && !id.IMEI().empty(); }));
    EXPECT_EQ(id.Manufacturer(), "NOKIA");
    EXPECT_EQ(id.IMEI(), "490154203237518");
    // The prefixed answers of the +G forms lose their prefix too.
    EXPECT_EQ(id.Model(), "30");
    s.Run(20000);
    auto& h = s.Handler<VOrvModemPerif_Identity>();
    EXPECT_EQ(h.Support(kIdGMI), 2);
    EXPECT_EQ(h.Support(kIdCGMI), 1);
    EXPECT_EQ(s.LinesWith("+GMI"), 1);  // never again
    // No card number form is left after "+CCID": the vendors' forms, once each.
    EXPECT_EQ(s.LinesWith("+CXXCID"), 1);
    EXPECT_EQ(s.LinesWith("^SCID"), 1);
    EXPECT_EQ(id.ICCID(), "");
}

TEST(ModemIdentity, AModemWithoutAModelIsReadyAllTheSame) {
    sim::GsmModemOptions o;
    o.refused = {"+GMM", "+CGMM"};
    GsmSession s(o);
    auto& h = s.Handler<VOrvModemPerif_Identity>();
    ASSERT_TRUE(s.RunUntil([&] { return h.IsReadyToGo(); }));
    EXPECT_EQ(s.modem.Identity().Model(), "");
    EXPECT_EQ(h.Support(kIdGMM), 2);
    EXPECT_EQ(h.Support(kIdCGMM), 2);
}

TEST(ModemIdentity, SomeModelsTakeTheirQueriesOneALine) {
    sim::GsmModemOptions o;
    o.model = "S35i";
    GsmSession s(o);
    ASSERT_TRUE(s.RunUntil([&] { return HasAll(s.modem.Identity()); }));
    EXPECT_TRUE(s.Handler<VOrvModemPerif_Identity>().OneAtATime());
    // Everything is asked again after a restart, now one at a time.
    const std::size_t before = s.Commands().size();
    s.modem.Restart();
    ASSERT_TRUE(s.RunUntil([&] { return HasAll(s.modem.Identity()); }));
    const auto all = s.Commands();
    std::vector<std::string> asked;
    for (std::size_t i = before; i < all.size(); ++i)
        for (const std::string c : {"+GMM", "+GMI", "+GMR"})
            if (all[i].find(c) != std::string::npos) asked.push_back(all[i].substr(0, c.size()));
    // Each of them is the first command of a line of its own.
    EXPECT_EQ(asked, (std::vector<std::string>{"+GMM", "+GMI", "+GMR"}));
}

TEST(ModemIdentity, TheCardNumberIsItsFirstWordInUpperCase) {
    sim::GsmModemOptions o;
    o.iccid = "8942001234567890abc,5";
    GsmSession s(o);
    ASSERT_TRUE(s.RunUntil([&] { return !s.modem.Identity().ICCID().empty(); }));
    EXPECT_EQ(s.modem.Identity().ICCID(), "8942001234567890ABC");
}

TEST(ModemIdentity, AValueAskedAgainIsToldAgainAndReleasesItsHold) {
    GsmSession s;
    auto& id = s.modem.Identity();
    ASSERT_TRUE(s.RunUntil([&] { return HasAll(id) && s.modem.HoldCount() == 0; }));
    s.Run(1000);
    const int events = s.identityEvents;
    id.SetRereadIMSI(true);
    EXPECT_EQ(s.modem.HoldReasons(), "S");
    EXPECT_TRUE(s.Handler<VOrvModemPerif_Identity>().IsBusy());
    ASSERT_TRUE(s.RunUntil([&] { return !id.RereadIMSI(); }));
    EXPECT_EQ(s.LinesWith("+CIMI"), 2);
    EXPECT_EQ(s.identityEvents, events + 1);  // the same IMSI, told again
    EXPECT_EQ(s.modem.HoldReasons().find('S'), std::string::npos);
}

TEST(ModemIdentity, ACardThatRefusesItsNumberIsNotAskedAgainUntilARestart) {
    sim::GsmModemOptions o;
    o.pin = "1234";  // locked: "+CIMI" gets an error
    GsmSession s(o);
    auto& h = s.Handler<VOrvModemPerif_Identity>();
    ASSERT_TRUE(s.RunUntil([&] { return h.Support(kIdCIMI) == 2; }));
    s.Run(20000);
    EXPECT_EQ(s.LinesWith("+CIMI"), 1);
    EXPECT_EQ(s.modem.Identity().IMSI(), "");
    s.modem.Restart();
    EXPECT_EQ(h.Support(kIdCIMI), 0);
    ASSERT_TRUE(s.RunUntil([&] { return s.LinesWith("+CIMI") == 2; }));
}

TEST(ModemIdentity, DisabledItAsksNothingAndIsReady) {
    GsmSession s({}, [](VOrvModem& m) { m.Identity().Enabled = false; });
    ASSERT_TRUE(s.RunUntil([&] { return s.modem.IsReadyToGo(); }));
    s.Run(5000);
    EXPECT_EQ(s.LinesWith("+GMM"), 0);
    EXPECT_EQ(s.LinesWith("+CCID"), 0);
}

}  // namespace
}  // namespace qv
