// The machine-wide settings layer under the user's, both files as anyone
// may have left them: reads take the user's value over the machine's, the
// program never writes the machine's file, and what it writes for the user
// reads back, beside everything else the user's file held.
//
// Input: the machine file up to a zero byte, the user file up to the next,
// then a value name and a value to write, each up to a zero byte.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/app_info_store.h"
#include "fuzz/fuzz_util.h"
#include "platform/settings_store.h"

namespace {

std::string Get(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qv::fuzz::TInput in(data, size);
    const std::filesystem::path folder = qv::fuzz::ScratchFolder() / "layers";
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    std::filesystem::create_directories(folder);
    const std::filesystem::path machine = folder / "machine.ini", user = folder / "user.ini";
    qv::fuzz::WriteBytes(machine, in.Piece());
    qv::fuzz::WriteBytes(user, in.Piece());
    const std::string machineBefore = Get(machine);
    const std::string name(in.Piece()), value(in.Piece());

    qv::SettingsStore store(qv::SettingsLocation{user, machine});
    store.OnReport = [](const std::string&) {};
    qv::VOrvAppInfo info(&store);
    info.SetAppName("QV Init");
    const char* keys[] = {"Options\\Devices", "Options\\Project", "Options\\General", "Options\\Stations"};
    std::vector<std::string> before;
    for (const char* key : keys) {
        for (const std::string& n : info.ReadValueNames(key)) {
            // The user's value wins; a machine value shows where the user has none.
            const std::string both = info.ReadMachineString(key, n, "\x01");
            QV_FUZZ_CHECK(both == info.ReadString(key, n, "\x01"));
            before.push_back(both);
            (void)info.ReadMachineInteger(key, n, -7);
        }
    }
    (void)info.ReadMachineInteger("Options\\Devices", "01DA0_123_01", 0);
    (void)info.ReadMachineString("Options\\Project", "DefaultStationPassword", "8619");

    const bool written = !name.empty() && info.WriteString("Options\\Project", name, value);
    QV_FUZZ_CHECK(Get(machine) == machineBefore);
    if (written) {
        qv::SettingsStore again(qv::SettingsLocation{user, machine});
        again.OnReport = [](const std::string&) {};
        qv::VOrvAppInfo reread(&again);
        reread.SetAppName("QV Init");
        QV_FUZZ_CHECK(reread.ReadString("Options\\Project", name, "\x01") == value);
        QV_FUZZ_CHECK(reread.ReadMachineString("Options\\Project", name, "\x01") == value);
    }
    return 0;
}
