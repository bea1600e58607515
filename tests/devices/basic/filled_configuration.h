// A module's filled configuration as the transfer tests put it into a
// simulated device: plugged as a new configuration, filled, laid out.
#pragma once

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "app/device_controller.h"
#include "devices/basic/basic_devices.h"
#include "devices/kit/device_module.h"
#include "settings/config_image.h"
#include "tests/app/controller_harness.h"
#include "tests/app/controller_rig.h"

namespace qv::test {

// The bytes a write of the filled configuration sends; none when the module
// does not plug.
inline std::vector<std::uint8_t> FilledConfiguration(const char* className, std::uint32_t id, int major, int minor,
                                                     void (*fill)(const TPointerTableLayout&)) {
    ControllerHarness h;
    RegisterBasicDevices(h.modules);
    h.store.Enable(className);
    h.Make();
    EXPECT_FALSE(h.controller->PlugMemoryMap(id, major, minor, false));
    auto* module = dynamic_cast<VDeviceModule*>(h.controller->ActiveModule());
    if (!module || !module->Layout()) return {};
    fill(*module->Layout());
    h.controller->Settings()->RequestCommit();
    EXPECT_TRUE(h.controller->Image().BuildLayout(true, false));
    return ShowingBytesOf(h.controller->Image());
}

}  // namespace qv::test
