#include "devices/basic/gui/basic_devices_gui.h"

#include "app/module_table.h"
#include "devices/basic/basic_texts.h"
#include "devices/basic/dedorus_module.h"
#include "devices/basic/dedorus_texts.h"
#include "devices/basic/gui/communicator_frame.h"
#include "devices/basic/gui/frame_dedorus.h"
#include "devices/basic/gui/frame_qv4x.h"
#include "devices/basic/qv2_module.h"
#include "devices/basic/qv4_module.h"
#include "devices/basic/qv4x_module.h"
#include "devices/basic/qv4x_texts.h"

namespace qv {

void RegisterBasicDevicesGui(TModuleFactories& factories, const TDeviceFrameServices& services) {
    factories.AddTexts(BasicDeviceTexts());
    factories.AddTexts(QV4XTexts());
    factories.AddTexts(DedorusTexts());
    RegisterDeviceModule(factories, kModule01DA0x, kFrameQV2, services);
    RegisterDeviceModule(factories, kModule03D302, kFrameQV4, services);
    RegisterDeviceModule(factories, kModule08D302, kFrameQV4X, services);
    RegisterDeviceModule(factories, kModule31D382, kFrameDEDORUs, services);
}

}  // namespace qv
