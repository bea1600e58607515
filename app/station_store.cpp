/*
 * Loads and saves the stations. Each station is one value under Options\Stations, holding
 * "via;password;phone". Its password is kept in an IStationSecrets store under the station's exact
 * name. Names are compared with only ASCII letters case-folded. Saving rewrites the whole key in
 * one store update, then brings the secret store in line with the list.
 */
#include "app/station_store.h"

#include <algorithm>

#include "core/app_info_store.h"
#include "core/format.h"
#include "platform/settings_store.h"

namespace qv {
namespace {

constexpr const char* kStationsKey = "Options\\Stations";
constexpr const char* kGeneralKey = "Options\\General";
constexpr const char* kProjectKey = "Options\\Project";
constexpr const char* kRemotePhoneValue = "RemotePhoneNumber";
constexpr const char* kBuiltInPassword = "8619";

// The next field up to ';' (consumed), or with `last` the rest of the
// value. Fields are split plainly: a phone number such as "#31#123" or one
// with a ';' must come back as it was written.
std::string NextField(std::size_t& pos, const std::string& text, bool last = false) {
    // Once the text is used up, later fields are empty. For the value "3", the via field is "3",
    // and the password and the phone number are empty.
    if (pos >= text.size()) return {};
    std::size_t end = last ? std::string::npos : text.find(';', pos);
    if (end == std::string::npos) end = text.size();
    std::string field = text.substr(pos, end - pos);
    // At the end of the text, pos becomes size + 1, which the check above treats as used up.
    pos = end + 1;
    return field;
}

// Only A-Z fold, so accented Windows-1250 letters must match exactly.
char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool SameStationName(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return FoldAscii(x) == FoldAscii(y); });
}

bool StationNameTaken(const std::vector<TStationEntry>& stations, std::size_t except, const std::string& name) {
    for (std::size_t i = 0; i < stations.size(); ++i)
        if (i != except && SameStationName(stations[i].Name, name)) return true;
    return false;
}

std::string NewStationName(const std::vector<TStationEntry>& stations, const std::string& pattern) {
    // A pattern without a number (a language file's) still gives new names.
    const bool numbered = FormatMsg(pattern, {1}) != FormatMsg(pattern, {2});
    for (std::size_t n = stations.size();; ++n) {
        const std::string name = numbered ? FormatMsg(pattern, {n}) : FormatMsg(pattern, {}) + " " + std::to_string(n);
        // An index equal to the size excludes no entry, so every existing name counts.
        if (!StationNameTaken(stations, stations.size(), name)) return name;
    }
}

std::string DefaultStationPassword(VOrvAppInfo& info) {
    return info.ReadMachineString(kProjectKey, "DefaultStationPassword", kBuiltInPassword);
}

std::vector<TStationEntry> LoadStations(VOrvAppInfo& info, IStationSecrets& secrets, const std::string& defaultName) {
    std::vector<TStationEntry> stations;
    for (std::string& name : info.ReadValueNames(kStationsKey)) {
        const std::string value = info.ReadString(kStationsKey, name, "");
        std::size_t pos = 0;
        TStationEntry s;
        if (!ParseDecimalInt32(NextField(pos, value), s.Via)) s.Via = 0;
        s.Password = NextField(pos, value);
        s.PhoneNumber = NextField(pos, value, true);
        // A password written inline in the value comes before the secret store. A station with
        // neither gets an empty password.
        if (s.Password.empty()) s.Password = secrets.Lookup(name).value_or(std::string());
        s.Name = std::move(name);
        stations.push_back(std::move(s));
    }
    // With no stations stored, one default station is made: via 0, no phone number, and the
    // machine's default password.
    if (stations.empty()) stations.push_back({defaultName, 0, {}, DefaultStationPassword(info)});
    // A general remote phone number, when present, replaces the first station's number. The save
    // below deletes it.
    stations.front().PhoneNumber =
        info.ReadString(kGeneralKey, kRemotePhoneValue, stations.front().PhoneNumber);
    return stations;
}

bool SaveStations(VOrvAppInfo& info, IStationSecrets& secrets, const std::vector<TStationEntry>& stations) {
    const std::vector<std::string> before = info.ReadValueNames(kStationsKey);
    SettingsStore& store = info.Store();
    store.BeginUpdate();
    // Deleting the whole key first drops stations that were removed or renamed.
    info.DeleteKey(kStationsKey);
    for (const TStationEntry& s : stations) {
        std::string value = std::to_string(s.Via);
        // The password field is left empty: passwords go only to the secret store.
        value += ";;";
        value += s.PhoneNumber;
        info.WriteString(kStationsKey, s.Name, value);
    }
    info.DeleteValue(kGeneralKey, kRemotePhoneValue);
    bool ok = store.EndUpdate();

    for (const std::string& old : before) {
        // Exact spelling: a secret is stored under the name as written.
        const bool kept = std::any_of(stations.begin(), stations.end(),
                                      [&](const TStationEntry& s) { return s.Name == old; });
        // The call comes before "&& ok", so every removal still runs after an earlier failure.
        if (!kept) ok = secrets.Remove(old) && ok;
    }
    for (const TStationEntry& s : stations)
        ok = (s.Password.empty() ? secrets.Remove(s.Name) : secrets.Store(s.Name, s.Password)) && ok;
    return ok;
}

}  // namespace qv
