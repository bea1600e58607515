// The main window's options in the settings store, read and written as data:
// the window applies them to its controls and dialogs and collects them back.
// Stored relative folders use "/" (an older "\" is read as "/").
#pragma once

#include <functional>
#include <string>

#include "core/app_info_store.h"

namespace qv {

inline constexpr const char* kOptionsKey = "Options";
inline constexpr const char* kOptionsGeneralKey = "Options\\General";
inline constexpr const char* kOptionsProjectKey = "Options\\Project";
inline constexpr const char* kTerminalFormKey = "Options\\Forms\\VOrvTerminal1_Form";

// What the first show reads: the language (the machine-wide value, the
// user's winning) and the port.
struct TStartOptions {
    std::string Language;
    std::string CommPort;
    bool operator==(const TStartOptions&) const = default;
};
TStartOptions ReadStartOptions(VOrvAppInfo& info, const std::string& currentLanguage);

// What the window knows before reading the rest: the defaults that depend on
// the machine and the running program.
struct TOptionDefaults {
    std::string PersonalFolder;  // the user's documents folder; empty: none
    std::string ProgramFolder;   // the program's data folder
    bool TerminalDocked = false; // the terminal's current state
    std::string CurrentLanguage;
    std::string SampleFolder;    // where the sample configurations are; empty: ProgramFolder
};

// Folders and files are the file system's bytes (UTF-8), stored as they
// are; the other texts are Windows-1250, as inside the program.
struct TMainOptions {
    // Options\General
    std::string CommPort = "COM1";
    std::string Language;
    int UserExpLevel = 0;
    int Terminal = 0;
    int Protocol = 0;
    std::string DefaultSaveDir;   // relative to the documents folder, ends with "/"
    std::string DefaultSaveFile;  // file name of the open and save dialogs
    std::string DefaultExample;   // file name of the sample dialog
    // Options\Project
    bool ReadEEPtwice = true;
    bool WriteFull = false;
    bool WriteBadCRC = false;
    std::string DirectoryReport;
    std::string ConfigFile;       // folder and name of the open and save dialogs
    std::string ExampleFile;      // folder and name of the sample dialog ("DefaultExample")
    // Options\Forms\VOrvTerminal1_Form
    bool TerminalDocked = false;
    bool HasTerminalPos = false;  // only a floating terminal's position is stored
    int TerminalLeft = 0;
    int TerminalTop = 0;
    // Options: true until the first run has closed.
    bool FirstTime = true;
    // The documents folder + DefaultSaveDir, or the program's folder without
    // a documents folder; always ends with "/".
    std::string DefaultDir;

    bool operator==(const TMainOptions&) const = default;
};

// Joins a folder and a relative path with one "/", turning "\" into "/".
std::string JoinFolder(const std::string& folder, const std::string& relative);

// Reads the options of the running stage, each with its default.
TMainOptions LoadOptions(VOrvAppInfo& info, const TOptionDefaults& defaults);

// Stores what is written at close in one store update (General\CommPort only
// when the user chose the port); `alsoStore` runs inside the same update (the
// windows' placements, the options window's own values). An unattended run
// stores nothing. False when the store could not be saved.
bool SaveOptions(VOrvAppInfo& info, const TMainOptions& options, bool portChosen, bool unattended,
                 const std::function<void()>& alsoStore = {});

// FirstTime := false; written at every close, unattended runs included.
bool ClearFirstTime(VOrvAppInfo& info);

}  // namespace qv
