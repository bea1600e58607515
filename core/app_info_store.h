// The application's name and its settings: every option of the program lives
// under the application key (RegistryPath + AppName, "Software\ORV s.r.o.\QV
// Init"), per user, with machine-wide values an administrator may provide.
// The window half (placements, message boxes, start-up events) builds on this
// class in the window layer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/settings_store.h"

namespace qv {

class VOrvAppInfo {
public:
    // Uses `store`, or the program's own store when none is given; the store
    // must outlive this object.
    explicit VOrvAppInfo(SettingsStore* store = nullptr);
    virtual ~VOrvAppInfo() = default;

    // Texts are Windows-1250, like every text inside the program.
    const std::string& AppName() const { return appName_; }
    void SetAppName(std::string name) { appName_ = std::move(name); }
    const std::string& RegistryPath() const { return registryPath_; }
    // Appends "\" when the path does not end with one.
    void SetRegistryPath(std::string path);

    // RegistryPath + AppName, the key all of the subkeys below are under.
    std::string ApplicationKey() const;

    // The user's value: an integer, or a text holding a decimal number;
    // `Default` when absent or not a number.
    std::int32_t ReadInteger(std::string_view Subkey, std::string_view Name, std::int32_t Default);
    // Stores an integer; a value that exists as text stays text (decimal).
    // False when the value could not be saved (the store reports why).
    bool WriteInteger(std::string_view Subkey, std::string_view Name, std::int32_t Value);
    // The user's text; an integer as decimal text; `Default` when absent.
    std::string ReadString(std::string_view Subkey, std::string_view Name, std::string_view Default);
    bool WriteString(std::string_view Subkey, std::string_view Name, std::string_view Value);
    // A file or folder name: the file system's bytes (UTF-8 here), stored
    // as they are, not as a text of the program, with a mark that it was
    // stored so (a check of its bytes, in the subkey "UTF-8 paths"). A value
    // without a matching mark (written by an older version or by hand) that
    // is the form older versions wrote (the path's UTF-8 taken for
    // Windows-1250 and encoded again) reads as the path it was.
    std::string ReadPath(std::string_view Subkey, std::string_view Name, std::string_view Default);
    bool WritePath(std::string_view Subkey, std::string_view Name, std::string_view Value);

    // The machine-wide value, replaced by the user's where the user has one:
    // texts count only when they hold a decimal number.
    std::int32_t ReadMachineInteger(std::string_view Subkey, std::string_view Name,
                                    std::int32_t Default);
    std::string ReadMachineString(std::string_view Subkey, std::string_view Name,
                                  std::string_view Default);

    // The names of the user's values of a subkey, in the order they were
    // first written; each reads back through the other operations, however
    // the file holds it.
    std::vector<std::string> ReadValueNames(std::string_view Subkey);
    // Remove the user's subkey with its values, or one value. False when the
    // change could not be saved.
    bool DeleteKey(std::string_view Subkey);
    bool DeleteValue(std::string_view Subkey, std::string_view Name);

    SettingsStore& Store() { return *store_; }

private:
    std::string StoreKey(std::string_view subkey) const;
    // A value of a layer by its name in the program's code page; a name the
    // file holds in another encoding (a file saved by hand in Windows-1250)
    // or with characters Windows-1250 lacks (listed with a '?' for each) is
    // found under the bytes it is stored as.
    std::optional<SettingsValue> Read(SettingsStore::TLayer layer, const std::string& key, std::string_view name);

    SettingsStore* store_;
    std::string appName_ = "[Unknown]";
    std::string registryPath_ = "Software\\ORV s.r.o.\\";
};

}  // namespace qv
