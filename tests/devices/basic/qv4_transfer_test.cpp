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
#include "tests/app/controller_harness.h"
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

// A filled configuration as the module lays it out, the bits and the byte
// without a control at 0.
Bytes FilledConfiguration() {
    test::ControllerHarness h;
    RegisterBasicDevices(h.modules);
    h.store.Enable("03__D3__02");
    h.Make();
    EXPECT_FALSE(h.controller->PlugMemoryMap(kId, 1, 5, false));
    auto* module = dynamic_cast<VDeviceModule*>(h.controller->ActiveModule());
    if (!module || !module->Layout()) return {};
    test::Qv4Fill(*module->Layout());
    h.controller->Settings()->RequestCommit();
    EXPECT_TRUE(h.controller->Image().BuildLayout(true, false));
    return test::ShowingBytesOf(h.controller->Image());
}

class Qv4EndToEnd : public ::testing::TestWithParam<int> {
protected:
    // Reads measure the layout before their last bytes have come: normal,
    // and no alert.
    test::ExpectDebugAlerts noAlerts_{0};
};

TEST_P(Qv4EndToEnd, ReadSaveLoadWriteKeepsEveryByte) {
    const Bytes filled = FilledConfiguration();
    ASSERT_GT(filled.size(), 141u);
    Rig first(GetParam());
    sim::Memory memory = sim::RandomMemory(7);
    std::copy(filled.begin(), filled.end(), memory.begin());
    first.sim.SetMemory(memory);
    VUniModule& reader = first.Make();
    reader.ReadEEPROM();
    ASSERT_TRUE(first.RunTransfer());
    ASSERT_EQ(first.app.QueuedKeys(), std::vector<std::string>{"EepReadOK"});
    ASSERT_EQ(reader.Image().GetConfigLength(), static_cast<int>(filled.size()));
    EXPECT_EQ(filled, test::ShowingBytesOf(reader.Image()));
    const auto saved = first.dir / "qv4.xml";
    test::NoUrlOpener opener;
    ASSERT_TRUE(TConfigFileCommands(reader, opener).SaveFile(saved));

    Rig second(GetParam());
    sim::Memory blank;
    blank.fill(0xFF);
    second.sim.SetMemory(blank);
    VUniModule& writer = second.Make();
    ASSERT_TRUE(TConfigFileCommands(writer, opener).LoadFile(saved, true));
    writer.WriteEEPROM();
    ASSERT_TRUE(second.RunTransfer());
    ASSERT_EQ(second.app.QueuedKeys(), std::vector<std::string>{"EepWriteOK"});
    const sim::Memory written = second.sim.GetMemory();
    for (size_t a = 0; a < filled.size(); ++a) ASSERT_EQ(filled[a], written[a]) << a;
    for (size_t a = filled.size(); a < written.size(); ++a) ASSERT_EQ(0xFF, written[a]) << a;
}

INSTANTIATE_TEST_SUITE_P(Generations, Qv4EndToEnd, ::testing::Values(2, 3),
                         [](const auto& info) { return "Gen" + std::to_string(info.param); });

}  // namespace
}  // namespace qv
