/*
 * Registers the basic library's built-in texts with the factories, then the 01-DA-0x and the
 * 03-D3-02 device modules.
 */
#include "devices/basic/basic_devices.h"

#include "app/module_table.h"
#include "devices/basic/basic_texts.h"
#include "devices/basic/qv2_module.h"
#include "devices/basic/qv4_module.h"

namespace qv {

void RegisterBasicDevices(TModuleFactories& factories) {
    factories.AddTexts(BasicDeviceTexts());
    RegisterDeviceModule(factories, kModule01DA0x);
    RegisterDeviceModule(factories, kModule03D302);
}

}  // namespace qv
