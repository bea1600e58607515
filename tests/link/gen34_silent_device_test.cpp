// Devices of generations 3 and 4 that fall silent while the engine waits on
// them: while it connects, mid-read, mid-write and while it fetches the
// monitoring information, on a direct link and over a modem. Whatever the
// engine waits for, it ends in a reported failure within the dead-device
// bound (six idle time-outs without a frame from the device), and nothing
// wrong reaches the image or the device's memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "link/qv_monitoring.h"
#include "tests/link/gen34_line.h"

namespace qv {
namespace {

using sim::Fault;

enum class Job { Read, Write, Monitor };

struct SilentCase {
    const char* what;
    bool overModem;
    Job job;
    Fault silence;  // the reply from which on the device sends nothing
    std::vector<TScriptState> transfer;  // the notes of the job's transfer
    const char* error;  // the first error reported
};

constexpr std::uint8_t kGetVersion = 0x02, kGetParameters = 0x03, kWriteBlock = 0x04, kReadBlock = 0x05,
                       kBeginMode = 0x0E;
const std::vector<TScriptState> kFailed = {TScriptState::Started, TScriptState::Failed, TScriptState::Idle};

Fault SilentFrom(int nth, std::uint8_t command) { return {Fault::Kind::GoSilent, nth, command}; }

template <class Line, class Options>
void RunSilent(const SilentCase& c, Options options) {
    SCOPED_TRACE(c.what);
    if (c.overModem) options.status_interval_ms = 0;
    if (c.job == Job::Monitor) {
        const auto block = BuiltInMonInfoBlock();
        options.mon_info.assign(block.begin(), block.end());
    }
    Line line(options);
    auto& comp = line.comp;
    // The clock has run for long before the component first waits on a device.
    line.script.clock.Advance(100000);
    const sim::Memory before = sim::RandomMemory(1), image = sim::RandomMemory(2);
    line.device.memory() = before;
    line.device.AddFault(c.silence);
    if (c.overModem) comp.SetActivity(qvuniOverModem);
    std::vector<TConnState> states;
    comp.OnConnStateChanged = [&](TQVUniversal*, TConnState s) { states.push_back(s); };
    std::uint32_t failedAt = 0, deadAt = 0;
    comp.OnError = [&, report = comp.OnError](TQVUniversal* sender, int& severity, const std::string& key) {
        if (line.errors.empty()) failedAt = line.script.clock.Ticks();
        if (key == "QVuni_DeviceDead") deadAt = line.script.clock.Ticks();
        report(sender, severity, key);
    };

    switch (c.job) {
        case Job::Read:
            line.image.ExpectRead(sim::kMemorySize);
            comp.SetLengthReading(sim::kMemorySize);
            comp.ReadEEPROM();
            break;
        case Job::Write:
            line.image.ExpectWrite(image, sim::kMemorySize);
            comp.SetLengthWriting(sim::kMemorySize);
            comp.WriteEEPROM();
            break;
        case Job::Monitor:
            comp.StartMonitoring();
            break;
    }
    ASSERT_TRUE(line.script.RunUntil([&] { return !line.errors.empty(); }, 120000));

    // Counted from the device's last byte: the tick that finds the silence
    // too long, and one more where the idle state reports it.
    const std::uint32_t deadAfter = 6 * (c.overModem ? 7000 : 5000);
    const std::uint32_t bound = deadAfter + 2 * test::ScriptRig<TQV6v3>::kTickMs;
    const auto& traffic = line.device.Traffic();
    const auto last = std::find_if(traffic.rbegin(), traffic.rend(), [](const sim::TrafficRecord& r) {
        return r.direction == sim::Direction::FromDevice;
    });
    ASSERT_NE(last, traffic.rend());
    const auto lastHeard = static_cast<std::uint32_t>(last->ms);
    EXPECT_LE(failedAt - lastHeard, bound);
    EXPECT_EQ(line.errors.front(), (std::pair<int, std::string>{kSeverityError, c.error}));

    // Whatever failed first, the engine rests at last with every request
    // withdrawn, not one attempt after another: the device is dead, and no
    // sooner than the rule says.
    ASSERT_TRUE(line.script.RunUntil(
        [&] { return !comp.AnyRequest() && comp.GetConnState() == TConnState::Idle; }, bound + 1000));
    EXPECT_EQ(line.errors.back(), (std::pair<int, std::string>{kSeverityError, "QVuni_DeviceDead"}));
    EXPECT_GT(deadAt - lastHeard, deadAfter);
    EXPECT_LE(deadAt - lastHeard, bound);
    EXPECT_NE(std::find(states.begin(), states.end(), TConnState::Idle), states.end());
    const std::size_t settled = traffic.size();
    line.script.Run(bound);
    EXPECT_EQ(comp.GetConnState(), TConnState::Idle);
    EXPECT_EQ(traffic.size(), settled) << "the engine asked again after giving up";

    EXPECT_EQ(c.job == Job::Write ? line.writes : line.reads, c.transfer);
    for (std::size_t a = 0; a < sim::kMemorySize; ++a) {
        if (line.image.reads[a] > 0) {
            ASSERT_EQ(line.image.mirror[a], before[a]) << a;
        }
        const std::uint8_t held = line.device.memory()[a];
        ASSERT_TRUE(held == before[a] || (c.job == Job::Write && held == image[a])) << a;
    }
    EXPECT_EQ(line.Persona().BadGuards(), 0);
}

TEST(Gen3SilentDevice, EveryWaitEndsInAReportedFailureWithinSixIdleTimeOuts) {
    const SilentCase cases[] = {
        {"asked for its version", false, Job::Read, SilentFrom(1, kGetVersion), {}, "QVuni_DeviceDead"},
        {"asked for its parameters", false, Job::Read, SilentFrom(1, kGetParameters), {}, "QVuni_DeviceDead"},
        {"asked for the read mode", false, Job::Read, SilentFrom(1, kBeginMode), kFailed, "QVuni_DeviceDead"},
        {"mid-read", false, Job::Read, SilentFrom(10, kReadBlock), kFailed, "QVuni_DeviceDead"},
        {"mid-write, in the second segment", false, Job::Write, SilentFrom(20, kWriteBlock), kFailed,
         "QVuni_DeviceDead"},
        {"fetching the monitoring information", false, Job::Monitor, SilentFrom(2, kReadBlock), {},
         "QVuni_DeviceDead"},
        {"asked for its version over a modem", true, Job::Read, SilentFrom(1, kGetVersion), {}, "QVuni_NoVersion"},
        {"mid-read over a modem", true, Job::Read, SilentFrom(10, kReadBlock), kFailed, "QVuni_DeviceDead"},
        {"mid-write over a modem", true, Job::Write, SilentFrom(20, kWriteBlock), kFailed, "QVuni_DeviceDead"},
    };
    for (const auto& c : cases) RunSilent<test::Gen3Line>(c, sim::Gen3DeviceOptions{});
}

TEST(Gen4SilentDevice, EveryWaitEndsInAReportedFailureWithinSixIdleTimeOuts) {
    const SilentCase cases[] = {
        // A missing reply while connecting fails the attempt first.
        {"asked for its version", false, Job::Read, SilentFrom(1, kGetVersion), {}, "QVuni_NoVersion"},
        {"mid-read", false, Job::Read, SilentFrom(10, kReadBlock), kFailed, "QVuni_DeviceDead"},
        {"mid-write, in the second segment", false, Job::Write, SilentFrom(60, kWriteBlock), kFailed,
         "QVuni_DeviceDead"},
        {"fetching the monitoring information", false, Job::Monitor, SilentFrom(2, kReadBlock), {},
         "QVuni_DeviceDead"},
        {"mid-read over a modem", true, Job::Read, SilentFrom(10, kReadBlock), kFailed, "QVuni_DeviceDead"},
    };
    for (const auto& c : cases) RunSilent<test::Gen4Line>(c, sim::Gen4DeviceOptions{});
}

}  // namespace
}  // namespace qv
