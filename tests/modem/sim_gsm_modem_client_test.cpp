// The simulator's GSM modem against an independent AT client: the Perl
// modules Device::Gsm and Device::Modem drive it over its pseudo-terminal as
// they drive a real modem.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/hex_text.h"
#include "tests/sim/device_simulator.h"
#include "tests/sim/sim_frame.h"
#include "tests/sim/sim_gsm_modem.h"
#include "tests/test_util.h"

namespace qv::sim {
namespace {

using namespace std::string_literals;

// The client's output split into lines, its exit status (-1 until RunTool sets it) and the text of
// its log file.
struct ClientRun {
    std::vector<std::string> lines;
    int status = -1;
    std::string log;
};

// Runs the client script on the simulator's port; its answers line by line.
ClientRun RunClient(DeviceSimulator& sim, const std::string& scenario) {
    test::TempDir dir;
    const std::string log = (dir / "client.log").string();
    ClientRun run;
    const std::string out = test::RunTool("timeout 60 /usr/bin/perl " QV_TEST_DATA_DIR "/modem/gsm_client.pl " +
                                              sim.SlavePath() + " " + log + " " + scenario + " 2>&1",
                                          &run.status);
    // Splits on '\n'. A trailing newline adds no empty line, and a last line without one is kept,
    // so "a\nb" and "a\nb\n" both give {"a", "b"}.
    for (std::size_t at = 0; at < out.size();) {
        const std::size_t end = out.find('\n', at);
        run.lines.push_back(out.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at = end == std::string::npos ? out.size() : end + 1;
    }
    run.log = test::ReadFile(log);
    return run;
}

// The expected lines are what the script prints for each step. The frame line is the hex of the
// frame the persona sends for that payload during the data call.
TEST(GsmModemSimClient, ASessionOfConnectQueriesADataCallAndHangUp) {
    const GsmModemOptions options = WithGen3Device();
    DeviceSimulator sim(std::make_unique<GsmModemPersona>(options));
    sim.Start();
    const ClientRun run = RunClient(sim, "session");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.lines, (std::vector<std::string>{
                             "connect ok",
                             "register 1",
                             "manufacturer NOKIA",
                             "model 30",
                             "signal -73",
                             "network QV Net",
                             "dial 1 CONNECT 9600",
                             "frame " + BinToHex(MakeFrame("\x87" "30"s)),
                             "early escape ",
                             "escape OK",
                             "calls +CLCC: 1,0,0,1,0,\"123\",129\\r\\n\\r\\nOK",
                             "hangup OK",
                             "calls OK",
                         }))
        << run.log;
    // The persona's received lines are read through WithPersona, and the lambda's result comes
    // back as a copy of the lines.
    const auto lines = sim.WithPersona<GsmModemPersona>([](GsmModemPersona& m) { return m.CommandLines(); });
    // The client's init string follows its "+++", which a modem in command
    // mode takes for leading bytes.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "+++AT S7=45 S0=0 L1 V1 X4 &c1 E1 Q0\r");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "ATDT123\r"), lines.end());
    // The early "+++" reached the device as data; the escape did not.
    const std::string toDevice = sim.WithPersona<GsmModemPersona>([](GsmModemPersona& m) {
        std::string bytes;
        for (const auto& e : m.Log())
            if (e.kind == GsmLogEntry::Kind::ToDevice) bytes += e.text;
        return bytes;
    });
    // The bytes the device received during the data call end with the early "+++" as plain data.
    EXPECT_EQ(toDevice, "\x07\x08\r+++"s);
}

// Each dial fault set in the persona reaches the client as a failed dial with that modem result. A
// fresh simulator for each case keeps one fault from leaking into the next.
TEST(GsmModemSimClient, TheClientSeesEachDialFault) {
    struct Case {
        DialFault fault;
        std::string line;
    };
    const std::vector<Case> cases = {
        {DialFault::Busy, "dial 0 BUSY"},
        {DialFault::NoCarrier, "dial 0 NO CARRIER"},
        {DialFault::NoAnswer, "dial 0 NO ANSWER"},
        {DialFault::Error, "dial 0 ERROR"},
        {DialFault::CmeError, "dial 0 +CME ERROR: 30"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        GsmModemOptions options;
        options.dialFault = c.fault;
        DeviceSimulator sim(std::make_unique<GsmModemPersona>(options));
        sim.Start();
        const ClientRun run = RunClient(sim, "dial");
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.lines, (std::vector<std::string>{"connect ok", c.line})) << run.log;
    }
}

}  // namespace
}  // namespace qv::sim
