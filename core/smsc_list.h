// The SMS-centre list "orv_smsc.ini": one entry a line (an optional operator
// name, then the service-centre number, bare or in double quotes), plain
// Windows-1250 text, lines ended by CR LF. Despite its extension it has no
// sections. The device frames and the SMS list offer its lines in their
// service-centre boxes.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qv {

inline constexpr const char* kSmscListName = "orv_smsc.ini";

// Where the list is looked for, in order: the user's configuration folder
// (beside the settings: $XDG_CONFIG_HOME/qvinit/), then the program's data
// folder.
std::vector<std::filesystem::path> SmscListFiles(const std::filesystem::path& dataFolder);

// The lines of the first of `files` that exists and can be read, in file
// order; nothing when none can (nothing is reported then).
std::optional<std::vector<std::string>> ReadSmscList(const std::vector<std::filesystem::path>& files);

// The number that ends a line of the list: its quoted part, or the run of
// number characters (digits, "+", "-", blanks) that ends it, less the end of
// a word it begins in (the "2" of "O2 +420..."). `error` for a
// line that ends in anything else or quotes anything else; the number is
// then empty.
std::string ServiceCentreNumber(const std::string& item, bool& error);

}  // namespace qv
