// The GSM modem component itself: its result codes, the cutting of its PDU
// and OBEX nodes, the services its handlers share, how it is made and
// copied, the program's settings, and its built-in texts.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/text_source.h"
#include "modem/data_mode.h"
#include "modem/dial_tracker.h"
#include "modem/gsm_modem.h"
#include "modem/mode_switchers.h"
#include "modem/modem_texts.h"
#include "modem/obex_tracker.h"
#include "modem/presence.h"
#include "modem/sms_prompt_tracker.h"
#include "tests/modem/modem_rig.h"

namespace qv {
namespace {

using test::ModemRig;
using R = VOrvDECTModemResult;
using GsmRig = ModemRig<VOrvModem>;

// A line is final only with its CR LF ending; without it, or in lower case, the same text is
// Intermediate. For example "CONNECT 9600\r\n" is Connect but "CONNECT 9600" is not. DELAYED
// counts as Busy, and the 27.007 "SIM busy" counts as Busy in its text form in any case, while the
// numeric "+CME ERROR: 14" stays an Error.
TEST(GsmModem, ClassifiesTheFinalResults) {
    struct Case {
        std::string line;
        R code;
    };
    const std::vector<Case> cases = {
        // V.250
        {"OK\r\n", R::OK},
        {"CONNECT\r\n", R::Connect},
        {"CONNECT 9600\r\n", R::Connect},
        {"CONNECT 9600/RLP\r\n", R::Connect},
        {"CONNECT 9600", R::Intermediate},
        {"RING\r\n", R::Ring},
        {"NO CARRIER\r\n", R::NoCarrier},
        {"ERROR\r\n", R::Error},
        {"NO DIALTONE\r\n", R::NoDialtone},
        {"BUSY\r\n", R::Busy},
        {"DELAYED\r\n", R::Busy},
        {"NO ANSWER\r\n", R::NoAnswer},
        {"WAIT\r\n", R::Wait},
        {"no carrier\r\n", R::Intermediate},
        {"OK\r", R::Intermediate},
        {"BUSY", R::Intermediate},
        // 27.007: "SIM busy" (14) is a wait, in its text form only
        {"+CME ERROR: SIM busy\r\n", R::Busy},
        {"+CME ERROR: SIM BUSY\r\n", R::Busy},
        {"+CME ERROR: 14\r\n", R::Error},
        {"+CME ERROR: SIM busy", R::Error},
        {"+CME ERROR: SIM PIN required\r\n", R::Error},
        {"+cme error: 10\r\n", R::Intermediate},
        // 27.005
        {"+CMS ERROR: 500\r\n", R::Error},
        {"+CMS ERROR: unknown error\r\n", R::Error},
        {"+CSQ: 20,99\r\n", R::Intermediate},
    };
    VOrvModem modem;
    // A default-made component classifies; the line is printed on failure, since SCOPED_TRACE is
    // not used here.
    for (const auto& c : cases) EXPECT_EQ(modem.ClassifyResult(c.line), c.code) << c.line;
    // Every numbered code of 27.007 and 27.005 is an error.
    for (int code = 0; code <= 700; ++code) {
        // Each number from 0 to 700, under either prefix, must come out as Error, so no numeric
        // code is read as a wait or as a busy.
        EXPECT_EQ(modem.ClassifyResult("+CME ERROR: " + std::to_string(code) + "\r\n"), R::Error) << code;
        EXPECT_EQ(modem.ClassifyResult("+CMS ERROR: " + std::to_string(code) + "\r\n"), R::Error) << code;
    }
}

// Busy lines, and the numeric SIM-busy line that classifies as Error, all start the same result
// pause. It holds through 5000 ms after delivery inclusive and is over at 5001.
TEST(GsmModem, ABusyResultPausesLikeAnError) {
    for (const std::string line : {"+CME ERROR: SIM busy\r\n", "BUSY\r\n", "+CME ERROR: 14\r\n"}) {
        SCOPED_TRACE(line);
        GsmRig rig;
        rig.CommandMode(VOrvDECTModemActivity_Passive);
        // The time is taken before delivery, so both bounds count from the moment the line
        // arrived.
        const std::uint32_t at = rig.Now();
        rig.Deliver(line);
        EXPECT_TRUE(rig.modem->InResultPause(at + 5000));
        EXPECT_FALSE(rig.modem->InResultPause(at + 5001));
    }
}

// ReadParameterList takes the parameters off the front of the text and leaves the rest in place.
// It stops at ";" or a space outside quotes and parentheses. Numeric escapes turn into their
// characters ("#65#66" gives "AB"). A trailing comma is dropped but a leading one is kept. An
// unclosed quote takes all the text and yields an empty quoted string.
TEST(GsmModem, ReadsTheParametersOfACommand) {
    struct Case {
        std::string text;
        std::string params;
        std::string rest;
    };
    const std::vector<Case> cases = {
        {"1,2;+CSQ", "1,2", ";+CSQ"},
        {"\"abc\",5 H", "\"abc\",5", " H"},
        {"\"a;b\",\"c d\"", "\"a;b\",\"c d\"", ""},
        {"(1-3),(0,1);+X", "(1-3),(0,1)", ";+X"},
        {"#65#66,1", "AB,1", ""},
        {",1", ",1", ""},
        {"1,", "1", ""},
        {"", "", ""},
        {";+CSQ", "", ";+CSQ"},
        {"\"open", "\"\"", ""},
        {"\"24/05/17,13:45:30+04\"", "\"24/05/17,13:45:30+04\"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string text = c.text;
        // The text is cut in place, so the rest is checked on the same string afterwards.
        EXPECT_EQ(ReadParameterList(text), c.params);
        EXPECT_EQ(text, c.rest);
    }
}

// ClaimCommand matches the name without regard to case and reads the form from what follows it:
// "?" is Read, "=?" is Test, "=" is Set, and anything else is Exec. Only Set fills the parameters.
// The rest keeps its separator, for example ";+CSQ" or " E0". A longer or shorter name gives None
// and leaves the list untouched.
TEST(GsmModem, ClaimsACommandWithItsForm) {
    struct Case {
        std::string list;
        TCommandForm form;
        std::string params;
        std::string rest;
    };
    const std::vector<Case> cases = {
        {"+CFUN?;+CSQ", TCommandForm::Read, "", ";+CSQ"},
        {"+cfun=?", TCommandForm::Test, "", ""},
        {"+CFUN=1,0 E0", TCommandForm::Set, "1,0", " E0"},
        {"+CFUN;+CSQ", TCommandForm::Exec, "", ";+CSQ"},
        {"+CFUNX?", TCommandForm::None, "", "+CFUNX?"},
        {"+CFU", TCommandForm::None, "", "+CFU"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        std::string list = c.list, params;
        EXPECT_EQ(VOrvModemPerif::ClaimCommand(list, "+CFUN", &params), c.form);
        EXPECT_EQ(params, c.params);
        EXPECT_EQ(list, c.rest);
    }
}

// A GSM handler that records what reaches the GSM handlers only.
class GsmProbe : public VOrvModemPerif {
public:
    using VOrvModemPerif::VOrvModemPerif;
    // Each overridden hook appends a tagged entry here, so the order of calls across different
    // hooks stays visible.
    std::vector<std::string> seen;
    void ModelQuirks(const std::string& m, const std::string& model) override { seen.push_back(m + "|" + model); }
    void PDUReceived(std::uint32_t, std::string_view d) override { seen.push_back("pdu<" + std::string(d)); }
    void PDUSent(std::uint32_t, std::string_view d) override { seen.push_back("pdu>" + std::string(d)); }
    void OBEXReceived(std::uint32_t, std::string_view d) override { seen.push_back("obex<" + std::string(d)); }
    void OBEXSent(std::uint32_t, std::string_view d) override { seen.push_back("obex>" + std::string(d)); }
    // Polls are only counted, since their content is not checked.
    void PollPDU(std::uint32_t) override { ++pduPolls; }
    void PollOBEX(std::uint32_t) override { ++obexPolls; }
    // Fixed answers, so that the probe's state never decides what the tests expect.
    std::string GetHint() const override { return {}; }
    bool IsReadyToGo() const override { return true; }
    bool IsBusy() const override { return false; }
    int pduPolls = 0, obexPolls = 0;
};

GsmProbe& AddProbe(GsmRig& rig) {
    // RegisterHandler returns the base type, and the static_cast is valid because the object is
    // the GsmProbe made on this line.
    return static_cast<GsmProbe&>(rig.modem->RegisterHandler(std::make_unique<GsmProbe>(*rig.modem)));
}

// BroadcastModelQuirks trims white space, tabs and CR LF included, and upper-cases both texts
// before each handler sees them. Blank input reaches the probe as "|", and each broadcast gives
// exactly one call.
TEST(GsmModem, ModelQuirksGetTrimmedUpperCaseTexts) {
    struct Case {
        std::string manufacturer, model, seen;
    };
    for (const Case& c : {Case{" siemens ", "\tme45 \r\n", "SIEMENS|ME45"}, Case{"Nokia", "30", "NOKIA|30"},
                          Case{"", "  ", "|"}, Case{"Sony Ericsson", "t68i", "SONY ERICSSON|T68I"}}) {
        GsmRig rig;
        auto& probe = AddProbe(rig);
        rig.modem->BroadcastModelQuirks(c.manufacturer, c.model);
        EXPECT_EQ(probe.seen, (std::vector<std::string>{c.seen}));
    }
}

// Both cutters return the length of a finished piece including its end byte, or 0 while no end is
// there. They set the flag on every call, not only on bad input. For example, after the received
// cut marks the NUL case bad, the sent cut must clear it again. A CR ends a sent piece as bad
// ("0011\r" is 5 bytes), but it does not end a received one.
TEST(GsmModem, ThePduNodeCutsPiecesAtTheirEnds) {
    struct Case {
        std::string bytes;
        std::size_t received;
        bool receivedBad;
        std::size_t sent;
        bool sentBad;
    };
    const std::vector<Case> cases = {
        {"0011000B91\x1a", 11, false, 11, false},
        {"0011\x1b" "00", 5, false, 5, false},
        {std::string("00\0" "11", 5), 3, true, 0, false},
        {"00\x80" "11", 3, true, 3, true},
        {"0011\r\n> ", 0, false, 5, true},
        {"001100", 0, false, 0, false},
        {"", 0, false, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        // The flag starts false only once per case; the second call is checked on the value the
        // first call left.
        bool bad = false;
        EXPECT_EQ(CutPduReceived(c.bytes, bad), c.received);
        EXPECT_EQ(bad, c.receivedBad);
        EXPECT_EQ(CutPduSent(c.bytes, bad), c.sent);
        EXPECT_EQ(bad, c.sentBad);
    }
}

// The header is 0xA0 followed by the length, high byte first. The length counts these three bytes,
// so ObexHeader(7) plus four bytes makes one whole packet.
std::string ObexHeader(unsigned length) {
    return std::string{'\xA0', static_cast<char>(length >> 8), static_cast<char>(length & 0xFF)};
}

// A whole packet is taken at its stated length, and an incomplete one gives 0. A length under 3
// cannot hold even the header, so those three bytes are taken as a bad piece. Two bytes give 0,
// because the length is not yet readable.
TEST(GsmModem, TheObexNodeTakesWholePackets) {
    struct Case {
        std::string bytes;
        std::size_t taken;
        bool bad;
    };
    const std::vector<Case> cases = {
        {ObexHeader(7) + "abcd", 7, false},
        {ObexHeader(7) + "abc", 0, false},
        {ObexHeader(3), 3, false},
        {ObexHeader(0) + "xyz", 3, true},
        {ObexHeader(1), 3, true},
        {ObexHeader(2) + "z", 3, true},
        {ObexHeader(65535) + "abc", 0, false},
        {"\xA0\x00", 0, false},
    };
    for (const auto& c : cases) {
        bool bad = false;
        // The size is printed because the bytes are binary.
        EXPECT_EQ(CutObexPacket(c.bytes, bad), c.taken) << c.bytes.size();
        EXPECT_EQ(bad, c.bad);
    }
}

TEST(GsmModem, PdusAndObexPacketsReachTheGsmHandlersAndTheTerminal) {
    GsmRig rig;
    auto& probe = AddProbe(rig);
    rig.modem->SetActivity(VOrvDECTModemActivity_Active);
    // DataMode is set directly, so traffic goes to the PDU node without any switching.
    rig.modem->DataMode().SetValue(VOrvModem::kPduNode);
    // Clearing here keeps only the transfers of this part of the test.
    rig.transfers.clear();
    rig.modem->SendRaw(rig.Now(), "07911326\x1a");
    rig.Tick();
    EXPECT_GT(probe.pduPolls, 0);
    // The modem's echo of the end (the prompt tracker then ends PDU entry).
    rig.Deliver("0011\x1a");
    rig.Tick();
    // The sent piece is seen before the received one, in the order the traffic happened.
    EXPECT_EQ(probe.seen, (std::vector<std::string>{"pdu>07911326\x1a", "pdu<0011\x1a"}));
    ASSERT_EQ(rig.transfers.size(), 2u);
    EXPECT_EQ(rig.transfers[0].type, votltSentText);
    EXPECT_EQ(rig.transfers[1].type, votltReceivedText);

    // OBEX: whole packets, and the lengths that cannot be packets as bad
    // pieces that nobody polls.
    probe.seen.clear();
    rig.transfers.clear();
    rig.modem->DataMode().SetValue(VOrvModem::kObexNode);
    // Each of these lengths yields a bad three-byte piece, which reaches the terminal but not the
    // probe.
    for (const unsigned length : {0u, 1u, 2u}) rig.Deliver(ObexHeader(length));
    rig.Deliver(ObexHeader(5) + "hi");
    // This packet never completes, so it stays in the node and is never handed on.
    rig.Deliver(ObexHeader(65535) + std::string(100, 'x'));
    rig.Tick();
    EXPECT_EQ(probe.seen, (std::vector<std::string>{"obex<" + ObexHeader(5) + "hi"}));
    std::vector<VOrvTerminal_LineType> types;
    for (const auto& t : rig.transfers) types.push_back(t.type);
    // Whatever their number, every transfer must be received data.
    EXPECT_EQ(types, (std::vector<VOrvTerminal_LineType>(types.size(), votltReceivedData)));
    EXPECT_GT(probe.obexPolls, 0);
    // The record is put back into the not-known state a new component starts in.
    rig.modem->DataMode().SetValue(VOrvRecordIRO::kUnknown);
}

TEST(GsmModem, IsMadeInItsOrder) {
    ModemRig<VOrvModem> rig;
    auto& modem = *rig.modem;
    const auto& handlers = modem.Handlers();
    // Twelve handlers are made, the first two of the engine's own kinds. The switchers come in a
    // fixed order; the dial tracker tests take index 2 as the ATXCONNECT switcher.
    ASSERT_EQ(handlers.size(), 12u);
    EXPECT_NE(dynamic_cast<VOrvDECTModemPerif_Active*>(handlers[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<VOrvDECTModemPerif_DataMode*>(handlers[1].get()), nullptr);
    EXPECT_NE(dynamic_cast<VOrvModemPerif_CPIN*>(handlers[2].get()), nullptr);
    EXPECT_NE(dynamic_cast<VOrvModemPerif_Network*>(handlers[3].get()), nullptr);
    EXPECT_NE(dynamic_cast<VOrvModemPerif_Identity*>(handlers[4].get()), nullptr);
    EXPECT_NE(dynamic_cast<VOrvModemPerif_Operation*>(handlers[5].get()), nullptr);
    EXPECT_NE(dynamic_cast<VOrvModemPerif_Calls*>(handlers[6].get()), nullptr);
    EXPECT_NE(dynamic_cast<VOrvModemPerif_SMSs*>(handlers[7].get()), nullptr);
    EXPECT_NE(dynamic_cast<VOrvModemPerif_OBEX*>(handlers[8].get()), nullptr);
    // The last three.
    EXPECT_NE(dynamic_cast<VOrvModemPerif_Phonebook*>(handlers[9].get()), nullptr);
    EXPECT_NE(dynamic_cast<VOrvModemPerif_SIM*>(handlers[10].get()), nullptr);
    EXPECT_NE(dynamic_cast<VOrvModemPerif_Locks*>(handlers[11].get()), nullptr);
    EXPECT_EQ(modem.SIM().Files().size(), 60u);
    // Every handler starts at the rig's current tick, so they all start at the same moment.
    for (const auto& h : handlers) EXPECT_EQ(h->StartTick(), rig.Now());
    ASSERT_EQ(modem.Switchers().size(), 5u);
    EXPECT_NE(dynamic_cast<VOrvDECTModemModeSwitcher_Plus3OKrn*>(modem.Switchers()[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<VOrvDECTModemModeSwitcher_UATXrOKrn*>(modem.Switchers()[1].get()), nullptr);
    EXPECT_NE(dynamic_cast<VOrvModemModeSwitcher_ATXCONNECT*>(modem.Switchers()[2].get()), nullptr);
    EXPECT_NE(dynamic_cast<VOrvModemModeSwitcher_ATCMXS*>(modem.Switchers()[3].get()), nullptr);
    EXPECT_NE(dynamic_cast<VOrvModemModeSwitcher_ATEOBEX*>(modem.Switchers()[4].get()), nullptr);
    std::vector<std::string> nodes;
    for (int i = 0; i < modem.SubNodeCount(); ++i) nodes.push_back(modem.SubNode(i)->Name);
    EXPECT_EQ(nodes, (std::vector<std::string>{"Modem_DistrLines", "Modem_DistrData", "Modem_DistrPDU",
                                               "Modem_DistrOBEX"}));
    EXPECT_EQ(modem.LanguageSection, "OrvDECTModem.Modem");
    EXPECT_FALSE(modem.Present().IsKnown());
    EXPECT_FALSE(modem.DataMode().IsKnown());
    EXPECT_NE(dynamic_cast<VOrvModemTimeouts*>(&modem.Timeouts()), nullptr);
    EXPECT_NE(dynamic_cast<VOrvModemOptions*>(&modem.Options()), nullptr);
    EXPECT_EQ(static_cast<VOrvModemTimeouts&>(modem.Timeouts()).ReadSMS, 350u);
    // Read without a version, it recognises modems without GSM functions.
    EXPECT_TRUE(modem.Operation().Options.Has(vsmpOpOp_detectFixed));
    // A component made outside the rig is checked here, for contrast with the rig's.
    VOrvModem fresh;
    EXPECT_FALSE(fresh.Operation().Options.Has(vsmpOpOp_detectFixed));
}

TEST(GsmModem, AssignTakesTheEventsTheSmsListAndWhatTheHandlersKeep) {
    // The list is declared first, so it is destroyed after both components that listen to it.
    VOrvSMSList smsList;
    GsmRig rig;
    auto& source = *rig.modem;
    int identityEvents = 0;
    // The events are set on the source; they fire later through the copy, which shows that Assign
    // carried them over.
    source.ChangedIdentity = [&](const void*) { ++identityEvents; };
    source.Identity().Enabled = false;
    source.Operation().WantedCCLKofs = 0.5;
    auto* list = &smsList;
    source.SetSMSList(list);
    source.Phonebook().Options.Include(vsmpPh_work);
    source.Phonebook().WantedStorage = "ME";
    int simEvents = 0;
    source.ChangedSIM = [&](const void*, VOrvSIMfile*) { ++simEvents; };
    VOrvModem copy;
    copy.Assign(&source);
    EXPECT_TRUE(copy.Phonebook().Options.Has(vsmpPh_work));
    EXPECT_EQ(copy.Phonebook().WantedStorage, "ME");
    copy.SIM().SetAvailability(kSIMAccessWorks);
    EXPECT_EQ(simEvents, 1);
    EXPECT_EQ(copy.GetSMSList(), list);
    // After Assign, both the source and the copy are listeners of the list.
    EXPECT_EQ(list->ListenerCount(), 2) << "each component hears of the list's messages";
    EXPECT_FALSE(copy.Identity().Enabled);
    EXPECT_EQ(copy.Operation().WantedCCLKofs, 0.5);
    copy.Identity().SetModel("X");
    EXPECT_EQ(identityEvents, 1);
    // A notification about the list makes the copy drop it and stop listening, which brings the
    // count back to 1.
    copy.Notification(list);
    EXPECT_EQ(copy.GetSMSList(), nullptr);
    EXPECT_EQ(list->ListenerCount(), 1);
    copy.SetDistributor(nullptr);

    // Only from another GSM component (the engine's handlers of a plain
    // engine have no GSM partners).
    VOrvDECTModem plain;
    VOrvModem other;
    // Assign from a plain engine component throws instead of copying part of it.
    EXPECT_THROW(other.Assign(&plain), EQvError);
}

// SetUpProgramModem applies the program's settings. The SMS handler loses the default work option,
// the CPIN database gets two entries, and the time-out for reading SMS stays as the component
// makes it.
TEST(GsmModem, TheProgramsSettings) {
    VOrvModem modem;
    modem.Name = "OrvModem";
    SetUpProgramModem(modem);
    EXPECT_EQ(modem.LanguageSection, "OrvDECTModem.Modem");
    EXPECT_EQ(modem.GetVersion(), "1.1");
    EXPECT_TRUE(modem.Present().WantedValid);
    EXPECT_TRUE(modem.Present().WantedValue);
    EXPECT_FALSE(modem.DataMode().GetBypass());
    EXPECT_TRUE(modem.DataMode().CommConfigs.empty());
    EXPECT_EQ(modem.DataMode().CommConfigAdditional, "\"*\",\"19200\",\"8\",\"1\",\"None\"");
    EXPECT_FALSE(modem.Identity().Enabled);
    EXPECT_TRUE(modem.Operation().Options == (TOperationOptions{vsmpOpOp_detectFixed, vsmpOpOp_workCFUN}));
    EXPECT_EQ(modem.Operation().WantedCCLKofs, kKeepModemClock);
    EXPECT_EQ(modem.Operation().WantedCMEEValue(), vsmpOperation_CMEEValue_Auto);
    EXPECT_TRUE(modem.SMSs().Options == VOrvModemPerifSMSs_Options{}) << "the SMS handler queues nothing";
    EXPECT_TRUE(VOrvModem().SMSs().Options.Has(vsmpSMSs_work)) << "a new component's does";
    EXPECT_EQ(modem.CommandCPIN().Database(),
              (std::vector<TQvSecretString>{kPinDatabaseComment1, kPinDatabaseComment2}));
    EXPECT_TRUE(modem.Options().AutoRestartOnDisconnect);
    EXPECT_EQ(modem.Options().CurrentLineLimit, 50);
    EXPECT_EQ(modem.GetActivity(), VOrvDECTModemActivity_Passive);
    // The sub-node names take the component's Name as their prefix.
    EXPECT_EQ(modem.SubNode(0)->Name, "OrvModem_DistrLines");
}

// Each language piece is read as sections and key="value" lines. It must list exactly these keys,
// in this order, and every value must be non-empty.
TEST(GsmModem, BuiltInTextsInEveryLanguage) {
    std::vector<std::string> keys = {"OrvDECTModem.Modem/HintAT",        "OrvDECTModem.Modem/HintDataMode",
                                     "OrvDECTModem.Modem/HintCPIN",      "OrvDECTModem.Modem/HintIdentity",
                                     "OrvDECTModem.Modem/HintOperation", "OrvDECTModem.Modem/HintNetwork",
                                     "OrvDECTModem.Modem/HintCalls",     "OrvDECTModem.Modem/HintSMSs",
                                     "OrvDECTModem.Modem/DeviceReseted", "OrvSMSList/Ident",
                                     "OrvSMSList/State",                 "OrvSMSList/Text"};
    // Ten SMS state keys, numbered 0 to 9.
    for (int state = 0; state < 10; ++state) keys.push_back("OrvSMSList/SMSState_" + std::to_string(state));
    const TBuiltInTexts texts = ModemBuiltInTexts();
    for (const std::string* piece : {&texts.Czech, &texts.German, &texts.English}) {
        std::vector<std::string> have;
        std::istringstream lines(*piece);
        std::string section;
        for (std::string line; std::getline(lines, line);) {
            if (!line.empty() && line.front() == '[') {
                // The first and last characters of a header line are dropped to leave the section
                // name.
                section = line.substr(1, line.size() - 2);
                continue;
            }
            const std::size_t eq = line.find("=\"");
            ASSERT_NE(eq, std::string::npos) << line;
            // A line longer than the key plus =" plus two characters has at least one character of
            // value before its closing quote.
            EXPECT_GT(line.size(), eq + 3) << line;
            have.push_back(section + "/" + line.substr(0, eq));
        }
        EXPECT_EQ(have, keys) << *piece;
    }
    EXPECT_NE(texts.English.find("SMSState_2=\"Received\"\n"), std::string::npos);
    // The states' texts are the record's own defaults.
    for (int state = 0; state < 10; ++state)
        EXPECT_EQ(ModemTextDefault("SMSState_" + std::to_string(state)), SMSStateDefaultText(state));
    // The handlers' names, which the "not ready" message shows, are Czech too.
    EXPECT_EQ(ModemTextDefault("HintAT"), "(Test p\xF8\xEDtomnosti)");
    EXPECT_EQ(ModemTextDefault("HintNetwork"), "S\xED\x9D");
    EXPECT_EQ(ModemTextDefault("HintCalls"), "Hovory");
    // BuiltInText converts the UTF-32 literal into the same form as the stored defaults, so the
    // two compare equal.
    EXPECT_EQ(ModemTextDefault("DeviceReseted"),
              BuiltInText(U"Zařízení bylo pravděpodobně odpojeno. Začít od začátku?"));
    // An unknown key gives an empty text rather than failing.
    EXPECT_EQ(ModemTextDefault("NoSuchKey"), "");
}

}  // namespace
}  // namespace qv
