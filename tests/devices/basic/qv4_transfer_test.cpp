// The 03-D3-02 module end to end: a filled configuration read from a
// simulated device, saved as a file, loaded into a fresh program and
// written to a second device, over a pseudo-terminal, on protocol
// generations 2 and 3.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/file_commands.h"
#include "devices/basic/basic_devices.h"
#include "devices/basic/qv4_module.h"
#include "tests/devices/basic/module_fixtures.h"
#include "settings/byte_strings.h"
#include "settings/config_image.h"
#include "settings/values.h"
#include "tests/devices/basic/filled_configuration.h"
#include "tests/app/controller_rig.h"
#include "tests/app/scripted_boxes.h"
#include "tests/debug_alerts.h"
#include "tests/sim/sim_gen2.h"
#include "tests/sim/sim_gen3_device.h"

namespace qv {
namespace {

using namespace std::chrono_literals;
using ControllerRig = test::ControllerRigOf<test::ScriptedBoxes>;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kId = 0x03D302;
constexpr std::uint16_t kVersion = 0x0105;

std::unique_ptr<sim::Persona> Device(int generation) { return test::SimulatedDevice(generation, kId, kVersion); }

// The program with the 03-D3-02 module on a simulated device.
struct Rig : ControllerRig {
    explicit Rig(int generation) : ControllerRig(Device(generation)) {
        RegisterBasicDevices(modules);
        store.Enable("03__D3__02");
        store.appInfo.WriteString("Options\\Project", "InternationalPrefix", "+420");
    }
};

class Qv4EndToEnd : public ::testing::TestWithParam<int> {
protected:
    // Reads measure the layout before their last bytes have come: normal,
    // and no alert.
    test::ExpectDebugAlerts noAlerts_{0};
};

TEST_P(Qv4EndToEnd, ReadSaveLoadWriteKeepsEveryByte) {
    // The bits and the byte without a control at 0.
    const Bytes filled = test::FilledConfiguration("03__D3__02", kId, 1, 5, test::Qv4Fill);
    ASSERT_GT(filled.size(), 141u);
    test::ExpectEveryByteKept(filled, [generation = GetParam()] { return std::make_unique<Rig>(generation); }, 7);
}

INSTANTIATE_TEST_SUITE_P(Generations, Qv4EndToEnd, ::testing::Values(2, 3),
                         [](const auto& info) { return "Gen" + std::to_string(info.param); });

}  // namespace
}  // namespace qv
