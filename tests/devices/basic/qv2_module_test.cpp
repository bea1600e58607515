/*
 * Checks the QV2 device module as a controller sees it: the scores `construct` gives device ids
 * and versions at the edges of its table, the ids, version codes and names it reports, and a plug
 * and unplug cycle. The Plugged fixture registers the basic devices, enables one store entry and
 * builds the controller, then takes its first map as the module. Plugging lays out the 141-byte
 * empty configuration. Unplug drops the layout, the report and the EEPROM settings, and the second
 * round shows that plugging again works.
 */
#include "devices/basic/qv2_module.h"

#include <gtest/gtest.h>

#include "app/module_table.h"
#include "devices/basic/basic_devices.h"
#include "settings/byte_strings.h"
#include "settings/config_image.h"
#include "tests/app/controller_harness.h"

namespace qv {
namespace {

constexpr std::uint32_t k01DA01 = 0x01DA01, k01DA02 = 0x01DA02, k01DA03 = 0x01DA03;

struct Plugged {
    Plugged() {
        RegisterBasicDevices(h.modules);
        h.store.Enable("01DA0_123_01");
        h.Make();
        const auto& maps = h.controller->Maps();
        // The cast yields null when there is no map or the first map is not a VDeviceModule.
        module = maps.empty() ? nullptr : dynamic_cast<VDeviceModule*>(maps[0].get());
    }
    test::ControllerHarness h;
    VDeviceModule* module = nullptr;
};

TEST(Qv2Module, ScoresAtTheEdgesOfTheTable) {
    Plugged p;
    ASSERT_NE(nullptr, p.module);
    const struct {
        std::uint32_t id;
        int major, minor, score;
    } cases[] = {
        {k01DA01, 1, 8, 3000000},   {k01DA01, 1, 255, 3000000}, {k01DA01, 1, 7, 998992},
        {k01DA01, 2, 0, 1001008},   {k01DA03, 1, 8, 3000000},   {k01DA03, 0, 9, 998992},
        {k01DA02, 2, 0, 3000000},   {k01DA02, 2, 7, 3000000},   {k01DA02, 3, 0, 1002000},
        {k01DA02, 1, 9, 998000},    {0x01DA04, 1, 8, 0},        {0x0101DA02, 2, 0, 3000000},
    };
    // An id with bits above the low 24 set scores as 01DA02 does, while 01DA04 scores 0.
    for (const auto& c : cases) {
        EXPECT_EQ(c.score, p.module->construct(c.id, c.major, c.minor, false))
            << std::hex << c.id << std::dec << " " << c.major << "." << c.minor;
    }
    EXPECT_EQ(0x01DA03u, p.module->DeviceId(2));
    EXPECT_EQ(kNoDevice, p.module->DeviceId(3));
    EXPECT_EQ(0x0200, p.module->VersionCode(k01DA02, 0));
    // Version index 1 of 01DA02 has no code, and -1 reports that.
    EXPECT_EQ(-1, p.module->VersionCode(k01DA02, 1));
    bool known = false;
    std::string name;
    p.module->DeviceName(k01DA03, 0, known, name);
    EXPECT_TRUE(known);
    EXPECT_EQ("QV1 Siemens A1/TC35", name);
    p.module->DeviceName(0x01DA04, 0x0108, known, name);
    EXPECT_FALSE(known);
    EXPECT_EQ("", name);
}

TEST(Qv2Module, PlugLaysOutTheEmptyConfigurationAndUnplugForgetsIt) {
    Plugged p;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(3000000, p.module->construct(k01DA02, 2, 0, true));
        ASSERT_NE(nullptr, p.module->Layout());
        VConfigByteArray& image = p.h.controller->Image();
        ASSERT_TRUE(image.BuildLayout(true, false));
        EXPECT_EQ(141, image.GetConfigLength());
        EXPECT_EQ(0xA9, image.GetShowingByte(34));
        p.module->Layout()->Text(qv2Inits, qv2StationName)->LoadBytes("a.b<c>d\"e'");
        // The config name drops '.', '<', '>', '"' and '\'' from the station name, so
        // "a.b<c>d\"e'" gives "abcde".
        EXPECT_EQ("abcde", p.module->ConfigName());
        p.module->Unplug();
        EXPECT_EQ(nullptr, p.module->Layout());
        EXPECT_EQ(nullptr, p.module->GetReport());
        EXPECT_EQ(0u, p.h.controller->EepSettings().Count());
    }
}

}  // namespace
}  // namespace qv
