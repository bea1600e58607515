// What the settings model asks of the application: options, the main
// window's flags and labels, message boxes, texts of the current language and
// the device controller's choice of device module. The application installs
// its implementation; tests install a fake. Every method has a neutral
// default (no options set, nothing shown, built-in texts, nothing refused),
// which is also what runs while no host is installed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/color.h"

namespace qv {

class VSettingTop;
class VConfigByteArray_EEPROMid;

class ISettingsHost {
public:
    virtual ~ISettingsHost() = default;

    // Options window.
    // The read-check box ("Kontrolovat čtení").
    virtual bool ReadCheckOption() { return false; }
    // The user level: 0 basic, 1 advanced, 2 expert.
    virtual int UserLevel() { return 2; }
    // The "Bad CRC" box: single-byte checksums start from 128 instead of 1.
    virtual bool SpoilCrcOption() { return false; }
    // The write-full box, counting as set while it is not visible.
    virtual bool WriteFullOption() { return true; }

    // Main window.
    // Any setting changed: the configuration is no longer saved.
    virtual void ConfigChanged() {}
    // The memory labels: device memory size, used length, free bytes in the
    // given colour.
    virtual void ShowMemoryLabels(int /*total*/, int /*used*/, int /*free*/, TColor /*freeColor*/) {}
    // The Write button: marked (bold fuchsia) while the layout fails.
    virtual void MarkWriteButton(bool /*layoutFailed*/) {}
    // The device and version labels (each also as its hint).
    virtual void ShowDevice(const std::string& /*name*/, const std::string& /*version*/) {}

    // Texts of the current language, in Windows-1250; `def` when none.
    virtual std::string Text(const std::string& /*section*/, const std::string& /*key*/,
                             const std::string& def) {
        return def;
    }
    // The same through the plugged device's suffixed sections ("EEPROM.08D302"
    // falling back to "EEPROM").
    virtual std::string SuffixedText(const std::string& /*section*/, const std::string& /*key*/,
                                     const std::string& def) {
        return def;
    }

    // Message boxes titled with the application name.
    virtual void ShowError(const std::string& /*text*/) {}
    virtual void ShowWarning(const std::string& /*text*/) {}
    // A plain box captioned "Error" for conditions that should not happen.
    virtual void ShowDeveloperError(const std::string& /*text*/) {}

    // Device controller.
    // The current settings root, or none.
    virtual VSettingTop* Settings() { return nullptr; }
    // Display name of an identification (three bytes) and version code
    // (major x 256 + minor).
    virtual std::string GetDeviceName(std::uint32_t id, int versionCode);
    // Normalises the identification and version of a dump file's header.
    virtual void AdjustEEPROMid(VConfigByteArray_EEPROMid& /*header*/) {}
    // Finds and plugs the device module for a device; true when the
    // configuration must not be loaded.
    virtual bool PlugMemoryMap(std::uint32_t /*id*/, int /*major*/, int /*minor*/,
                               bool /*connecting*/) {
        return false;
    }
};

// The installed host (a neutral one when none is installed).
ISettingsHost& SettingsHost();
// Installs a host (nullptr restores the neutral one); the caller keeps it alive.
void SetSettingsHost(ISettingsHost* host);

// Installs a host for the lifetime of a scope (tests).
class ScopedSettingsHost {
public:
    explicit ScopedSettingsHost(ISettingsHost& host);
    ~ScopedSettingsHost();
    ScopedSettingsHost(const ScopedSettingsHost&) = delete;
    ScopedSettingsHost& operator=(const ScopedSettingsHost&) = delete;

private:
    ISettingsHost* previous_;
};

// Built-in texts are written in UTF-8 in the sources; the system's texts are
// Windows-1250.
std::string BuiltInText(std::u32string_view text);

}  // namespace qv
