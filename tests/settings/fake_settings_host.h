// A settings host for tests: options are plain fields, everything shown is
// recorded, and the device controller's answers can be set.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "settings/config_image.h"
#include "settings/setting.h"
#include "settings/settings_host.h"

namespace qv::test {

// Each ISettingsHost call either returns a public option field that the test set beforehand or
// records its arguments in a public field that the test reads afterwards. Nothing is checked or
// refused here.
class FakeSettingsHost : public ISettingsHost {
public:
    // scope_ is the only private member. It is given this object as it is built, and it lives and
    // dies with the host.
    FakeSettingsHost() : scope_(*this) {}

    bool ReadCheckOption() override { return readCheck; }
    int UserLevel() override { return userLevel; }
    bool SpoilCrcOption() override { return spoilCrc; }
    bool WriteFullOption() override { return writeFull; }
    // Counts calls rather than keeping a flag, so a test can tell one notification from several.
    void ConfigChanged() override { ++configChanged; }
    void ShowMemoryLabels(int total, int used, int free, TColor freeColor) override {
        // Only the last call's values are kept; labelUpdates tells how many calls there were.
        labels = {total, used, free, freeColor};
        ++labelUpdates;
    }
    void MarkWriteButton(bool layoutFailed) override { writeButtonMarked = layoutFailed; }
    void ShowDevice(const std::string& name, const std::string& version) override {
        deviceName = name;
        deviceVersion = version;
    }
    // Records "section/key" in call order and hands back the default untouched. For example,
    // Text("EEPROM", "HintLM", "x") records "EEPROM/HintLM" and returns "x".
    std::string Text(const std::string& section, const std::string& key, const std::string& def) override {
        lookups.push_back(section + "/" + key);
        return def;
    }
    void ShowError(const std::string& text) override { errors.push_back(text); }
    void ShowWarning(const std::string& text) override { warnings.push_back(text); }
    void ShowDeveloperError(const std::string& text) override { developerErrors.push_back(text); }
    VSettingTop* Settings() override { return settings; }
    // The call is recorded before onPlug runs, so the hook already sees its own entry at
    // plugs.back(). The result is simply refusePlug, false unless the test sets it.
    bool PlugMemoryMap(std::uint32_t id, int major, int minor, bool connecting) override {
        plugs.push_back({id, major, minor, connecting});
        if (onPlug) onPlug();
        return refusePlug;
    }

    struct Labels {
        // -1 marks labels that were never shown, since real counts are not negative.
        int total = -1, used = -1, free = -1;
        TColor color = -1;
    };
    struct Plug {
        std::uint32_t id;
        int major, minor;
        bool connecting;
    };

    bool readCheck = false;
    // Options start as level 2, full write on, read check and CRC spoiling off.
    int userLevel = 2;
    bool spoilCrc = false;
    bool writeFull = true;
    bool refusePlug = false;
    // Stays null until a test points it at a settings root; Settings() returns it as it is.
    VSettingTop* settings = nullptr;
    // Empty by default, in which case plugging runs no hook.
    std::function<void()> onPlug;

    int configChanged = 0;
    int labelUpdates = 0;
    Labels labels;
    bool writeButtonMarked = false;
    std::string deviceName, deviceVersion;
    std::vector<std::string> lookups, errors, warnings, developerErrors;
    std::vector<Plug> plugs;

private:
    ScopedSettingsHost scope_;
};

}  // namespace qv::test
