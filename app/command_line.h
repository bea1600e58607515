// The program's command line: files to load and the switches of an
// unattended run. Qt's own arguments are taken by the application object
// before these are read.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

enum class TArgKind { File, Port, Write, Read, Phone };

struct TArgument {
    TArgKind Kind = TArgKind::File;
    // The file name, or what follows the switch's "=".
    std::string Value;
    bool operator==(const TArgument&) const = default;
};

struct TCommandLine {
    // Every argument in the order given.
    std::vector<TArgument> Items;
    // The arguments as given, for the controller (it reads "/PHONE=" itself).
    std::vector<std::string> Raw;

    // The files to load, in order; the last one loaded is the configuration.
    std::vector<std::string> Files() const;
    // Every "/PORT=" value in order; each is chosen in turn, so the last wins.
    std::vector<std::string> Ports() const;
    // The first "/PHONE=" number, as the controller dials it.
    std::optional<std::string> Phone() const;
    // "/WRITE=" or "/READ=" make the run unattended.
    bool Unattended() const;
};

// An argument is a switch only when it begins with "/PORT=", "/WRITE=",
// "/READ=" or "/PHONE=" in any letter case; anything else, an absolute path
// beginning with "/" included, is a file to load.
TCommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// A file named on the command line as a whole path without "." or ".."
// parts, the folder the program runs in before a relative one. A ".." goes
// with the folder before it, as a shell's "cd .." does; where that folder
// is a link, the system goes on from the link's target, and so does the
// path. The name as given when the working folder is unknown.
std::filesystem::path WholeFilePath(const std::string& name);

// What keeps a "/WRITE=" value from naming a file at all: no name, or a
// folder (one there is, or a name ending in "/"). A file's own faults (its
// extension, that it is missing) are the load's to tell.
enum class TWriteFileProblem { None, NoFile, Folder };
TWriteFileProblem WriteFileProblem(const std::string& value);

}  // namespace qv
