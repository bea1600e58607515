#include "devices/analogue/gui/analogue_devices_gui.h"

#include "app/module_table.h"
#include "devices/analogue/gui/frame_radoz3.h"
#include "devices/analogue/radoz3_module.h"
#include "devices/analogue/radoz3_texts.h"

namespace qv {

void RegisterAnalogueDevicesGui(TModuleFactories& factories, const TDeviceFrameServices& services,
                                const TRangeFolders& ranges) {
    factories.AddTexts(Radoz3Texts());
    // The frame answers the module's user tree besides its controls.
    RegisterDeviceModule(
        factories, kModule19D382,
        [services]() -> std::unique_ptr<IDeviceFrame> { return std::make_unique<TFrameRADOZ3>(services); },
        R3ModuleMaker(ranges));
}

}  // namespace qv
