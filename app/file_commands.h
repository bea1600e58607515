// The main window's file commands without their dialogs and menus: loading
// and saving a configuration by its extension, making the folders of a path,
// and the settings report from a chosen file name to the opened page.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/owner_queue.h"
#include "platform/url_opener.h"

namespace qv {

class IMessageSink;
class ITextSource;
class VUniModule;

// Creates every missing folder of `folder`; the first one that can be
// neither found nor created is shown ("CannotCreateDir") and gives false.
bool EnsureDir(const std::filesystem::path& folder, IMessageSink& messages, const ITextSource& texts);

// `folder` when it is there, else the nearest of the folders it lies in
// that is; empty when none is.
std::filesystem::path NearestExistingFolder(const std::filesystem::path& folder);

// A proposed file name from outside data (a module's configuration name,
// Windows-1250) made safe to offer in a save dialog, in UTF-8: no "/", "\"
// or control characters, no leading "-" or ".", at most 200 bytes, "Unknown"
// when nothing is left.
std::string SafeBaseName(std::string_view name);

class TConfigFileCommands {
public:
    // The report is opened through `opener` (the desktop's web browser).
    TConfigFileCommands(VUniModule& controller, IUrlOpener& opener);
    // No report's opener reaches the owner any more.
    ~TConfigFileCommands();
    TConfigFileCommands(const TConfigFileCommands&) = delete;
    TConfigFileCommands& operator=(const TConfigFileCommands&) = delete;

    // Loading, saving and the report never end the program: what fails
    // within them, a throw included, is shown with the file and the reason,
    // and gives false. Only a load the user declined says nothing.

    // By the extension (".xml" or ".eep", any case). A missing file plugs the
    // device last reported by the link and, with `reportMissing`, says so.
    bool LoadFile(const std::filesystem::path& file, bool reportMissing);
    // By the extension; another extension is refused with "UnknownSuffix".
    // A save that fails leaves the configuration marked as changed.
    bool SaveFile(const std::filesystem::path& file);

    // The name a configuration or its report is proposed to be saved under,
    // without the extension: the device's name and, where the configuration
    // holds one, its station's ("QV6 - Pump house"), made safe; empty while
    // no module is plugged.
    std::string ProposedName() const;
    // Generates the plugged module's report into `file` (or the page of an
    // unsupported device when it has no report object) and opens it; true
    // when it is saved. A report saved that cannot be shown is a note in the
    // message queue, which says where it was saved: at once when the opener
    // cannot start; when its browser cannot start, only later, known on
    // another thread: it wakes the owner through `SetWakeUp`, whose drain
    // calls ShowFailedOpens.
    bool SaveReport(const std::filesystem::path& file);

    // Called, on an opener's thread, when a failed opening waits to be
    // shown; it must only make the owner call ShowFailedOpens soon (the
    // contract of TOwnerQueue's wake-up). Without it, failures wait.
    void SetWakeUp(std::function<void()> wakeUp);
    // The owner: notes each report whose browser could not start
    // ("ReportSaved" with the report's path,
    // "ReportNotShown").
    void ShowFailedOpens();

private:
    bool Load(const std::filesystem::path& file, bool reportMissing);
    bool Save(const std::filesystem::path& file);
    bool WriteReport(const std::filesystem::path& file);
    void TellReportNotShown(const std::filesystem::path& file);
    // Shows the key's text, the file and `after`; false.
    bool Refuse(std::string_view key, std::u32string_view builtIn, const std::filesystem::path& file,
                const std::string& after = {});
    // "CannotWriteEep", the file and `after`; false.
    bool RefuseSave(const std::filesystem::path& file, const std::string& after = {});

    VUniModule& controller_;
    IUrlOpener& opener_;
    // The openers' threads, which may outlive the commands, hold it only
    // while they post.
    std::shared_ptr<TOwnerQueue<std::filesystem::path>> failedOpens_;
};

}  // namespace qv
