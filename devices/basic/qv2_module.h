// The device module of the 01-DA-0x communicators: 01-DA-01, 01-DA-02 and
// 01-DA-03 share one configuration memory and one report.
#pragma once

#include <memory>
#include <string>

#include "app/plugged_memory_map.h"
#include "devices/basic/qv2_bindings.h"
#include "devices/basic/qv2_layout.h"

namespace qv {

// The window side of the module: the frame, which hands its controls to the
// bindings while the module is built.
class IQV2Frame : public IQV2Controls {
public:
    virtual IModuleFrame* Frame() = 0;
};

class VPluggedMemoryMap01DA0_123_01 : public VPluggedMemoryMap {
public:
    VPluggedMemoryMap01DA0_123_01(IDeviceController& owner, int edition);
    ~VPluggedMemoryMap01DA0_123_01() override;

    std::uint32_t DeviceId(int i) override;
    int VersionCode(std::uint32_t id, int i) override;
    void DeviceName(std::uint32_t id, int versionCode, bool& known, std::string& name) override;
    int construct(std::uint32_t id, int major, int minor, bool build) override;
    void Unplug() override;
    // The station name without ".", "<", ">", '"' and "'".
    std::string ConfigName() override;
    IModuleFrame* GetFrame() override { return frame_ ? frame_->Frame() : nullptr; }
    // Shows CheckAlwaysInterNumber above the basic user level only.
    void UpdateView() override;

    // The values of the plugged configuration; none while unplugged.
    const TQV2Layout* Layout() const { return layout_.get(); }
    // Their bindings, named after the frame's controls; none while unplugged.
    const TQV2Bindings* Bindings() const { return bindings_.get(); }

protected:
    // Makes the frame when the module is built; without one (the base) the
    // bindings have no controls.
    virtual std::unique_ptr<IQV2Frame> MakeFrame() { return nullptr; }

private:
    void Build();

    std::unique_ptr<IQV2Frame> frame_;
    std::unique_ptr<TQV2Layout> layout_;
    std::unique_ptr<TQV2Bindings> bindings_;
};

}  // namespace qv
