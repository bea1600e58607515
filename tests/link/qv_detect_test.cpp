// The detection over a real port and tree, against simulated devices behind
// a pseudo-terminal. Each kind of device and modem is recognised in the
// scripted tests.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "link/qv_detect.h"
#include "platform/clock.h"
#include "tests/sim/device_simulator.h"
#include "tests/sim/fake_controller.h"
#include "tests/sim/sim_frame.h"
#include "tests/sim/sim_gen2.h"
#include "tests/sim/sim_gen34.h"
#include "tests/sim/sim_link.h"

namespace qv {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;
using sim::DeviceSimulator;

// A detection component under the tree of a link, released at the end.
struct Detection {
    explicit Detection(sim::SimLink& link) : component(MakeComponent<TQvDetect>()) {
        component->SetDistributor(&link.root);
        controller.Attach(*component);
    }
    TQvDetect& operator*() { return static_cast<TQvDetect&>(*component); }
    TQvDetect* operator->() { return static_cast<TQvDetect*>(component.get()); }

    TQVUniversalPtr component;
    sim::FakeController controller;
};

TEST(Detection, OverAModemAsksOnlyForTheGeneration) {
    sim::Gen3Options options;
    options.status_interval_ms = 0;
    DeviceSimulator device(std::make_unique<sim::Gen3Persona>(options));
    device.Start();
    sim::SimLink link(device.SlavePath());
    Detection detect(link);
    detect->SetActivity(qvuniOverModem);
    detect->ReadEEPROM();
    ASSERT_TRUE(link.RunUntil([&] { return detect->GetConnState() == TConnState::Connected; }, 30s));
    EXPECT_EQ(detect->GetDetectResult(), 3);
    link.RunFor(50ms);
    // Neither probes for other kinds nor EndExchange.
    EXPECT_EQ(sim::Printable(device.BytesToDevice()), sim::Printable("\r\x07\x08\r"s));
}

TEST(Detection, SilentLineGivesTenTimedAttemptsThenIdle) {
    DeviceSimulator device(std::make_unique<sim::Gen2Persona>());
    device.SetSilent(true);
    device.Start();
    FakeClock clock(1000);
    ScopedClock useClock(clock);
    sim::SimLink link(device.SlavePath());
    link.UseFakeClock(&clock);
    Detection detect(link);
    // Each piece the engine sends, with the tick it went out on.
    std::vector<std::pair<std::uint32_t, std::string>> sends;
    link.root.OnComSendTransfer = [&](VOrvGeneralDistributor*, std::uint32_t time, std::string_view data,
                                      VOrvGeneralDistributor*, bool) { sends.emplace_back(time, data); };
    detect->StartMonitoring();
    ASSERT_TRUE(link.RunUntil(
        [&] { return detect.controller.connStates.size() >= 3; }, 20s));
    EXPECT_EQ(detect.controller.connStates,
              (std::vector<TConnState>{TConnState::Connecting, TConnState::Resetting, TConnState::Idle}));
    EXPECT_EQ(detect->GetDetectResult(), 0);

    // One attempt: line clear and Hello, then "AT" after more than 100 ms,
    // GetParameters 100 ms later, GetProtocol 100 ms after that; the next
    // attempt follows more than 500 ms after GetParameters.
    ASSERT_FALSE(sends.empty());
    const std::uint32_t t0 = sends.front().first;
    const std::vector<std::pair<std::uint32_t, std::string>> attempt = {
        {0, "\r"}, {0, "\x01\x02\r"s}, {110, "AT\r"}, {220, "\x03\x04\r"s}, {330, "\x07\x08\r"s}};
    ASSERT_EQ(sends.size(), 10 * attempt.size());
    for (std::size_t i = 0; i < sends.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& [offset, bytes] = attempt[i % attempt.size()];
        EXPECT_EQ(sends[i].first - t0, 740 * (i / attempt.size()) + offset);
        EXPECT_EQ(sim::Printable(sends[i].second), sim::Printable(bytes));
    }

    // With the request still set, a fresh detection starts.
    ASSERT_TRUE(link.RunUntil([&] { return detect.controller.connStates.size() >= 4; }, 30s));
    EXPECT_EQ(detect.controller.connStates.back(), TConnState::Connecting);
    detect->StopRequests(true);
    EXPECT_EQ(detect->GetConnState(), TConnState::Idle);
}

}  // namespace
}  // namespace qv
