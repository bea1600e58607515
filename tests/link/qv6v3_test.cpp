// The generation-3 component end to end over a pseudo-terminal with a
// simulated device: reading, writing with sum checks and guarded commits,
// monitoring, and a device that goes silent.
#include "link/qv6v3.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>

#include "core/codepage.h"
#include "tests/sim/gen3_rig.h"

namespace qv::sim {
namespace {

using namespace std::chrono_literals;

Memory RandomMemory(unsigned seed) {
    std::mt19937 gen(seed);
    Memory m;
    for (auto& b : m) b = static_cast<std::uint8_t>(gen());
    return m;
}

TEST(Gen3Engine, ReadsTheWholeMemoryAlsoWithEveryByteConfirmed) {
    for (const bool readCheck : {false, true}) {
        SCOPED_TRACE(readCheck);
        Gen3Rig rig({});
        const Memory device = RandomMemory(7);
        rig.sim.SetMemory(device);
        ASSERT_TRUE(rig.Connect());
        rig.image.readCheck = readCheck;
        rig.image.ExpectRead(kMemorySize);
        rig.comp->SetLengthReading(kMemorySize);
        rig.comp->ReadEEPROM();
        ASSERT_TRUE(rig.RunUntil([&] { return Gen3Rig::Ended(rig.reads); }, 10s));
        EXPECT_EQ(rig.reads, (std::vector{TScriptState::Started, TScriptState::Finished, TScriptState::Idle}));
        EXPECT_EQ(rig.image.mirror, device);
        for (std::size_t a = 0; a < kMemorySize; ++a) ASSERT_EQ(rig.image.status[a], 0) << a;
        EXPECT_EQ(rig.comp->ProgressPercent, 100);
    }
}

struct WriteCase {
    const char* name;
    std::set<int> wrongSums;
    std::set<int> commitErrors;
    TScriptState result;
    bool memoryIsImage;
};

TEST(Gen3Engine, WritesTheImageThroughTheBufferWithSumsAndCommits) {
    // Buffer sums are counted from 1, one a segment of 256 bytes: 2 and 3
    // fall in the second and third segment.
    const WriteCase cases[] = {
        {"clean", {}, {}, TScriptState::Finished, true},
        {"mismatches in later segments", {2, 3}, {}, TScriptState::Finished, true},
        {"three mismatches", {2, 3, 4}, {}, TScriptState::Failed, false},
        {"commit error", {}, {3}, TScriptState::Failed, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Gen3DeviceOptions options;
        options.wrong_buffer_sum = c.wrongSums;
        options.commit_error = c.commitErrors;
        Gen3Rig rig(options);
        const Memory before = RandomMemory(1), image = RandomMemory(2);
        rig.sim.SetMemory(before);
        ASSERT_TRUE(rig.Connect());
        rig.image.ExpectWrite(image, kMemorySize);
        rig.comp->lengthWriting = kMemorySize;
        rig.comp->WriteEEPROM();
        ASSERT_TRUE(rig.RunUntil([&] { return Gen3Rig::Ended(rig.writes); }, 20s));
        EXPECT_EQ(rig.writes, (std::vector{TScriptState::Started, c.result, TScriptState::Idle}));
        const Memory after = rig.sim.GetMemory();
        if (c.memoryIsImage) {
            EXPECT_EQ(after, image);
        } else {
            // Whatever was committed is the image's, nothing else moved.
            for (std::size_t a = 0; a < kMemorySize; ++a)
                ASSERT_TRUE(after[a] == image[a] || after[a] == before[a]) << a;
        }
        EXPECT_EQ(rig.sim.WithPersona<Gen3DevicePersona>([](auto& p) { return p.BadGuards(); }), 0);
        if (!c.commitErrors.empty()) {
            // The third segment starts at 0x0200.
            ASSERT_EQ(rig.errors.size(), 1u);
            EXPECT_EQ(rig.errors[0].first, 48);
            EXPECT_EQ(rig.errors[0].second, EncodeCodePage(CodePage::Cp1250, U"Nelze zapisovat na adresu 0200 v paměti EEPROM"));
            // Segments before the failed one are committed.
            for (std::size_t a = 0; a < 0x200; ++a) ASSERT_EQ(after[a], image[a]) << a;
        } else {
            EXPECT_TRUE(rig.errors.empty());
        }
    }
}

TEST(Gen3Engine, ADeviceSilentAfterConnectingIsReportedDead) {
    Gen3DeviceOptions options;
    options.silent_after_connect = true;
    Gen3Rig rig(options);
    ASSERT_TRUE(rig.Connect());
    // One idle time-out in the connected state, then five in the protocol
    // query: within 6 x 5 s and some slack.
    ASSERT_TRUE(rig.RunUntil([&] { return !rig.errors.empty(); }, 35s));
    EXPECT_EQ(rig.errors[0], (std::pair<int, std::string>{16, "QVuni_DeviceDead"}));
}

}  // namespace
}  // namespace qv::sim
