#include "devices/basic/gui/basic_devices_gui.h"

#include "app/module_table.h"
#include "devices/basic/basic_devices.h"
#include "devices/basic/gui/frame_qv2.h"
#include "devices/basic/gui/frame_qv4.h"
#include "devices/basic/qv2_module.h"
#include "devices/basic/qv4_module.h"

namespace qv {
namespace {

// The 01-DA-0x module whose builds make the frame its bindings take their
// controls from.
class TFramedQV2Module final : public VPluggedMemoryMap01DA0_123_01 {
public:
    TFramedQV2Module(IDeviceController& owner, int edition, const TDeviceFrameServices& services)
        : VPluggedMemoryMap01DA0_123_01(owner, edition), services_(services) {}

protected:
    std::unique_ptr<IQV2Frame> MakeFrame() override { return std::make_unique<TFrameQV2>(services_); }

private:
    TDeviceFrameServices services_;
};

// The 03-D3-02 module whose builds make its frame and bind it.
class TFramedQV4Module final : public VPluggedMemoryMap03__D3__02 {
public:
    TFramedQV4Module(IDeviceController& owner, int edition, const TDeviceFrameServices& services)
        : VPluggedMemoryMap03__D3__02(owner, edition), services_(services) {}

protected:
    std::unique_ptr<IQV4Frame> MakeFrame() override { return std::make_unique<TFrameQV4>(services_); }

private:
    TDeviceFrameServices services_;
};

template <class TModule>
void RegisterFramed(TModuleFactories& factories, const char* name, const TDeviceFrameServices& services) {
    factories.Register(name, [services](IDeviceController& owner, int edition) {
        return std::unique_ptr<VPluggedMemoryMap>(std::make_unique<TModule>(owner, edition, services));
    });
}

}  // namespace

void RegisterBasicDevicesGui(TModuleFactories& factories, const TDeviceFrameServices& services) {
    RegisterBasicDevices(factories);
    RegisterFramed<TFramedQV2Module>(factories, "01DA0_123_01", services);
    RegisterFramed<TFramedQV4Module>(factories, "03__D3__02", services);
}

}  // namespace qv
