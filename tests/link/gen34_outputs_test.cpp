// Switching a device's outputs from its monitoring items, on the fake clock
// with the simulated device. A generation-4 device is polled in one cycle a
// connection; a change or a pulse asked after it makes the next cycle, which
// sends the request and brings its outcome back (a pulse is followed to its
// end), and nothing polls again after. Whatever happens to the reply (lost,
// late, doubled, refused, never coming), the cycle ends within its bound and
// every request the device gets is the one asked for. A refused output is
// not asked again in either generation.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "link/qv_monitoring.h"
#include "tests/link/gen34_line.h"

namespace qv {
namespace {

using sim::Fault;
using test::CountFrames;
using test::FramesOf;
using test::Gen4Line;

constexpr std::uint8_t kPollValues = 0x0A, kSetOutputs = 0x0B;

// SetOutputs from poll slot 0 (tag 0x60), group 0: output 3 on (request
// byte 01), and a pulse on output 5 while it is off (request byte 02). Each
// parameter byte is two digits, the low one first; the checksum is 1 plus
// every byte before it, modulo 256.
//   0B | 60 -> "06" | 00 -> "00" | 03 -> "30" | 01 -> "10" | 1+0B+30+36+30+30+33+30+31+30 = 0x196 -> 96 | CR
const std::string kOutput3On = "\x0B" "06003010" "\x96\r";
//   0B | "06" | "00" | 05 -> "50" | 02 -> "20" | 1+0B+30+36+30+30+35+30+32+30 = 0x199 -> 99 | CR
const std::string kOutput5Pulse = "\x0B" "06005020" "\x99\r";
// The device's reply to the first: 8B, tag, group, index.
//   8B | "06" | "00" | "30" | 1+8B+30+36+30+30+33+30 = 0x1B5 -> B5 | CR
const std::string kOutput3Confirmed = "\x8B" "060030" "\xB5\r";

// Eleven inputs (group 1) and eight outputs (group 0), all off, as the
// built-in information block describes them.
template <class Options>
Options Monitored(Options options) {
    const auto block = BuiltInMonInfoBlock();
    options.mon_info.assign(block.begin(), block.end());
    for (int i = 0; i < 11; ++i) options.values[{1, i}] = {0};
    for (int i = 0; i < 8; ++i) options.values[{0, i}] = {0};
    return options;
}

TQV6v3_Monitoring* Item(TQVGen34Component& comp, std::uint8_t group, std::int32_t index) {
    for (auto& item : comp.MonitoringItems) {
        auto* m = static_cast<TQV6v3_Monitoring*>(item.get());
        if (m->Group == group && m->Index == index && m->Value) return m;
    }
    return nullptr;
}

TQvUniversal_Monitoring_DOut* Output(TQVGen34Component& comp, std::int32_t index) {
    TQV6v3_Monitoring* item = Item(comp, 0, index);
    return item ? dynamic_cast<TQvUniversal_Monitoring_DOut*>(item->Value.get()) : nullptr;
}

std::string Text(TQVGen34Component& comp, std::uint8_t group, std::int32_t index) {
    std::string text;
    if (TQV6v3_Monitoring* item = Item(comp, group, index)) item->Value->GetText(text);
    return text;
}

// Connected to a monitored generation-4 device, with the connection's
// monitoring cycle done: every output polled.
bool ConnectAndPoll(Gen4Line& line) {
    line.comp.StartMonitoring();
    return line.script.RunUntil(
        [&] {
            if (line.State() != TQV7v4State::Connected || line.comp.MonitoringItems.empty()) return false;
            for (int i = 0; i < 8; ++i)
                if (!Item(line.comp, 0, i) || Item(line.comp, 0, i)->UpdatedAt == 0) return false;
            return true;
        },
        10000);
}

// After a cycle has ended the device hears nothing but the keep-alive.
void ExpectNoMorePolls(Gen4Line& line) {
    line.device.ClearTraffic();
    line.script.Run(3000);
    EXPECT_EQ(CountFrames(line.device.BytesToDevice(), kPollValues), 0);
    EXPECT_EQ(CountFrames(line.device.BytesToDevice(), kSetOutputs), 0);
}

TEST(Gen4Outputs, AChangeAndAPulseAfterTheConnectionsCycleReachTheDeviceAndComeBack) {
    Gen4Line line(Monitored(sim::Gen4DeviceOptions{}));
    ASSERT_TRUE(ConnectAndPoll(line));
    ExpectNoMorePolls(line);

    // The change goes out at the next tick, ahead of the cycle's polls.
    line.device.ClearTraffic();
    const std::uint32_t askedAt = line.script.clock.Ticks();
    Output(line.comp, 3)->RequestState(true);
    ASSERT_TRUE(line.script.RunUntil([&] { return Text(line.comp, 0, 3) == "1"; }, 2000));
    const std::string sent = line.device.BytesToDevice();
    EXPECT_EQ(sent.substr(0, kOutput3On.size()), kOutput3On);
    EXPECT_EQ(CountFrames(sent, kSetOutputs), 1);
    EXPECT_LE(line.device.Traffic().front().ms - askedAt, 2.0 * test::ScriptRig<TQV7v4>::kTickMs);
    EXPECT_NE(line.device.BytesFromDevice().find(kOutput3Confirmed), std::string::npos);
    EXPECT_EQ(line.Persona().OutputSets(), (std::vector<sim::OutputSet>{{0, 3, {0x01}}}));
    // The cycle polled every item again.
    ASSERT_TRUE(line.script.RunUntil([&] { return line.State() == TQV7v4State::Connected; }, 2000));
    EXPECT_GE(CountFrames(line.device.BytesToDevice(), kPollValues), 5);
    ExpectNoMorePolls(line);

    // A pulse shows while it runs and is followed to its end.
    line.device.ClearTraffic();
    Output(line.comp, 5)->RequestImpulse();
    ASSERT_TRUE(line.script.RunUntil([&] { return Text(line.comp, 0, 5) == "P"; }, 2000));
    EXPECT_EQ(FramesOf(line.device.BytesToDevice(), kSetOutputs), std::vector<std::string>{kOutput5Pulse});
    ASSERT_TRUE(line.script.RunUntil([&] { return Text(line.comp, 0, 5) == "0"; }, 1500));
    ASSERT_TRUE(line.script.RunUntil([&] { return line.State() == TQV7v4State::Connected; }, 2000));
    ExpectNoMorePolls(line);
    EXPECT_EQ(Text(line.comp, 0, 3), "1");
    EXPECT_EQ(line.questions, 1);
    EXPECT_TRUE(line.errors.empty());
}

// Output 3 switched on; the reply to the request meets a fault.
TEST(Gen4Outputs, LostLateDoubledRefusedOrMissingRepliesEndTheCycleWithinItsBound) {
    struct Case {
        const char* what;
        Fault fault;         // on the replies to SetOutputs; nth 0: none
        bool refused;        // the device refuses every output
        bool doubled;        // the reply comes twice
        int minSent, maxSent;  // requests the device hears
        const char* text;    // the output's text after the cycle
        std::uint32_t bound;  // the cycle ends within this of the request
    };
    const Fault none{Fault::Kind::Drop, 0};
    const Case cases[] = {
        {"answered", none, false, false, 1, 1, "1", 1000},
        {"the reply lost", {Fault::Kind::Drop, 1, kSetOutputs}, false, false, 2, 2, "1", 1500},
        {"the reply 700 ms late", {Fault::Kind::Delay, 1, kSetOutputs, 700}, false, false, 2, 2, "1", 1500},
        {"the reply 2500 ms late", {Fault::Kind::Delay, 1, kSetOutputs, 2500}, false, false, 5, 6, "1", 3500},
        {"the reply doubled", none, false, true, 1, 1, "1", 1000},
        // The device switches but every reply is lost: the cycle ends once
        // the device has been silent for the cycle's time-out.
        {"no reply ever", {Fault::Kind::Drop, 1, kSetOutputs, 0, 1}, false, false, 2, 20, "1", 7000},
        {"refused", none, true, false, 1, 1, "0", 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sim::Gen4DeviceOptions options = Monitored(sim::Gen4DeviceOptions{});
        if (c.refused) options.output_refusal = {0x06};
        Gen4Line line(options);
        if (c.fault.nth > 0) line.device.AddFault(c.fault);
        ASSERT_TRUE(ConnectAndPoll(line));
        line.device.ClearTraffic();
        const std::uint32_t askedAt = line.script.clock.Ticks();
        Output(line.comp, 3)->RequestState(true);
        if (c.doubled) {
            ASSERT_TRUE(line.script.RunUntil(
                [&] { return line.device.BytesFromDevice().find(kOutput3Confirmed) != std::string::npos; }, 1000));
            line.script.Deliver(kOutput3Confirmed);
        }
        ASSERT_TRUE(line.script.RunUntil([&] { return CountFrames(line.device.BytesToDevice(), kPollValues) > 0; },
                                         1000));
        ASSERT_TRUE(line.script.RunUntil([&] { return line.State() == TQV7v4State::Connected; }, c.bound));
        EXPECT_LE(line.script.clock.Ticks() - askedAt, c.bound);
        const std::vector<std::string> sent = FramesOf(line.device.BytesToDevice(), kSetOutputs);
        EXPECT_GE(static_cast<int>(sent.size()), c.minSent);
        EXPECT_LE(static_cast<int>(sent.size()), c.maxSent);
        for (const std::string& frame : sent) EXPECT_EQ(frame, kOutput3On);
        EXPECT_EQ(Text(line.comp, 0, 3), c.text);
        EXPECT_FALSE(Output(line.comp, 3)->HasRequest());
        ExpectNoMorePolls(line);
        EXPECT_EQ(line.comp.GetConnState(), TConnState::Connected);
        EXPECT_TRUE(line.errors.empty());
    }
}

// Where a request can reach the device: connected and monitoring, also
// while a job runs (it goes out after the job); never on the items of a
// connection that has ended, which the next connection replaces.
TEST(Gen4Outputs, ARequestWaitsForARunningReadAndIsRefusedWithoutAConnection) {
    Gen4Line line(Monitored(sim::Gen4DeviceOptions{}));
    ASSERT_TRUE(ConnectAndPoll(line));
    TQV7v4& comp = line.comp;
    EXPECT_EQ(comp.OutputAccess(), TQvOutputAccess::Ready);
    comp.SetWantMonitoring(false);
    EXPECT_EQ(comp.OutputAccess(), TQvOutputAccess::NotMonitored);
    comp.SetWantMonitoring(true);

    line.device.ClearTraffic();
    line.image.ExpectRead(sim::kMemorySize);
    comp.SetLengthReading(sim::kMemorySize);
    comp.ReadEEPROM();
    ASSERT_TRUE(line.script.RunUntil([&] { return line.State() == TQV7v4State::ReadBlocks; }, 1000));
    EXPECT_EQ(comp.OutputAccess(), TQvOutputAccess::Ready);
    Output(comp, 3)->RequestState(true);
    ASSERT_TRUE(line.script.RunUntil([&] { return Text(comp, 0, 3) == "1"; }, 10000));
    EXPECT_EQ(line.reads, (std::vector{TScriptState::Started, TScriptState::Finished, TScriptState::Idle}));
    // The request went out once the read had ended with its sum.
    int set = -1, sum = -1, n = 0;
    for (const sim::TrafficRecord& r : line.device.Traffic()) {
        if (r.direction != sim::Direction::ToDevice || r.bytes.empty()) continue;
        if (r.bytes == kOutput3On && set < 0) set = n;
        if (r.bytes[0] == '\x08') sum = n;
        ++n;
    }
    EXPECT_GT(sum, 0);
    EXPECT_GT(set, sum);

    comp.StopRequests(true);
    ASSERT_TRUE(line.script.RunUntil([&] { return comp.GetConnState() == TConnState::Idle; }, 1000));
    ASSERT_NE(Output(comp, 3), nullptr) << "the window still shows the items";
    EXPECT_EQ(comp.OutputAccess(), TQvOutputAccess::NotConnected);
    comp.StartMonitoring();
    ASSERT_TRUE(line.script.RunUntil([&] { return line.State() == TQV7v4State::AwaitChallenge; }, 1000));
    EXPECT_EQ(comp.OutputAccess(), TQvOutputAccess::NotConnected);
}

// A pulse that never ends at a device that falls silent: the cycles that
// follow it are one wait on the device, which ends as a dead device's.
TEST(Gen4Outputs, APulseFollowedOnADeviceThatFallsSilentEndsInAReportedFailure) {
    sim::Gen4DeviceOptions options = Monitored(sim::Gen4DeviceOptions{});
    options.pulse_ms = 1e9;
    Gen4Line line(options);
    ASSERT_TRUE(ConnectAndPoll(line));
    Output(line.comp, 5)->RequestImpulse();
    ASSERT_TRUE(line.script.RunUntil([&] { return Text(line.comp, 0, 5) == "P"; }, 2000));
    line.script.Run(2000);
    line.device.SetSilent(true);
    const std::uint32_t silentAt = line.script.clock.Ticks();
    ASSERT_TRUE(line.script.RunUntil([&] { return !line.errors.empty(); }, 40000));
    EXPECT_LE(line.script.clock.Ticks() - silentAt, 6 * 5000u + 100);
    EXPECT_EQ(line.errors.back(), (std::pair<int, std::string>{kSeverityError, "QVuni_DeviceDead"}));
    EXPECT_EQ(line.comp.GetConnState(), TConnState::Idle);
    EXPECT_FALSE(line.comp.AnyRequest());
}

// Generation 3 polls on: a refused output is asked once, not in every
// cycle after.
TEST(Gen3Outputs, ARefusedOutputIsNotAskedAgain) {
    sim::Gen3DeviceOptions options = Monitored(sim::Gen3DeviceOptions{});
    options.output_refusal = {0x06};
    test::Gen3Line line(options);
    line.comp.StartMonitoring();
    ASSERT_TRUE(line.script.RunUntil(
        [&] { return Output(line.comp, 3) && Item(line.comp, 0, 3)->UpdatedAt != 0; }, 10000));
    Output(line.comp, 3)->RequestState(true);
    line.script.Run(5000);
    EXPECT_EQ(CountFrames(line.device.BytesToDevice(), kSetOutputs), 1);
    EXPECT_GT(CountFrames(line.device.BytesToDevice(), kPollValues), 20) << "it polls on";
    EXPECT_EQ(Text(line.comp, 0, 3), "0");
    EXPECT_FALSE(Output(line.comp, 3)->HasRequest());
}

}  // namespace
}  // namespace qv
