/*
 * Adds the basic library's built-in texts to the module factories, then registers two device
 * modules, each paired with its frame specification and the shared frame services.
 */
#include "devices/basic/gui/basic_devices_gui.h"

#include "app/module_table.h"
#include "devices/basic/basic_texts.h"
#include "devices/basic/gui/communicator_frame.h"
#include "devices/basic/qv2_module.h"
#include "devices/basic/qv4_module.h"

namespace qv {

void RegisterBasicDevicesGui(TModuleFactories& factories, const TDeviceFrameServices& services) {
    factories.AddTexts(BasicDeviceTexts());
    RegisterDeviceModule(factories, kModule01DA0x, kFrameQV2, services);
    RegisterDeviceModule(factories, kModule03D302, kFrameQV4, services);
}

}  // namespace qv
