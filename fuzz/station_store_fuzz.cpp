// The station list as the options keep it and the fallback secrets file,
// both as a person or another program may have left them. Every station
// listed reads its value; what loads is saved; saved, it loads again as the
// same list, every station with its password, and the settings file holds
// no password; a damaged secrets file is kept beside the new one before it
// is replaced.
//
// Input: the settings file up to a zero byte, then the secrets file.
#include <filesystem>
#include <string>
#include <vector>

#include "app/station_secrets.h"
#include "app/station_store.h"
#include "core/app_info_store.h"
#include "fuzz/fuzz_util.h"
#include "platform/settings_store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qv::fuzz::TInput in(data, size);
    const std::filesystem::path folder = qv::fuzz::ScratchFolder() / "stations";
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    std::filesystem::create_directories(folder);
    const std::filesystem::path settingsFile = folder / "settings.ini", secretsFile = folder / "secrets";
    qv::fuzz::WriteBytes(settingsFile, in.Piece());
    qv::fuzz::WriteBytes(secretsFile, in.Rest());

    std::vector<qv::TStationEntry> stations;
    {
        qv::SettingsStore store(qv::SettingsLocation{settingsFile, {}});
        store.OnReport = [](const std::string&) {};
        qv::VOrvAppInfo info(&store);
        info.SetAppName("QV Init");
        qv::TFileStationSecrets secrets(secretsFile);
        stations = qv::LoadStations(info, secrets, "Stanice");
        QV_FUZZ_CHECK(!stations.empty());
        // Every station listed from the file reads its value there.
        if (!info.ReadValueNames("Options\\Stations").empty()) {
            for (const qv::TStationEntry& s : stations) {
                // Absent, it would give either default.
                QV_FUZZ_CHECK(info.ReadString("Options\\Stations", s.Name, "a") ==
                              info.ReadString("Options\\Stations", s.Name, "b"));
            }
        }
        if (!qv::SaveStations(info, secrets, stations)) return 0;
    }
    // What a failed save left aside is no concern here; what was saved must
    // come back as it was.
    qv::SettingsStore store(qv::SettingsLocation{settingsFile, {}});
    store.OnReport = [](const std::string&) {};
    qv::VOrvAppInfo info(&store);
    info.SetAppName("QV Init");
    qv::TFileStationSecrets secrets(secretsFile);
    const std::vector<qv::TStationEntry> again = qv::LoadStations(info, secrets, "Stanice");
    QV_FUZZ_CHECK(again == stations);
    // Every station's value is its connection and number, never a password.
    for (const qv::TStationEntry& s : stations) {
        const std::string value = info.ReadString("Options\\Stations", s.Name, "");
        QV_FUZZ_CHECK(value == std::to_string(s.Via) + ";;" + s.PhoneNumber);
    }
    return 0;
}
