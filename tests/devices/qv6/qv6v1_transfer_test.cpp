// The QV6 version 1 module end to end: a filled configuration read from a
// simulated device, saved as a file, loaded into a fresh program and
// written to an erased device, over a pseudo-terminal, on protocol
// generations 2 and 3.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "devices/qv6/qv6v1_module.h"
#include "tests/app/controller_rig.h"
#include "tests/app/scripted_boxes.h"
#include "tests/debug_alerts.h"
#include "tests/devices/basic/filled_configuration.h"
#include "tests/devices/qv6/qv6v1_fixtures.h"
#include "tests/sim/sim_gen2.h"
#include "tests/sim/sim_gen3_device.h"

namespace qv {
namespace {

using ControllerRig = test::ControllerRigOf<test::ScriptedBoxes>;
using Bytes = std::vector<std::uint8_t>;

// The program with the QV6 version 1 module on a simulated QV6 V1.0.
struct Rig : ControllerRig {
    explicit Rig(int generation) : ControllerRig(test::SimulatedDevice(generation, kQV6Id, 0x0100)) {
        RegisterQv6V1Devices(modules);
        store.Enable("A0__D3__02");
        store.appInfo.WriteString("Options\\Project", "InternationalPrefix", "+420");
    }
};

class Qv6V1EndToEnd : public ::testing::TestWithParam<int> {
protected:
    test::ExpectDebugAlerts noAlerts_{0};
};

TEST_P(Qv6V1EndToEnd, ReadSaveLoadWriteKeepsEveryByte) {
    const Bytes filled =
        test::FilledConfiguration("A0__D3__02", kQV6Id, 1, 0, test::Qv6V1Fill, RegisterQv6V1Devices);
    ASSERT_GT(filled.size(), static_cast<size_t>(kQV6V1EmptyLength));
    test::ExpectEveryByteKept(filled, [generation = GetParam()] { return std::make_unique<Rig>(generation); }, 11);
}

INSTANTIATE_TEST_SUITE_P(Generations, Qv6V1EndToEnd, ::testing::Values(2, 3),
                         [](const auto& info) { return "Gen" + std::to_string(info.param); });

}  // namespace
}  // namespace qv
