// The generation-2 engine over a real port and tree, against a simulated
// device behind a pseudo-terminal, with a fake controller over a real
// configuration image: a read after the detection and a write, end to end.
// The faults are the scripted tests', but for one late reply each way.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "link/qv6v2.h"
#include "link/qv_detect.h"
#include "tests/sim/device_simulator.h"
#include "tests/sim/fake_controller.h"
#include "tests/sim/sim_gen2.h"
#include "tests/sim/sim_link.h"

namespace qv {
namespace {

using namespace std::chrono_literals;
using sim::DeviceSimulator;
using sim::Fault;
using sim::Gen2Persona;
using sim::Memory;

bool Ended(const std::vector<TScriptState>& states) {
    return !states.empty() && states.back() == TScriptState::Idle;
}

// A generation-2 device on a line, with the engine under the line's tree.
class Gen2Line {
public:
    explicit Gen2Line(bool readCheck = false, unsigned seed = 1)
        : device(std::make_unique<Gen2Persona>()), memory(sim::RandomMemory(seed)), controller(readCheck) {
        device.SetMemory(memory);
        device.Start();
        link = std::make_unique<sim::SimLink>(device.SlavePath());
        EXPECT_TRUE(link->Open()) << link->port.LastError();
    }
    ~Gen2Line() {
        component.reset();
        link.reset();
        device.Stop();
    }

    // The component of generation 2, as the controller creates it.
    TQV6v2& Engine(const TQVUniversal* previous = nullptr) {
        component = MakeComponent<TQV6v2>();
        auto& gen2 = static_cast<TQV6v2&>(*component);
        gen2.Assign(previous);
        gen2.SetDistributor(&link->root);
        controller.Attach(gen2);
        gen2.OnShowFailure = [this](TQV6v2*, const std::string& caption, const std::string& text) {
            failures.push_back(caption + ": " + text);
        };
        return gen2;
    }
    TQV6v2& gen2() { return static_cast<TQV6v2&>(*component); }

    // Runs until the transfer has ended and the engine is idle again (the
    // device reset after the connection).
    bool RunTransfer(const std::vector<TScriptState>& states, std::chrono::milliseconds limit = 10s) {
        return link->RunUntil([&] { return Ended(states) && gen2().GetConnState() == TConnState::Idle; }, limit);
    }
    std::vector<int> Blocks(std::uint8_t command) {
        return device.WithPersona<Gen2Persona>([&](Gen2Persona& p) { return p.BlockAddresses(command); });
    }

    DeviceSimulator device;
    Memory memory;
    std::unique_ptr<sim::SimLink> link;
    TQVUniversalPtr component;
    sim::FakeController controller;
    std::vector<std::string> failures;
};

std::vector<int> Every8(int count) {
    std::vector<int> out;
    for (int a = 0; a < count; a += 8) out.push_back(a);
    return out;
}

TEST(Gen2Engine, DetectionHandsOverAndTheWholeMemoryIsRead) {
    for (const bool readCheck : {false, true}) {
        SCOPED_TRACE(readCheck ? "read check" : "single read");
        Gen2Line line(readCheck);
        // The detection first, as the controller runs it.
        TQVUniversalPtr detect = MakeComponent<TQvDetect>();
        detect->SetDistributor(&line.link->root);
        detect->ReadEEPROM();
        ASSERT_TRUE(line.link->RunUntil([&] { return detect->GetConnState() == TConnState::Connected; }, 5s));
        ASSERT_EQ(static_cast<TQvDetect&>(*detect).GetDetectResult(), 2);
        TQV6v2& gen2 = line.Engine(detect.get());
        detect.reset();
        gen2.SetLengthReading(2048);

        ASSERT_TRUE(line.RunTransfer(line.controller.readStates, 30s));
        EXPECT_EQ(line.controller.readStates,
                  (std::vector<TScriptState>{TScriptState::Started, TScriptState::Finished, TScriptState::Idle}));
        EXPECT_EQ(line.controller.connectNotes,
                  (std::vector<TConnState>{TConnState::Connecting, TConnState::Connected}));
        EXPECT_EQ(line.controller.deviceId, 0xA0D302u);
        EXPECT_EQ(line.controller.deviceVersion, 0x0201);
        EXPECT_EQ(line.controller.UnconfirmedCount(), 0);
        EXPECT_TRUE(line.controller.ConfirmedMirror() == line.memory);
        EXPECT_EQ(gen2.GetProgressPercent(), 100);
        EXPECT_TRUE(line.controller.strayAddresses.empty());
        EXPECT_TRUE(line.failures.empty());

        // Each block once, or twice in a row with the read check, and the
        // last block once more before the proof.
        std::vector<int> expected;
        for (int a : Every8(2048)) expected.insert(expected.end(), readCheck ? 2 : 1, a);
        expected.push_back(2040);
        EXPECT_EQ(line.Blocks(Gen2Persona::kReadBlock8), expected);
        EXPECT_TRUE(line.Blocks(Gen2Persona::kWriteBlock8).empty());
        // The connection ends with the device reset.
        const auto requests = line.device.WithPersona<Gen2Persona>([](Gen2Persona& p) { return p.Requests(); });
        ASSERT_FALSE(requests.empty());
        EXPECT_EQ(requests.back().command, Gen2Persona::kReset);
        EXPECT_EQ(gen2.GetLengthReading(), 0);
    }
}

TEST(Gen2Engine, WriteSendsOnlyTheBlocksThatChanged) {
    for (const bool readCheck : {false, true}) {
        SCOPED_TRACE(readCheck ? "read check" : "single read");
        Gen2Line line(readCheck);
        Memory changed = line.memory;
        for (int a : {10, 11, 12, 500, 1000, 1005, 2047}) changed[a] ^= 0x5A;
        line.controller.SetMirror(line.memory);
        line.controller.SetShowing(changed);
        TQV6v2& gen2 = line.Engine();
        gen2.SetLengthWriting(2048);
        gen2.WriteEEPROM();

        ASSERT_TRUE(line.RunTransfer(line.controller.writeStates));
        EXPECT_EQ(line.controller.writeStates,
                  (std::vector<TScriptState>{TScriptState::Started, TScriptState::Finished, TScriptState::Idle}));
        EXPECT_TRUE(line.device.GetMemory() == changed);
        // A change at the very end is written as the last whole block.
        const std::vector<int> blocks = {10, 500, 1000, 2040};
        EXPECT_EQ(line.Blocks(Gen2Persona::kWriteBlock8), blocks);
        // The last block written is read back before the writing's proof;
        // with the read check every written block is then read back to
        // confirm it, the last once more before the proof.
        const std::vector<int> reads =
            readCheck ? std::vector<int>{2040, 10, 500, 1000, 2040, 2040} : std::vector<int>{2040};
        EXPECT_EQ(line.Blocks(Gen2Persona::kReadBlock8), reads);
        EXPECT_TRUE(line.controller.ConfirmedMirror() == changed);
        EXPECT_EQ(gen2.GetLengthWriting(), 0);
    }
}

// A block reply more than a time-out late, on a real line: the block is asked
// again once the line is clean, and both transfers end with the device's
// bytes.
TEST(Gen2Engine, BlockRepliesLaterThanTheTimeOutStillEndRight) {
    Gen2Line line;
    line.device.AddFault({Fault::Kind::Delay, 3, Gen2Persona::kWriteBlock8, 1200});
    line.device.AddFault({Fault::Kind::Delay, 5, Gen2Persona::kReadBlock8, 1200});
    constexpr int kLength = 64;
    Memory changed = line.memory;
    for (int a = 0; a < kLength; ++a) changed[a] ^= 0xA5;
    line.controller.SetMirror(line.memory);
    line.controller.SetShowing(changed, 0, kLength);
    TQV6v2& gen2 = line.Engine();
    gen2.SetLengthWriting(kLength);
    gen2.WriteEEPROM();
    ASSERT_TRUE(line.RunTransfer(line.controller.writeStates, 30s));
    EXPECT_EQ(line.controller.writeStates,
              (std::vector<TScriptState>{TScriptState::Started, TScriptState::Finished, TScriptState::Idle}));
    EXPECT_TRUE(line.device.GetMemory() == changed);

    line.controller.ClearImage();
    gen2.SetLengthReading(kLength);
    gen2.ReadEEPROM();
    ASSERT_TRUE(line.RunTransfer(line.controller.readStates, 30s));
    EXPECT_EQ(line.controller.readStates,
              (std::vector<TScriptState>{TScriptState::Started, TScriptState::Finished, TScriptState::Idle}));
    const Memory mirror = line.controller.ConfirmedMirror();
    EXPECT_TRUE(std::equal(mirror.begin(), mirror.begin() + kLength, changed.begin()));
    EXPECT_EQ(line.Blocks(Gen2Persona::kWriteBlock8), (std::vector<int>{0, 8, 16, 16, 24, 32, 40, 48, 56}));
    // The write's last block read back before its proof; the read with its
    // late block asked twice, and its last block read once more.
    EXPECT_EQ(line.Blocks(Gen2Persona::kReadBlock8), (std::vector<int>{56, 0, 8, 16, 24, 24, 32, 40, 48, 56, 56}));
}

}  // namespace
}  // namespace qv
