#include "devices/basic/gui/basic_devices_gui.h"

#include "app/module_table.h"
#include "devices/basic/basic_devices.h"
#include "devices/basic/gui/frame_qv2.h"
#include "devices/basic/gui/frame_qv4.h"
#include "devices/basic/qv2_module.h"
#include "devices/basic/qv4_module.h"

namespace qv {
namespace {

// A module whose builds make its frame (the bindings of the 01-DA-0x module
// take their controls from it, the 03-D3-02 frame binds its own).
template <class TModule, class TFrame, class TFrameInterface>
class TFramedModule final : public TModule {
public:
    TFramedModule(IDeviceController& owner, int edition, const TDeviceFrameServices& services)
        : TModule(owner, edition), services_(services) {}

protected:
    std::unique_ptr<TFrameInterface> MakeFrame() override { return std::make_unique<TFrame>(services_); }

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
    RegisterFramed<TFramedModule<VPluggedMemoryMap01DA0_123_01, TFrameQV2, IQV2Frame>>(factories, "01DA0_123_01",
                                                                                      services);
    RegisterFramed<TFramedModule<VPluggedMemoryMap03__D3__02, TFrameQV4, IQV4Frame>>(factories, "03__D3__02",
                                                                                    services);
}

}  // namespace qv
