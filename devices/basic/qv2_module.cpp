#include "devices/basic/qv2_module.h"

#include <array>

#include "app/device_controller.h"
#include "core/language.h"
#include "core/xml_tree.h"
#include "devices/basic/module_parts.h"
#include "devices/basic/report_01da01.h"
#include "settings/byte_strings.h"
#include "settings/choice_bindings.h"
#include "settings/config_image.h"

namespace qv {
namespace {

struct TQV2Device {
    std::uint32_t id;
    const char* name;
    TVersionNumber version;
};

constexpr std::array<TQV2Device, 3> kDevices = {{
    {0x01DA01, "QV0 Siemens M1", {1, 8}},
    {0x01DA02, "QV2 Siemens xC35", {2, 0}},
    {0x01DA03, "QV1 Siemens A1/TC35", {1, 8}},
}};

const TQV2Device* Find(std::uint32_t id) {
    for (const TQV2Device& d : kDevices) {
        if (d.id == IdBytes(id)) return &d;
    }
    return nullptr;
}

}  // namespace

VPluggedMemoryMap01DA0_123_01::VPluggedMemoryMap01DA0_123_01(IDeviceController& owner, int edition)
    : VPluggedMemoryMap(owner, edition) {}

VPluggedMemoryMap01DA0_123_01::~VPluggedMemoryMap01DA0_123_01() = default;

std::uint32_t VPluggedMemoryMap01DA0_123_01::DeviceId(int i) {
    return i >= 0 && i < static_cast<int>(kDevices.size()) ? kDevices[static_cast<size_t>(i)].id : kNoDevice;
}

int VPluggedMemoryMap01DA0_123_01::VersionCode(std::uint32_t id, int i) {
    const TQV2Device* d = Find(id);
    return d && i == 0 ? d->version.Major * 256 + d->version.Minor : -1;
}

void VPluggedMemoryMap01DA0_123_01::DeviceName(std::uint32_t id, int, bool& known, std::string& name) {
    const TQV2Device* d = Find(id);
    known = d != nullptr;
    name = d ? d->name : "";
}

int VPluggedMemoryMap01DA0_123_01::construct(std::uint32_t id, int major, int minor, bool build) {
    const TQV2Device* d = Find(id);
    if (!d) return 0;
    const int score = SingleVersionScore(d->version, major, minor);
    const bool builds = build && score >= kScoreNewer;
    if (builds) Build();
    VPluggedMemoryMap::construct(id, major, minor, build);
    return score;
}

void VPluggedMemoryMap01DA0_123_01::Build() {
    VOrvLanguage* language = Owner.Context().Language ? Owner.Context().Language : VOrvLanguage::ProcessInstance();
    if (language) Report = std::make_unique<TReport_01DA01_01_10>(*language);
    frame_ = MakeFrame();

    VOrvXmlNode* configuration = Owner.XmlRoot().GetNode("configuration", true);
    configuration->Clear(false);

    Keywords = std::make_unique<std::vector<std::string>>(CommunicatorReservedWords());

    VConfigByteArray& image = Owner.Image();
    layout_ = std::make_unique<TQV2Layout>();
    VSettingTop& settings = *Owner.Settings();
    layout_->Build(settings, Owner.EepSettings(), image, image.GetMemorySize());
    bindings_ = std::make_unique<TQV2Bindings>();
    bindings_->Build(*layout_, settings, *configuration, *Keywords, Owner.IntlPrefix().GetBytes(),
                     Owner.IntlPrefixEdit(), frame_.get());
    for (VSetting* binding : bindings_->All) AddSetting(binding);
    UpdateView();
    settings.RequestCommit();
    settings.BroadcastLanguageChange();
}

void VPluggedMemoryMap01DA0_123_01::UpdateView() {
    VPluggedMemoryMap::UpdateView();
    if (!bindings_) return;
    if (ICheckControl* check = bindings_->CheckAlwaysInterNumber->GetControl()) {
        check->SetVisible(Owner.Context().Options.UserLevel() > 0);
    }
}

void VPluggedMemoryMap01DA0_123_01::Unplug() {
    Report.reset();
    VPluggedMemoryMap::Unplug();
    bindings_.reset();
    layout_.reset();
    frame_.reset();
}

std::string VPluggedMemoryMap01DA0_123_01::ConfigName() {
    if (!layout_) return VPluggedMemoryMap::ConfigName();
    return StationConfigName(layout_->Inits[qv2StationName]->GetBytes());
}

}  // namespace qv
