// The program as its block composes it: the device libraries registered
// with their frames, the main window, and the windows that follow it,
// attached before the first show. main() runs it; the program's own tests
// make it the same way.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/gui/main_form.h"
#include "app/module_table.h"
#include "app/station_secrets.h"
#include "devices/qv6/qv6_windows.h"
#include "platform/url_opener.h"

namespace qv {

class SettingsStore;
class TFormActionList;
class TFormAnaIn7;
class TFormChooseActionKind;
class TFormChooseMacro;
class TQV6UserListWindows;

struct TProgramSetup {
    // The command line without the program and Qt's own arguments.
    std::vector<std::string> Arguments;
    // The program's data folder (machine defaults, samples, language files).
    std::filesystem::path DataDir;
    // None: the process's settings store.
    SettingsStore* Store = nullptr;
    bool WithSound = true;
    // None: the user's keyring (else the secrets file) and xdg-open.
    std::unique_ptr<IStationSecrets> Secrets;
    std::unique_ptr<IUrlOpener> Opener;
};

class TProgram {
public:
    explicit TProgram(TProgramSetup Setup);
    ~TProgram();
    TProgram(const TProgram&) = delete;
    TProgram& operator=(const TProgram&) = delete;

    TFormMain& Main() { return *main_; }
    TProgramWindows& Windows() { return *windows_; }
    // The windows the QV6 device modules are given: the user-selection
    // window's host (and the action editors), the action list window and
    // its choosers, the main window's questions and sound queue.
    TQV6Windows& Qv6Windows() { return qv6Windows_; }
    const TModuleFactories& Modules() const { return modules_; }

private:
    // Declared first: the windows and the main window go before them.
    TModuleFactories modules_;
    std::unique_ptr<IStationSecrets> secrets_;
    std::unique_ptr<IUrlOpener> opener_;
    std::unique_ptr<TFormMain> main_;
    std::unique_ptr<TProgramWindows> windows_;
    // Outlives the main window, whose configuration's bindings let its
    // window go when they are freed.
    std::unique_ptr<TQV6UserListWindows> qv6UserLists_;
    std::unique_ptr<TFormActionList> actionList_;
    std::unique_ptr<TFormChooseActionKind> chooseActionKind_;
    std::unique_ptr<TFormChooseMacro> chooseMacro_;
    std::unique_ptr<TFormAnaIn7> anaIn7_;
    TQV6Windows qv6Windows_;
};

}  // namespace qv
