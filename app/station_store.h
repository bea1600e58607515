// The remote stations of the options window: name, connection kind, phone
// number and password, kept as the values of the options' "Stations" subkey.
// The stored value is "Via;;PhoneNumber": passwords live in a secret store,
// never in the settings file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qv {

class VOrvAppInfo;

struct TStationEntry {
    std::string Name;       // also the value name, so unique in the store
    std::int32_t Via = 0;   // 0 direct, 1 dialled, 2 TCP/IP, -1 none
    std::string PhoneNumber;
    std::string Password;
    bool operator==(const TStationEntry&) const = default;
};

// Station passwords by station name. Texts are Windows-1250.
class IStationSecrets {
public:
    virtual ~IStationSecrets() = default;
    // Nothing when the station has no stored password.
    virtual std::optional<std::string> Lookup(const std::string& station) = 0;
    // False when the password could not be kept.
    virtual bool Store(const std::string& station, const std::string& password) = 0;
    virtual bool Remove(const std::string& station) = 0;
};

// Station names compare as the settings store compares value names: without
// regard to ASCII letter case.
bool SameStationName(const std::string& a, const std::string& b);

// Whether another station than the one at `except` already has the name.
bool StationNameTaken(const std::vector<TStationEntry>& stations, std::size_t except, const std::string& name);

// The name of a station added to the list: `pattern` (the language's, "%1"
// standing for the number) with the number of stations, or the next number
// not taken.
std::string NewStationName(const std::vector<TStationEntry>& stations, const std::string& pattern);

// The password a new station starts with: "DefaultStationPassword" of
// "Options\Project", the machine-wide value first, the user's over it.
std::string DefaultStationPassword(VOrvAppInfo& info);

// The stations in stored order; one named `defaultName` (the language's
// word for a station) when none is stored. A
// "RemotePhoneNumber" of "Options\General" left by earlier versions becomes the
// first station's number. A password found in the stored value itself (an
// older form, or a hand edit) is taken and moves to the secret store at the
// next save.
std::vector<TStationEntry> LoadStations(VOrvAppInfo& info, IStationSecrets& secrets, const std::string& defaultName);

// Replaces the stored list, keeps each station's password in `secrets` and
// removes the secrets of stations no longer listed (a renamed station's secret
// moves to its new name). Removes "RemotePhoneNumber". False when something
// could not be saved.
bool SaveStations(VOrvAppInfo& info, IStationSecrets& secrets, const std::vector<TStationEntry>& stations);

}  // namespace qv
