// Reading and writing the configuration memory end to end: the controller on
// a real port, over a pseudo-terminal, to the simulated devices of
// generations 2, 3 and 4, with the rig module's 32-byte head.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "link/qv6v2.h"
#include "tests/app/controller_rig.h"
#include "tests/app/scripted_boxes.h"
#include "tests/debug_alerts.h"
#include "tests/sim/sim_gen2.h"
#include "tests/sim/sim_gen3_device.h"
#include "tests/sim/sim_gen4_device.h"

namespace qv {
namespace {

using namespace std::chrono_literals;
using ControllerRig = test::ControllerRigOf<test::ScriptedBoxes>;

constexpr std::uint32_t kGen2Id = 0xA0D302;
constexpr std::uint32_t kGen3Id = 0x30D382;

std::unique_ptr<sim::Persona> Device(int generation) {
    if (generation == 2) return std::make_unique<sim::Gen2Persona>();
    sim::Gen3DeviceOptions options;
    options.status_interval_ms = 50;
    return std::make_unique<sim::Gen3DevicePersona>(options);
}

// A rig with the module serving both simulated devices.
struct Rig : ControllerRig {
    Rig(int generation, int baud = 0) : ControllerRig(Device(generation), baud), generation(generation) {
        AddModule({kGen2Id, kGen3Id});
    }
    std::uint32_t Id() const { return generation == 2 ? kGen2Id : kGen3Id; }
    int ReadEnd() const { return test::ReadEnd(generation, sim.BytesToDevice()); }
    int generation;
};

class Transfer : public ::testing::TestWithParam<int> {
protected:
    // Reads measure the layout before their last bytes have come: normal,
    // and no alert.
    test::ExpectDebugAlerts noAlerts_{0};
};

TEST_P(Transfer, AReadEqualsTheDevicesMemoryAndStopsAtItsLength) {
    for (const bool readCheck : {false, true}) {
        SCOPED_TRACE(readCheck ? "read check" : "single read");
        Rig rig(GetParam());
        rig.app.readCheck = readCheck;
        const int length = test::RigLength("abc", "defgh", 40);
        const sim::Memory memory = test::RigMemory("abc", "defgh", 40, length);
        rig.sim.SetMemory(memory);
        VUniModule& controller = rig.Make();
        controller.ReadEEPROM();
        ASSERT_TRUE(rig.RunTransfer());
        EXPECT_EQ(rig.app.QueuedKeys(), std::vector<std::string>{"EepReadOK"});
        // What was read became the configuration (the device bytes are
        // forgotten when the link ends).
        for (int a = 0; a < length; ++a)
            ASSERT_EQ(controller.Image().GetShowingByte(a), memory[static_cast<std::size_t>(a)]) << a;
        EXPECT_EQ(controller.Image().GetConfigLength(), length);
        EXPECT_EQ(rig.layout.first->GetBytes(), "abc");
        EXPECT_EQ(rig.layout.body.back()->GetValue(), static_cast<std::uint8_t>(5 * 7 + 39));
        EXPECT_GE(rig.ReadEnd(), length);
        EXPECT_LT(rig.ReadEnd(), length + 8);
        EXPECT_FALSE(rig.app.progressShown);
        EXPECT_EQ(rig.app.progressCaption, "{ProgressReading}Průběh načítání");
        EXPECT_TRUE(rig.boxes.asked.empty());
        EXPECT_TRUE(rig.app.errors.empty());
        EXPECT_FALSE(rig.link.port.IsOpen()) << "the connection ended with the transfer";
    }
}

TEST_P(Transfer, TheUsedLengthSetsTheReadLengthThenTheLayoutTakesOver) {
    struct Case {
        const char* what;
        int textLength, used, end;
    };
    const Case cases[] = {
        {"the layout is longer", 150, 300, test::RigLength(std::string(150, 'x'), std::string(150, 'x'), 40)},
        {"the layout is shorter", 50, 300, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig(GetParam());
        const std::string text(static_cast<std::size_t>(c.textLength), 'x');
        rig.sim.SetMemory(test::RigMemory(text, text, 40, c.used));
        VUniModule& controller = rig.Make();
        controller.ReadEEPROM();
        ASSERT_TRUE(rig.RunTransfer());
        EXPECT_GE(rig.ReadEnd(), c.end);
        EXPECT_LT(rig.ReadEnd(), c.end + 8);
    }
}

TEST_P(Transfer, TheUsedLengthFoundThroughThePointer) {
    Rig rig(GetParam());
    rig.layout.byPointer = true;
    sim::Memory memory = sim::RandomMemory(9);
    memory[0] = 0x10;
    memory[1] = 0x00;
    memory[16] = 300 & 0xFF;  // low byte first: 0x2C 0x01
    memory[17] = 300 >> 8;
    memory[18] = 2;  // two short texts: the layout ends before 300
    memory[21] = 2;
    rig.sim.SetMemory(memory);
    rig.Make().ReadEEPROM();
    ASSERT_TRUE(rig.RunTransfer());
    EXPECT_GE(rig.ReadEnd(), 300);
    EXPECT_LT(rig.ReadEnd(), 308);
}

TEST_P(Transfer, TheUsedLengthCountsOnlyConfirmedBytesOnGeneration2) {
    Rig rig(GetParam());
    rig.app.readCheck = true;
    rig.sim.SetMemory(test::RigMemory("abc", "de", 20, test::RigLength("abc", "de", 20)));
    VUniModule& controller = rig.Make();
    // The state of the used-length word when the read learned its length.
    int statusAtLength[2] = {-1, -1};
    TQVUniversal* watched = nullptr;
    rig.afterTick = [&] {
        auto* memory = dynamic_cast<TQVMemoryComponent*>(controller.Driver());
        if (!memory || memory == watched) return;
        watched = memory;
        auto original = memory->OnSetMirrorByte;
        memory->OnSetMirrorByte = [&, memory, original](int adr, std::uint8_t v, int kind) {
            const bool known = memory->GetLengthKnown();
            original(adr, v, kind);
            if (!known && memory->GetLengthKnown() && statusAtLength[0] < 0) {
                statusAtLength[0] = controller.Image().GetByteStatus(30);
                statusAtLength[1] = controller.Image().GetByteStatus(31);
            }
        };
    };
    controller.ReadEEPROM();
    ASSERT_TRUE(rig.RunTransfer());
    EXPECT_EQ(rig.app.QueuedKeys(), std::vector<std::string>{"EepReadOK"});
    ASSERT_GE(statusAtLength[0], 0);
    const bool confirmed = (statusAtLength[0] & bsMirrorValid) && (statusAtLength[1] & bsMirrorValid);
    EXPECT_EQ(confirmed, GetParam() == 2) << statusAtLength[0] << " " << statusAtLength[1];
}

TEST_P(Transfer, AUsedLengthBeyondTheMemoryEndsTheReadAtOnce) {
    Rig rig(GetParam());
    rig.sim.SetMemory(test::RigMemory("abc", "de", 20, 0x0900));
    rig.Make().ReadEEPROM();
    ASSERT_TRUE(rig.RunTransfer());
    EXPECT_LE(rig.ReadEnd(), 96) << "no more than the blocks already asked for";
}

TEST_P(Transfer, ARefusedConfigurationIsAFailedRead) {
    Rig rig(GetParam());
    sim::Memory memory = test::RigMemory("abc", "de", 20, test::RigLength("abc", "de", 20));
    memory[1] = 0x00;  // not the fixed byte the layout requires
    rig.sim.SetMemory(memory);
    rig.Make().ReadEEPROM();
    ASSERT_TRUE(rig.RunTransfer());
    EXPECT_EQ(rig.app.QueuedKeys(), std::vector<std::string>{"EepReadFail"});
}

// A device that falls silent during a read (generation 2: after some
// blocks, with its reason; generation 3: before its go-ahead) fails the read
// once, in one message of the queue: the failure, its reason and that the
// configuration shown stays; no box waits for anyone.
TEST_P(Transfer, ADeviceThatFallsSilentFailsOnceInTheQueue) {
    const bool gen2 = GetParam() == 2;
    std::unique_ptr<sim::Persona> device;
    if (gen2) {
        device = std::make_unique<sim::Gen2Persona>();
    } else {
        sim::Gen3DeviceOptions options;
        options.status_interval_ms = 50;
        options.silent_after_connect = true;
        device = std::make_unique<sim::Gen3DevicePersona>(options);
    }
    ControllerRig rig(std::move(device));
    rig.AddModule({kGen2Id, kGen3Id});
    rig.sim.SetMemory(test::RigMemory(std::string(100, 'a'), std::string(100, 'b'), 100, 400));
    if (gen2) rig.sim.AddFault({sim::Fault::Kind::GoSilent, 4, sim::Gen2Persona::kReadBlock8, 0});
    rig.Make().ReadEEPROM();
    ASSERT_TRUE(rig.RunUntil([&] { return !rig.app.queued.empty(); }, 30s));
    rig.RunFor(3s);  // the detection goes on and finds nothing more to say
    ASSERT_EQ(rig.app.QueuedKeys(), std::vector<std::string>{"EepReadFail"});
    const std::string& told = rig.app.queued[0].text;
    if (gen2) EXPECT_NE(told.find("\n{QVuni_DeviceDead}"), std::string::npos) << told;
    EXPECT_NE(told.find("\n{EepReadFailKept}"), std::string::npos) << told;
    EXPECT_EQ(rig.app.queued[0].flags, static_cast<unsigned>(MB_ICONERROR));
    EXPECT_TRUE(rig.boxes.asked.empty());
    EXPECT_TRUE(rig.app.errors.empty());
}

TEST_P(Transfer, AbortIsInterruptedAndEndsAnUnattendedRunWith3) {
    Rig rig(GetParam(), 19200);
    rig.app.batchMode = true;
    rig.sim.SetMemory(test::RigMemory(std::string(200, 'a'), std::string(200, 'b'), 300, 800));
    VUniModule& controller = rig.Make();
    controller.ReadEEPROM();
    ASSERT_TRUE(rig.RunUntil([&] { return rig.app.progressShown && !rig.app.progressUpdates.empty(); }, 20s));
    controller.Abort();
    ASSERT_TRUE(rig.RunTransfer());
    EXPECT_EQ(rig.app.exitCodes, std::vector<int>{3});
    EXPECT_TRUE(rig.app.queued.empty());
}

TEST_P(Transfer, AWriteSendsTheHeadLastAndReadsBackEqual) {
    Rig rig(GetParam());
    rig.sim.SetMemory(sim::RandomMemory(3));
    VUniModule& controller = rig.Make();
    const int version = GetParam() == 2 ? 0x0201 : 0x0105;
    controller.CreateNewClick(rig.Id(), version);
    ASSERT_NE(rig.module, nullptr);
    const std::string text1(180, 'q'), text2(150, 'r');
    rig.layout.Fill(*controller.Settings(), 11, text1, text2);
    const int length = test::RigLength(text1, text2, 40);

    controller.WriteEEPROM();
    ASSERT_TRUE(rig.RunTransfer());
    ASSERT_EQ(rig.app.QueuedKeys(), std::vector<std::string>{"EepWriteOK"});
    EXPECT_EQ(rig.app.progressCaption, "{ProgressWriting}Průběh zápisu");
    const sim::Memory written = rig.sim.GetMemory();
    const sim::Memory expected = test::RigMemory(text1, text2, 40, length, 11);
    for (int a = 0; a < length; ++a) ASSERT_EQ(written[static_cast<std::size_t>(a)], expected[static_cast<std::size_t>(a)]) << a;
    EXPECT_FALSE(controller.HeadPending());

    // The head went out as zeros before everything else, and as itself last.
    const auto writes = test::MemoryWrites(GetParam(), rig.sim.BytesToDevice());
    ASSERT_GE(writes.size(), 2u);
    EXPECT_EQ(writes.front().first, 0);
    for (std::size_t i = 0; i < std::min<std::size_t>(writes.front().second.size(), test::kRigHead); ++i)
        EXPECT_EQ(writes.front().second[i], 0) << i;
    bool bodyWritten = false;
    for (const auto& [address, bytes] : writes) bodyWritten = bodyWritten || address + static_cast<int>(bytes.size()) >= length;
    EXPECT_TRUE(bodyWritten);
    const auto& last = writes.back();
    EXPECT_LT(last.first, test::kRigHead);
    for (std::size_t i = 0; i < last.second.size() && last.first + static_cast<int>(i) < test::kRigHead; ++i)
        EXPECT_EQ(last.second[i], expected[static_cast<std::size_t>(last.first) + i]) << i;

    // Read back into a configuration of other values.
    rig.app.queued.clear();
    rig.layout.Fill(*controller.Settings(), 1, "x", "y");
    controller.ReadEEPROM();
    ASSERT_TRUE(rig.RunTransfer());
    EXPECT_EQ(rig.app.QueuedKeys(), std::vector<std::string>{"EepReadOK"});
    EXPECT_EQ(rig.layout.first->GetBytes(), text1);
    EXPECT_EQ(rig.layout.second->GetBytes(), text2);
    EXPECT_EQ(rig.layout.head.front()->GetValue(), 12);
}

// With the read check a write reads back what it wrote, and generation 2
// does so once the writing is proven, walking the range again; the head
// goes last. One transfer's gauge never goes back.
TEST_P(Transfer, AWritesGaugeNeverGoesBack) {
    Rig rig(GetParam());
    rig.app.readCheck = true;
    rig.sim.SetMemory(sim::RandomMemory(5));
    VUniModule& controller = rig.Make();
    controller.CreateNewClick(rig.Id(), GetParam() == 2 ? 0x0201 : 0x0105);
    ASSERT_NE(rig.module, nullptr);
    rig.layout.Fill(*controller.Settings(), 7, std::string(120, 'w'), std::string(90, 'v'));
    controller.WriteEEPROM();
    ASSERT_TRUE(rig.RunTransfer());
    ASSERT_EQ(rig.app.QueuedKeys(), std::vector<std::string>{"EepWriteOK"});
    const auto& updates = rig.app.progressUpdates;
    ASSERT_FALSE(updates.empty());
    for (std::size_t i = 1; i < updates.size(); ++i)
        EXPECT_GE(updates[i].first * updates[i - 1].second, updates[i - 1].first * updates[i].second)
            << "update " << i << ": " << updates[i].first << "/" << updates[i].second << " after "
            << updates[i - 1].first << "/" << updates[i - 1].second;
}

// The share of its maximum an update of the gauge shows.
double Share(const std::pair<int, int>& update) {
    return update.second > 0 ? static_cast<double>(update.first) / update.second : 0;
}

// The percent the gauge reads for an update.
int ReadsPercent(const std::pair<int, int>& update) {
    return update.second > 0 ? static_cast<int>(std::floor(100.0 * update.first / update.second + 0.5)) : 0;
}

// Until a transfer has ended the gauge reads below 100 %, however its walks
// are counted: a read, and a write that sends its head last and reads back
// what it wrote (generation 2 with the read check). Generation 3 once showed
// the whole as soon as its last block was answered, generation 2 as soon as
// its read-back reached the end.
TEST_P(Transfer, TheGaugeReadsBelowTheWholeUntilTheTransferHasEnded) {
    for (const bool writing : {false, true}) {
        SCOPED_TRACE(writing ? "write" : "read");
        Rig rig(GetParam());
        rig.app.readCheck = true;
        const int length = test::RigLength(std::string(120, 'w'), std::string(90, 'v'), 40);
        rig.sim.SetMemory(test::RigMemory(std::string(120, 'w'), std::string(90, 'v'), 40, length));
        VUniModule& controller = rig.Make();
        if (writing) {
            controller.CreateNewClick(rig.Id(), GetParam() == 2 ? 0x0201 : 0x0105);
            ASSERT_NE(rig.module, nullptr);
            rig.layout.Fill(*controller.Settings(), 5, std::string(130, 'x'), std::string(80, 'y'));
            controller.WriteEEPROM();
        } else {
            controller.ReadEEPROM();
        }
        ASSERT_TRUE(rig.RunTransfer());
        ASSERT_EQ(rig.app.QueuedKeys(), std::vector<std::string>{writing ? "EepWriteOK" : "EepReadOK"});
        const auto& updates = rig.app.progressUpdates;
        ASSERT_FALSE(updates.empty());
        for (std::size_t i = 0; i < updates.size(); ++i)
            EXPECT_LT(ReadsPercent(updates[i]), 100)
                << "update " << i << ": " << updates[i].first << "/" << updates[i].second;
        EXPECT_GE(ReadsPercent(updates.back()), 95);
    }
}

// A read's gauge ends full; the write after it, in the same session,
// starts its own from zero.
TEST_P(Transfer, AWriteAfterAReadStartsItsGaugeFromZero) {
    Rig rig(GetParam());
    rig.app.readCheck = true;
    const int length = test::RigLength("abc", "defgh", 40);
    rig.sim.SetMemory(test::RigMemory("abc", "defgh", 40, length));
    VUniModule& controller = rig.Make();
    controller.ReadEEPROM();
    ASSERT_TRUE(rig.RunTransfer());
    ASSERT_EQ(rig.app.QueuedKeys(), std::vector<std::string>{"EepReadOK"});
    ASSERT_FALSE(rig.app.progressUpdates.empty());
    EXPECT_GE(Share(rig.app.progressUpdates.back()), 0.99);

    rig.app.queued.clear();
    rig.app.progressUpdates.clear();
    rig.layout.Fill(*controller.Settings(), 2, std::string(120, 'w'), std::string(90, 'v'));
    controller.WriteEEPROM();
    ASSERT_TRUE(rig.RunTransfer());
    ASSERT_EQ(rig.app.QueuedKeys(), std::vector<std::string>{"EepWriteOK"});
    EXPECT_EQ(rig.app.progressCaption, "{ProgressWriting}Průběh zápisu");
    const auto& updates = rig.app.progressUpdates;
    ASSERT_GE(updates.size(), 4u) << "the write's gauge stood still";
    // Generation 3 tells a segment's first half as soon as it starts it.
    EXPECT_LE(Share(updates.front()), 0.5);
    EXPECT_GE(Share(updates.back()), 0.95);
}

// Generation 2 proves what it wrote by reading it back when the read check
// is on: a second walk as long as the first. The gauge covers both walks
// (and the head sent last), never going back: about half once the body is
// written, moving on while it is read back.
TEST(Generation2, AWritesGaugeCoversTheReadBackOfTheReadCheck) {
    for (const bool headLast : {false, true}) {
        SCOPED_TRACE(headLast ? "the head last" : "the length by a pointer");
        Rig rig(2);
        rig.app.readCheck = true;
        rig.layout.byPointer = !headLast;
        rig.sim.SetMemory(sim::RandomMemory(3));
        VUniModule& controller = rig.Make();
        controller.CreateNewClick(kGen2Id, 0x0201);
        ASSERT_NE(rig.module, nullptr);
        rig.layout.Fill(*controller.Settings(), 7, std::string(200, 'w'), std::string(150, 'v'));
        // Each update with whether a byte of the body was still to write.
        const VConfigByteArray& image = controller.Image();
        const int body = headLast ? test::kRigHead : 0;
        std::vector<std::pair<double, bool>> seen;
        rig.app.onProgress = [&] {
            bool writing = false;
            for (int a = body; a < image.GetConfigLength() && !writing; ++a)
                writing = (image.GetByteStatus(a) & bsToWrite) != 0;
            seen.emplace_back(Share(rig.app.progressUpdates.back()), writing);
        };
        controller.WriteEEPROM();
        ASSERT_TRUE(rig.RunTransfer());
        rig.app.onProgress = nullptr;
        ASSERT_EQ(rig.app.QueuedKeys(), std::vector<std::string>{"EepWriteOK"});

        std::size_t writing = 0, readingBack = 0;
        double whileWriting = 0;
        for (const auto& [share, stillWriting] : seen) {
            if (stillWriting) {
                ++writing;
                whileWriting = std::max(whileWriting, share);
            } else if (share < 0.99) {
                ++readingBack;
            }
        }
        EXPECT_GE(writing, 10u);
        EXPECT_LE(whileWriting, 0.5) << "the write took the whole gauge";
        EXPECT_GE(readingBack, 10u) << "the gauge stood still through the read-back";
        ASSERT_FALSE(seen.empty());
        EXPECT_GE(seen.back().first, 0.95);
    }
}

// Generation 4 logs in before it reads: the password comes from the
// options after the question, and neither it nor the login's frames reach
// the terminal as they are.
TEST(Generation4, AReadLogsInWithTheStoredPasswordThatTheTerminalNeverShows) {
    const sim::Gen4DeviceOptions options;
    auto device = std::make_unique<sim::Gen4DevicePersona>(options);
    sim::Gen4DevicePersona& persona = *device;
    ControllerRig rig(std::move(device));
    rig.AddModule({options.device_id});
    rig.app.password = options.password;
    rig.boxes.Expect("DoYouWantPass", IDYES);
    const int length = test::RigLength("abc", "defgh", 40);
    const sim::Memory memory = test::RigMemory("abc", "defgh", 40, length);
    rig.sim.SetMemory(memory);
    VUniModule& controller = rig.Make();
    controller.ReadEEPROM();
    ASSERT_TRUE(rig.RunTransfer());
    EXPECT_EQ(rig.app.QueuedKeys(), std::vector<std::string>{"EepReadOK"});
    EXPECT_TRUE(persona.LoggedIn());
    for (int a = 0; a < length; ++a)
        ASSERT_EQ(controller.Image().GetShowingByte(a), memory[static_cast<std::size_t>(a)]) << a;
    for (const auto& [kind, line] : rig.app.lines) EXPECT_EQ(line.find(options.password), std::string::npos) << line;
    std::string shown;
    for (const auto& [kind, data] : rig.app.data) shown += data;
    EXPECT_FALSE(shown.empty()) << "the link's traffic reaches the terminal";
    EXPECT_EQ(shown.find(options.password), std::string::npos);
    EXPECT_NE(shown.find("**********"), std::string::npos) << "the login's frames are shown masked";
}

INSTANTIATE_TEST_SUITE_P(Generations, Transfer, ::testing::Values(2, 3),
                         [](const ::testing::TestParamInfo<int>& info) { return "Gen" + std::to_string(info.param); });

}  // namespace
}  // namespace qv
