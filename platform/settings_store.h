// The settings store: typed values (32-bit integers and texts) under
// backslash-separated key paths, in two layers. The user's layer is one file
// in the user's configuration folder, replaced atomically on every save; the
// machine-wide layer is a file an administrator provides and the program only
// reads. Key paths and value names are data inside the file, never file names.
//
// File format (UTF-8, one item a line; lines starting with ';' or '#' are
// comments):
//
//   [Software\ORV s.r.o.\QV Init\Options\General]
//   Language=1
//   Port="COM1"
//
// Integers are bare decimal numbers; texts are in double quotes with the
// escapes \\ \" \n \r \t and \xHH (a bare value that is not a number is read
// as text). A section or value name that cannot be written bare is written as
// a quoted text. Lines that cannot be read make the file damaged: the rest is
// used, and the damaged file is kept under another name before it is replaced.
// Names compare without regard to ASCII letter case and keep the spelling they
// were first written with; a key's values keep the order they were first
// written in, so lists stored as values come back in order.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

struct SettingsValue {
    enum class TKind { Integer, Text };

    TKind Kind = TKind::Integer;
    std::int32_t Integer = 0;
    std::string Text;

    static SettingsValue FromInteger(std::int32_t value) { return {TKind::Integer, value, {}}; }
    static SettingsValue FromText(std::string value) { return {TKind::Text, 0, std::move(value)}; }
    bool IsText() const { return Kind == TKind::Text; }
    bool operator==(const SettingsValue&) const = default;
};

// A decimal number with an optional sign, within 32 bits, and nothing else.
bool ParseDecimalInt32(std::string_view text, std::int32_t& value);

// A key path with empty components removed: "\A\\B\" becomes "A\B".
std::string NormalizeKeyPath(std::string_view path);

// The values of one layer in memory.
class SettingsTree {
public:
    struct Problem {
        int Line;  // 1-based
        std::string What;
    };

    const SettingsValue* Find(std::string_view key, std::string_view name) const;
    // False when the key path is empty.
    bool Set(std::string_view key, std::string_view name, SettingsValue value);
    // The key's value names, in the order they were first set (file order).
    std::vector<std::string> ValueNames(std::string_view key) const;
    // Removes one value, or a key with all its values (not its subkeys).
    void Erase(std::string_view key, std::string_view name);
    void EraseKey(std::string_view key);
    bool Empty() const { return keys_.empty(); }

    std::string Serialize() const;
    // Reads what it can; every line it cannot read is listed in `problems`.
    static SettingsTree Parse(std::string_view text, std::vector<Problem>& problems);

private:
    struct Entry {
        std::string Name;
        SettingsValue Value;
    };
    struct Key {
        std::string Path;
        std::map<std::string, Entry> Values;  // by folded name
        std::vector<std::string> Order;       // folded names, first set first
    };
    std::map<std::string, Key> keys_;  // by folded path
};

struct SettingsLocation {
    std::filesystem::path UserFile;     // empty: nowhere to save
    std::filesystem::path MachineFile;  // empty: no machine-wide values
};

// With QVINIT_SETTINGS_ROOT set: $QVINIT_SETTINGS_ROOT/user/settings.ini and
// $QVINIT_SETTINGS_ROOT/machine/settings.ini. Otherwise the user's file is
// settings.ini in $XDG_CONFIG_HOME/qvinit/ (when absolute) or
// ~/.config/qvinit/, and the machine-wide one /etc/qvinit/settings.ini, or,
// while that does not exist, the defaults installed in the program's data
// folder.
SettingsLocation DefaultSettingsLocation();
// The administrator's file when it exists, else the installed defaults.
std::filesystem::path MachineSettingsFile(const std::filesystem::path& administrators,
                                          const std::filesystem::path& installed);

// Both layers. Reads see changes other processes saved meanwhile; a save takes
// the file as it is on disk, applies this store's changes to it and replaces
// it, so two programs writing different values lose neither. Used from one
// thread at a time.
class SettingsStore {
public:
    enum class TLayer { User, Machine };

    explicit SettingsStore(SettingsLocation location);
    ~SettingsStore();  // saves what is still unsaved
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // The store of the program, at DefaultSettingsLocation().
    static SettingsStore& Process();

    const SettingsLocation& Location() const { return location_; }

    // The value, or nothing when the layer does not have it.
    std::optional<SettingsValue> Read(TLayer layer, std::string_view key, std::string_view name);

    // Sets a value of the user's layer and saves it, unless an update is open.
    // False when the key path is empty or the save failed (reported).
    bool Write(std::string_view key, std::string_view name, SettingsValue value);

    // The value names of a key in one layer, in file order.
    std::vector<std::string> ValueNames(TLayer layer, std::string_view key);

    // Remove a value, or a key with its values, from the user's layer and save
    // it, unless an update is open. False when the save failed (reported).
    bool DeleteValue(std::string_view key, std::string_view name);
    bool DeleteKey(std::string_view key);

    // Writes between BeginUpdate and the matching EndUpdate are saved once, by
    // EndUpdate; EndUpdate answers whether that save succeeded.
    void BeginUpdate();
    bool EndUpdate();

    // Problems with the files (a damaged file, a failed save), as one line of
    // text each. The same problem is told once until it goes away. Without a
    // handler they go to the standard error output.
    std::function<void(const std::string& message)> OnReport;

private:
    class FileLayer;

    void Report(const std::string& message);

    SettingsLocation location_;
    std::unique_ptr<FileLayer> user_;
    std::unique_ptr<FileLayer> machine_;
    int updateDepth_ = 0;
};

}  // namespace qv
