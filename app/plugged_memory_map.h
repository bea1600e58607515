// The device module contract. Every supported device type is served by a
// module: it names the identifications and firmware versions it knows, scores
// how well it fits a device, and, when it wins, builds the settings, the
// layout of the configuration memory, the frame with its bindings, the XML
// subtree and the report object. The controller keeps one instance of every
// enabled module for its whole life and plugs at most one at a time; the same
// instance can be built again after it was unplugged.
//
// A device identification is 32 bits: the low 24 are the three
// identification bytes (shown high byte first, "08-D3-02"), the top byte a
// variant (01 marks the 8-input variant of 08-D3-02). 0xFFFFFF stands for no
// device. A version code is major x 256 + minor.
#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/shell.h"
#include "settings/layout.h"

namespace qv {

class IDeviceController;
class VSetting;
class VOrvXmlNode;
class VConfigByteArray_EEPROMid;
class VOneDigInput;
class VOneDigOutput;

inline constexpr std::uint32_t kNoDevice = 0xFFFFFF;

// The three identification bytes of an identification.
inline constexpr std::uint32_t IdBytes(std::uint32_t id) { return id & 0xFFFFFF; }
inline constexpr std::uint8_t IdVariant(std::uint32_t id) { return static_cast<std::uint8_t>(id >> 24); }

// Match scores: what `construct` answers.
inline constexpr int kScoreNewer = 1000000;      // 1,000,000 .. 2,999,999: newer than supported
inline constexpr int kScoreSupported = 3000000;  // and more: supported, the search ends

enum class TScoreBand { NotThisDevice, Older, Newer, Supported };
TScoreBand ScoreBand(int score);

struct TVersionNumber {
    int Major = 0;
    int Minor = 0;
    bool operator==(const TVersionNumber&) const = default;
};
// The lowest supported version an "older" score carries, and the highest
// one a "newer" score carries.
TVersionNumber OlderScoreVersion(int score);
TVersionNumber NewerScoreVersion(int score);
// The scores a module answers for a device older than `lowest` or newer
// than `highest`.
int OlderScore(TVersionNumber lowest);
int NewerScore(TVersionNumber highest);

// A module's settings report: the page as lines, generated from the
// configuration's XML tree; false when the page is the error page.
class ISettingsReport {
public:
    virtual ~ISettingsReport() = default;
    virtual bool Generate(VOrvXmlNode& root, std::vector<std::string>& lines) = 0;
};

// A control a builder made at run time and handed to its module, which frees
// it when unplugged. The window layer wraps its controls in one.
class IOwnedControl {
public:
    virtual ~IOwnedControl() = default;
};

// The operations the controller and the windows call on a module, in the
// order of its virtual slots.
class IPluggedMemoryMap {
public:
    virtual ~IPluggedMemoryMap() = default;

    // The i-th identification the module supports; 0xFFFFFF (in the low 24
    // bits) ends the list.
    virtual std::uint32_t DeviceId(int i) = 0;
    // The i-th version of the identification; -1 ends the list.
    virtual int VersionCode(std::uint32_t id, int i) = 0;
    virtual void DeviceName(std::uint32_t id, int versionCode, bool& known, std::string& name) = 0;
    // The match score; with `build` the module also builds the
    // configuration. The score does not depend on `build`.
    virtual int construct(std::uint32_t id, int major, int minor, bool build) = 0;
    virtual void Unplug() = 0;
    virtual void ReservedHook() = 0;
    // The proposed file name of the report (outside data: made safe by the
    // report command).
    virtual std::string ConfigName() = 0;
    // The frame built last; it has no parent until the controller places it.
    virtual IModuleFrame* GetFrame() = 0;
    // Applies the user level and the language to the frame again.
    virtual void UpdateView() = 0;
    virtual void AdjustLayout() = 0;
    // Takes what it can use of a configuration file written for another
    // device or version.
    virtual bool ImportXml(VOrvXmlNode& root, std::istream& stream, const VConfigByteArray_EEPROMid& header) = 0;
    // The records the monitoring window shows; none past the last one.
    virtual VOneDigInput* GetDigInput(int index) = 0;
    virtual VOneDigOutput* GetDigOutput(int index) = 0;
    virtual void* ReservedItemA(int index) = 0;
    virtual void* ReservedItemB(int index) = 0;
};

// The base of every device module, with the services its builder uses to
// register what it makes.
class VPluggedMemoryMap : public IPluggedMemoryMap {
public:
    // The controller creates every enabled module with itself as owner and
    // edition 0.
    VPluggedMemoryMap(IDeviceController& owner, int edition);
    ~VPluggedMemoryMap() override;
    VPluggedMemoryMap(const VPluggedMemoryMap&) = delete;
    VPluggedMemoryMap& operator=(const VPluggedMemoryMap&) = delete;

    std::uint32_t DeviceId(int i) override;
    int VersionCode(std::uint32_t id, int i) override;
    void DeviceName(std::uint32_t id, int versionCode, bool& known, std::string& name) override;
    // With `build` it sets the forms' language suffix to the identification
    // (all 32 bits) as upper-case hexadecimal of at least six digits. A
    // module's override calls it last, with the same arguments.
    int construct(std::uint32_t id, int major, int minor, bool build) override;
    // Releases what the builder registered, in a fixed order; unplugging
    // twice frees nothing twice. A module's override hides its frame's
    // pages, frees its report and frame, then calls this.
    void Unplug() override;
    void ReservedHook() override {}
    std::string ConfigName() override;
    // The station name the configuration holds (Windows-1250, outside data);
    // empty for a device that has none.
    virtual std::string StationText() { return {}; }
    IModuleFrame* GetFrame() override = 0;
    void UpdateView() override {}
    void AdjustLayout() override {}
    // Merges the stream into the root node; whether that succeeded.
    bool ImportXml(VOrvXmlNode& root, std::istream& stream, const VConfigByteArray_EEPROMid& header) override;
    VOneDigInput* GetDigInput(int) override { return nullptr; }
    VOneDigOutput* GetDigOutput(int) override { return nullptr; }
    void* ReservedItemA(int) override { return nullptr; }
    void* ReservedItemB(int) override { return nullptr; }

    // The report object, or none.
    ISettingsReport* GetReport() const { return Report.get(); }
    IDeviceController& GetOwner() const { return Owner; }
    int GetEdition() const { return Edition; }

protected:
    // ---- services for the builder
    // Makes a layout element in the controller's element list, which owns it
    // until the module is unplugged.
    template <typename T, typename... Args>
    T* MakeEepSetting(Args&&... args);
    // Registers a value or binding: it is unbound (the last registered
    // first) when the module is unplugged, before the settings root frees it.
    void AddSetting(VSetting* setting);
    // The module owns the control from now on.
    void AddLabel(std::unique_ptr<IOwnedControl> label);
    // Shows the monitoring window, which docks into the frame that waits
    // for it, with the groups of the current protocol component.
    void ShowMonitoring();

    const int Edition;
    std::vector<VSetting*> Settings;
    std::vector<std::unique_ptr<IOwnedControl>> Labels;
    IDeviceController& Owner;
    // Words that input and output names must not contain.
    std::unique_ptr<std::vector<std::string>> Keywords;
    std::unique_ptr<ISettingsReport> Report;

private:
    TEepSettingList& EepSettings();
};

template <typename T, typename... Args>
T* VPluggedMemoryMap::MakeEepSetting(Args&&... args) {
    return EepSettings().template Make<T>(std::forward<Args>(args)...);
}

}  // namespace qv
