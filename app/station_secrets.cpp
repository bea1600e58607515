#include "app/station_secrets.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include <sys/stat.h>

#include <libsecret/secret.h>

#include "core/codepage.h"
#include "core/utf8.h"
#include "platform/atomic_file.h"
#include "platform/settings_store.h"

namespace qv {
namespace {

constexpr const char* kSecretsKey = "Stations";

// The file's values; `damaged` when it holds lines that do not read.
SettingsTree ReadTree(const std::filesystem::path& file, bool* damaged = nullptr) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::vector<SettingsTree::Problem> problems;
    SettingsTree tree = SettingsTree::Parse(text.str(), problems);
    if (damaged) *damaged = !problems.empty();
    return tree;
}

// Replaces the file; a damaged one is kept beside it first, since the lines
// that did not read (a password among them) are not written again.
bool WriteTree(const std::filesystem::path& file, const SettingsTree& tree, bool damaged) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    std::filesystem::path kept;
    std::string error;
    if (damaged && !KeepDamagedCopy(file, kept, error)) return false;
    AtomicFileWriter out(file);
    out.SetNewFileMode(0600);
    // An existing file keeps its mode in the writer: set it here, before a
    // single secret is written.
    return out.Open() && ::fchmod(out.Handle(), 0600) == 0 && out.Write(tree.Serialize()) && out.Commit();
}

// Texts inside the program are Windows-1250; the Secret Service speaks UTF-8.
std::string ToUtf8(const std::string& cp1250) {
    const std::u32string chars = DecodeCodePage(CodePage::Cp1250, cp1250);
    return WideToUtf8(std::u16string(chars.begin(), chars.end()));  // all in the BMP
}

std::string FromUtf8(const char* utf8) {
    const std::u16string wide = Utf8ToWide(utf8);
    return EncodeCodePage(CodePage::Cp1250, std::u32string(wide.begin(), wide.end()));
}

const SecretSchema* Schema() {
    // Items are found by their attributes alone, so that any keyring tool
    // finds them by application and station.
    static const SecretSchema schema = {
        "cz.orv.qvinit.Station",
        SECRET_SCHEMA_DONT_MATCH_NAME,
        {{"application", SECRET_SCHEMA_ATTRIBUTE_STRING},
         {"station", SECRET_SCHEMA_ATTRIBUTE_STRING},
         {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &schema;
}

constexpr const char* kApplication = "qvinit";

// A failure is answered as such; the error's text names the service's
// problem, never the secret, and is not passed on.
bool Failed(GError* error) {
    if (!error) return false;
    g_error_free(error);
    return true;
}

class TKeyringStationSecrets final : public IStationSecrets {
public:
    std::optional<std::string> Lookup(const std::string& station) override {
        GError* error = nullptr;
        gchar* found = secret_password_lookup_sync(Schema(), nullptr, &error, "application", kApplication,
                                                   "station", ToUtf8(station).c_str(), nullptr);
        if (Failed(error) || !found) return std::nullopt;
        std::string password = FromUtf8(found);
        secret_password_free(found);  // wipes the copy
        return password;
    }

    bool Store(const std::string& station, const std::string& password) override {
        GError* error = nullptr;
        const std::string name = ToUtf8(station);
        const std::string label = "QV Init station " + name;
        const gboolean ok = secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                                       ToUtf8(password).c_str(), nullptr, &error, "application",
                                                       kApplication, "station", name.c_str(), nullptr);
        return !Failed(error) && ok;
    }

    bool Remove(const std::string& station) override {
        GError* error = nullptr;
        secret_password_clear_sync(Schema(), nullptr, &error, "application", kApplication, "station",
                                   ToUtf8(station).c_str(), nullptr);
        return !Failed(error);
    }

    // Whether a Secret Service answers on the session bus.
    static bool Available() {
        const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        if (!bus || !*bus) return false;
        GError* error = nullptr;
        SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
        if (Failed(error) || !service) return false;
        g_object_unref(service);
        return true;
    }
};

}  // namespace

std::optional<std::string> TFileStationSecrets::Lookup(const std::string& station) {
    const SettingsTree tree = ReadTree(file_);
    const SettingsValue* v = tree.Find(kSecretsKey, station);
    if (!v || !v->IsText()) return std::nullopt;
    return v->Text;
}

bool TFileStationSecrets::Store(const std::string& station, const std::string& password) {
    bool damaged = false;
    SettingsTree tree = ReadTree(file_, &damaged);
    tree.Erase(kSecretsKey, station);  // the name's new spelling is kept
    tree.Set(kSecretsKey, station, SettingsValue::FromText(password));
    return WriteTree(file_, tree, damaged);
}

bool TFileStationSecrets::Remove(const std::string& station) {
    bool damaged = false;
    SettingsTree tree = ReadTree(file_, &damaged);
    if (!tree.Find(kSecretsKey, station)) return true;
    tree.Erase(kSecretsKey, station);
    return WriteTree(file_, tree, damaged);
}

std::filesystem::path DefaultSecretsFile() {
    const SettingsLocation where = DefaultSettingsLocation();
    if (where.UserFile.empty()) return {};
    return where.UserFile.parent_path() / "secrets";
}

std::unique_ptr<IStationSecrets> OpenKeyringSecrets() {
    if (!TKeyringStationSecrets::Available()) return nullptr;
    return std::make_unique<TKeyringStationSecrets>();
}

std::unique_ptr<IStationSecrets> OpenStationSecrets() {
    if (auto keyring = OpenKeyringSecrets()) return keyring;
    return std::make_unique<TFileStationSecrets>(DefaultSecretsFile());
}

}  // namespace qv
