// Where station passwords are kept on this machine: the user's keyring
// through the Secret Service, one secret per station under the attributes
// application "qvinit" and station <name>; when no Secret Service answers,
// the file "secrets" in the configuration folder, readable by the user alone.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/station_store.h"

namespace qv {

// The fallback: one value per station in a private file, replaced atomically
// on every change. Never created world- or group-readable; a file found with
// wider access is tightened at the next write.
class TFileStationSecrets final : public IStationSecrets {
public:
    explicit TFileStationSecrets(std::filesystem::path file) : file_(std::move(file)) {}

    std::optional<std::string> Lookup(const std::string& station) override;
    bool Store(const std::string& station, const std::string& password) override;
    bool Remove(const std::string& station) override;

    const std::filesystem::path& File() const { return file_; }

private:
    std::filesystem::path file_;
};

// The file beside the user's settings file.
std::filesystem::path DefaultSecretsFile();

// The user's keyring, or nothing when no Secret Service answers on the
// session bus.
std::unique_ptr<IStationSecrets> OpenKeyringSecrets();

// The Secret Service when a session bus offers one, the file otherwise.
std::unique_ptr<IStationSecrets> OpenStationSecrets();

}  // namespace qv
