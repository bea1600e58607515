// The records of the multi-level analogue inputs and their shared area:
// the bytes written, equal tables stored once, the parse and its refusals.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "devices/qv6/ain7.h"
#include "tests/debug_alerts.h"
#include "tests/devices/qv6/ain7_image.h"

namespace qv {
namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr int kRecords = 13 * kAinRecordBytes;

int Word(const Bytes& b, int at) { return b[static_cast<std::size_t>(at)] | b[static_cast<std::size_t>(at) + 1] << 8; }
// The three table addresses of record i.
std::array<int, 3> TableAddresses(const Bytes& b, int i) {
    const int r = i * kAinRecordBytes;
    return {Word(b, r + 3), Word(b, r + 5), Word(b, r + 7)};
}

TEST(Ain7Layout, DefaultsWriteOneTableOfEachKind) {
    test::Ain7Image rig;
    Bytes bytes;
    ASSERT_TRUE(rig.LayOut(bytes));
    Bytes expected;
    const int area = kRecords;
    const int strings = area + 1 + 9;
    for (int i = 0; i < 13; ++i) {
        const int s = strings + 3 * i;
        const Bytes record = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(s & 0xFF),
                              static_cast<std::uint8_t>(s >> 8), area & 0xFF, area >> 8, area & 0xFF, area >> 8,
                              (area + 1) & 0xFF, (area + 1) >> 8, 1, 0, 0};
        expected.insert(expected.end(), record.begin(), record.end());
    }
    // No transition bytes, one empty name, the two end points.
    const Bytes shared = {0x00, 0x02, 0x00, 0x80, 0x00, 0x80, 0xFF, 0x7F, 0xFF, 0x7F};
    expected.insert(expected.end(), shared.begin(), shared.end());
    expected.insert(expected.end(), 13 * 3, 0x00);
    EXPECT_EQ(expected, bytes);
}

TEST(Ain7Layout, EqualTablesAreStoredOnce) {
    test::Ain7Image rig(4);
    // Inputs 0 and 1: equal points, other names; 2 and 3: names differing
    // in case only.
    const std::vector<TAinPoint> points = {{0x8000, 0}, {0x0000, 50}, {0x7FFF, 100}};
    rig.tables->Points(0) = points;
    rig.tables->Points(1) = points;
    rig.SetNames(0, {"low", "high"});
    rig.SetNames(1, {"cold", "warm"});
    rig.SetNames(2, {"Off", "On"});
    rig.SetNames(3, {"off", "on"});
    rig.tables->Transitions(0)[0] = {100, 5, 16, 16};
    rig.tables->Transitions(1)[0] = {100, 5, 16, 16};
    Bytes bytes;
    ASSERT_TRUE(rig.LayOut(bytes));
    const auto a0 = TableAddresses(bytes, 0), a1 = TableAddresses(bytes, 1), a2 = TableAddresses(bytes, 2),
               a3 = TableAddresses(bytes, 3);
    const int area = 4 * kAinRecordBytes;
    EXPECT_EQ(area, a0[0]);
    EXPECT_EQ(a0[0], a1[0]);        // equal transitions shared
    EXPECT_EQ(area + 8, a2[0]);     // the default transition of inputs 2 and 3
    EXPECT_EQ(a2[0], a3[0]);
    EXPECT_NE(a0[1], a1[1]);        // other names: two state tables
    EXPECT_NE(a2[1], a3[1]);        // case counts
    EXPECT_EQ(a0[2], a1[2]);        // equal points shared
    EXPECT_NE(a0[2], a2[2]);
    EXPECT_EQ(a2[2], a3[2]);
    // Transition records in order: level, hysteresis, up, down.
    const Bytes transition(bytes.begin() + area, bytes.begin() + area + 8);
    EXPECT_EQ((Bytes{100, 0, 5, 0, 16, 0, 16, 0}), transition);
    // The state table of input 0 follows the two transition tables.
    EXPECT_EQ(area + 16, a0[1]);
    EXPECT_EQ((Bytes{3, 'l', 'o', 'w', 4, 'h', 'i', 'g', 'h'}),
              Bytes(bytes.begin() + a0[1], bytes.begin() + a0[1] + 9));
}

TEST(Ain7Layout, RefusesATableTheCountByteCannotSay) {
    test::Ain7Image rig(2);
    rig.tables->Points(1).assign(256, TAinPoint{0x1234, 7});
    rig.tables->TablesChanged();
    Bytes bytes;
    EXPECT_FALSE(rig.LayOut(bytes));
    rig.tables->Points(1).resize(255);
    rig.tables->TablesChanged();
    ASSERT_TRUE(rig.LayOut(bytes));
    EXPECT_EQ(255, bytes[static_cast<std::size_t>(TableAddresses(bytes, 1)[2])]);
}

// Inputs with their own tables, written and read back by a fresh layout.
struct Filled {
    test::Ain7Image rig{13};
    Bytes bytes;
    Filled() {
        for (int i = 0; i < 13; i += 2) {
            rig.SetNames(i, {"a" + std::to_string(i), "b", "c"});
            rig.tables->Transitions(i) = {{static_cast<std::uint16_t>(i), 2, 3, 4}, {0xFFF0, 1, 0x3840, 16}};
            rig.tables->Points(i) = {{0x8000, 0xFF00}, {static_cast<std::uint16_t>(i * 100), 0}, {0x7FFF, 900}};
            rig.inputs[static_cast<std::size_t>(i)].kind->LoadValue(static_cast<std::uint8_t>(i % 5));
            rig.inputs[static_cast<std::size_t>(i)].format->LoadValue(0x92);
            rig.inputs[static_cast<std::size_t>(i)].name->LoadBytes("in" + std::to_string(i));
        }
        rig.tables->TablesChanged();
        rig.LayOut(bytes);
    }
};

TEST(Ain7Parse, AFreshLayoutReadsTheSameTables) {
    Filled filled;
    test::Ain7Image fresh;
    ASSERT_EQ(static_cast<int>(filled.bytes.size()), fresh.Interpret(filled.bytes));
    EXPECT_EQ(filled.rig.Model(), fresh.Model());
    // s = 3: two transition records (16 bytes) and three names.
    EXPECT_EQ(2u, fresh.tables->Transitions(0).size());
    EXPECT_EQ(3u, fresh.tables->Names(0).size());
    Bytes again;
    ASSERT_TRUE(fresh.LayOut(again));
    EXPECT_EQ(filled.bytes, again);
}

TEST(Ain7Parse, RefusedImagesLeaveEverythingAsItWas) {
    Filled filled;
    struct TCase {
        const char* what;
        std::function<void(Bytes&)> spoil;
    };
    const int record2 = 2 * kAinRecordBytes;
    const std::vector<TCase> cases = {
        {"state count 0", [&](Bytes& b) { b[static_cast<std::size_t>(record2 + 9)] = 0; }},
        {"state count 5", [&](Bytes& b) { b[static_cast<std::size_t>(record2 + 9)] = 5; }},
        {"table above the position",
         [&](Bytes& b) {
             const int at = Word(b, record2 + 5) + 1;
             b[static_cast<std::size_t>(record2 + 5)] = static_cast<std::uint8_t>(at & 0xFF);
             b[static_cast<std::size_t>(record2 + 6)] = static_cast<std::uint8_t>(at >> 8);
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        test::Ain7Image target;
        // What the target holds before: edits of its own.
        target.SetNames(4, {"x", "y"});
        target.tables->Points(5) = {{0x8000, 1}, {0x7FFF, 2}};
        target.inputs[4].kind->LoadValue(3);
        target.settings.RequestCommit();
        target.settings.Refresh();
        const test::Ain7Model before = target.Model();
        Bytes spoilt = filled.bytes;
        c.spoil(spoilt);
        test::ExpectDebugAlerts alerts(test::kAnyDebugAlerts);
        EXPECT_EQ(-1, target.Interpret(spoilt));
        target.settings.Refresh();
        EXPECT_EQ(before, target.Model());
    }
}

// The image without input i's record and its (empty) strings group: the
// record slot finds the next input's record there.
Bytes WithoutRecord(const Bytes& b, int input) {
    const int record = input * kAinRecordBytes;
    const int strings = Word(b, record + 1);
    Bytes out;
    for (int k = 0; k < static_cast<int>(b.size()); ++k) {
        if ((k >= record && k < record + kAinRecordBytes) || (k >= strings && k < strings + 3)) continue;
        out.push_back(b[static_cast<std::size_t>(k)]);
    }
    for (int r = 0; r < 12; ++r) {
        for (const int offset : {1, 3, 5, 7}) {
            const int at = r * kAinRecordBytes + offset;
            int address = Word(out, at);
            address -= address > strings ? kAinRecordBytes + 3 : kAinRecordBytes;
            out[static_cast<std::size_t>(at)] = static_cast<std::uint8_t>(address & 0xFF);
            out[static_cast<std::size_t>(at) + 1] = static_cast<std::uint8_t>(address >> 8);
        }
    }
    return out;
}

TEST(Ain7Parse, AnAbsentRecordGivesTheDefaults) {
    // Input 3 at its defaults shares input 1's tables.
    Filled filled;
    const Bytes bytes = WithoutRecord(filled.bytes, 3);
    test::Ain7Image fresh;
    fresh.SetNames(3, {"old", "state"});
    fresh.inputs[3].prefix->LoadBytes("p");
    fresh.inputs[3].format->LoadValue(0x40);
    ASSERT_EQ(static_cast<int>(bytes.size()), fresh.Interpret(bytes));
    EXPECT_FALSE(fresh.tables->LevelsHandle(3)->IsPlaced());
    EXPECT_FALSE(fresh.tables->StatesHandle(3)->IsPlaced());
    EXPECT_FALSE(fresh.tables->LinearHandle(3)->IsPlaced());
    // Read as written, input 3 at its defaults.
    EXPECT_EQ(filled.rig.Model(), fresh.Model());
    // Laid out again, the input is written with its defaults.
    Bytes again;
    ASSERT_TRUE(fresh.LayOut(again));
    EXPECT_EQ(filled.bytes, again);
}

}  // namespace
}  // namespace qv
