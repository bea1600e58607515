#include "devices/kit/device_table.h"

#include <gtest/gtest.h>

#include <string>

namespace qv {
namespace {

// An alarm communicator with an 8-input variant and a device it only
// recognises, an analogue unit whose edition 1 has another name, and a unit
// with two listed versions.
constexpr TDeviceEntry kDevices[] = {
    {0x08D302, "BX (24)", {{7, 0}}},
    {0x0108D302, "BX (8)", {{7, 0}}},
    {0x07D302, "BX old", {{7, 0}}, false},
    {0x19D382, "RADOZ3", {{1, 7}, {2, 0}}},
    {0x19D382, "MV 36 TQ-2", {{1, 7}, {2, 0}}, true, 1},
    {0x31D382, "Simple", {{1, 7}, {3, 0}}},
};
constexpr TDeviceTable kTable = {"Test", kDevices};

TEST(DeviceTable, ScoresFallIntoTheirBands) {
    const struct {
        std::uint32_t id;
        int major, minor, score;
    } cases[] = {
        {0x08D302, 6, 9, 993000},      // older: lowest supported 7.0
        {0x08D302, 7, 0, 3000000},     {0x08D302, 7, 255, 3000000},
        {0x08D302, 8, 0, 1007000},     // newer: highest supported 7.0
        {0x0108D302, 8, 1, 1007000},   {0x0208D302, 7, 3, 3000000},  // an unknown variant is the device
        {0x07D302, 7, 1, 3000000},     // recognised though not offered
        {0x31D382, 1, 6, 998993},      {0x31D382, 2, 9, 3000000},  {0x31D382, 3, 99, 3000000},
        {0x31D382, 4, 0, 1003000},     {0x09D302, 7, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " " + std::to_string(c.major) + "." + std::to_string(c.minor));
        const int score = kTable.MatchScore(c.id, c.major, c.minor);
        EXPECT_EQ(c.score, score);
        if (ScoreBand(score) == TScoreBand::Older) EXPECT_EQ(kTable.Find(c.id)->Versions.Lowest(), OlderScoreVersion(score));
        if (ScoreBand(score) == TScoreBand::Newer) EXPECT_EQ(kTable.Find(c.id)->Versions.Highest(), NewerScoreVersion(score));
    }
}

// The new-configuration menu lists the listed devices, each with its
// versions; a recognised device has a name but no menu entry.
TEST(DeviceTable, MenuListsTheListedDevicesAndTheirVersions) {
    std::vector<std::uint32_t> ids;
    for (int i = 0; kTable.ListedId(i) != kNoDevice; ++i) ids.push_back(kTable.ListedId(i));
    EXPECT_EQ((std::vector<std::uint32_t>{0x08D302, 0x0108D302, 0x19D382, 0x19D382, 0x31D382}), ids);
    EXPECT_EQ(kNoDevice, kTable.ListedId(-1));
    EXPECT_EQ(0x0107, kTable.VersionCode(0x19D382, 0));
    EXPECT_EQ(0x0200, kTable.VersionCode(0x19D382, 1));
    EXPECT_EQ(-1, kTable.VersionCode(0x19D382, 2));
    EXPECT_EQ(0x0700, kTable.VersionCode(0x0108D302, 0));
    EXPECT_EQ(-1, kTable.VersionCode(0x07D302, 0));
    EXPECT_EQ(-1, kTable.VersionCode(0x09D302, 0));
    ASSERT_NE(nullptr, kTable.Named(0x07D302, 0));
    EXPECT_STREQ("BX old", kTable.Named(0x07D302, 0)->Name);
}

TEST(DeviceTable, NamesFollowTheVariantAndTheEdition) {
    const struct {
        std::uint32_t id;
        int edition;
        const char* name;
    } cases[] = {
        {0x08D302, 0, "BX (24)"},    {0x0108D302, 0, "BX (8)"},  {0x0308D302, 0, "BX (24)"},
        {0x19D382, 0, "RADOZ3"},     {0x19D382, 1, "MV 36 TQ-2"}, {0x19D382, 2, "RADOZ3"},
        {0x0119D382, 1, "MV 36 TQ-2"}, {0x09D302, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " edition " + std::to_string(c.edition));
        const TDeviceEntry* d = kTable.Named(c.id, c.edition);
        if (!c.name) {
            EXPECT_EQ(nullptr, d);
            continue;
        }
        ASSERT_NE(nullptr, d);
        EXPECT_STREQ(c.name, d->Name);
    }
}

// A module whose versions do not follow the usual bands scores by its own rule.
TEST(DeviceTable, AModuleMayScoreByItsOwnRule) {
    const TDeviceTable table = {"Test", kDevices, [](const TDeviceEntry&, int major, int) {
                                    return major == 2 ? kScoreSupported : OlderScore({2, 0});
                                }};
    EXPECT_EQ(kScoreSupported, table.MatchScore(0x19D382, 2, 5));
    EXPECT_EQ(998000, table.MatchScore(0x19D382, 3, 0));
    EXPECT_EQ(0, table.MatchScore(0x09D302, 2, 0));
}

}  // namespace
}  // namespace qv
