/*
 * Provides the base of the device modules: a module that recognises no device, plus the
 * bookkeeping each module shares with its owning controller. It covers the settings and labels the
 * module registers, its keywords, and the teardown that resets the owner's settings root, image
 * root, layout list and monitoring view. The score helpers map a match score to a band and encode
 * a version number into scores on either side of kScoreNewer.
 */
#include "app/plugged_memory_map.h"

#include <cstdio>

#include "app/device_controller.h"
#include "core/xml_tree.h"
#include "settings/setting.h"
#include "settings/string_bindings.h"

namespace qv {

TScoreBand ScoreBand(int score) {
    if (score >= kScoreSupported) return TScoreBand::Supported;
    if (score >= kScoreNewer) return TScoreBand::Newer;
    if (score >= 1) return TScoreBand::Older;
    return TScoreBand::NotThisDevice;
}

TVersionNumber OlderScoreVersion(int score) {
    const int v = kScoreNewer - score;
    // Inverse of OlderScore: version 2.5 encodes as kScoreNewer minus 2005, and 2005 splits back
    // into major 2 and minor 5.
    return {(v / 1000) % 1000, v % 1000};
}

TVersionNumber NewerScoreVersion(int score) { return {(score / 1000) % 1000, score % 1000}; }

int OlderScore(TVersionNumber lowest) { return kScoreNewer - (lowest.Major * 1000 + lowest.Minor); }

int NewerScore(TVersionNumber highest) { return kScoreNewer + highest.Major * 1000 + highest.Minor; }

VPluggedMemoryMap::VPluggedMemoryMap(IDeviceController& owner, int edition) : Edition(edition), Owner(owner) {}

VPluggedMemoryMap::~VPluggedMemoryMap() = default;

// The base recognises nothing: no device id, version code -1 and an unknown name, until a module
// overrides these.
std::uint32_t VPluggedMemoryMap::DeviceId(int) { return kNoDevice; }

int VPluggedMemoryMap::VersionCode(std::uint32_t, int) { return -1; }

void VPluggedMemoryMap::DeviceName(std::uint32_t, int, bool& known, std::string& name) {
    known = false;
    name.clear();
}

int VPluggedMemoryMap::construct(std::uint32_t id, int, int, bool build) {
    if (build) {
        char suffix[16];
        // The device id becomes a six-digit uppercase hexadecimal suffix for the edition's texts;
        // id 0x1A2B gives "001A2B".
        std::snprintf(suffix, sizeof suffix, "%06X", id);
        Owner.Context().MainWindow.SetLanguageSuffix(Edition, suffix, false);
    }
    return 0;
}

void VPluggedMemoryMap::Unplug() {
    // Bindings first, so that freeing them leaves the frame's controls alone.
    for (auto it = Settings.rbegin(); it != Settings.rend(); ++it) (*it)->Unbind();
    Settings.clear();
    Owner.RenewSettingsRoot();
    Owner.Image().NewRoot("settings");
    // The shared prefix binding outlives the module, so it is detached from this module's frame
    // here.
    if (VSetting* prefixEdit = Owner.IntlPrefixEdit()) prefixEdit->Unbind();
    while (!Labels.empty()) Labels.pop_back();
    Keywords.reset();
    EepSettings().Clear();
    // The monitoring view is emptied as well, so it keeps no rows from the module that was
    // unplugged.
    if (IMonitoringView* monitoring = Owner.Context().Monitoring) monitoring->HideAndClear();
}

std::string VPluggedMemoryMap::ConfigName() { return "Unknown"; }

bool VPluggedMemoryMap::ImportXml(VOrvXmlNode& root, std::istream& stream, const VConfigByteArray_EEPROMid&) {
    return root.LoadFromStreamEx(stream, XmlLoadMode::Merge);
}

void VPluggedMemoryMap::AddSetting(VSetting* setting) {
    if (setting) Settings.push_back(setting);
}

void VPluggedMemoryMap::AddLabel(std::unique_ptr<IOwnedControl> label) {
    if (label) Labels.push_back(std::move(label));
}

void VPluggedMemoryMap::ShowMonitoring() {
    if (IMonitoringView* monitoring = Owner.Context().Monitoring) monitoring->Show();
}

TEepSettingList& VPluggedMemoryMap::EepSettings() { return Owner.EepSettings(); }

}  // namespace qv
