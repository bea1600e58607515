// The facility lock handler: the "+CLCK" commands a user types are claimed,
// given their reply time and answered; a status goes to ChangedLocks; the
// password never shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modem/locks.h"
#include "modem/pin_mask.h"
#include "tests/modem/gsm_session.h"

namespace qv {
namespace {

using R = VOrvDECTModemResult;
using test::GsmSession;

VOrvModemPerif_Locks& Locks(VOrvModem& m) { return *m.FindHandler<VOrvModemPerif_Locks>(); }

// What the engine does with a typed line and the modem's answers, line by
// line, on a rig without a modem.
TEST(ModemLocks, ClaimsTimesAndAnswersTypedCommands) {
    struct Case {
        std::string typed;   // without its CR
        int claimed;         // the command once current
        std::string parameters;
        std::uint32_t added;  // to the reply time: the line's 2 ms a character and AfterCommand
        std::vector<std::string> answers;
        std::vector<std::string> told;
        R lastResult;  // after the final result
    };
    const std::vector<Case> cases = {
        {"AT+clck=\"fd\",2", kLockCommand, "\"fd\",2", 2000, {"+CLCK: 1\r\n", "OK\r\n"}, {"1"}, R::OK},
        {"AT+CLCK=\"SC\",2", kLockCommand, "\"SC\",2", 10000, {"+CLCK: 0,1\r\n", "+CLCK: 0,2\r\n", "OK\r\n"}, {"0"},
         R::OK},
        {"AT+CLCK=SC,2", kLockCommand, "SC,2", 10000, {"+CLCK: 1\r\n", "OK\r\n"}, {"1"}, R::OK},
        {"AT+CLCK=?", kLockTest, {}, 10000, {"+CLCK: (\"SC\",\"FD\")\r\n", "OK\r\n"}, {}, R::OK},
        {"AT+CLCK=?", kLockTest, {}, 10000, {"ERROR\r\n"}, {}, R::OK},
        {"AT+CLCK=\"SC\",1,\"0000\"", kLockCommand, "\"SC\",1,\"****\"", 10000, {"+CME ERROR: 16\r\n"}, {}, R::OK},
        {"AT+CLCK=\"AO\",1,0000,1", kLockCommand, "\"AO\",1,****,1", 10000, {"OK\r\n"}, {}, R::OK},
        {"AT+CLCK?", kLockRead, {}, 0, {"ERROR\r\n"}, {}, R::Error},
        {"AT+CLCK=", kLockNone, {}, 10000, {"ERROR\r\n"}, {}, R::Error},
        {"AT+CLCKX=1", kLockNone, {}, 0, {"ERROR\r\n"}, {}, R::Error},
        // +CSQ is no handler's here: the engine gives it AfterCommand.
        {"AT+CLCK=\"SC\",2;+CSQ", kLockCommand, "\"SC\",2", 10500, {"+CLCK: 1\r\n", "ERROR\r\n"}, {"1"}, R::OK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        test::ModemRig<VOrvModem> rig;
        auto& modem = *rig.modem;
        auto& locks = Locks(modem);
        std::vector<std::string> told;
        modem.ChangedLocks = [&](const void* sender, const std::string& value) {
            EXPECT_EQ(sender, &modem);
            told.push_back(value);
        };
        modem.SendLine(rig.Now(), c.typed + "\r");
        EXPECT_EQ(locks.Command(), c.claimed);
        EXPECT_EQ(locks.IsBusy(), c.claimed != kLockNone);
        if (c.claimed == kLockCommand) EXPECT_EQ(locks.Parameters(), c.parameters);
        // The handler adds its time and leaves the command to the engine,
        // which adds AfterCommand for it as well.
        const std::uint32_t line = 2 * static_cast<std::uint32_t>(c.typed.size() + 1);
        EXPECT_EQ(modem.Timeouts().GetAfterCommand(), modem.Timeouts().StoredAfterCommand() + line + c.added);
        for (const auto& a : c.answers) modem.ReceiveLine(rig.Now(), a);
        EXPECT_EQ(told, c.told);
        EXPECT_EQ(locks.Command(), kLockNone);
        EXPECT_FALSE(locks.IsBusy());
        EXPECT_EQ(modem.LastResult(), c.lastResult);
    }
}

TEST(ModemLocks, AStatusLineOfAnotherCommandGoesOn) {
    test::ModemRig<VOrvModem> rig;
    auto& locks = Locks(*rig.modem);
    std::string list = "+CLCK=?";
    locks.CommandDone(rig.Now(), list);
    ASSERT_EQ(locks.Command(), kLockTest);
    int told = 0;
    rig.modem->ChangedLocks = [&](const void*, const std::string&) { ++told; };
    bool advance = false, handled = false;
    locks.ReceiveLine(rig.Now(), "+CLCK: 1\r\n", advance, handled);
    EXPECT_TRUE(advance);
    EXPECT_FALSE(handled);
    EXPECT_EQ(locks.Command(), kLockTest);
    EXPECT_EQ(told, 0);
    // Nothing of its own goes out, and it holds nobody back.
    EXPECT_EQ(locks.GetHint(), "Locks");
    EXPECT_TRUE(locks.IsReadyToGo());
    rig.modem->Restart();
    EXPECT_EQ(locks.Command(), kLockNone);
}

TEST(ModemLocks, ATypedQueryAgainstTheSimulatorAndAPasswordNeverShown) {
    sim::GsmModemOptions o;
    o.card.chv1 = "7531";  // digits that nothing else shows
    GsmSession s(o);
    std::vector<std::string> told;
    s.modem.ChangedLocks = [&](const void*, const std::string& value) { told.push_back(value); };
    ASSERT_TRUE(s.RunUntil([&] { return s.modem.IsReadyToGo(); }));
    s.modem.SendRawLine(s.rig.Now(), "AT+CLCK=\"SC\",2");
    ASSERT_TRUE(s.RunUntil([&] { return !told.empty() && !Locks(s.modem).IsBusy(); }));
    EXPECT_EQ(told, std::vector<std::string>{"1"});

    // A wrong password, then the right one: the lock goes off.
    for (const std::string password : {"8642", "7531"}) {
        s.Run(1000);
        s.modem.SendRawLine(s.rig.Now(), "AT+CLCK=\"SC\",0,\"" + password + "\"");
        ASSERT_TRUE(s.RunUntil([&] { return Locks(s.modem).Command() == kLockNone && !Locks(s.modem).Parameters().empty(); }));
        EXPECT_EQ(s.modem.LastResult(), R::OK);  // no pause after the error either
        EXPECT_EQ(Locks(s.modem).Parameters(), "\"SC\",0,\"****\"");
    }
    EXPECT_FALSE(s.sim.options().card.locks.at("SC"));
    s.modem.FireError(VOrvDECTModemError::Trace, "typed AT+CLCK=\"SC\",0,\"7531\"");
    const std::string shown = s.Shown();
    EXPECT_EQ(shown.find("7531"), std::string::npos);
    EXPECT_EQ(shown.find("8642"), std::string::npos);
    EXPECT_NE(shown.find("AT+CLCK=\"SC\",0,\"****\"\r"), std::string::npos);
    EXPECT_NE(shown.find("+CME ERROR: incorrect password"), std::string::npos);
    EXPECT_EQ(s.rig.errors.back().second, "typed AT+CLCK=\"SC\",0,\"****\"");
}

TEST(ModemLocks, PasswordsAreMaskedInEveryShownCopy) {
    struct Case {
        std::string text;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"AT+CLCK=\"SC\",1,\"1234\"\r", "AT+CLCK=\"SC\",1,\"****\"\r"},
        {"AT+CLCK=\"AO\",1,\"0000\",1\r", "AT+CLCK=\"AO\",1,\"****\",1\r"},
        {"at+clck=sc,1,1234;+CSQ\r", "at+clck=sc,1,****;+CSQ\r"},
        {"AT+CLCK=\"SC\",2\r\r\n+CLCK: 1\r\n", "AT+CLCK=\"SC\",2\r\r\n+CLCK: 1\r\n"},
        {"AT+CPWD=\"SC\",\"1234\",\"4321\"\r", "AT+CPWD=\"SC\",\"****\",\"****\"\r"},
        {"AT+CPWD=\"P2\",\"12;4\",\"4,21\";+CSQ\r", "AT+CPWD=\"P2\",\"****\",\"****\";+CSQ\r"},
        {"AT+CPIN=\"12,34\"\r", "AT+CPIN=\"*****\"\r"},
        {"AT+CLCKS=\"SC\",1,\"1234\"\r", "AT+CLCKS=\"SC\",1,\"1234\"\r"},
    };
    for (const auto& c : cases) EXPECT_EQ(MaskPinCodes(c.text), c.shown) << c.text;

    const std::string whole = "AT+CSQ;+CPWD=\"SC\",\"1234\",\"4321\"\r\r\nOK\r\n";
    for (std::size_t cut1 = 0; cut1 <= whole.size(); ++cut1) {
        for (std::size_t cut2 = cut1; cut2 <= whole.size(); ++cut2) {
            TPinMask mask;
            const std::string shown = mask.Apply(whole.substr(0, cut1)) + mask.Apply(whole.substr(cut1, cut2 - cut1)) +
                                      mask.Apply(whole.substr(cut2));
            ASSERT_EQ(shown, "AT+CSQ;+CPWD=\"SC\",\"****\",\"****\"\r\r\nOK\r\n") << cut1 << " " << cut2;
        }
    }
}

}  // namespace
}  // namespace qv
