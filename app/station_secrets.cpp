#include "app/station_secrets.h"

#include <cerrno>
#include <fstream>
#include <sstream>
#include <vector>

#include <sys/stat.h>

#include "platform/atomic_file.h"
#include "platform/settings_store.h"

namespace qv {
namespace {

constexpr const char* kSecretsKey = "Stations";

SettingsTree ReadTree(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::vector<SettingsTree::Problem> problems;
    return SettingsTree::Parse(text.str(), problems);
}

bool WriteTree(const std::filesystem::path& file, const SettingsTree& tree) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    AtomicFileWriter out(file);
    out.SetNewFileMode(0600);
    // An existing file keeps its mode in the writer: set it here, before a
    // single secret is written.
    return out.Open() && ::fchmod(out.Handle(), 0600) == 0 && out.Write(tree.Serialize()) && out.Commit();
}

}  // namespace

std::optional<std::string> TFileStationSecrets::Lookup(const std::string& station) {
    const SettingsTree tree = ReadTree(file_);
    const SettingsValue* v = tree.Find(kSecretsKey, station);
    if (!v || !v->IsText()) return std::nullopt;
    return v->Text;
}

bool TFileStationSecrets::Store(const std::string& station, const std::string& password) {
    SettingsTree tree = ReadTree(file_);
    tree.Erase(kSecretsKey, station);  // the name's new spelling is kept
    tree.Set(kSecretsKey, station, SettingsValue::FromText(password));
    return WriteTree(file_, tree);
}

bool TFileStationSecrets::Remove(const std::string& station) {
    SettingsTree tree = ReadTree(file_);
    if (!tree.Find(kSecretsKey, station)) return true;
    tree.Erase(kSecretsKey, station);
    return WriteTree(file_, tree);
}

std::filesystem::path DefaultSecretsFile() {
    const SettingsLocation where = DefaultSettingsLocation();
    if (where.UserFile.empty()) return {};
    return where.UserFile.parent_path() / "secrets";
}

std::unique_ptr<IStationSecrets> OpenStationSecrets() {
    return std::make_unique<TFileStationSecrets>(DefaultSecretsFile());
}

}  // namespace qv
