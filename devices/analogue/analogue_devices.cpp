/*
 * Registers the analogue device modules with the module factories: it adds the Radoz3 texts, then
 * binds four module identifiers to makers built from the same range folders.
 */
#include "devices/analogue/analogue_devices.h"

#include "app/module_table.h"
#include "devices/analogue/holvik_module.h"
#include "devices/analogue/qva37_maps.h"
#include "devices/analogue/radoz3_module.h"
#include "devices/analogue/radoz3_texts.h"

namespace qv {

void RegisterAnalogueDevices(TModuleFactories& factories, const TRangeFolders& ranges) {
    factories.AddTexts(Radoz3Texts());
    RegisterDeviceModule(factories, kModule19D382, {}, R3ModuleMaker(ranges));
    // Two identifiers, this one and the next, get their own Qva37 maker each.
    RegisterDeviceModule(factories, kModuleA2D380v1, {}, Qva37ModuleMaker(ranges));
    RegisterDeviceModule(factories, kModuleA3D380v1, {}, Qva37ModuleMaker(ranges));
    RegisterDeviceModule(factories, kModule23D382, {}, HolvikModuleMaker(ranges));
}

}  // namespace qv
