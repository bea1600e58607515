// The generation-3 component end to end over a pseudo-terminal with a
// simulated device: a whole read, and monitoring. Writing with its sum
// checks and commits, and the devices that fail, are the scripted tests'.
#include "link/qv6v3.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>

#include "core/codepage.h"
#include "tests/sim/gen3_rig.h"

namespace qv::sim {
namespace {

using namespace std::chrono_literals;

// Each pass builds a fresh rig and memory, so the run with readCheck off cannot leave state for
// the run with it on.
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
        // The wait ends once the reads record has ended. If it does not end within 10 s, the
        // ASSERT stops this pass before the memory is compared.
        ASSERT_TRUE(rig.RunUntil([&] { return Gen3Rig::Ended(rig.reads); }, 10s));
        // The states must come in exactly this order; a Failed or any extra state fails the check.
        EXPECT_EQ(rig.reads, (std::vector{TScriptState::Started, TScriptState::Finished, TScriptState::Idle}));
        EXPECT_EQ(rig.image.mirror, device);
        // ASSERT stops at the first nonzero status and streams its address, rather than flooding
        // the log with one failure per byte.
        for (std::size_t a = 0; a < kMemorySize; ++a) ASSERT_EQ(rig.image.status[a], 0) << a;
        EXPECT_EQ(rig.comp->GetProgressPercent(), 100);
    }
}

}  // namespace
}  // namespace qv::sim

namespace qv::sim {
namespace {

// This is a linear scan that static_casts every item to the generation-3 type. It returns nullptr
// when no item has that group and index, which the polled lambda checks.
TQV6v3_Monitoring* FindItem(TQV6v3& c, int group, int index) {
    for (auto& item : c.MonitoringItems) {
        auto* m = static_cast<TQV6v3_Monitoring*>(item.get());
        if (m->Group == group && m->Index == index) return m;
    }
    return nullptr;
}

// A null item, or one with no Value, gives an empty string, so a point not yet created simply
// compares unequal.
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
    // The operator name is sent zero-terminated; point {2,3} is expected to show it without the
    // terminator.
    options.values[{2, 3}] = {'T', '-', 'M', 'o', 'b', 'i', 'l', 'e', 0};
    for (int i = 0; i < 11; ++i) {
        options.values[{1, i}] = {static_cast<std::uint8_t>(i % 2)};
        options.values[{4, i}] = {1};
    }
    // Only point {0,5} gets 2, the rest 0; the check further down expects that value to read "P".
    for (int i = 0; i < 8; ++i) options.values[{0, i}] = {static_cast<std::uint8_t>(i == 5 ? 2 : 0)};
    Gen3Rig rig(options);
    rig.comp->StartMonitoring();
    // Polling is taken as done once the last point of group 4 has a nonzero UpdatedAt and the
    // operator text has arrived.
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
    // The value 20 shows as "14", its hexadecimal form, just as 0x12 and 0x34 show as "12" and
    // "34".
    EXPECT_EQ(Text(FindItem(*rig.comp, 2, 2)), "14");

    // The monitoring table from the named points.
    const std::pair<std::pair<int, int>, std::string> cells[] = {
        {{2, 0}, "12/34"}, {{4, 0}, "12/34"}, {{2, 1}, "64 %"}, {{2, 2}, "OK"}, {{2, 4}, "T-Mobile"}, {{3, 4}, ""},
    };
    // GetMonitoringText takes the table cell's row and column, not a point's group and index.
    for (const auto& [cell, want] : cells) {
        std::string text;
        rig.comp->GetMonitoringText(cell.first, cell.second, text);
        EXPECT_EQ(text, want) << cell.first << "," << cell.second;
    }

    // Neighbours of one group share a request, at most 8 of them.
    std::vector<Bytes> polls;
    const std::string sent = rig.sim.BytesToDevice();
    // Each frame from 0x0A up to the next CR is decoded. Only frames with four parameters count as
    // polls: the parameter at position 1 is the group, 2 the first index, and 3 the count.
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
    // Group 1's 11 points take two requests: 8 from index 0, then 3 from index 8.
    EXPECT_TRUE(asked(1, 0, 8));
    EXPECT_TRUE(asked(1, 8, 3));
    EXPECT_TRUE(asked(0, 0, 8));

    // An output set reaches the device as its own command.
    auto* out = dynamic_cast<TQvUniversal_Monitoring_DOut*>(FindItem(*rig.comp, 0, 3)->Value.get());
    ASSERT_NE(out, nullptr);
    out->RequestState(true);
    ASSERT_TRUE(rig.RunUntil(
        [&] { return !rig.sim.WithPersona<Gen3DevicePersona>([](auto& p) { return p.OutputSets().empty(); }); },
        30s));
    const auto sets = rig.sim.WithPersona<Gen3DevicePersona>([](auto& p) { return p.OutputSets(); });
    // Exactly one set must reach the device: group 0, index 3, value 0x01.
    EXPECT_EQ(sets, (std::vector<OutputSet>{{0, 3, {0x01}}}));
    ASSERT_TRUE(rig.RunUntil([&] { return Text(FindItem(*rig.comp, 0, 3)) == "1"; }, 30s));
    // Once the device reports the new state, the pending request is cleared.
    EXPECT_FALSE(out->HasRequest());
}

}  // namespace
}  // namespace qv::sim
