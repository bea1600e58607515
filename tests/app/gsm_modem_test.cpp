// The program's modem behind the controller's IModem: the GSM component set
// up as the main window has it, on a scripted line with the simulator's
// modem and a device behind its calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "app/gsm_modem.h"
#include "link/distributor.h"
#include "link/qv6v3.h"
#include "modem/gsm_modem.h"
#include "modem/modem_texts.h"
#include "tests/link/script_link.h"
#include "tests/sim/sim_gsm_modem.h"

namespace qv {
namespace {

struct ModemLine : test::ScriptLine {
    explicit ModemLine(sim::GsmModemOptions options = {})
        : device(std::make_unique<sim::GsmModemPersona>(sim::WithGen3Device(std::move(options)))) {
        Attach(device);
        modem.SetDistributor(&top);
        modem.ChangedCall = [this](IModem* m, IModemCall* call, const std::string& number, int type, int state) {
            reports.push_back({call, number, type, state, m->CallCount()});
        };
        modem.Changed_Present = [this](IModem*, Tristate value) { presence.push_back(value); };
        modem.OnComTransferData = [this](IModem*, std::uint32_t, int kind, bool, std::string_view) {
            kinds.push_back(kind);
        };
    }
    sim::DeviceCore device;
    TGsmModem modem{nullptr, nullptr};

    struct Report {
        IModemCall* call;
        std::string number;
        int type, state, count;
    };
    std::vector<Report> reports;
    std::vector<Tristate> presence;
    std::vector<int> kinds;

    ~ModemLine() { modem.SetDistributor(nullptr); }

    bool Ready() {
        modem.SetActivity(TModemActivity::Active);
        modem.SetBypass(false);
        modem.Restart();
        return RunUntil([this] { return modem.IsReadyToGo(); }, 30000);
    }
};

TEST(GsmModemOfTheProgram, IsTheComponentAsTheMainWindowHasIt) {
    ModemLine m;
    VOrvModem& c = m.modem.Component();
    EXPECT_EQ(c.Name, "VOrvModem1");
    EXPECT_FALSE(c.Identity().Enabled);
    EXPECT_TRUE(c.Present().WantedValid);
    EXPECT_EQ(m.modem.GetActivity(), TModemActivity::Passive);
    for (const TModemActivity a : {TModemActivity::Off, TModemActivity::Active, TModemActivity::Passive}) {
        m.modem.SetActivity(a);
        EXPECT_EQ(m.modem.GetActivity(), a);
    }
    m.modem.SetBypass(true);
    EXPECT_TRUE(m.modem.GetBypass());
    EXPECT_EQ(c.DataMode().GetValue(), 1);
    m.modem.SetBypass(false);
    EXPECT_FALSE(m.modem.GetBypass());
}

// As the controller has it on a direct link: the bypass on, presence test
// only. The modem says nothing on the line and reports the device's traffic
// as data, the line ended after each piece a node took.
TEST(GsmModemOfTheProgram, OnADirectLinkSendsNothingAndReportsTheTraffic) {
    test::ScriptLine line;
    TGsmModem modem{nullptr, nullptr};
    modem.SetDistributor(&line.top);
    modem.SetActivity(TModemActivity::Passive);
    modem.Restart();
    modem.SetBypass(true);
    EXPECT_TRUE(modem.CarriesData());
    VOrvDistributor device("device");
    device.SetDistributor(&line.top);
    // The device protocol's node cuts frames at their CR.
    auto frames = [](int direction) {
        return [direction](VOrvGeneralDistributor* node, std::uint32_t) {
            const std::string_view bytes = node->GetComBuffer(nullptr, direction)->View();
            const std::size_t end = bytes.find('\r');
            node->SetWantedLength(nullptr, direction, end == std::string_view::npos ? 0 : static_cast<int>(end + 1));
            node->SetCutFailed(nullptr, direction, false);
        };
    };
    device.OnComRecvDecode = frames(kDirRecv);
    device.OnComSendDecode = frames(kDirSend);
    std::vector<std::tuple<int, bool, std::string>> seen;
    modem.OnComTransferData = [&](IModem*, std::uint32_t, int kind, bool lineBreak, std::string_view data) {
        seen.emplace_back(kind, lineBreak, std::string(data));
    };
    line.Deliver("\x8C" "0100\r");
    std::uint32_t t = 0;
    line.top.SendComData(t, "\x82\r");
    line.Run(10000);
    EXPECT_EQ(line.link.sent, "\x82\r");
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen.front(), std::make_tuple(2, true, std::string("\x8C" "0100\r")));
    EXPECT_EQ(seen.back(), std::make_tuple(3, true, std::string("\x82\r")));
    modem.SetBypass(false);
    EXPECT_FALSE(modem.CarriesData());
    device.SetDistributor(nullptr);
    modem.SetDistributor(nullptr);
}

TEST(GsmModemOfTheProgram, TellsWhyItIsNotReadyUntilItIs) {
    ModemLine m;
    m.modem.SetActivity(TModemActivity::Active);
    m.modem.Restart();
    EXPECT_FALSE(m.modem.IsReadyToGo());
    EXPECT_EQ(m.modem.ReadyHint(), ModemTextDefault("HintAT"));
    std::vector<std::string> hints;
    ASSERT_TRUE(m.RunUntil(
        [&] {
            const std::string hint = m.modem.ReadyHint();
            if (hints.empty() || hints.back() != hint) hints.push_back(hint);
            return m.modem.IsReadyToGo();
        },
        30000));
    EXPECT_EQ(m.modem.ReadyHint(), "");
    EXPECT_NE(std::find(hints.begin(), hints.end(), ModemTextDefault("HintNetwork")), hints.end());
    EXPECT_EQ(m.presence.back(), TristateTrue);
    // The traffic is text: command lines and answers.
    EXPECT_NE(std::find(m.kinds.begin(), m.kinds.end(), 0), m.kinds.end());
    EXPECT_NE(std::find(m.kinds.begin(), m.kinds.end(), 1), m.kinds.end());
}

TEST(GsmModemOfTheProgram, OneWrapperACallUntilItIsFreed) {
    ModemLine m;
    ASSERT_TRUE(m.Ready());
    IModemCall* call = m.modem.AddCall();
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(m.modem.GetCall(0), call);
    EXPECT_EQ(m.modem.GetCall(1), nullptr);
    call->SetWantedPhone("123");
    call->SetWantedCallType(kDataCall);
    call->Dial();
    ASSERT_TRUE(m.RunUntil([&] { return call->State() == vsmcsActive; }, 5000));
    for (const auto& r : m.reports) EXPECT_EQ(r.call, call);
    EXPECT_EQ(m.reports.back().number, "123");
    EXPECT_EQ(m.reports.back().type, kDataCall);

    // Its last report finds it out of the list, reporting itself freed.
    int seenFreed = 0;
    m.modem.ChangedCall = [&](IModem* modem, IModemCall* c, const std::string&, int, int state) {
        if (state != vsmcsFreed) return;
        ++seenFreed;
        EXPECT_EQ(c, call);
        EXPECT_EQ(c->State(), vsmcsFreed);
        EXPECT_EQ(modem->CallCount(), 0);
    };
    call->Hangup();
    ASSERT_TRUE(m.RunUntil([&] { return seenFreed == 1; }, 10000));
    EXPECT_EQ(m.modem.CallCount(), 0);
    EXPECT_EQ(m.modem.GetCall(0), nullptr);
    // A new call gets a wrapper of its own.
    m.modem.ChangedCall = nullptr;
    IModemCall* next = m.modem.AddCall();
    ASSERT_NE(next, nullptr);
    next->Hangup();
    EXPECT_EQ(m.modem.CallCount(), 0);
}

// The device protocol over a call, as the controller wires it: its bytes
// reach it only in the data mode, and the modem's line cutter sees none of
// them, also when a frame holds a modem's words. Out of the data mode the
// component takes none of the modem's lines and sends nothing on the line,
// though it keeps working.
TEST(GsmModemOfTheProgram, TheDeviceProtocolHasTheLineOnlyInTheDataMode) {
    ModemLine m;
    TQVUniversalPtr component = MakeComponent<TQV6v3>();
    component->SetDistributor(&m.top);
    component->LinkGate = [&m] { return m.modem.CarriesData(); };
    std::string received;
    component->Node()->OnComRecvPoll = [&](VOrvGeneralDistributor*, std::uint32_t, std::string_view data, bool&) {
        received.append(data);
    };
    ASSERT_TRUE(m.Ready());
    EXPECT_FALSE(m.modem.CarriesData());
    IModemCall* call = m.modem.AddCall();
    call->SetWantedPhone("123");
    call->SetWantedCallType(kDataCall);
    call->Dial();
    ASSERT_TRUE(m.RunUntil([&] { return call->State() == vsmcsActive; }, 5000));
    EXPECT_TRUE(m.modem.CarriesData());
    component->SetActivity(qvuniOverModem);
    component->StartMonitoring();
    ASSERT_TRUE(m.RunUntil([&] { return component->GetConnState() == TConnState::Connected; }, 10000));

    m.kinds.clear();
    received.clear();
    m.Deliver("\x8COK\r\nRING\r");
    m.Run(200);
    EXPECT_EQ(received.substr(0, 10), "\x8COK\r\nRING\r");
    EXPECT_EQ(std::count(m.kinds.begin(), m.kinds.end(), 0), 0) << "no modem line was cut";
    EXPECT_EQ(m.modem.CallCount(), 1);
    EXPECT_EQ(call->State(), vsmcsActive);

    // The remote ends the call while the component works: the modem's
    // answers are its own again, and the component sends nothing more.
    int freed = 0;
    m.modem.ChangedCall = [&](IModem*, IModemCall*, const std::string&, int, int state) { freed += state == vsmcsFreed; };
    auto& persona = static_cast<sim::GsmModemPersona&>(m.device.persona());
    persona.options().dropAfterBytes = persona.BytesToDevice() + 10;
    ASSERT_TRUE(m.RunUntil([&] { return !m.modem.CarriesData(); }, 30000));
    EXPECT_EQ(component->GetConnState(), TConnState::Busy);
    const std::size_t sentBefore = m.link.sent.size();
    received.clear();
    ASSERT_TRUE(m.RunUntil([&] { return freed == 1; }, 30000));
    m.Run(5000);
    EXPECT_EQ(received, "");
    const std::string after = m.link.sent.substr(sentBefore);
    EXPECT_NE(after.find("AT"), std::string::npos);
    EXPECT_EQ(std::count_if(after.begin(), after.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }), 0)
        << "no frame went to the modem's command line";
    component.reset();
}

}  // namespace
}  // namespace qv
