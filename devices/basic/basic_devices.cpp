#include "devices/basic/basic_devices.h"

#include "app/module_table.h"
#include "devices/basic/basic_texts.h"
#include "devices/basic/qv2_module.h"
#include "devices/basic/qv4_module.h"

namespace qv {

void RegisterBasicDevices(TModuleFactories& factories) {
    factories.AddTexts(BasicDeviceTexts());
    factories.Register("01DA0_123_01", [](IDeviceController& owner, int edition) -> std::unique_ptr<VPluggedMemoryMap> {
        return std::make_unique<VPluggedMemoryMap01DA0_123_01>(owner, edition);
    });
    factories.Register("03__D3__02", [](IDeviceController& owner, int edition) -> std::unique_ptr<VPluggedMemoryMap> {
        return std::make_unique<VPluggedMemoryMap03__D3__02>(owner, edition);
    });
}

}  // namespace qv
