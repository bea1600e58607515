/*
 * Turns the program's arguments into tagged items and answers questions about them.
 * ParseCommandLine tags each argument using the switch table and keeps the raw list beside the
 * items. The TCommandLine accessors then scan the items in order. WholeFilePath and
 * WriteFileProblem check file names on their own.
 */
#include "app/command_line.h"

#include <strings.h>

#include <array>

namespace qv {

namespace {

struct TSwitch {
    std::string_view Prefix;
    TArgKind Kind;
};
// No prefix here begins another, so the order of the entries never decides between two matches.
constexpr std::array<TSwitch, 4> kSwitches{{
    {"/PORT=", TArgKind::Port},
    {"/WRITE=", TArgKind::Write},
    {"/READ=", TArgKind::Read},
    {"/PHONE=", TArgKind::Phone},
}};

std::vector<std::string> ValuesOf(const TCommandLine& line, TArgKind kind) {
    std::vector<std::string> values;
    for (const TArgument& item : line.Items)
        if (item.Kind == kind) values.push_back(item.Value);
    return values;
}

}  // namespace

TCommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    TCommandLine line;
    line.Raw = arguments;
    for (const std::string& argument : arguments) {
        TArgument item{TArgKind::File, argument};
        for (const TSwitch& option : kSwitches) {
            // The length check rejects shorter arguments before comparing. "/port=COM1" becomes a
            // Port item with value "COM1", and "/PORT=" alone becomes a Port item with an empty
            // value.
            if (argument.size() >= option.Prefix.size() &&
                ::strncasecmp(argument.c_str(), option.Prefix.data(), option.Prefix.size()) == 0) {
                item = {option.Kind, argument.substr(option.Prefix.size())};
                break;
            }
        }
        line.Items.push_back(std::move(item));
    }
    return line;
}

std::filesystem::path WholeFilePath(const std::string& name) {
    std::error_code ec;
    const std::filesystem::path whole = std::filesystem::absolute(name, ec);
    if (ec || whole.empty()) return name;
    const std::filesystem::path normal = whole.lexically_normal();
    // Only a link before a ".." makes the system's path another one.
    const std::filesystem::path real = std::filesystem::weakly_canonical(whole, ec);
    if (ec) return normal;
    const std::filesystem::path realNormal = std::filesystem::weakly_canonical(normal, ec);
    // Resolving links in both forms shows whether the lexical ".." removal changed the target.
    // Take "a/ln/../f" where ln links to x/y: the whole path resolves to x/f but the normal "a/f"
    // does not, so the resolved path is returned. Otherwise the normal form keeps the names as
    // given.
    return !ec && realNormal == real ? normal : real;
}

TWriteFileProblem WriteFileProblem(const std::string& value) {
    if (value.empty()) return TWriteFileProblem::NoFile;
    std::error_code ec;
    // A trailing "/" counts as a folder even where none exists, and an is_directory error counts
    // as not a folder.
    if (value.back() == '/' || std::filesystem::is_directory(value, ec)) return TWriteFileProblem::Folder;
    return TWriteFileProblem::None;
}

std::vector<std::string> TCommandLine::Files() const { return ValuesOf(*this, TArgKind::File); }

std::vector<std::string> TCommandLine::Ports() const { return ValuesOf(*this, TArgKind::Port); }

std::optional<std::string> TCommandLine::Phone() const {
    for (const TArgument& item : Items)
        if (item.Kind == TArgKind::Phone) return item.Value;
    return std::nullopt;
}

bool TCommandLine::Unattended() const {
    for (const TArgument& item : Items)
        if (item.Kind == TArgKind::Write || item.Kind == TArgKind::Read) return true;
    return false;
}

}  // namespace qv
