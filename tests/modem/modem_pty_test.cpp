// The engine and the GSM component on a real serial port: the simulator's
// GSM modem on a pseudo-terminal, the port's threads, the tree ticked every
// 10 ms.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include "modem/dect_modem.h"
#include "modem/modem_texts.h"
#include "modem/gsm_modem.h"
#include "tests/modem/modem_rig.h"
#include "tests/sim/device_simulator.h"
#include "tests/sim/sim_gsm_modem.h"
#include "tests/sim/sim_link.h"

namespace qv {
namespace {

using namespace std::chrono_literals;
using test::RecordingHandler;

TEST(ModemOnAPort, TwoCommandsShareALineAndCompleteOnItsOk) {
    sim::DeviceSimulator sim(std::make_unique<sim::GsmModemPersona>());
    sim.Start();
    sim::SimLink link(sim.SlavePath());
    ASSERT_TRUE(link.Open());
    VOrvDECTModem modem;
    modem.Name = "Modem";
    modem.SetDistributor(&link.root);
    modem.BeginLoad();
    modem.Loaded();
    auto& a = modem.MakeHandler<RecordingHandler>("a");
    auto& b = modem.MakeHandler<RecordingHandler>("b");
    test::QueueCsqAndCreg(a, b);
    std::string shown;
    modem.OnComTransferData = [&](const void*, std::uint32_t, std::string_view d, bool, VOrvTerminal_LineType) {
        shown += d;
    };
    modem.SetActivity(VOrvDECTModemActivity_Active);
    modem.DataMode().SetValue(0);
    ASSERT_TRUE(link.RunUntil([&] { return !b.completed.empty(); }, 30s));
    ASSERT_EQ(a.completed.size(), 1u);
    EXPECT_EQ(a.completed[0].result, VOrvDECTModemResult::OK);
    EXPECT_EQ(b.completed[0].result, VOrvDECTModemResult::OK);
    EXPECT_EQ(modem.InFlight(), "");
    const auto lines = sim.WithPersona<sim::GsmModemPersona>([](sim::GsmModemPersona& m) { return m.CommandLines(); });
    EXPECT_EQ(lines, (std::vector<std::string>{"AT+CSQ;+CREG?\r"}));
    EXPECT_EQ(shown, "AT+CSQ;+CREG?\rAT+CSQ;+CREG?\r\r\n+CSQ: 20,0\r\n\r\n+CREG: 0,1\r\n\r\nOK\r\n");
    modem.SetDistributor(nullptr);
}

// The program's component, with its identity asked, against the simulator's
// modem on a real port: through the escape, the SIM and the operation
// checks to ready, with short time-outs and with the defaults.
TEST(ModemOnAPort, TheProgramsComponentGetsReadyWithTheModemsIdentity) {
    for (const bool quick : {true, false}) {
        SCOPED_TRACE(quick ? "short time-outs" : "defaults");
        sim::DeviceSimulator sim(std::make_unique<sim::GsmModemPersona>());
        sim.Start();
        sim::SimLink link(sim.SlavePath());
        ASSERT_TRUE(link.Open());
        VOrvModem modem;
        modem.Name = "OrvModem";
        modem.SetDistributor(&link.root);
        SetUpProgramModem(modem);
        modem.Identity().Enabled = true;
        if (quick) {
            auto& t = modem.Timeouts();
            t.AfterBoot = 200;
            t.AfterPlus3 = 300;
            t.AfterResponse = 20;
            t.SetAfterCommand(300);
        }
        std::vector<std::string> hints;
        modem.ChangedReadyToGoHint = [&](const void*, const std::string& hint) {
            if (hints.empty() || hints.back() != hint) hints.push_back(hint);
        };
        modem.SetActivity(VOrvDECTModemActivity_Active);
        modem.Restart();
        ASSERT_TRUE(link.RunUntil([&] { return modem.IsReadyToGo(); }, 20s));
        // The presence test holds back until the modem answers, the SIM until
        // it is asked; the mode is known before the presence test is ready,
        // so "Data mode" is not shown on the way.
        for (const std::string& hint : {ModemTextDefault("HintAT"), std::string("AT+CPIN")})
            EXPECT_NE(std::find(hints.begin(), hints.end(), hint), hints.end()) << hint;
        for (const auto& hint : hints)
            EXPECT_TRUE(hint.empty() || hint == ModemTextDefault("HintAT") || hint == "AT+CPIN" || hint == ModemTextDefault("HintNetwork") ||
                        hint == ModemTextDefault("HintIdentity") || hint == ModemTextDefault("HintOperation") || hint == ModemTextDefault("HintCalls") || hint == ModemTextDefault("HintSMSs"))
                << hint;
        EXPECT_EQ(hints.back(), "");
        for (const auto& h : modem.Handlers()) EXPECT_TRUE(h->IsReadyToGo());
        const auto& id = modem.Identity();
        EXPECT_EQ(id.Manufacturer(), "NOKIA");
        EXPECT_EQ(id.Model(), "30");
        EXPECT_EQ(id.IMEI(), "490154203237518");
        EXPECT_EQ(id.ICCID(), "8942001234567890123");
        EXPECT_EQ(modem.CommandCPIN().State(), vsmpCPINStateReady);
        EXPECT_EQ(modem.Operation().CFUN(), vsmpOperation_CFUNStateOn);
        modem.SetDistributor(nullptr);
    }
}

}  // namespace
}  // namespace qv
