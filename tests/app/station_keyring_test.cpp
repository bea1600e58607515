// The stations' passwords in a keyring of a private session bus, read back by
// secret-tool; without a session bus, in the private file.
#include "app/station_secrets.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include <sys/stat.h>
#include <sys/wait.h>

#include "app/station_store.h"
#include "core/app_info_store.h"
#include "tests/test_util.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

constexpr const char* kInside = "QV_TEST_INSIDE_PRIVATE_BUS";

// What `secret-tool lookup` prints for the station (UTF-8), or nothing.
std::optional<std::string> SecretTool(const std::string& stationUtf8) {
    const std::string cmd = "secret-tool lookup application qvinit station '" + stationUtf8 + "' 2>/dev/null";
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return std::nullopt;
    std::string out;
    char buf[256];
    while (const std::size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    const int status = ::pclose(p);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return out;
}

void KeyringChecks() {
    auto keyring = OpenKeyringSecrets();
    ASSERT_TRUE(keyring) << "no Secret Service on the private bus";

    test::TempDir dir;
    SettingsStore store{{dir / "user/settings.ini", {}}};
    VOrvAppInfo info{&store};
    info.SetAppName("QV Init");
    // "Čerpadlo" in Windows-1250, stored as UTF-8 in the keyring.
    const std::string pump = "\xC8" "erpadlo";
    ASSERT_TRUE(SaveStations(info, *keyring, {{pump, 1, "123", "p\xE1ss"}, {"Old", 0, "", "x"}}));
    EXPECT_EQ(SecretTool("Čerpadlo"), "páss");
    EXPECT_EQ(SecretTool("Old"), "x");
    EXPECT_EQ(test::ReadFile(dir / "user/settings.ini").find("p\xE1ss"), std::string::npos);

    ASSERT_TRUE(SaveStations(info, *keyring, {{pump, 1, "123", "p\xE1ss"}, {"New", 0, "", "x"}}));
    EXPECT_EQ(SecretTool("Old"), std::nullopt);
    EXPECT_EQ(SecretTool("New"), "x");
    const std::vector<TStationEntry> back = LoadStations(info, *keyring, "Stanice");
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].Password, "p\xE1ss");

    // A password left in the stored value by an earlier version moves into
    // the keyring at the next save and leaves the settings file.
    info.WriteString("Options\\Stations", "Legacy", "1;clear;9");
    const std::vector<TStationEntry> legacy = LoadStations(info, *keyring, "Stanice");
    ASSERT_EQ(legacy.size(), 3u);
    EXPECT_EQ(legacy[2], (TStationEntry{"Legacy", 1, "9", "clear"}));
    ASSERT_TRUE(SaveStations(info, *keyring, legacy));
    EXPECT_EQ(SecretTool("Legacy"), "clear");
    EXPECT_EQ(test::ReadFile(dir / "user/settings.ini").find("clear"), std::string::npos);
    EXPECT_EQ(LoadStations(info, *keyring, "Stanice"), legacy);

    ASSERT_TRUE(SaveStations(info, *keyring, {}));
    EXPECT_EQ(SecretTool("Legacy"), std::nullopt);
    EXPECT_EQ(SecretTool("Čerpadlo"), std::nullopt);
}

TEST(StationKeyring, PasswordsLiveInTheKeyring) {
    if (std::getenv(kInside)) {
        KeyringChecks();
        return;
    }
    for (const char* tool : {"dbus-run-session", "gnome-keyring-daemon", "secret-tool"})
        ASSERT_EQ(std::system((std::string("command -v ") + tool + " >/dev/null").c_str()), 0) << tool;
    // A keyring of its own, unlocked with an empty password: nothing of the
    // user's is read or changed.
    test::TempDir home;
    const std::string cmd =
        "cd '" + home.path().string() + "' && mkdir -m 700 run && HOME=$PWD XDG_DATA_HOME=$PWD/data "
        "XDG_RUNTIME_DIR=$PWD/run " + kInside + "=1 timeout 120 dbus-run-session -- sh -c "
        "'printf \"\\n\" | gnome-keyring-daemon --unlock --components=secrets >/dev/null && "
        "exec \"$0\" --gtest_filter=StationKeyring.PasswordsLiveInTheKeyring' '" +
        fs::read_symlink("/proc/self/exe").string() + "'";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(StationKeyring, WithoutASessionBusTheFileIsPrivate) {
    test::TempDir root;
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const std::string savedBus = bus ? bus : "";
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    ::setenv("QVINIT_SETTINGS_ROOT", root.path().c_str(), 1);
    auto secrets = OpenStationSecrets();
    ASSERT_TRUE(secrets->Store("A", "pw"));
    ::unsetenv("QVINIT_SETTINGS_ROOT");
    if (bus) ::setenv("DBUS_SESSION_BUS_ADDRESS", savedBus.c_str(), 1);

    struct stat st{};
    ASSERT_EQ(::stat((root / "user/secrets").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(secrets->Lookup("A"), "pw");
}

}  // namespace
}  // namespace qv
