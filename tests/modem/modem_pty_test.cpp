// The engine on a real serial port: the simulator's GSM modem on a
// pseudo-terminal, the port's threads, the tree ticked every 10 ms.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "modem/dect_modem.h"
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
    ASSERT_TRUE(link.RunUntil([&] { return !b.completed.empty(); }, 5s));
    ASSERT_EQ(a.completed.size(), 1u);
    EXPECT_EQ(a.completed[0].result, VOrvDECTModemResult::OK);
    EXPECT_EQ(b.completed[0].result, VOrvDECTModemResult::OK);
    EXPECT_EQ(modem.InFlight(), "");
    const auto lines = sim.WithPersona<sim::GsmModemPersona>([](sim::GsmModemPersona& m) { return m.CommandLines(); });
    EXPECT_EQ(lines, (std::vector<std::string>{"AT+CSQ;+CREG?\r"}));
    EXPECT_EQ(shown, "AT+CSQ;+CREG?\rAT+CSQ;+CREG?\r\r\n+CSQ: 20,0\r\n\r\n+CREG: 0,1\r\n\r\nOK\r\n");
    modem.SetDistributor(nullptr);
}

}  // namespace
}  // namespace qv
