/*
 * Finds and reads the SMS-centre list and takes the service-centre number out of one of its lines.
 * SmscListFiles gives the places to look in search order, ReadSmscList turns the first readable
 * file into lines, and ServiceCentreNumber reads the number at the end of one line.
 */
#include "core/smsc_list.h"

#include <fstream>
#include <sstream>

#include "platform/settings_store.h"

namespace qv {

std::vector<std::filesystem::path> SmscListFiles(const std::filesystem::path& dataFolder) {
    std::vector<std::filesystem::path> files;
    const std::filesystem::path userFile = DefaultSettingsLocation().UserFile;
    // The user's copy comes first, so it wins over the data folder's copy; an empty path adds
    // nothing.
    if (!userFile.empty()) files.push_back(userFile.parent_path() / kSmscListName);
    if (!dataFolder.empty()) files.push_back(dataFolder / kSmscListName);
    return files;
}

std::optional<std::vector<std::string>> ReadSmscList(const std::vector<std::filesystem::path>& files) {
    for (const auto& file : files) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec)) continue;
        std::ifstream in(file, std::ios::binary);
        if (!in) continue;  // unreadable counts as absent
        std::ostringstream text;
        text << in.rdbuf();
        if (in.bad()) continue;
        std::vector<std::string> lines;
        std::istringstream split(text.str());
        for (std::string line; std::getline(split, line);) {
            // getline splits at LF only, so the CR of each CR LF is dropped here; a last line
            // without an LF is kept too.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(std::move(line));
        }
        return lines;
    }
    return std::nullopt;
}

namespace {

bool IsSmscNumberChar(char c) { return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == ' '; }

}  // namespace

std::string ServiceCentreNumber(const std::string& item, bool& error) {
    error = false;
    if (item.empty()) return "";
    if (item.back() == '"') {
        // The opening quote is the last quote before the closing one. A line that is a single
        // quote has no opening quote and is an error.
        const size_t open = item.size() >= 2 ? item.rfind('"', item.size() - 2) : std::string::npos;
        if (open == std::string::npos) {
            error = true;
            return "";
        }
        const std::string inner = item.substr(open + 1, item.size() - open - 2);
        for (const char c : inner) {
            if (!IsSmscNumberChar(c)) {
                error = true;
                return "";
            }
        }
        return inner;
    }
    size_t start = item.size();
    while (start > 0 && IsSmscNumberChar(item[start - 1])) --start;
    // A run that begins inside a word ("O2 +420...") leaves that word to the
    // operator's name.
    if (start > 0 && item[start] != ' ') {
        // For "O2 +420 603" the backward scan stops at index 1 (the "2"), which is not a blank.
        // The start therefore moves to the blank at index 2, and " +420 603" is returned with its
        // blank in front.
        const size_t blank = item.find(' ', start);
        if (blank != std::string::npos) start = blank;
    }
    error = start == item.size();
    return item.substr(start);
}

}  // namespace qv
