// The data-mode handler on the engine: getting a modem out of a call by the
// escape, finding a modem in command mode by NUL ESC and "AT", cycling the
// port configurations while nothing answers, going back online, and the
// bypass of a direct link.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "modem/data_mode.h"
#include "modem/modem_texts.h"
#include "tests/modem/modem_rig.h"
#include "tests/sim/sim_gsm_modem.h"

namespace qv {
namespace {

using test::ModemRig;
using test::Occurrences;
using S = TDataModeState;

VOrvDECTModemPerif_DataMode& Handler(ModemRig<>& rig) {
    return *rig.modem->FindHandler<VOrvDECTModemPerif_DataMode>();
}

std::vector<std::string> Traces(const ModemRig<>& rig) {
    std::vector<std::string> traces;
    for (const auto& [kind, text] : rig.errors)
        if (kind == VOrvDECTModemError::Trace && text.rfind("DataMode", 0) == 0) traces.push_back(text);
    return traces;
}

TEST(ModemDataMode, AFreshEngineDoesNotKnowTheMode) {
    ModemRig<> rig;
    auto& h = Handler(rig);
    EXPECT_FALSE(rig.modem->DataMode().IsKnown());
    EXPECT_FALSE(h.IsReadyToGo());
    EXPECT_EQ(h.GetHint(), ModemTextDefault("HintDataMode"));
    EXPECT_TRUE(h.IsBusy());
}

TEST(ModemDataMode, AModemInACallAnswersTheEscape) {
    ModemRig<> rig;
    auto& modem = rig.Attach(std::make_unique<sim::GsmModemPersona>());
    // The call was made before: the engine saw none of it.
    rig.modem->SetActivity(VOrvDECTModemActivity_Off);
    rig.link.Send("ATD123\r", 7);
    rig.Run(200);
    ASSERT_TRUE(modem.InDataState());
    rig.top.DropAllBuffers();
    rig.TakeSent();

    rig.modem->SetActivity(VOrvDECTModemActivity_Active);
    rig.modem->Restart();
    rig.errors.clear();
    std::uint32_t escaped = 0;
    const auto forward = rig.link.onSend;
    rig.link.onSend = [&](std::string_view bytes) {
        if (bytes == "+++") escaped = rig.Now();
        forward(bytes);
    };
    ASSERT_TRUE(rig.RunUntil([&] { return rig.modem->DataMode().IsKnown(); }, 10000));
    EXPECT_EQ(rig.TakeSent(), "+++");
    // The modem's guard time after the escape, within AfterPlus3.
    EXPECT_GE(rig.Now() - escaped, 1000u);
    EXPECT_LT(rig.Now() - escaped, 1500u);
    EXPECT_TRUE(modem.InCall());  // online command state: the call stays
    EXPECT_EQ(Traces(rig), (std::vector<std::string>{"DataMode -100 -> 0: Plus3OKrn.recvChar"}));
    EXPECT_EQ(rig.modem->Present().GetTristate(), TristateTrue);
    EXPECT_FALSE(rig.modem->Present().Usable);
    const std::uint32_t known = rig.Now();
    ASSERT_TRUE(rig.RunUntil([&] { return rig.modem->Present().Usable; }, 1000));
    // AfterResponse from the last tick before the mode became known.
    EXPECT_LE(rig.Now() - known, 110u);
}

TEST(ModemDataMode, AModemInCommandModeIsFoundByNulEscAndAt) {
    ModemRig<> rig;
    auto& modem = rig.Attach(std::make_unique<sim::GsmModemPersona>());
    rig.modem->SetActivity(VOrvDECTModemActivity_Active);
    rig.modem->Restart();
    rig.errors.clear();
    std::vector<std::pair<std::uint32_t, std::string>> sent;
    const auto forward = rig.link.onSend;
    rig.link.onSend = [&](std::string_view bytes) {
        sent.push_back({rig.Now(), std::string(bytes)});
        forward(bytes);
    };
    const std::uint32_t start = rig.Now();
    ASSERT_TRUE(rig.RunUntil([&] { return rig.modem->Present().Usable; }, 10000));
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].second, "+++");
    EXPECT_EQ(sent[1].second, std::string("\0\x1b", 2));
    EXPECT_EQ(sent[2].second, "AT\r");
    EXPECT_GT(sent[0].first - start, 2000u);                 // AfterBoot of silence
    EXPECT_GT(sent[1].first - sent[0].first, 1500u);         // AfterPlus3 without an answer
    EXPECT_GT(sent[2].first - sent[1].first, 300u);          // NUL ESC settles
    EXPECT_EQ(modem.CommandLines(), (std::vector<std::string>{std::string("+++\0\x1b" "AT\r", 8)}));
    ASSERT_FALSE(modem.Log().empty());
    EXPECT_EQ(modem.Log().back().text, "OK");
    EXPECT_EQ(Traces(rig), (std::vector<std::string>{"DataMode -100 -> 0: UATXrOKrn.recvChar"}));
    EXPECT_EQ(rig.modem->DataMode().GetValue(), 0);
}

// A link whose configuration text and open state the test sees.
class ConfigLink : public test::ScriptLink {
public:
    std::string config = "\"/dev/ttyS0\",\"9600\",\"8\",\"1\",\"None\",\"0/0 0/0\",\"\"";
    bool open = true;
    std::vector<std::string> configsSet;
    int opens = 0;
    std::string GetConfigAsString() const override { return config; }
    void SetConfigAsString(const std::string& text) override {
        configsSet.push_back(text);
        config = text;
        open = false;  // a new configuration closes the port
    }
    bool Open() override {
        ++opens;
        open = true;
        return true;
    }
    bool IsOpen() const override { return open; }
};

struct SilentModem {
    ConfigLink link;
    ModemRig<> rig;
    std::vector<std::uint32_t> escapes;  // when each "+++" went out

    explicit SilentModem(std::vector<std::string> configs) {
        rig.top.SetComHandler(&link);
        link.onSend = [this](std::string_view bytes) {
            if (bytes == "+++") escapes.push_back(rig.Now());
        };
        rig.modem->DataMode().CommConfigs = std::move(configs);
        rig.modem->SetActivity(VOrvDECTModemActivity_Active);
        rig.modem->Restart();
        rig.presence.clear();
    }
    ~SilentModem() { rig.top.SetComHandler(nullptr); }
    // Runs until `n` escapes went out and the cycle after the last is done.
    void RunEscapes(std::size_t n) {
        rig.RunUntil([&] { return escapes.size() >= n + 1; }, 60000);
    }
};

TEST(ModemDataMode, ASilentModemGetsTwoTriesPerConfigurationAndCountsAsAbsentAfterEachPass) {
    SilentModem s({});  // the current configuration only
    s.RunEscapes(2);
    ASSERT_EQ(s.rig.modem->DataMode().CommConfigs.size(), 1u);
    EXPECT_EQ(s.rig.modem->DataMode().CommConfigs[0], s.link.config);
    EXPECT_TRUE(s.link.configsSet.empty());  // never switched
    EXPECT_EQ(s.rig.presence, (std::vector<Tristate>{TristateFalse}));
    s.RunEscapes(4);
    // Already absent: the event comes again.
    EXPECT_EQ(s.rig.presence, (std::vector<Tristate>{TristateFalse, TristateFalse}));
    EXPECT_EQ(Occurrences(s.link.sent, "+++"), 5);
    EXPECT_EQ(Occurrences(s.link.sent, std::string("\0\x1b" "AT\r", 5)), 4);
}

TEST(ModemDataMode, TwoConfigurationsAreTriedInTurn) {
    const std::string first = "\"/dev/ttyS0\",\"9600\"";
    const std::string second = "\"/dev/ttyUSB0\",\"*\",\"8\"";
    SilentModem s({first, second});
    // After the restart the last entry is the one in use; the link fits the
    // first, and the second is switched to after two tries.
    EXPECT_EQ(Handler(s.rig).ConfigIndex(), 1);
    s.RunEscapes(2);
    EXPECT_EQ(s.link.configsSet, (std::vector<std::string>{second}));
    EXPECT_EQ(s.link.opens, 1);
    EXPECT_TRUE(s.rig.presence.empty());
    s.RunEscapes(4);
    EXPECT_EQ(s.link.configsSet, (std::vector<std::string>{second, first}));
    EXPECT_EQ(s.rig.presence, (std::vector<Tristate>{TristateFalse}));
}

TEST(ModemDataMode, AConfigurationEntryFitsWordByWord) {
    const std::string current = "\"/dev/ttyS0\",\"19200\",\"8\",\"1\",\"None\",\"1/1 1/1\",\"10 0 0 0 0\"";
    struct Case {
        std::string entry;
        bool fits;
    };
    for (const Case& c : {Case{current, true}, Case{"\"/dev/ttyS0\"", true}, Case{"\"*\",\"19200\"", true},
                          Case{",\"19200\"", true}, Case{"\"*\",\"9600\"", false},
                          Case{"\"/dev/ttyUSB0\",\"19200\"", false}, Case{"", true},
                          Case{current + ",\"more\"", true}}) {
        SCOPED_TRACE(c.entry);
        EXPECT_EQ(CommConfigMatches(c.entry, current), c.fits);
    }
}

TEST(ModemDataMode, GoingBackOnlineAndGivingUpAfterFourTries) {
    ModemRig<> rig;
    rig.Settle();
    auto& h = Handler(rig);
    // The application wants the call back; nobody votes.
    rig.modem->DataMode().SetWantedValue(1);
    rig.dataModes.clear();
    rig.TakeSent();
    // A modem that refuses to go back online (answering on the next tick).
    int atos = 0;
    bool answer = false;
    rig.link.onSend = [&](std::string_view bytes) {
        if (bytes != "ATO\r") return;
        ++atos;
        answer = true;
    };
    rig.RunUntil(
        [&] {
            if (answer) rig.Deliver("ERROR\r\n");
            answer = false;
            return !rig.errors.empty() && rig.errors.back().first == VOrvDECTModemError::DataModeFailed;
        },
        60000);
    EXPECT_EQ(atos, 4);
    EXPECT_TRUE(rig.errors.back().second.empty());
    EXPECT_EQ(rig.dataModes, (std::vector<std::int32_t>{-100}));
    EXPECT_EQ(h.OnlineTries(), 0);

    // One that goes.
    ModemRig<> ok;
    ok.Settle();
    ok.modem->DataMode().SetWantedValue(1);
    ok.dataModes.clear();
    bool online = false;
    ok.link.onSend = [&](std::string_view bytes) { online = online || bytes == "ATO\r"; };
    ASSERT_TRUE(ok.RunUntil(
        [&] {
            if (online) ok.Deliver("OK\r\n");
            online = false;
            return ok.modem->DataMode().GetValue() == 1;
        },
        10000));
    EXPECT_EQ(ok.dataModes, (std::vector<std::int32_t>{1}));
    EXPECT_TRUE(ok.modem->SubNode(VOrvDECTModem::kDataNode)->GetActive(kDirRecv));
    EXPECT_FALSE(ok.modem->SubNode(VOrvDECTModem::kLinesNode)->GetActive(kDirRecv));
}

TEST(ModemDataMode, TheBypassReadsDataAndSendsNothing) {
    ModemRig<> rig;
    rig.modem->SetActivity(VOrvDECTModemActivity_Active);
    auto& mode = rig.modem->DataMode();
    mode.SetBypass(true);
    EXPECT_TRUE(mode.IsKnown());
    EXPECT_EQ(mode.GetValue(), 1);
    rig.Run(5000);
    EXPECT_EQ(rig.TakeSent(), "");
    mode.SetBypass(false);
    EXPECT_FALSE(mode.IsKnown());
    EXPECT_FALSE(rig.modem->SubNode(VOrvDECTModem::kDataNode)->GetActive(kDirRecv));
}

TEST(ModemDataMode, TheHandlerHoldsTheEngineWhileASwitcherIsBusy) {
    ModemRig<> rig;
    rig.Settle();
    auto& h = Handler(rig);
    rig.modem->AddCommand("+CSQ", false, false);
    rig.modem->PollActive(rig.Now());
    rig.Tick();
    EXPECT_EQ(h.State(), S::SwitcherBusy);
    EXPECT_NE(rig.modem->HoldReasons().find('D'), std::string::npos);
    EXPECT_TRUE(h.IsBusy());
    rig.Deliver("OK\r\n");
    rig.Run(200);
    EXPECT_EQ(h.State(), S::Idle);
    EXPECT_EQ(rig.modem->HoldReasons().find('D'), std::string::npos);
}

}  // namespace
}  // namespace qv
