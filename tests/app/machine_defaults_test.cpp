// The machine-wide defaults installed with the program: which file is the
// machine layer, and what a fresh install enables from the shipped file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/app_info_store.h"
#include "platform/settings_store.h"
#include "tests/test_util.h"

namespace qv {
namespace {

const std::filesystem::path kShipped = std::filesystem::path(QV_TEST_SOURCE_DIR) / ".." / "data" / "settings.ini";

TEST(MachineDefaults, TheAdministratorsFileWinsWhileItExists) {
    test::TempDir dir;
    const auto etc = dir.path() / "etc" / "settings.ini";
    const auto installed = dir.path() / "share" / "settings.ini";
    EXPECT_EQ(installed, MachineSettingsFile(etc, installed));
    std::filesystem::create_directories(etc.parent_path());
    test::WriteFile(etc, "");
    EXPECT_EQ(etc, MachineSettingsFile(etc, installed));
}

// The shipped file enables the first device modules machine-wide; the
// program's own default stays 0 and the user's file gets nothing.
TEST(MachineDefaults, AFreshInstallEnablesTheFirstDeviceModules) {
    test::TempDir dir;
    SettingsStore store(SettingsLocation{dir.path() / "user" / "settings.ini", kShipped});
    VOrvAppInfo info(&store);
    info.SetAppName("QV Init");
    for (const char* name : {"01DA0_123_01", "03__D3__02", "08__D3__02", "A0__D3__02_v2"}) {
        EXPECT_EQ(1, info.ReadMachineInteger("Options\\Devices", name, 0)) << name;
        EXPECT_EQ(0, info.ReadInteger("Options\\Devices", name, 0)) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "user" / "settings.ini"));
}

}  // namespace
}  // namespace qv
