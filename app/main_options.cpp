/*
 * Reads and writes the main window's options under fixed store keys. LoadOptions reads the folders
 * first because later defaults derive from them: DefaultDir is the default for DirectoryReport and
 * ConfigFile. SaveOptions writes everything inside one store update that TStoreUpdate ends even
 * when a step throws, and returns the result of that single EndUpdate.
 */
#include "app/main_options.h"

#include <algorithm>

namespace qv {

namespace {

std::string Slashes(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

std::string WithSlash(std::string folder) {
    folder = Slashes(std::move(folder));
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

bool ReadBool(VOrvAppInfo& info, const char* key, const char* name, bool def) {
    // Booleans are stored as integers, and any non-zero value reads as true.
    return info.ReadInteger(key, name, def ? 1 : 0) != 0;
}

// An update that is closed also when a step throws.
class TStoreUpdate {
public:
    explicit TStoreUpdate(SettingsStore& store) : store_(store) { store_.BeginUpdate(); }
    // When End was not reached (a step threw), the update is still ended here, but its result is
    // lost.
    ~TStoreUpdate() {
        if (open_) store_.EndUpdate();
    }
    bool End() {
        open_ = false;
        return store_.EndUpdate();
    }

private:
    SettingsStore& store_;
    bool open_ = true;
};

}  // namespace

std::string JoinFolder(const std::string& folder, const std::string& relative) {
    std::string rest = Slashes(relative);
    while (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
    return WithSlash(folder) + rest;
}

TStartOptions ReadStartOptions(VOrvAppInfo& info, const std::string& currentLanguage) {
    return {info.ReadMachineString(kOptionsGeneralKey, "Language", currentLanguage),
            info.ReadString(kOptionsGeneralKey, "CommPort", "COM1")};
}

TMainOptions LoadOptions(VOrvAppInfo& info, const TOptionDefaults& defaults) {
    const char* g = kOptionsGeneralKey;
    const char* p = kOptionsProjectKey;
    TMainOptions o;
    o.CommPort = info.ReadString(g, "CommPort", "COM1");
    o.Language = info.ReadMachineString(g, "Language", defaults.CurrentLanguage);
    o.UserExpLevel = info.ReadInteger(g, "UserExpLevel", 0);
    o.Terminal = info.ReadInteger(g, "Terminal", 0);
    o.Protocol = info.ReadInteger(g, "Protocol", 0);
    o.DefaultSaveDir = WithSlash(info.ReadPath(g, "DefaultSaveDir", "ORV/" + info.AppName() + "/"));
    o.DefaultSaveFile = info.ReadPath(g, "DefaultSaveFile", info.AppName() + ".xml");
    o.DefaultExample = info.ReadPath(g, "DefaultExample", info.AppName() + ".xml");
    // With PersonalFolder "/home/u" and DefaultSaveDir "ORV/App/", DefaultDir is
    // "/home/u/ORV/App/". Without a documents folder it is the program folder with a trailing
    // slash.
    o.DefaultDir = defaults.PersonalFolder.empty() ? WithSlash(defaults.ProgramFolder)
                                                   : JoinFolder(defaults.PersonalFolder, o.DefaultSaveDir);

    o.ReadEEPtwice = ReadBool(info, p, "ReadEEPtwice", true);
    o.WriteFull = ReadBool(info, p, "WriteFull", false);
    o.WriteBadCRC = ReadBool(info, p, "WriteBadCRC", false);
    o.DirectoryReport = info.ReadPath(p, "DirectoryReport", o.DefaultDir);
    o.ConfigFile = info.ReadPath(p, "ConfigFile", o.DefaultDir + o.DefaultSaveFile);
    const std::string& samples = defaults.SampleFolder.empty() ? defaults.ProgramFolder : defaults.SampleFolder;
    // A stored Project DefaultExample wins. Otherwise the sample file name is joined to the sample
    // folder, or to the program folder when none is set.
    o.ExampleFile = info.ReadPath(p, "DefaultExample", JoinFolder(samples, o.DefaultExample));

    o.TerminalDocked = ReadBool(info, kTerminalFormKey, "Docked", defaults.TerminalDocked);
    o.FirstTime = ReadBool(info, kOptionsKey, "FirstTime", true);
    return o;
}

bool SaveOptions(VOrvAppInfo& info, const TMainOptions& o, bool portChosen, bool unattended,
                 const std::function<void()>& alsoStore) {
    // Returning before the update is opened means nothing is written and the result is true.
    if (unattended) return true;
    const char* g = kOptionsGeneralKey;
    const char* p = kOptionsProjectKey;
    TStoreUpdate update(info.Store());
    if (portChosen) info.WriteString(g, "CommPort", o.CommPort);
    info.WriteString(g, "Language", o.Language);
    info.WriteInteger(g, "UserExpLevel", o.UserExpLevel);
    info.WriteInteger(g, "Terminal", o.Terminal);
    info.WriteInteger(g, "Protocol", o.Protocol);
    info.WriteInteger(p, "ReadEEPtwice", o.ReadEEPtwice ? 1 : 0);
    info.WriteInteger(p, "WriteFull", o.WriteFull ? 1 : 0);
    info.WriteInteger(p, "WriteBadCRC", o.WriteBadCRC ? 1 : 0);
    info.WritePath(p, "DirectoryReport", o.DirectoryReport);
    info.WritePath(p, "ConfigFile", o.ConfigFile);
    info.WritePath(p, "DefaultExample", o.ExampleFile);
    info.WriteInteger(kTerminalFormKey, "Docked", o.TerminalDocked ? 1 : 0);
    // Without a known position, Left and Top are not touched by this update.
    if (o.HasTerminalPos) {
        info.WriteInteger(kTerminalFormKey, "Left", o.TerminalLeft);
        info.WriteInteger(kTerminalFormKey, "Top", o.TerminalTop);
    }
    // alsoStore runs before End, so its writes share the one EndUpdate and its result.
    if (alsoStore) alsoStore();
    return update.End();
}

// This is written directly, outside any TStoreUpdate, and unattended runs do not skip it.
bool ClearFirstTime(VOrvAppInfo& info) { return info.WriteInteger(kOptionsKey, "FirstTime", 0); }

}  // namespace qv
