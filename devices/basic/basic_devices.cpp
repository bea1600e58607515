#include "devices/basic/basic_devices.h"

#include "app/module_table.h"
#include "devices/basic/basic_texts.h"
#include "devices/basic/dedorus_module.h"
#include "devices/basic/dedorus_texts.h"
#include "devices/basic/qv2_module.h"
#include "devices/basic/qv4_module.h"
#include "devices/basic/qv4x_module.h"
#include "devices/basic/qv4x_texts.h"

namespace qv {

void RegisterBasicDevices(TModuleFactories& factories) {
    factories.AddTexts(BasicDeviceTexts());
    factories.AddTexts(QV4XTexts());
    factories.AddTexts(DedorusTexts());
    RegisterDeviceModule(factories, kModule01DA0x);
    RegisterDeviceModule(factories, kModule03D302);
    RegisterDeviceModule(factories, kModule08D302);
    RegisterDeviceModule(factories, kModule31D382);
}

}  // namespace qv
