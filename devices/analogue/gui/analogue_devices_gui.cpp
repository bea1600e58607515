/*
 * Registers the analogue modules with their frames. The 19-D3-82 texts come first. Then 19-D3-82
 * and the two version-1 QVA37 maps are registered with one shared factory that builds
 * TFrameRADOZ3. Last comes the 23-D3-82 variant, whose factory builds TFrameHolvik. Each module
 * gets its own maker, carrying a copy of `ranges`.
 */
#include "devices/analogue/gui/analogue_devices_gui.h"

#include "app/module_table.h"
#include "devices/analogue/gui/frame_holvik.h"
#include "devices/analogue/gui/frame_radoz3.h"
#include "devices/analogue/holvik_module.h"
#include "devices/analogue/qva37_maps.h"
#include "devices/analogue/radoz3_module.h"
#include "devices/analogue/radoz3_texts.h"

namespace qv {

void RegisterAnalogueDevicesGui(TModuleFactories& factories, const TDeviceFrameServices& services,
                                const TRangeFolders& ranges) {
    factories.AddTexts(Radoz3Texts());
    // The frame answers the module's user tree besides its controls.
    const auto frame = [services]() -> std::unique_ptr<IDeviceFrame> {
        return std::make_unique<TFrameRADOZ3>(services);
    };
    RegisterDeviceModule(factories, kModule19D382, frame, R3ModuleMaker(ranges));
    // The version-1 maps show the 19-D3-82 frame with their eight outputs.
    RegisterDeviceModule(factories, kModuleA2D380v1, frame, Qva37ModuleMaker(ranges));
    RegisterDeviceModule(factories, kModuleA3D380v1, frame, Qva37ModuleMaker(ranges));
    // Each factory captures `services` by value, so frames built after this call still hold their
    // own copy.
    const auto holvikFrame = [services]() -> std::unique_ptr<IDeviceFrame> {
        return std::make_unique<TFrameHolvik>(services);
    };
    RegisterDeviceModule(factories, kModule23D382, holvikFrame, HolvikModuleMaker(ranges));
}

}  // namespace qv
