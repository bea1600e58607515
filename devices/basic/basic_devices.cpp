#include "devices/basic/basic_devices.h"

#include "devices/basic/dedorus_module.h"
#include "devices/basic/qv2_module.h"
#include "devices/basic/qv4_module.h"

namespace qv {

void RegisterBasicDevices(TModuleFactories& factories) {
    RegisterDeviceModule(factories, kModule01DA0x);
    RegisterDeviceModule(factories, kModule03D302);
    RegisterDeviceModule(factories, kModule31D382);
}

}  // namespace qv
