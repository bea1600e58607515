// The application's services for tests, one object answering all of them:
// options are plain fields, everything shown is recorded, texts are the
// defaults, and the device controller's answers can be set. A settings root
// or an image is made with it (`VSettingTop top{services}`).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "settings/settings_services.h"

namespace qv::test {

// One object implements all five service interfaces, and copying it is deleted.
class FakeServices : public IConfigOptions,
                     public IConfigView,
                     public ITextSource,
                     public IMessageSink,
                     public IDeviceDecisions {
public:
    FakeServices() = default;
    FakeServices(const FakeServices&) = delete;
    FakeServices& operator=(const FakeServices&) = delete;

    // The same object is passed for every service. The image bundle adds it once more as its
    // device decisions.
    operator TSettingServices() { return {*this, *this, *this, *this}; }
    operator TImageServices() { return {{*this, *this, *this, *this}, *this}; }

    bool ReadCheckOption() const override { return readCheck; }
    int UserLevel() const override { return userLevel; }
    bool SpoilCrcOption() const override { return spoilCrc; }
    bool WriteFullOption() const override { return writeFull; }
    std::string DefaultUserCode() const override { return defaultUserCode; }

    // Counts calls, as do labelUpdates and lookups.
    void ConfigChanged() override { ++configChanged; }
    void ShowMemoryLabels(int total, int used, int free, TColor freeColor) override {
        // Only the last labels are kept; labelUpdates counts each call.
        labels = {total, used, free, freeColor};
        ++labelUpdates;
    }
    void MarkWriteButton(bool layoutFailed) override { writeButtonMarked = layoutFailed; }
    void ShowDevice(const std::string& name, const std::string& version) override {
        deviceName = name;
        deviceVersion = version;
    }
    std::string MainWindowSection() const override { return "FormMain"; }

    std::string Text(const std::string& section, const std::string& key, const std::string& def) const override {
        // Every lookup is recorded as "section/key", including those made through
        // TextInEveryLanguage. lookups is mutable because this method is const.
        lookups.push_back(section + "/" + key);
        // Without plainText the default is answered.
        return plainText ? plainText(section, key, def) : def;
    }
    std::string SuffixedText(const std::string& section, const std::string& key,
                             const std::string& def) const override {
        return suffixedText ? suffixedText(section, key, def) : def;
    }
    std::vector<std::string> TextInEveryLanguage(const std::string& section, const std::string& key,
                                                 const std::string& def) const override {
        // The first entry is the current language. Each further language adds one, called with the
        // same arguments, so two further languages give three texts.
        std::vector<std::string> texts{Text(section, key, def)};
        for (const auto& language : otherLanguages) texts.push_back(language(section, key, def));
        return texts;
    }

    void ShowError(const std::string& text) override { errors.push_back(text); }
    void ShowWarning(const std::string& text) override { warnings.push_back(text); }
    void ShowDeveloperError(const std::string& text) override { developerErrors.push_back(text); }

    VSettingTop* Settings() override { return settings; }
    // The version code is ignored; the name comes from the id alone.
    std::string GetDeviceName(std::uint32_t id, int /*versionCode*/) override { return DeviceIdText(id); }
    void AdjustEEPROMid(VConfigByteArray_EEPROMid& /*header*/) override {}
    bool PlugMemoryMap(std::uint32_t id, int major, int minor, bool connecting) override {
        // The call is recorded before onPlug runs, so onPlug already sees it in plugs. The answer
        // is refusePlug.
        plugs.push_back({id, major, minor, connecting});
        if (onPlug) onPlug();
        return refusePlug;
    }

    struct Labels {
        // -1 means ShowMemoryLabels has not been called yet.
        int total = -1, used = -1, free = -1;
        TColor color = -1;
    };
    struct Plug {
        std::uint32_t id;
        int major, minor;
        bool connecting;
    };

    bool readCheck = false;
    int userLevel = 2;
    bool spoilCrc = false;
    bool writeFull = true;
    bool refusePlug = false;
    std::string defaultUserCode = "4852";
    // Settings() answers null until a test sets this.
    VSettingTop* settings = nullptr;
    std::function<void()> onPlug;
    // The language: texts by section and key (plain and suffixed lookups).
    std::function<std::string(const std::string&, const std::string&, const std::string&)> plainText;
    std::function<std::string(const std::string&, const std::string&, const std::string&)> suffixedText;
    // The plain texts of further languages, as TextInEveryLanguage gives them.
    std::vector<std::function<std::string(const std::string&, const std::string&, const std::string&)>>
        otherLanguages;

    int configChanged = 0;
    int labelUpdates = 0;
    Labels labels;
    bool writeButtonMarked = false;
    std::string deviceName, deviceVersion;
    mutable std::vector<std::string> lookups;
    std::vector<std::string> errors, warnings, developerErrors;
    std::vector<Plug> plugs;
};

}  // namespace qv::test
