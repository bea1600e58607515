// The SMS handler of the GSM component on a real serial port: the
// simulator's GSM modem on a pseudo-terminal, the port's threads, the tree
// ticked every 10 ms. Storages listed and read as python3-gammu reads them,
// a message sent at the prompt, failed sends, a missing prompt, and the
// program's settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "modem/gsm_modem.h"
#include "modem/sms_prompt_tracker.h"
#include "tests/debug_alerts.h"
#include "tests/modem/gsm_port_session.h"
#include "tests/modem/sms_gammu.h"
#include "tests/sim/device_simulator.h"
#include "tests/sim/sim_gsm_modem.h"
#include "tests/sim/sim_link.h"

namespace qv {
namespace {

using namespace std::chrono_literals;

// The GSM component with short time-outs on the simulator's port, listing
// and sending messages.
class SmsPort : public test::GsmPortSession {
public:
    // The lambda configures the modem before the session opens the port. AfterError 300 shortens
    // the pause after an error. Unless program is set, it also sets the SMS options and a
    // TimeoutAfterMessage of 100, so listing and sending start at once. With program set, only
    // SetUpProgramModem's own settings remain.
    explicit SmsPort(sim::GsmModemOptions options = {}, bool program = false)
        : GsmPortSession(std::move(options), [program](VOrvModem& m) {
              SetUpProgramModem(m);
              m.Timeouts().AfterError = 300;
              if (!program) {
                  m.SMSs().Options = {vsmpSMSs_work};
                  m.SMSs().TimeoutAfterMessage = 100;
              }
          }) {}

    // Runs f on the simulator's GSM modem persona and returns whatever f returns.
    template <class F>
    auto Sim(F&& f) {
        return sim.WithPersona<sim::GsmModemPersona>(std::forward<F>(f));
    }
    VOrvSMSList& List() { return *modem.GetSMSList(); }
    // Short-circuit order matters here: GetSMSList is checked before List() dereferences it. The
    // list counts as done once at least two storages exist, no operation is pending and the modem
    // is ready.
    bool Listed() {
        return modem.GetSMSList() && List().StorageCount() >= 2 && !List().HasPendingOperations() &&
               modem.IsReadyToGo();
    }
    // Index 0 gives a new record in the "PC" storage. Queueing a kSmsWantSend to the phone is what
    // the handler acts on in later ticks.
    VOrvSMSRecord& NewMessage(const std::string& phone, const std::string& text) {
        VOrvSMSRecord& r = *List().GetOrCreateRecord("PC", 0);
        r.SetState(smsStateUnsent);
        r.SetKind(smsKindSubmit);
        r.SetText(text);
        r.AddPending(kSmsWantSend, phone);
        return r;
    }
};

// Records are collected in the same storage-and-index order as the PDUs, so gammu[i], pdus[i] and
// records[i] all describe one message.
TEST(SmsOnAPort, ListsBothStoragesAsGammuReadsThem) {
    test::ExpectDebugAlerts alerts(test::kAnyDebugAlerts);
    SmsPort s;
    ASSERT_TRUE(s.opened);
    ASSERT_TRUE(s.link->RunUntil([&] { return s.Listed(); }, 30s));
    std::vector<std::string> pdus;
    std::vector<VOrvSMSRecord*> records;
    for (const auto& storage : sim::DefaultSmsStorages()) {
        for (const auto& [index, m] : storage.messages) {
            pdus.push_back(m.pdu);
            records.push_back(s.List().FindRecord(storage.name, index));
            ASSERT_NE(records.back(), nullptr) << storage.name << index;
        }
    }
    // The record count equals the simulator's message count, so nothing was listed twice or left
    // out.
    EXPECT_EQ(s.List().RecordCount(), static_cast<int>(pdus.size()));
    test::TempDir dir;
    const auto gammu = test::GammuDecode(pdus, dir.path());
    ASSERT_EQ(gammu.size(), pdus.size());
    for (std::size_t i = 0; i < gammu.size(); ++i) {
        VOrvSMSRecord& r = *records[i];
        SCOPED_TRACE(pdus[i]);
        EXPECT_EQ(r.GetKind(), gammu[i].type == "Submit" ? smsKindSubmit : smsKindDeliver);
        EXPECT_EQ(r.GetAddressText(), gammu[i].number);
        EXPECT_EQ(test::Data(r), gammu[i].data);
        // "-" is what the gammu side gives for a message without a header, so an empty header is
        // compared in that form.
        EXPECT_EQ(r.UserDataHeader().empty() ? "-" : BinToHex(r.UserDataHeader()), gammu[i].udh);
        // Only a Deliver carries a centre time stamp to compare.
        if (gammu[i].type == "Deliver") EXPECT_EQ(test::Stamp(r.SCTS()), gammu[i].when);
    }
}

TEST(SmsOnAPort, AMessageGoesOutAtThePrompt) {
    SmsPort s;
    ASSERT_TRUE(s.opened);
    ASSERT_TRUE(s.link->RunUntil([&] { return s.Listed(); }, 30s));
    VOrvSMSRecord& r = s.NewMessage("+420777000222", "Ahoj z PC");
    // The send is over only when the record is Sent and the modem is ready again. Checking State()
    // alone could stop while the reply is still being read.
    ASSERT_TRUE(s.link->RunUntil([&] { return r.State() == smsStateSent && s.modem.IsReadyToGo(); }, 20s));
    EXPECT_EQ(s.List().PendingOperations(), 0);
    EXPECT_EQ(r.GetPending(0)->Kind, kSmsWantSent);
    const auto sent = s.Sim([](sim::GsmModemPersona& m) { return m.Sms().Sent(); });
    ASSERT_EQ(sent.size(), 1u);
    test::TempDir dir;
    const auto gammu = test::GammuDecode(sent, dir.path());
    ASSERT_EQ(gammu.size(), 1u);
    EXPECT_EQ(gammu[0].type, "Submit");
    EXPECT_EQ(gammu[0].number, "+420777000222");
    // The user data gammu reports must equal the text packed as septets.
    EXPECT_EQ(gammu[0].data, BinToHex(test::Septets("Ahoj z PC")));
}

TEST(SmsOnAPort, ErrorsInsteadOfThePromptOrAfterThePduEndAtTheThirdTry) {
    using K = sim::SmsFault::Kind;
    // Both faults hit every "+CMGS" command: one gives an error in place of the prompt, the other
    // an error after the PDU.
    for (const K kind : {K::Cms, K::ErrorAfterPdu}) {
        SCOPED_TRACE(kind == K::Cms ? "instead of the prompt" : "after the PDU");
        sim::GsmModemOptions options;
        options.sms.faults = {{"+CMGS", kind, 500, -1}};
        SmsPort s(options);
        ASSERT_TRUE(s.opened);
        ASSERT_TRUE(s.link->RunUntil([&] { return s.Listed(); }, 30s));
        VOrvSMSRecord& r = s.NewMessage("+420777000222", "Nejde to");
        ASSERT_TRUE(s.link->RunUntil([&] { return r.State() == smsStateSendFailed && s.modem.IsReadyToGo(); }, 30s));
        // Three "+CMGS=" lines mean the handler tried three times before marking the record
        // failed.
        EXPECT_EQ(s.LinesWith("+CMGS="), 3);
        EXPECT_EQ(r.GetPending(0)->Kind, kSmsWantFailed);
        EXPECT_TRUE(s.Sim([](sim::GsmModemPersona& m) { return m.Sms().Sent().empty(); }));
    }
}

TEST(SmsOnAPort, AMissingPromptGivesCommandModeAgain) {
    sim::GsmModemOptions options;
    options.sms.faults = {{"+CMGS", sim::SmsFault::Kind::NoPrompt, 0, 1}};
    SmsPort s(options);
    ASSERT_TRUE(s.opened);
    ASSERT_TRUE(s.link->RunUntil([&] { return s.Listed(); }, 30s));
    // The tracker is found by its dynamic type, so the test can watch the prompt wait from
    // outside.
    VOrvModemModeSwitcher_ATCMXS* tracker = nullptr;
    for (const auto& sw : s.modem.Switchers())
        if (auto* t = dynamic_cast<VOrvModemModeSwitcher_ATCMXS*>(sw.get())) tracker = t;
    ASSERT_NE(tracker, nullptr);
    s.NewMessage("+420777000222", "Bez vyzvy");
    // The NoPrompt fault leaves the first "+CMGS=" line unanswered by '>', so the tracker is left
    // waiting.
    ASSERT_TRUE(s.link->RunUntil([&] { return s.LinesWith("+CMGS=") == 1; }, 20s));
    // The wait for the prompt ends after its two seconds, in command mode.
    ASSERT_TRUE(s.link->RunUntil([&] { return tracker->IsIdle(); }, 30s));
    // The predicate never holds, so this just runs the port for 2.5 s. It checks that the tracker
    // does not fall back into waiting after its time-out.
    s.link->RunUntil([] { return false; }, 2500ms);
    EXPECT_TRUE(tracker->IsIdle());
    EXPECT_EQ(s.modem.DataMode().GetValue(), 0);
    // The simulator must not be left expecting PDU characters either.
    EXPECT_FALSE(s.Sim([](sim::GsmModemPersona& m) { return m.EnteringPdu(); }));
}

// With only the program's own settings, the modem reaches ready and then runs 2 s longer. It sends
// none of the message commands and creates no records.
TEST(SmsOnAPort, TheProgramsSettingsQueueNothing) {
    SmsPort s({}, true);
    ASSERT_TRUE(s.opened);
    ASSERT_TRUE(s.link->RunUntil([&] { return s.modem.IsReadyToGo(); }, 30s));
    s.link->RunUntil([] { return false; }, 2s);
    for (const std::string c : {"+CSCA", "+CMGF", "+CNMI", "+CPMS", "+CMG"}) EXPECT_EQ(s.LinesWith(c), 0) << c;
    EXPECT_EQ(s.modem.GetSMSList()->RecordCount(), 0);
}

}  // namespace
}  // namespace qv
