// The SMS handler on the fake-clock rig with the simulator's GSM modem: the
// set-up commands it queues, listing, reading and deleting, sending and
// storing at the prompt, the replies of typed commands, and readiness.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/error.h"
#include "modem/gsm_modem.h"
#include "modem/modem_texts.h"
#include "modem/sms_handler.h"
#include "tests/debug_alerts.h"
#include "tests/modem/gsm_session.h"

namespace qv {
namespace {

using test::GsmSession;

// A SUBMIT to +420777000222 with the text "Test zpravy".
constexpr const char* kPhone = "+420777000222";

// GsmSession with SMS helpers. The options and the set-up function go straight to the base, so the
// set-up can set the wanted values before the first poll.
struct SmsSession : GsmSession {
    explicit SmsSession(sim::GsmModemOptions options = {}, const std::function<void(VOrvModem&)>& setUp = nullptr)
        : GsmSession(std::move(options), setUp) {}

    // Dereferenced without a check; every session here is built on the GSM modem, which has this
    // handler.
    VOrvModemPerif_SMSs& Handler() { return *modem.FindHandler<VOrvModemPerif_SMSs>(); }
    VOrvSMSList& List() { return *modem.GetSMSList(); }
    // Every storage listed and nothing else to do.
    bool Settled() {
        // The list exists, at least one storage is known, there are no pending record operations,
        // the handler is at no step and the modem is ready. Tests wait for all of these before
        // adding work, so the set-up commands do not mix with what they check.
        return modem.GetSMSList() && modem.GetSMSList()->StorageCount() > 0 &&
               !modem.GetSMSList()->HasPendingOperations() && Handler().Step() == kSmsStepNone &&
               modem.IsReadyToGo();
    }
    // A new message of the PC to send to Phone.
    VOrvSMSRecord& NewMessage(const std::string& phone, const std::string& text) {
        // Index 0 in the PC storage. The phone passed here can be empty, because AddPending
        // supplies the number to send to.
        VOrvSMSRecord& r = *List().GetOrCreateRecord("PC", 0);
        r.SetState(smsStateUnsent);
        r.SetKind(smsKindSubmit);
        r.SetPhone(phone);
        r.SetText(text);
        return r;
    }
    // The order in which the commands first went out.
    std::vector<std::string> FirstUses(const std::vector<std::string>& names) const {
        // Joins all commands into one text and sorts the names by where each first occurs. A name
        // that never went out is left out, so a missing command shortens the result rather than
        // reordering it.
        std::vector<std::pair<std::size_t, std::string>> at;
        std::string all;
        for (const auto& c : Commands()) all += c + "\n";
        for (const auto& n : names) {
            const auto p = all.find(n);
            if (p != std::string::npos) at.push_back({p, n});
        }
        std::sort(at.begin(), at.end());
        std::vector<std::string> out;
        for (const auto& [p, n] : at) out.push_back(n);
        return out;
    }
    // A command made current by hand, and the lines that answer it.
    void Feed(const std::string& command, const std::vector<std::string>& lines) {
        // CommandDone takes the command as the current one, as the engine would. The lines then
        // reach the modem with CRLF, so the reply handling runs without the simulator.
        std::string list = command;
        Handler().CommandDone(rig.Now(), list);
        for (const auto& l : lines) modem.ReceiveLine(rig.Now(), l + "\r\n");
    }
};

TEST(SmsHandler, TheFirstPollAsksTheModemItsSettingsInOrder) {
    SmsSession s;
    ASSERT_TRUE(s.RunUntil([&] { return s.Handler().StoragesKnown(); }));
    // Any name sent out of order, or never sent, makes this list differ from the expected one.
    EXPECT_EQ(s.FirstUses({"+CSCA?", "+CMGF=?", "+CMGF?", "+CNMI=?", "+CPMS=?"}),
              (std::vector<std::string>{"+CSCA?", "+CMGF=?", "+CMGF?", "+CNMI=?", "+CPMS=?"}));
    // In the middle of lines shared with the other handlers' commands.
    for (const auto& c : s.Commands()) {
        const auto at = c.find("+CSCA?");
        // +CSCA? is never the first command of a line, so it has gone out joined to another
        // handler's command.
        if (at != std::string::npos) EXPECT_NE(at, 0u) << c;
    }
    EXPECT_EQ(s.modem.SMSs().CurrentSCA(), "+420603052000");
    EXPECT_EQ(s.modem.SMSs().CurrentFormat(), 0);
    // mem1 offers SM and ME, in the order of the simulator's +CPMS=? answer.
    EXPECT_EQ(s.Handler().MemList(1), (std::vector<std::string>{"SM", "ME"}));
}

TEST(SmsHandler, ListsEveryStorageBeforeItIsReady) {
    SmsSession s;
    ASSERT_TRUE(s.RunUntil([&] { return s.Settled(); }));
    // One +CMGL=4 for each of the two storages.
    EXPECT_EQ(s.LinesWith("+CMGL=4"), 2);
    // SM 1 to 3 and ME 1 make 4 records; ME 1 is the one carrying a header element.
    EXPECT_EQ(s.List().RecordCount(), 4);
    VOrvSMSRecord* first = s.List().FindRecord("SM", 1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->State(), smsStateRead);
    EXPECT_EQ(first->GetAddressText(), "+420777123456");
    EXPECT_EQ(first->Text(), "Ahoj, zprava 1");
    EXPECT_EQ(s.List().FindRecord("SM", 2)->State(), smsStateReceived);
    EXPECT_EQ(s.List().FindRecord("SM", 3)->State(), smsStateUnsent);
    EXPECT_EQ(s.List().FindRecord("SM", 3)->GetKind(), smsKindSubmit);
    EXPECT_EQ(s.List().FindRecord("ME", 1)->HeaderElements().size(), 1u);
    EXPECT_EQ(s.List().FindStorage("ME")->Used(), 1);
    EXPECT_EQ(s.List().FindStorage("SM")->Total(), 20);
    EXPECT_TRUE(s.Handler().IsReadyToGo());
}

TEST(SmsHandler, AWantedCentreIsSetAndARefusedOneNotAskedAgain) {
    SmsSession s({}, [](VOrvModem& m) { m.SMSs().SetWantedCSCA("+123"); });
    ASSERT_TRUE(s.RunUntil([&] { return s.modem.SMSs().CurrentSCA() == "+123"; }));
    // The wanted "+123" goes out as "123" with type 145. The plus sign becomes the type of number
    // rather than part of the text.
    EXPECT_EQ(s.LinesWith("+CSCA=\"123\",145"), 1);
    EXPECT_EQ(s.sim.Sms().Centre(), "123");

    sim::GsmModemOptions refusing;
    refusing.refused = {"+CSCA"};
    SmsSession r(refusing, [](VOrvModem& m) { m.SMSs().SetWantedCSCA("+123"); });
    ASSERT_TRUE(r.RunUntil([&] { return r.Settled(); }));
    // The refused set-up is sent once. The wish is then cleared, so later polls do not send it
    // again.
    EXPECT_EQ(r.LinesWith("+CSCA=\"123\",145"), 1) << "the wish is dropped";
    EXPECT_TRUE(r.Handler().WantedSCA().empty());

    // A centre that is no number never reaches a command.
    SmsSession q({}, [](VOrvModem& m) { m.SMSs().SetWantedCSCA("+12\";+CMGD=1;\""); });
    ASSERT_TRUE(q.RunUntil([&] { return q.Settled(); }));
    // Quotes and a semicolon in the wanted centre would end the string and add a delete command,
    // so nothing at all is sent.
    EXPECT_EQ(q.LinesWith("+CSCA="), 0);
}

TEST(SmsHandler, ChoosesTheIndicationsTheModemOffers) {
    SmsSession s({}, [](VOrvModem& m) {
        m.SMSs().SetWantedCNMImode(vsmpSMSs_CNMImode_Auto);
        m.SMSs().SetWantedCNMImt(vsmpSMSs_CNMImt_Auto);
    });
    ASSERT_TRUE(s.RunUntil([&] { return s.modem.SMSs().CurrentMt() == vsmpSMSs_CNMImtCMTI; }));
    // Auto chooses mode 2 and +CMTI indications, and leaves the last three fields at -1. They are
    // not sent, so the simulator keeps its own 0 values in them.
    EXPECT_EQ(s.Handler().EffectiveCNMI(), (std::array<int, 5>{2, 1, -1, -1, -1}));
    EXPECT_EQ(s.LinesWith("+CNMI=2,1"), 1);
    EXPECT_EQ(s.modem.SMSs().CurrentMode(), vsmpSMSs_CNMImodeSendBuf);
    EXPECT_EQ(s.sim.Sms().Cnmi(), (std::array<int, 5>{2, 1, 0, 0, 0}));
    // +CNMI? counts once among all +CNMI lines. Being fewer shows that the current values were
    // read and that a set followed.
    EXPECT_LT(s.LinesWith("+CNMI?"), s.LinesWith("+CNMI")) << "the values to leave are asked first";

    // A message told by +CMTI is read by its index.
    ASSERT_TRUE(s.RunUntil([&] { return s.Settled(); }));
    s.sim.Incoming("0791246030500200000C912470772143650000427051214365000E41F45BCD02E9E1F2B03D0C8A01");
    // The simulator stores the message at SM 4 and reports it by +CMTI. The handler reads just
    // that index with +CMGR.
    ASSERT_TRUE(s.RunUntil([&] { return s.List().FindRecord("SM", 4) && s.Settled(); }));
    EXPECT_EQ(s.LinesWith("+CMGR=4"), 1);
    EXPECT_EQ(s.List().FindRecord("SM", 4)->Text(), "Ahoj, zprava 1");
    EXPECT_EQ(s.List().FindRecord("SM", 4)->State(), smsStateReceived);
}

TEST(SmsHandler, AnIndicationThatCannotBeReadIsGivenUpAndSendingGoesOn) {
    struct Case {
        const char* name;
        std::string line;
        std::string read;  // the command that reads it
    } cases[] = {
        {"an empty place", "+CMTI: \"SM\",15", "+CMGR=15"},
        {"no index", "+CMTI: \"SM\"", "+CMGL=4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SmsSession s;
        ASSERT_TRUE(s.RunUntil([&] { return s.Settled(); }));
        const int reads = s.LinesWith(c.read);
        const int records = s.List().RecordCount();
        s.rig.Deliver(c.line + "\r\n");
        VOrvSMSRecord& r = s.NewMessage(kPhone, "Presto");
        // A send queued right after the indication must still go out, so the failed read cannot
        // block the handler.
        r.AddPending(kSmsWantSend, kPhone);
        ASSERT_TRUE(s.RunUntil([&] { return r.State() == smsStateSent && s.Settled(); }, 60000));
        s.Run(30000);
        EXPECT_EQ(s.LinesWith(c.read), reads + 1) << "read once";
        // The only new record is the sent message; no record is left for the indication.
        EXPECT_EQ(s.List().RecordCount(), records + 1) << "the indication's record is gone";
        EXPECT_EQ(s.sim.Sms().Sent().size(), 1u);
    }
}

TEST(SmsHandler, AMessageGivenWholeBecomesAPCRecord) {
    SmsSession s({}, [](VOrvModem& m) { m.SMSs().SetWantedCNMImt(vsmpSMSs_CNMImtCMT2); });
    // Waits until the simulator holds 2 in the second +CNMI field, so that incoming messages are
    // handed over whole rather than stored.
    ASSERT_TRUE(s.RunUntil([&] { return s.Settled() && s.sim.Sms().Cnmi()[1] == 2; }));
    const int before = s.List().RecordCount();
    s.sim.Incoming("0791246030500200000C912470772143650000427051214365000E41F45BCD02E9E1F2B03D0C8A01");
    ASSERT_TRUE(s.RunUntil([&] { return s.List().RecordCount() == before + 1; }));
    // The new record is appended, so its index is the count from before.
    VOrvSMSRecord* r = s.List().GetRecord(before);
    EXPECT_EQ(r->Storage(), "PC");
    EXPECT_EQ(r->State(), smsStateReceived);
    EXPECT_EQ(r->Text(), "Ahoj, zprava 1");
    // No read follows, because the message came with its data.
    EXPECT_EQ(s.Handler().Step(), kSmsStepNone);
}

TEST(SmsHandler, RepliesOfEachForm) {
    SmsSession s;
    ASSERT_TRUE(s.RunUntil([&] { return s.Settled(); }));
    auto& h = s.Handler();
    auto& record = s.modem.SMSs();

    // Two storages named: the third is the first.
    s.Feed("+CPMS?", {"+CPMS: \"ME\",3,21,\"ME\",3,21", "OK"});
    EXPECT_EQ(record.Storages.Current(1), "ME");
    EXPECT_EQ(record.Storages.Current(2), "ME");
    EXPECT_EQ(record.Storages.Current(3), "ME");
    EXPECT_EQ(s.List().FindStorage("ME")->Used(), 3);
    EXPECT_EQ(s.List().FindStorage("ME")->Total(), 21);
    EXPECT_EQ(h.Step(), kSmsStepNone);

    // An empty place read: its record goes.
    s.List().GetOrCreateRecord("ME", 7);
    // A +CMGR answer with an empty PDU removes the record made by hand.
    s.Feed("+CMGR=7", {"+CMGR: 0,,0", "OK"});
    EXPECT_EQ(s.List().FindRecord("ME", 7), nullptr);

    // Both format answers offer the two formats.
    for (const std::string answer : {"(0,1)", "(0-1)"}) {
        s.Feed("+CMGF=?", {"+CMGF: " + answer, "OK"});
        EXPECT_EQ(h.FormatSupport(0), 1) << answer;
        EXPECT_EQ(h.FormatSupport(1), 1) << answer;
    }
    s.Feed("+CMGF=?", {"+CMGF: (1)", "OK"});
    // With only format 1 listed, format 0 is reported as 2, not as the 1 of the forms above.
    EXPECT_EQ(h.FormatSupport(0), 2);

    // Storage lists in double parentheses.
    s.Feed("+CPMS=?", {"+CPMS: ((\"SM\",\"BM\"),(\"SM\"),(\"SM\"))", "OK"});
    // Each inner parenthesis lists one mem. mem1 gets SM and BM, and mem3 gets SM.
    EXPECT_EQ(h.MemList(1), (std::vector<std::string>{"SM", "BM"}));
    EXPECT_EQ(h.MemList(3), (std::vector<std::string>{"SM"}));
}

TEST(SmsHandler, DeletesMarkedMessagesOneALineUnlessTheModemTakesMore) {
    for (const bool t68 : {false, true}) {
        SCOPED_TRACE(t68 ? "T68" : "other");
        sim::GsmModemOptions options;
        if (t68) {
            options.manufacturer = "ERICSSON";
            options.model = "T68";
        }
        SmsSession s(options);
        ASSERT_TRUE(s.RunUntil([&] { return s.Settled(); }));
        EXPECT_EQ(s.Handler().T68Quirk(), t68);
        // The current mem1 is the storage listed last.
        const std::string mem1 = s.modem.SMSs().Storages.Current(1);
        // The record at index 9 lies in the storage that is not current, so deleting it means
        // switching storage.
        const std::string other = mem1 == "SM" ? "ME" : "SM";
        s.List().GetOrCreateRecord(other, 9)->MarkForDelete();
        for (const int i : {1, 2, 3}) {
            // Only the SM records that exist are marked, because FindRecord may return null.
            if (VOrvSMSRecord* r = s.List().FindRecord("SM", i)) r->MarkForDelete();
        }
        // Five records start: SM 1 to 3, ME 1 and the added record 9. Only ME 1 is not marked, so
        // one must remain.
        ASSERT_TRUE(s.RunUntil([&] { return s.List().RecordCount() == 1 && s.Settled(); }));
        EXPECT_TRUE(s.sim.Sms().Storage("SM")->messages.empty());
        int most = 0;
        for (const auto& c : s.Commands()) {
            int n = 0;
            for (std::size_t p = c.find("+CMGD="); p != std::string::npos; p = c.find("+CMGD=", p + 1)) ++n;
            most = std::max(most, n);
        }
        // Counts the +CMGD= commands on each line. The T68 quirk allows up to four on one line,
        // and other modems allow one.
        EXPECT_EQ(most, t68 ? 4 : 1);
    }
}

TEST(SmsHandler, SendsAtThePromptAndWorksTheRequestOff) {
    SmsSession s;
    ASSERT_TRUE(s.RunUntil([&] { return s.Settled(); }));
    std::vector<std::string> sending;
    s.modem.OnSendingSMS = [&](const void*, VOrvSMSRecord*, const std::string& phone) { sending.push_back(phone); };
    // The message's own phone is empty; the number comes from the pending send, and PhoneOverride
    // is cleared after the send.
    VOrvSMSRecord& r = s.NewMessage("", "Test zpravy");
    r.AddPending(kSmsWantSend, kPhone);
    // A queued send already makes the modem not ready, before any command has gone out.
    EXPECT_FALSE(s.modem.IsReadyToGo()) << "a send to do";
    ASSERT_TRUE(s.RunUntil([&] { return r.State() == smsStateSent && s.Settled(); }));
    EXPECT_EQ(sending, std::vector<std::string>{kPhone});
    ASSERT_EQ(s.sim.Sms().Sent().size(), 1u);
    VOrvSMSRecord& sent = s.NewMessage("", "");
    // Reads the PDU the simulator received back into a scratch record, with SCA mode 1 set first,
    // to check the address and the text. The scratch record is then deleted so the counts stay
    // right.
    sent.SetSCAMode(1);
    sent.SetPDUText(s.sim.Sms().Sent()[0]);
    EXPECT_EQ(sent.GetAddressText(), kPhone);
    EXPECT_EQ(sent.Text(), "Test zpravy");
    s.List().DeleteRecord(&sent);
    // After a successful send the pending entry becomes "sent" rather than being removed, and it
    // no longer counts as an operation.
    EXPECT_EQ(r.GetPending(0)->Kind, kSmsWantSent);
    EXPECT_EQ(s.List().PendingOperations(), 0);
    EXPECT_EQ(r.MR(), 1) << "the reference the modem gave";
    EXPECT_TRUE(r.PhoneOverride().empty());
    // The data mode switches to 2 when the prompt comes and back to 0 once the PDU has gone out.
    EXPECT_TRUE(s.Traced("DataMode 0 -> 2: ATCMxS.recvChar"));
    EXPECT_TRUE(s.Traced("DataMode 2 -> 0: ATCMxS.sentChar"));
    s.Run(20000);
    // Twenty more seconds without a second send show that the "sent" entry does not trigger a
    // resend.
    EXPECT_EQ(s.sim.Sms().Sent().size(), 1u) << "sent once";

    // Deleted once sent.
    VOrvSMSRecord& gone = s.NewMessage(kPhone, "Pryc");
    gone.DeleteAfterSend = true;
    gone.AddPending(kSmsWantSend, kPhone);
    const int count = s.List().RecordCount();
    // With DeleteAfterSend set, the record leaves the list once it has been sent.
    ASSERT_TRUE(s.RunUntil([&] { return s.List().RecordCount() == count - 1; }));
    EXPECT_EQ(s.sim.Sms().Sent().size(), 2u);
}

TEST(SmsHandler, StoresAndSendsFromTheStorage) {
    SmsSession s;
    ASSERT_TRUE(s.RunUntil([&] { return s.Settled(); }));
    const std::string mem2 = s.modem.SMSs().Storages.Current(2);
    // Counts the simulator's messages in mem2 (the current write storage) before the write, so the
    // new one can be found.
    const std::size_t stored = s.sim.Sms().Storage(mem2)->messages.size();
    VOrvSMSRecord& r = s.NewMessage(kPhone, "Ulozit");
    r.AddPending(kSmsWantWrite, mem2);
    ASSERT_TRUE(s.RunUntil([&] { return r.PendingCount() == 0 && s.Settled(); }));
    EXPECT_EQ(r.State(), smsStateUnsent) << "the PC's copy is stored";
    ASSERT_EQ(s.sim.Sms().Storage(mem2)->messages.size(), stored + 1);
    // The written message takes the simulator's highest index, the last key of its storage.
    const int index = s.sim.Sms().Storage(mem2)->messages.rbegin()->first;
    VOrvSMSRecord* copy = s.List().FindRecord(mem2, index);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->State(), smsStateUnsent);
    EXPECT_EQ(copy->Text(), "Ulozit");
    EXPECT_EQ(copy->GetEffectivePhone(), kPhone);

    // Sent from the storage once, then marked sent.
    copy->AddPending(kSmsWantSend, kPhone);
    ASSERT_TRUE(s.RunUntil([&] { return copy->State() == smsStateSent && s.Settled(); }));
    // The message is sent with +CMSS and its index, not with a new +CMGS.
    EXPECT_EQ(s.LinesWith("+CMSS=" + std::to_string(index)), 1);
    EXPECT_EQ(copy->GetPending(0)->Kind, kSmsWantSent);
    s.Run(20000);
    EXPECT_EQ(s.LinesWith("+CMSS="), 1);
    EXPECT_EQ(s.sim.Sms().Sent().size(), 1u);
}

TEST(SmsHandler, TheThirdFailedSendMarksTheMessageFailed) {
    using K = sim::SmsFault::Kind;
    struct Case {
        const char* name;
        K kind;
    } cases[] = {
        {"+CMS ERROR instead of the prompt", K::Cms},
        {"ERROR instead of the prompt", K::Error},
        {"an error after the PDU", K::ErrorAfterPdu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::GsmModemOptions options;
        // Each +CMGS fails in the named way, so after three tries the message is marked failed.
        options.sms.faults = {{"+CMGS", c.kind, 500, -1}};
        SmsSession s(options);
        ASSERT_TRUE(s.RunUntil([&] { return s.Settled(); }));
        VOrvSMSRecord& r = s.NewMessage(kPhone, "Nejde");
        r.AddPending(kSmsWantSend, kPhone);
        ASSERT_TRUE(s.RunUntil([&] { return r.State() == smsStateSendFailed && s.Settled(); }, 60000));
        EXPECT_EQ(s.LinesWith("+CMGS="), 3);
        EXPECT_EQ(r.GetPending(0)->Kind, kSmsWantFailed);
        EXPECT_EQ(s.List().PendingOperations(), 0);
        EXPECT_TRUE(s.sim.Sms().Sent().empty());
        s.Run(30000);
        // A failed entry is final, so the later polls send no further +CMGS.
        EXPECT_EQ(s.LinesWith("+CMGS="), 3) << "not tried again";
    }
}

TEST(SmsHandler, OddPromptsStillTakeTheMessage) {
    using K = sim::SmsFault::Kind;
    for (const K kind : {K::PromptInTwoWrites, K::SimBusy}) {
        sim::GsmModemOptions options;
        // Only the first +CMGS gets the odd prompt. Either way exactly one message must reach the
        // simulator.
        options.sms.faults = {{"+CMGS", kind, 0, 1}};
        SmsSession s(options);
        ASSERT_TRUE(s.RunUntil([&] { return s.Settled(); }));
        VOrvSMSRecord& r = s.NewMessage(kPhone, "Dvakrat");
        r.AddPending(kSmsWantSend, kPhone);
        ASSERT_TRUE(s.RunUntil([&] { return r.State() == smsStateSent; }, 60000)) << int(kind);
        EXPECT_EQ(s.sim.Sms().Sent().size(), 1u);
    }
}

TEST(SmsHandler, AMessageThatCannotBeBuiltFailsAndNothingGoesOut) {
    struct Case {
        const char* name;
        std::string phone;
        std::uint8_t dcs;
        std::uint8_t kind;
    } cases[] = {
        {"a number of 24 digits, sent", "+" + std::string(24, '1'), 0x00, kSmsWantSend},
        {"8-bit data of DCS 04, sent", kPhone, 0x04, kSmsWantSend},
        {"8-bit data of DCS 16, stored", kPhone, 0x16, kSmsWantWrite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SmsSession s;
        ASSERT_TRUE(s.RunUntil([&] { return s.Settled(); }));
        VOrvSMSRecord& r = s.NewMessage("", "Nejde sestavit");
        r.SetDCS(c.dcs);
        // Writes go to mem2, and sends go to the phone of the case.
        r.AddPending(c.kind, c.kind == kSmsWantSend ? c.phone : s.modem.SMSs().Storages.Current(2));
        ASSERT_TRUE(s.RunUntil([&] { return r.State() == smsStateSendFailed; }));
        s.Run(10000);
        EXPECT_EQ(s.LinesWith("+CMGS"), 0);
        EXPECT_EQ(s.LinesWith("+CMGW"), 0);
        EXPECT_EQ(r.GetPending(0)->Kind, kSmsWantFailed);
        // The failure leaves nothing pending, so the session settles.
        EXPECT_TRUE(s.Settled());
    }
}

TEST(SmsHandler, WithTheProgramsSettingsOnlyTypedCommandsFillTheList) {
    // SetUpProgramModem stops the handler's own SMS set-up commands. The list is still made, but
    // only lines the user types fill it.
    SmsSession s({}, [](VOrvModem& m) { SetUpProgramModem(m); });
    ASSERT_TRUE(s.RunUntil([&] { return s.modem.IsReadyToGo(); }));
    s.Run(20000);
    ASSERT_NE(s.modem.GetSMSList(), nullptr) << "made for the ready question";
    EXPECT_TRUE(s.Handler().OwnsList());
    // "+CMG" covers +CMGF, +CMGL, +CMGR, +CMGS and the rest, so none of them went out.
    for (const std::string c : {"+CSCA", "+CMGF", "+CNMI", "+CPMS", "+CMG"}) EXPECT_EQ(s.LinesWith(c), 0) << c;

    // What the user types is read into the list.
    s.modem.SendRawLine(s.rig.Now(), "AT+CPMS=?");
    s.Run(2000);
    EXPECT_TRUE(s.modem.IsReadyToGo()) << "storages nobody will list keep nothing back";
    s.modem.SendRawLine(s.rig.Now(), "AT+CPMS?");
    s.Run(2000);
    s.modem.SendRawLine(s.rig.Now(), "AT+CMGL=4");
    s.Run(2000);
    // Only the current storage was listed, so its 3 SM records are all there is.
    EXPECT_EQ(s.List().RecordCount(), 3);
    EXPECT_EQ(s.List().FindRecord("SM", 1)->Text(), "Ahoj, zprava 1");
    EXPECT_TRUE(s.modem.IsReadyToGo());
    // The one listing is the typed line; the handler did not add another.
    EXPECT_EQ(s.LinesWith("+CMGL"), 1);
}

TEST(SmsHandler, EstimatesAndHint) {
    SmsSession s;
    // Rows give the command list, its estimate in ms and what stays of the list. Set-up and reads
    // take 10000, +CPMS sets and +CMGS take 50000, +CMGW and +CMSS take 40000. +CSCA=? is not
    // claimed, so it is estimated at 0 and left in the list.
    test::ExpectEstimates(s.Handler(), {
                                           {"+CNMI=2,1;+CSQ", 10000, ";+CSQ"},
                                           {"+CSCA?", 10000, ""},
                                           {"+CSCA=?", 0, "+CSCA=?"},
                                           {"+CPMS=\"SM\",\"SM\",\"SM\"", 50000, ""},
                                           {"+CPMS?", 10000, ""},
                                           {"+CMGL=4", 10000, ""},
                                           {"+CMGW=23", 40000, ""},
                                           {"+CMGS=23", 50000, ""},
                                           {"+CMSS=2", 40000, ""},
                                           {"+CSQ", 0, "+CSQ"},
                                       });
    std::uint32_t ms = 300;
    std::string list = "+CPMS=\"ME\",\"ME\",\"ME\"";
    // Starts from 300 ms to show that the estimate for a storage command takes the place of the
    // running total rather than adding to it.
    s.Handler().EstimateReplyTime(ms, list);
    EXPECT_EQ(ms, 50000u) << "the storages' estimate replaces the sum";
    EXPECT_EQ(s.Handler().GetHint(), ModemTextDefault("HintSMSs"));
}

}  // namespace
}  // namespace qv
