// What the core, settings and link libraries ask of the application shell:
// the main window, the device controller and the device-module base. The
// application implements these classes; tests fake them. The options, the
// main window's saved flag and labels, and the texts the settings model needs
// are in settings/settings_host.h.
//
// The main window's own start-up and language handlers are hooked on the
// components' events (VOrvAppInfoGui::OnOwnerFirstShow and OnApplRunning,
// VOrvLanguage::OnChangeLanguage, the form translator's OnTranslated) rather
// than called through here.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace qv {

class VOrvLanguage;
class TQVUniversal;
class VConfigByteArray;
class VEepSetting;
class VSetting;
class IDeviceController;

class IMainWindow {
public:
    virtual ~IMainWindow() = default;

    // The language component; it lives for the whole run. Every message,
    // caption and format text goes through it.
    virtual VOrvLanguage& Language() = 0;
    // The device controller; none before the main window's first show.
    virtual IDeviceController* Session() = 0;
    // The main window's component name ("FormMain"): the language section of
    // texts that must not depend on the plugged device.
    virtual std::string Name() const = 0;
    // Sets the language component's forms suffix: Suffix, prefixed with
    // "KTR." for editions 1 and 2 and "ZBN." for edition 3. With SetEdition
    // it also stores the edition; otherwise a changed edition or suffix also
    // translates every form again.
    virtual void SetLanguageSuffix(int Edition, const std::string& Suffix, bool SetEdition) = 0;
};

// The one main window while it lives; none otherwise.
IMainWindow* FormMain();
// Installs the main window (nullptr when it goes); the caller keeps it alive.
void SetFormMain(IMainWindow* Window);

class IDeviceController {
public:
    virtual ~IDeviceController() = default;

    // The current protocol component: a detection component first, replaced by
    // the component of the detected generation.
    virtual TQVUniversal* Driver() = 0;
    // Makes NewDriver current: it takes over the request flags and activity of
    // the previous one, which is released, and gets the controller's handlers.
    virtual void SetDriver(std::unique_ptr<TQVUniversal> NewDriver) = 0;
    // One main tick.
    virtual void Tick() = 0;

    // The configuration image, byte by byte, for the protocol engines.
    virtual std::uint8_t GetMirrorByte(int Address) = 0;
    // Kind 0 a byte read, 1 a byte the generation-2 engine has just written,
    // 2 a byte written and confirmed by generations 3 and 4.
    virtual void SetMirrorByte(int Address, std::uint8_t Value, int Kind) = 0;
    virtual std::uint8_t GetShowingByte(int Address) = 0;
    // The byte's status: 2 still to be read, 1 to be written.
    virtual std::uint8_t GetActionMask(int Address) = 0;
    virtual VConfigByteArray& Image() = 0;

    // Handlers of the protocol component's events.
    // Identification: three bytes, the first in bits 16-23; Version: major ×
    // 256 + minor.
    virtual void DeviceChanged(TQVUniversal* Sender, std::uint32_t Identification, int Version) = 0;
    // Shows the text of Key; Severity is set to 0 once handled.
    virtual void DriverError(TQVUniversal* Sender, int& Severity, const std::string& Key) = 0;
    virtual void DriverDebug(TQVUniversal* Sender, int Level, const std::string& Text) = 0;
    // The password to log in with; empty when the user gives none.
    virtual void GetPassword(TQVUniversal* Sender, int Method, std::string& Password) = 0;
    virtual void ChangeProgress(TQVUniversal* Sender) = 0;
    // 4 a transfer started; 1 success, 2 failure, 3 interrupted; 0 nothing.
    virtual void ScriptNotifyRead(TQVUniversal* Sender, int State) = 0;
    virtual void ScriptNotifyWrite(TQVUniversal* Sender, int State) = 0;
    virtual void ConnStateChanged(TQVUniversal* Sender, int State) = 0;
    virtual void ScriptNotifyConnect(TQVUniversal* Sender, int State) = 0;
};

// The base of the device modules, as the settings model registers with it.
class IPluggedMemoryMap {
public:
    virtual ~IPluggedMemoryMap() = default;
    // The controller's list of layout elements takes Element and frees it when
    // the module is unplugged.
    virtual void AddEepSetting(std::unique_ptr<VEepSetting> Element) = 0;
    // Unbound, last registered first, when the module is unplugged.
    virtual void AddSetting(VSetting* Setting) = 0;
};

}  // namespace qv
