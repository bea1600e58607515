// The SIM PIN handler: the SIM's state, the codes it enters and where it
// takes them from, what it does after a refusal, and that a code is sent
// alone, only when it is one, and never shown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modem/sim_pin.h"
#include "tests/modem/gsm_session.h"

namespace qv {
namespace {

using test::GsmSession;

// The PIN handler of the session's modem; Ready reads the state held by the modem's +CPIN record.
VOrvModemPerif_CPIN& Pin(GsmSession& s) { return s.Handler<VOrvModemPerif_CPIN>(); }
bool Ready(GsmSession& s) { return s.modem.CommandCPIN().State() == vsmpCPINStateReady; }

TEST(ModemSimPin, ThePinGoesOutOnceAloneAndIsNeverShown) {
    sim::GsmModemOptions o;
    o.pin = "1234";
    // The simulated card wants 1234 and the record gives 1234.
    GsmSession s(o, [](VOrvModem& m) { m.CommandCPIN().SetPIN("1234"); });
    ASSERT_TRUE(s.RunUntil([&] { return Ready(s); }));
    EXPECT_EQ(s.LinesWith("+CPIN=\"1234\""), 1);
    // Every +CPIN= command sent carries exactly this code and nothing else.
    for (const auto& c : s.Commands())
        if (c.find("+CPIN=") != std::string::npos) EXPECT_EQ(c, "+CPIN=\"1234\"");
    const std::string shown = s.Shown();
    // The shown log holds the code only as **** and never in clear.
    EXPECT_NE(shown.find("AT+CPIN=\"****\"\r"), std::string::npos);
    EXPECT_EQ(shown.find("1234"), std::string::npos);
    // States seen: SIM PIN, unknown while the code is being checked, then ready.
    EXPECT_EQ(s.pinStates, (std::vector<VOrvModemPerifCPINState>{vsmpCPINStateSimPin, vsmpCPINState_Unknown,
                                                                   vsmpCPINStateReady}));
    EXPECT_TRUE(Pin(s).IsReadyToGo());
    EXPECT_TRUE(Pin(s).CodeSent().empty());  // wiped once answered
}

TEST(ModemSimPin, ARefusedPinIsNotTriedAgainNotEvenAfterARestartAChangedOneIs) {
    sim::GsmModemOptions o;
    o.pin = "1234";
    GsmSession s(o, [](VOrvModem& m) { m.CommandCPIN().SetPIN("1111"); });
    auto& record = s.modem.CommandCPIN();
    // Query goes back to kPinNone once the answer to the code has been taken.
    ASSERT_TRUE(s.RunUntil([&] { return s.LinesWith("+CPIN=") == 1 && Pin(s).Query() == kPinNone; }));
    EXPECT_TRUE(Pin(s).IsRefused(TPinKind::Pin, TQvSecretString("1111")));
    // Neither waiting nor a restart sends the refused code again, while the state is still asked.
    s.Run(30000);
    s.modem.Restart();
    s.Run(30000);
    EXPECT_EQ(s.LinesWith("+CPIN=\"1111\""), 1);
    EXPECT_GE(s.LinesWith("+CPIN?"), 3);  // the state is still asked now and then
    EXPECT_EQ(record.State(), vsmpCPINStateSimPin);
    // A changed code counts as new and is sent once.
    record.SetPIN("1234");
    ASSERT_TRUE(s.RunUntil([&] { return Ready(s); }));
    EXPECT_EQ(s.LinesWith("+CPIN=\"1234\""), 1);
}

TEST(ModemSimPin, AnotherCardMayBeTriedWithTheCodeAnotherRefused) {
    sim::GsmModemOptions o;
    o.pin = "1234";
    GsmSession s(o, [](VOrvModem& m) { m.CommandCPIN().SetPIN("1111"); });
    ASSERT_TRUE(s.RunUntil([&] { return !s.modem.Identity().ICCID().empty() && s.LinesWith("+CPIN=") == 1; }));
    s.Run(12000);
    ASSERT_EQ(s.LinesWith("+CPIN=\"1111\""), 1);
    // A new ICCID on the simulator is another card, so after the restart the code refused on the
    // first card is tried on this one.
    s.sim.options().iccid = "8942009999999999999";
    s.modem.Restart();
    ASSERT_TRUE(s.RunUntil([&] { return s.LinesWith("+CPIN=\"1111\"") == 2; }));
}

TEST(ModemSimPin, TheDatabaseLineOfTheCardGivesThePin) {
    sim::GsmModemOptions o;
    o.pin = "4321";
    GsmSession s(o, [](VOrvModem& m) {
        // Lines are keyed by ICCID; 123 matches no card, and of the two lines for this card only
        // the first is used.
        m.CommandCPIN().SetDatabase({"123=1111", "8942001234567890123=4321,,12345678", "8942001234567890123=9999"});
    });
    ASSERT_TRUE(s.RunUntil([&] { return Ready(s); }));
    EXPECT_EQ(s.LinesWith("+CPIN=\"4321\""), 1);
    EXPECT_EQ(s.LinesWith("+CPIN=\"1111\""), 0);
    EXPECT_EQ(s.LinesWith("+CPIN=\"9999\""), 0);
}

TEST(ModemSimPin, TextsThatAreNoCodeAreNeverSent) {
    // A letter, 3 or 9 digits, a quote, a ; with a command after it, a comma: none is a code,
    // whether it comes from the record or from the database line.
    for (const std::string pin : {"12a4", "123", "123456789", "12\"4", "1234;H", "12,4"}) {
        SCOPED_TRACE(pin);
        sim::GsmModemOptions o;
        o.pin = "1234";
        GsmSession s(o, [&](VOrvModem& m) {
            m.CommandCPIN().SetPIN(TQvSecretString(pin));
            m.CommandCPIN().SetDatabase({TQvSecretString("8942001234567890123=" + pin)});
        });
        ASSERT_TRUE(s.RunUntil([&] { return s.modem.CommandCPIN().State() == vsmpCPINStateSimPin; }));
        s.Run(30000);
        EXPECT_EQ(s.LinesWith("+CPIN="), 0);
    }
}

TEST(ModemSimPin, ThePukNeedsANewPinFromTheRecord) {
    sim::GsmModemOptions o;
    o.pin = "1234";
    GsmSession s(o);
    auto& record = s.modem.CommandCPIN();
    // Three wrong PINs lock the SIM.
    for (const char* wrong : {"0000", "0001", "0002"}) {
        record.SetPIN(TQvSecretString(wrong));
        ASSERT_TRUE(s.RunUntil([&] { return Pin(s).IsRefused(TPinKind::Pin, TQvSecretString(wrong)); }));
    }
    // The database gives the PUK but the record has no PIN, so with no new PIN nothing is sent.
    record.SetPIN({});
    record.SetDatabase({"8942001234567890123=1234,,12345678"});
    ASSERT_TRUE(s.RunUntil([&] { return record.State() == vsmpCPINStateSimPuk; }));
    s.Run(20000);
    EXPECT_EQ(s.LinesWith("12345678"), 0);  // no new PIN, nothing sent
    // The record's PIN becomes the new PIN sent after the database's PUK, and the card takes it as
    // its PIN.
    record.SetPIN("4321");
    ASSERT_TRUE(s.RunUntil([&] { return Ready(s); }));
    EXPECT_EQ(s.LinesWith("+CPIN=\"12345678\",\"4321\""), 1);
    EXPECT_EQ(s.sim.options().pin, "4321");
}

TEST(ModemSimPin, AMissingSimIsAskedAloneEveryFiveSeconds) {
    sim::GsmModemOptions o;
    o.refused = {"+CPIN"};
    GsmSession s(o, [](VOrvModem& m) { m.Operation().Options.Exclude(vsmpOpOp_detectFixed); });
    ASSERT_TRUE(s.RunUntil([&] { return s.modem.CommandCPIN().State() == vsmpCPINStateNotInserted; }));
    const std::size_t from = s.Commands().size();
    s.Run(20000);
    const auto lines = s.Commands();
    int asked = 0;
    // Only commands after the state was reached count, and each state query must be a command of
    // its own; at one every 5 s, 20 s hold 3 or 4 depending on where the count starts.
    for (std::size_t i = from; i < lines.size(); ++i) {
        if (lines[i].find("+CPIN?") == std::string::npos) continue;
        ++asked;
        EXPECT_EQ(lines[i], "+CPIN?");
    }
    EXPECT_GE(asked, 3);
    EXPECT_LE(asked, 4);
}

TEST(ModemSimPin, AStateAnswerToAnotherCommandGoesToItsOwnCommand) {
    test::ModemRig<VOrvModem> rig;
    auto& other = rig.AddHandler("other");
    other.owns = {"+CSQ"};
    rig.modem->Identity().Enabled = false;
    rig.Settle(VOrvDECTModemActivity_Passive);
    rig.modem->AddCommand("+CSQ", false, false);
    rig.modem->PollActive(rig.Now());
    // (The network handler puts its bearer test first.)
    ASSERT_NE(rig.TakeSent().find("+CSQ;+CPIN?;+"), std::string::npos);
    // The +CPIN answer sets the state, and the +CSQ handler still gets its one completion, with
    // OK.
    rig.Deliver("+CPIN: READY\r\n");
    ASSERT_EQ(other.completed.size(), 1u);
    EXPECT_EQ(other.completed[0].result, VOrvDECTModemResult::OK);
    EXPECT_EQ(rig.modem->CommandCPIN().State(), vsmpCPINStateReady);
}

TEST(ModemSimPin, ACodeMayTakeTheSimLong) {
    struct Case {
        std::string list;
        std::uint32_t ms;
        std::string rest;
    };
    const std::vector<Case> cases = {
        {"+CPIN?;+CSQ", 1000, ";+CSQ"},
        {"+CPIN=\"1234\"", 120000, ""},
        {"+cpin=\"12345678\",\"1234\";+CSQ", 120000, ";+CSQ"},
        {"+CPIN2=\"1234\"", 120000, ""},
        {"+CPIN=?", 0, "+CPIN=?"},
        {"+CPIN2?", 0, "+CPIN2?"},
    };
    VOrvModem modem;
    auto& pin = *modem.FindHandler<VOrvModemPerif_CPIN>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        std::uint32_t ms = 0;
        std::string list = c.list;
        // The handler takes its own command from the front of the list and leaves the rest: 1000
        // ms for the state query, 120000 for any code entry in either case; test forms and +CPIN2?
        // are not taken, so ms stays 0 and the list unchanged.
        pin.EstimateReplyTime(ms, list);
        EXPECT_EQ(ms, c.ms);
        EXPECT_EQ(list, c.rest);
    }
}

TEST(ModemSimPin, ClaimsItsCommandsAndTheCodesTheyCarry) {
    struct Case {
        std::string list;
        int query;
        std::string code, newPin, rest;
    };
    const std::vector<Case> cases = {
        {"+CPIN?;+CSQ", kPinState, "", "", ";+CSQ"},
        {"+CPIN2?", kPin2State, "", "", ""},
        {"+cpin=?", kPinTest, "", "", ""},
        {"+CPIN2=?", kPin2Test, "", "", ""},
        {"+CPIN=\"1234\"", kPinCode, "1234", "", ""},
        {"+CPIN=\"12345678\",\"4321\"", kPinCode, "12345678", "4321", ""},
        {"+CPIN2=\"87654321\",\"5678\"", kPin2Code, "87654321", "5678", ""},
        {"+CPIN=1234", kPinCode, "1234", "", ""},
        {"+CSQ", kPinNone, "", "", "+CSQ"},
        {"+CPINX", kPinNone, "", "", "+CPINX"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        VOrvModem modem;
        auto& pin = *modem.FindHandler<VOrvModemPerif_CPIN>();
        std::string list = c.list;
        // CommandDone takes its command from the front of the list and records its kind and its
        // codes, quoted or not; +CPINX is another command and stays in the list.
        pin.CommandDone(0, list);
        EXPECT_EQ(pin.Query(), c.query);
        EXPECT_EQ(std::string(pin.CodeSent().c_str()), c.code);
        EXPECT_EQ(std::string(pin.NewPinSent().c_str()), c.newPin);
        EXPECT_EQ(list, c.rest);
    }
}

TEST(ModemSimPin, TheDatabaseKeepsItsCommentLinesAndGivesCodesByKey) {
    VOrvModemPerifRecord_CPIN r;
    // A new record holds the two default comment lines.
    const std::vector<TQvSecretString> comments = {kPinDatabaseComment1, kPinDatabaseComment2};
    EXPECT_EQ(r.Database(), comments);
    r.SetDatabase({"111=1234"});
    EXPECT_EQ(r.Database(), (std::vector<TQvSecretString>{kPinDatabaseComment1, kPinDatabaseComment2, "111=1234"}));
    // Comment lines given with = take the places of the default ones from the first on, and the
    // other lines follow in order.
    r.SetDatabase({"; mine=1", "111=1234"});
    EXPECT_EQ(r.Database(), (std::vector<TQvSecretString>{"; mine=1", kPinDatabaseComment2, "111=1234"}));
    r.SetDatabase({"; a=1", "; b=2"});
    EXPECT_EQ(r.Database(), (std::vector<TQvSecretString>{"; a=1", "; b=2"}));
    // A line without "=" has no name part: no comment for this rule.
    r.SetDatabase({"; mine"});
    EXPECT_EQ(r.Database(), (std::vector<TQvSecretString>{kPinDatabaseComment1, kPinDatabaseComment2, "; mine"}));

    struct Case {
        std::string line;
        TPinKind kind;
        std::string key;
        std::string code;
    };
    // The fields after = are PIN, PIN2, PUK and PUK2 in that order, and quotes around fields and
    // key are dropped; the key must match whole, a comment line is never found, and a PUK that is
    // not 8 digits gives nothing.
    const std::vector<Case> cases = {
        {"111=1234,5678,12345678,87654321", TPinKind::Pin, "111", "1234"},
        {"111=1234,5678,12345678,87654321", TPinKind::Pin2, "111", "5678"},
        {"111=1234,5678,12345678,87654321", TPinKind::Puk, "111", "12345678"},
        {"111=1234,5678,12345678,87654321", TPinKind::Puk2, "111", "87654321"},
        {"111=1234,5678,12345678", TPinKind::Puk2, "111", ""},
        {"111=\"1234\",\"5678\"", TPinKind::Pin2, "111", "5678"},
        {"\"111\"=1234", TPinKind::Pin, "111", "1234"},
        {"111=1234", TPinKind::Pin, "1111", ""},
        {"111=1234", TPinKind::Pin, "", ""},
        {"111=1234", TPinKind::Pin, "11", ""},
        {"; 111=1234", TPinKind::Pin, "; 111", ""},
        {"490154203237518=2468", TPinKind::PhonePin, "490154203237518", "2468"},
        {"111=1234,5678,1234,87654321", TPinKind::Puk, "111", ""},  // a PUK has 8 digits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line + " " + c.key);
        r.SetDatabase({TQvSecretString(c.line)});
        EXPECT_EQ(std::string(r.LookUp(c.kind, c.key).c_str()), c.code);
    }
    // The record's own code comes first.
    r.SetDatabase({"111=1234"});
    // For the PIN kind, the record's PIN wins over the database's.
    r.SetPIN("9876");
    EXPECT_EQ(std::string(r.LookUp(TPinKind::Pin, "111").c_str()), "9876");
}

}  // namespace
}  // namespace qv
