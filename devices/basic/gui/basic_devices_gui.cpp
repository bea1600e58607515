#include "devices/basic/gui/basic_devices_gui.h"

#include "app/module_table.h"
#include "devices/basic/basic_devices.h"
#include "devices/basic/gui/frame_qv4.h"
#include "devices/basic/qv4_module.h"

namespace qv {
namespace {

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
    RegisterFramed<TFramedQV4Module>(factories, "03__D3__02", services);
}

}  // namespace qv
