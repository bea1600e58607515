// The generation-2 engine against a simulated device on a fake clock: whole
// write blocks, lost, late and damaged replies, a device that stays silent
// or dies, and ranges the device cannot address. Each runs in milliseconds.
#include "link/qv6v2.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "link/frame.h"
#include "tests/link/script_link.h"
#include "tests/sim/fake_controller.h"
#include "tests/sim/sim_frame.h"
#include "tests/sim/sim_gen2.h"

namespace qv {
namespace {

using sim::Fault;
using sim::Gen2Persona;
using sim::Memory;

std::vector<int> Every8(int count) {
    std::vector<int> out;
    for (int a = 0; a < count; a += 8) out.push_back(a);
    return out;
}

bool Ended(const std::vector<TScriptState>& states) {
    return !states.empty() && states.back() == TScriptState::Idle;
}

// A generation-2 device on the scripted link, the engine under its tree and
// a controller over a real image.
struct Gen2Line {
    // With `readCheck` the controller counts a byte read when two reads agree.
    explicit Gen2Line(bool readCheck = false)
        : device(std::make_unique<Gen2Persona>()), memory(sim::RandomMemory(1)), controller(readCheck) {
        device.memory() = memory;
        rig.Attach(device);
        controller.Attach(gen2);
        gen2.OnShowFailure = [this](TQV6v2*, const std::string& caption, const std::string& text) {
            failures.push_back(caption + ": " + text);
        };
    }

    // Runs until the transfer has ended and the engine is idle again (the
    // device reset after the connection).
    bool RunTransfer(const std::vector<TScriptState>& states, std::uint32_t limitMs = 20000) {
        return rig.RunUntil([&] { return Ended(states) && gen2.GetConnState() == TConnState::Idle; }, limitMs);
    }
    std::vector<int> Blocks(std::uint8_t command) {
        return static_cast<Gen2Persona&>(device.persona()).BlockAddresses(command);
    }

    sim::DeviceCore device;
    Memory memory;
    test::ScriptRig<TQV6v2> rig;
    TQV6v2& gen2 = rig.comp();
    sim::FakeController controller;
    std::vector<std::string> failures;
};

TEST(Gen2Script, LostAndLateRepliesAreRepeatedAndNeverCreditedToAnotherBlock) {
    struct Case {
        const char* what;
        bool writing;
        Fault fault;
        int repeated;  // address of the block sent twice
    };
    const Case cases[] = {
        {"read reply dropped", false, {Fault::Kind::Drop, 3, Gen2Persona::kReadBlock8}, 16},
        {"read reply damaged", false, {Fault::Kind::CorruptChecksum, 5, Gen2Persona::kReadBlock8}, 32},
        {"read reply late", false, {Fault::Kind::Delay, 7, Gen2Persona::kReadBlock8, 1500}, 48},
        {"write reply dropped", true, {Fault::Kind::Drop, 2, Gen2Persona::kWriteBlock8}, 8},
        {"write reply late", true, {Fault::Kind::Delay, 3, Gen2Persona::kWriteBlock8, 1500}, 16},
    };
    constexpr int kLength = 96;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Gen2Line line;
        line.device.AddFault(c.fault);
        Memory changed = line.memory;
        for (int a = 0; a < kLength; ++a) changed[a] = static_cast<std::uint8_t>(~changed[a]);
        const auto& states = c.writing ? line.controller.writeStates : line.controller.readStates;
        if (c.writing) {
            line.controller.SetMirror(line.memory);
            line.controller.SetShowing(changed, 0, kLength);
            line.gen2.SetLengthWriting(kLength);
            line.gen2.WriteEEPROM();
        } else {
            line.controller.ClearImage();
            line.gen2.SetLengthReading(kLength);
            line.gen2.ReadEEPROM();
        }
        ASSERT_TRUE(line.RunTransfer(states));
        EXPECT_EQ(states, (std::vector<TScriptState>{TScriptState::Started, TScriptState::Finished,
                                                     TScriptState::Idle}));
        std::vector<int> blocks = Every8(kLength);
        blocks.insert(std::find(blocks.begin(), blocks.end(), c.repeated), c.repeated);
        EXPECT_EQ(line.Blocks(c.writing ? Gen2Persona::kWriteBlock8 : Gen2Persona::kReadBlock8), blocks);
        if (c.writing) {
            EXPECT_TRUE(line.device.memory() == changed);
        } else {
            const Memory mirror = line.controller.ConfirmedMirror();
            EXPECT_TRUE(std::equal(mirror.begin(), mirror.begin() + kLength, line.memory.begin()));
        }
        EXPECT_TRUE(line.failures.empty());
    }
}

TEST(Gen2Script, WriteBlocksAreWholeOrTheWriteFails) {
    struct Case {
        const char* what;
        bool readCheck;
        int from, to;         // range of bytes with a value to write
        bool mirrorKnown;     // the device bytes were read before
        int hole;             // a byte of the range without value to write (-1: none)
        TScriptState result;
        std::vector<int> writes, reads;
    };
    const std::vector<Case> cases = {
        {"20 bytes: the last block reaches back", false, 0, 20, false, -1, TScriptState::Finished, {0, 8, 12}, {}},
        {"5 bytes from address 0", false, 0, 5, false, -1, TScriptState::Failed, {}, {}},
        {"a read byte without value to write", false, 0, 16, true, 5, TScriptState::Failed, {}, {}},
        {"nothing differs but a byte is unconfirmed", true, 0, 8, true, -1, TScriptState::Finished, {}, {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Gen2Line line(c.readCheck);
        Memory values = line.memory;
        if (!c.mirrorKnown)
            for (int a = c.from; a < c.to; ++a) values[a] = static_cast<std::uint8_t>(a);
        if (c.mirrorKnown && c.hole >= 0) values[2] ^= 0xFF;  // something to write
        line.controller.ClearImage();
        if (c.mirrorKnown) {
            // Read once from the device; confirmed unless the read check wants two reads.
            for (int a = 0; a < 2048; ++a) line.controller.image.SetMirrorByte(a, line.memory[a], mrkRead);
        }
        for (int a = c.from; a < c.to; ++a)
            if (a != c.hole) line.controller.image.setShowingByte(a, values[a]);
        TQV6v2& gen2 = line.gen2;
        gen2.SetLengthWriting(c.to);
        gen2.WriteEEPROM();
        ASSERT_TRUE(line.RunTransfer(line.controller.writeStates));
        EXPECT_EQ(line.controller.writeStates,
                  (std::vector<TScriptState>{TScriptState::Started, c.result, TScriptState::Idle}));
        EXPECT_EQ(line.Blocks(Gen2Persona::kWriteBlock8), c.writes);
        EXPECT_EQ(line.Blocks(Gen2Persona::kReadBlock8), c.reads);
        Memory expected = line.memory;
        if (c.result == TScriptState::Finished)
            for (int a = c.from; a < c.to; ++a) expected[a] = values[a];
        EXPECT_TRUE(line.device.memory() == expected);
    }
}

TEST(Gen2Script, SilentDeviceGetsHelloUntilTheRequestIsWithdrawn) {
    Gen2Line line;
    line.device.SetSilent(true);
    line.gen2.SetLengthReading(2048);
    line.gen2.ReadEEPROM();
    // Hello every 500 ms; after the eleventh time-out the attempt is
    // reported failed, and Hello goes on.
    ASSERT_TRUE(line.rig.RunUntil([&] { return line.controller.connectNotes.size() >= 2; }, 10000));
    EXPECT_EQ(line.controller.connectNotes, (std::vector<TConnState>{TConnState::Connecting, TConnState::Idle}));
    EXPECT_EQ(test::Occurrences(line.device.BytesToDevice(), "\x01\x02\r"), 12);
    EXPECT_EQ(line.gen2.GetConnState(), TConnState::Connecting);
    EXPECT_TRUE(line.controller.readStates.empty());
    // Withdrawn while opening the connection: idle again once the Hello
    // waited for has timed out, without a reset.
    line.gen2.StopRequests(true);
    EXPECT_TRUE(line.rig.RunUntil([&] { return line.gen2.GetConnState() == TConnState::Idle; }, 600));
    EXPECT_EQ(line.device.BytesToDevice().find('\x06'), std::string::npos);
    EXPECT_TRUE(line.failures.empty());
}

TEST(Gen2Script, DeadDeviceFailsTheReadAndReportsTheResetOnce) {
    Gen2Line line;
    line.device.AddFault({Fault::Kind::GoSilent, 5, Gen2Persona::kReadBlock8});
    line.controller.ClearImage();
    line.gen2.SetLengthReading(2048);
    line.gen2.ReadEEPROM();
    ASSERT_TRUE(line.RunTransfer(line.controller.readStates));
    EXPECT_EQ(line.controller.readStates,
              (std::vector<TScriptState>{TScriptState::Started, TScriptState::Failed, TScriptState::Idle}));
    // The silent block was sent four times; the four before it were read.
    EXPECT_EQ(line.Blocks(Gen2Persona::kReadBlock8), (std::vector<int>{0, 8, 16, 24, 32, 32, 32, 32}));
    EXPECT_EQ(line.controller.UnconfirmedCount(), 2048 - 32);
    // Then five resets without answer, and the failure shown once.
    ASSERT_TRUE(line.rig.RunUntil([&] { return !line.failures.empty(); }, 5000));
    line.rig.Run(300);
    EXPECT_EQ(line.failures, (std::vector<std::string>{"Chyba: Zarizeni nelze vyresetovat."}));
    const std::string reset = sim::MakeFrame(
        std::string{static_cast<char>(0x06), static_cast<char>(kResetGuard[0]), static_cast<char>(kResetGuard[1])});
    EXPECT_EQ(test::Occurrences(line.device.BytesToDevice(), reset), 5);
    EXPECT_EQ(line.gen2.GetConnState(), TConnState::Idle);
}

// The device takes 16-bit addresses: a range that reaches past them (a read
// length may come from the device itself) must not wrap round and have the
// bytes of address 0 credited to address 0x10000.
TEST(Gen2Script, RangesPastSixteenBitAddressesFailInsteadOfWrapping) {
    for (const bool writing : {false, true}) {
        SCOPED_TRACE(writing ? "write" : "read");
        Gen2Line line;
        // Only the bytes above the 16-bit addresses are left to transfer.
        line.gen2.OnGetActionMask = [writing](int adr) -> std::uint8_t {
            return adr < 0x10000 ? 0 : writing ? 1 | 4 : 2;
        };
        constexpr std::int32_t kEnd = 0x10008;
        const auto& states = writing ? line.controller.writeStates : line.controller.readStates;
        if (writing) {
            line.gen2.SetLengthWriting(kEnd);
            line.gen2.WriteEEPROM();
        } else {
            line.gen2.SetLengthReading(kEnd);
            line.gen2.ReadEEPROM();
        }
        ASSERT_TRUE(line.RunTransfer(states));
        EXPECT_EQ(states, (std::vector<TScriptState>{TScriptState::Started, TScriptState::Failed,
                                                     TScriptState::Idle}));
        const std::string sent = line.device.BytesToDevice();
        EXPECT_EQ(test::CountFrames(sent, Gen2Persona::kReadBlock8), 0);
        EXPECT_EQ(test::CountFrames(sent, Gen2Persona::kWriteBlock8), 0);
    }
}

}  // namespace
}  // namespace qv
