// The program as its block composes it, in this process: the main window,
// the windows after it and the device modules with their frames, on the
// offscreen platform, with a scratch settings store whose machine layer is
// the shipped one and with the shipped data folder. Tests drive it through
// its window objects as a user would through the windows.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/gui/main_form.h"
#include "app/program/program.h"
#include "app/station_secrets.h"
#include "core/gui/form_translation.h"
#include "core/app_info_store.h"
#include "platform/settings_store.h"
#include "platform/url_opener.h"
#include "tests/core/gui/box_answerer.h"
#include "tests/core/gui/qt_app.h"
#include "tests/test_util.h"

namespace qv::test {

// The shipped data folder of the source tree (machine defaults, samples).
inline std::filesystem::path ShippedDataDir() { return std::filesystem::path(QV_TEST_SOURCE_DIR) / "../data"; }

class TNoUrlOpener final : public IUrlOpener {
public:
    bool SchemeAvailable(const std::string&) override { return false; }
    bool Open(const std::string&, std::string&) override { return false; }
};

class ProgramHarness {
public:
    // The user has run the program before unless `firstRun`.
    explicit ProgramHarness(std::vector<std::string> arguments = {}, bool firstRun = false) {
        std::filesystem::create_directories(dir / "store/machine");
        std::filesystem::copy_file(ShippedDataDir() / "settings.ini", dir / "store/machine/settings.ini");
        store = std::make_unique<SettingsStore>(
            SettingsLocation{dir / "store/user/settings.ini", dir / "store/machine/settings.ini"});
        info = std::make_unique<VOrvAppInfo>(store.get());
        info->SetAppName("QV Init");
        if (!firstRun) info->WriteInteger("Options", "FirstTime", 0);
        arguments_ = std::move(arguments);
    }
    ~ProgramHarness() {
        if (program) program->Main().Release();
        program.reset();
    }

    // Makes the program; Start shows it and waits for its running stage.
    TProgram& Make() {
        TProgramSetup setup;
        setup.Arguments = arguments_;
        setup.DataDir = ShippedDataDir();
        setup.Store = store.get();
        setup.WithSound = false;
        setup.Secrets = std::make_unique<TFileStationSecrets>(dir / "secrets");
        setup.Opener = std::make_unique<TNoUrlOpener>();
        program = std::make_unique<TProgram>(std::move(setup));
        program->Main().OnMainTick = [this] { ++ticks; };
        return *program;
    }
    bool Start() {
        if (!program) Make();
        program->Main().show();
        return RunLoopUntil([this] { return program->Main().Running() && ticks > 0; }, 10000);
    }

    TFormMain& Main() { return program->Main(); }
    TProgramWindows& Windows() { return program->Windows(); }
    VOrvLanguageGui& Language() { return program->Main().Language(); }

    // The language as the options window's chooser picks it.
    void ChooseLanguage(const std::string& name) { Language().SetLanguageByName(name); }

    // Plugs a new configuration of a device as the "Nová konfigurace" menu
    // does, its last version; false when the menu has no such device.
    bool CreateNew(std::uint32_t device) {
        VUniModule* session = Main().Session();
        if (!session) return false;
        for (const TNewConfigDevice& item : session->NewConfigMenu())
            if ((item.Tag & 0xFFFFFF) == device && !item.Versions.empty()) {
                session->CreateNewClick(item.Tag, item.Versions.back().Tag);
                RunLoopFor(20);  // the frame is translated once the loop reaches it
                return session->ActiveModule() != nullptr;
            }
        return false;
    }

    template <class T>
    T* Find(const char* name) {
        return Main().findChild<T*>(name);
    }

    TempDir dir;
    // Questions are answered Yes; other boxes are closed.
    BoxAnswerer boxes{{}, QMessageBox::Yes};
    std::unique_ptr<SettingsStore> store;
    std::unique_ptr<VOrvAppInfo> info;
    std::unique_ptr<TProgram> program;
    int ticks = 0;

private:
    std::vector<std::string> arguments_;
};

// The built-in languages by their names, in the order they are checked.
inline const std::vector<std::string>& BuiltInLanguageNames() {
    static const std::vector<std::string> names = {"\xC8" "esky", "Deutsch", "English"};
    return names;
}

}  // namespace qv::test
