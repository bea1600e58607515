// The generation-3 component end to end over a pseudo-terminal with a
// simulated device: reading, writing with sum checks and guarded commits,
// and monitoring. A device that goes silent is the scripted tests' case.
#include "link/qv6v3.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <set>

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
        EXPECT_EQ(rig.comp->GetProgressPercent(), 100);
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
        rig.comp->SetLengthWriting(kMemorySize);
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

// Only scattered bytes must be written. The commit copies the device's buffer
// whole, so a segment must never span bytes that were not sent into it: the
// device keeps its own bytes everywhere else.
TEST(Gen3Engine, ScatteredChangesLeaveTheBytesBetweenThemAlone) {
    Gen3Rig rig({});
    const Memory before = RandomMemory(3);
    rig.sim.SetMemory(before);
    ASSERT_TRUE(rig.Connect());
    Memory image = before;
    std::set<int> changed;
    for (const auto& [from, to] : {std::pair{0, 4}, {10, 20}, {100, 125}, {250, 262}, {300, 301}, {2040, 2048}})
        for (int a = from; a < to; ++a) changed.insert(a);
    for (const int a : changed) image[a] = static_cast<std::uint8_t>(~before[a]);
    rig.image.showing = image;
    rig.image.mirror = before;
    for (const int a : changed) rig.image.status[a] = 1;
    rig.comp->SetLengthWriting(kMemorySize);
    rig.comp->WriteEEPROM();
    ASSERT_TRUE(rig.RunUntil([&] { return Gen3Rig::Ended(rig.writes); }, 20s));
    EXPECT_EQ(rig.writes, (std::vector{TScriptState::Started, TScriptState::Finished, TScriptState::Idle}));
    EXPECT_EQ(rig.sim.GetMemory(), image);
    EXPECT_TRUE(rig.errors.empty());
}

}  // namespace
}  // namespace qv::sim

namespace qv::sim {
namespace {

TQV6v3_Monitoring* FindItem(TQV6v3& c, int group, int index) {
    for (auto& item : c.MonitoringItems) {
        auto* m = static_cast<TQV6v3_Monitoring*>(item.get());
        if (m->Group == group && m->Index == index) return m;
    }
    return nullptr;
}

std::string Text(const TQvUniversal_Monitoring* item) {
    std::string t;
    if (item && item->Value) item->Value->GetText(t);
    return t;
}

TEST(Gen3Engine, MonitorsTheDevicesPointsAndSetsAnOutput) {
    Gen3DeviceOptions options;
    const auto block = BuiltInMonInfoBlock();
    options.mon_info.assign(block.begin(), block.end());
    options.values[{2, 0}] = {0x12};
    options.values[{2, 1}] = {0x34};
    options.values[{2, 2}] = {20};
    options.values[{2, 3}] = {'T', '-', 'M', 'o', 'b', 'i', 'l', 'e', 0};
    for (int i = 0; i < 11; ++i) {
        options.values[{1, i}] = {static_cast<std::uint8_t>(i % 2)};
        options.values[{4, i}] = {1};
    }
    for (int i = 0; i < 8; ++i) options.values[{0, i}] = {static_cast<std::uint8_t>(i == 5 ? 2 : 0)};
    Gen3Rig rig(options);
    rig.comp->StartMonitoring();
    auto polled = [&] {
        auto* last = FindItem(*rig.comp, 4, 10);
        auto* op = FindItem(*rig.comp, 2, 3);
        return last && last->UpdatedAt != 0 && Text(op) == "T-Mobile";
    };
    ASSERT_TRUE(rig.RunUntil(polled, 10s));

    ASSERT_EQ(rig.comp->MonitoringItems.size(), 34u);
    EXPECT_EQ(rig.comp->MonitoringItems[4]->IdText, "0000 0");
    EXPECT_EQ(rig.comp->MonitoringItems[15]->IdText, "1000 2");
    ASSERT_EQ(rig.comp->MonitoringItems[4]->Dependants.size(), 1u);
    EXPECT_EQ(rig.comp->MonitoringItems[4]->Dependants[0], rig.comp->MonitoringItems[21].get());
    EXPECT_EQ(rig.comp->MonitoringItems[5]->Dependants[0], rig.comp->MonitoringItems[22].get());
    EXPECT_EQ(Text(FindItem(*rig.comp, 1, 3)), "1");
    EXPECT_EQ(Text(FindItem(*rig.comp, 0, 5)), "P");
    EXPECT_EQ(Text(FindItem(*rig.comp, 2, 2)), "14");

    // The monitoring table from the named points.
    const std::pair<std::pair<int, int>, std::string> cells[] = {
        {{2, 0}, "12/34"}, {{4, 0}, "12/34"}, {{2, 1}, "64 %"}, {{2, 2}, "OK"}, {{2, 4}, "T-Mobile"}, {{3, 4}, ""},
    };
    for (const auto& [cell, want] : cells) {
        std::string text;
        rig.comp->GetMonitoringText(cell.first, cell.second, text);
        EXPECT_EQ(text, want) << cell.first << "," << cell.second;
    }

    // Neighbours of one group share a request, at most 8 of them.
    std::vector<Bytes> polls;
    const std::string sent = rig.sim.BytesToDevice();
    for (std::size_t at = 0; (at = sent.find('\x0A', at)) != std::string::npos; ++at) {
        const std::size_t end = sent.find('\r', at);
        if (end == std::string::npos) break;
        if (auto p = DecodeParamsStrict(sent.substr(at, end - at + 1)); p && p->size() == 4) polls.push_back(*p);
    }
    auto asked = [&](int group, int index, int count) {
        for (const auto& p : polls)
            if (p[1] == group && p[2] == index && p[3] == count) return true;
        return false;
    };
    EXPECT_TRUE(asked(1, 0, 8));
    EXPECT_TRUE(asked(1, 8, 3));
    EXPECT_TRUE(asked(0, 0, 8));

    // An output set reaches the device as its own command.
    auto* out = dynamic_cast<TQvUniversal_Monitoring_DOut*>(FindItem(*rig.comp, 0, 3)->Value.get());
    ASSERT_NE(out, nullptr);
    out->RequestState(true);
    ASSERT_TRUE(rig.RunUntil(
        [&] { return !rig.sim.WithPersona<Gen3DevicePersona>([](auto& p) { return p.OutputSets().empty(); }); },
        5s));
    const auto sets = rig.sim.WithPersona<Gen3DevicePersona>([](auto& p) { return p.OutputSets(); });
    EXPECT_EQ(sets, (std::vector<OutputSet>{{0, 3, {0x01}}}));
    ASSERT_TRUE(rig.RunUntil([&] { return Text(FindItem(*rig.comp, 0, 3)) == "1"; }, 5s));
    EXPECT_FALSE(out->HasRequest());
}

}  // namespace
}  // namespace qv::sim
