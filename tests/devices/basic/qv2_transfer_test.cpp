// A 01-DA-02 configuration end to end over a pseudo-terminal, on simulated
// devices of protocol generations 2 and 3: read from one device, saved as a
// file, loaded by a fresh controller and written to a second device.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "devices/basic/basic_devices.h"
#include "devices/basic/qv2_module.h"
#include "devices/kit/pointer_layout.h"
#include "tests/devices/basic/module_fixtures.h"
#include "settings/byte_strings.h"
#include "settings/config_image.h"
#include "settings/layout.h"
#include "settings/setting.h"
#include "settings/values.h"
#include "tests/app/controller_rig.h"
#include "tests/app/scripted_boxes.h"
#include "tests/debug_alerts.h"
#include "tests/settings/fake_services.h"
#include "tests/sim/sim_gen2.h"
#include "tests/sim/sim_gen3_device.h"
#include "tests/test_util.h"

namespace qv {
namespace {

constexpr std::uint32_t k01DA02 = 0x01DA02;
constexpr std::uint16_t kV20 = 0x0200;

std::unique_ptr<sim::Persona> Device(int generation) { return test::SimulatedDevice(generation, k01DA02, kV20); }

struct Rig : test::ControllerRigOf<test::ScriptedBoxes> {
    explicit Rig(int generation) : ControllerRigOf(Device(generation)) {
        RegisterBasicDevices(modules);
        store.Enable("01DA0_123_01");
    }
};

// A filled configuration that every rule of the module already accepts, the
// bits without a control at 0; its bytes as the device holds them.
std::vector<std::uint8_t> FilledConfiguration() {
    test::FakeServices services;
    VSettingTop settings{services};
    TEepSettingList elements{services};
    VConfigByteArray image{services};
    image.SetMemorySize(static_cast<int>(sim::kMemorySize));
    TPointerTableLayout layout(kQV2Layout);
    layout.Build(settings, elements, image, image.GetMemorySize());

    test::Qv2Fill(layout);

    settings.RequestCommit();
    EXPECT_TRUE(image.BuildLayout(true, false));
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < image.GetConfigLength(); ++i) bytes.push_back(image.GetShowingByte(i));
    return bytes;
}

class Qv2Transfer : public ::testing::TestWithParam<int> {
protected:
    // Reads measure the layout before their last bytes have come: normal,
    // and no alert.
    test::ExpectDebugAlerts noAlerts_{0};
};

TEST_P(Qv2Transfer, ReadSaveLoadAndWriteToAnEmptyDevice) {
    const std::vector<std::uint8_t> configuration = FilledConfiguration();
    const size_t used = configuration.size();
    ASSERT_GT(used, 141u);
    test::TempDir dir;
    const auto file = dir / "qv2.xml";

    {
        Rig rig(GetParam());
        sim::Memory memory = sim::RandomMemory(7);
        std::copy(configuration.begin(), configuration.end(), memory.begin());
        rig.sim.SetMemory(memory);
        VUniModule& controller = rig.Make();
        controller.ReadEEPROM();
        ASSERT_TRUE(rig.RunTransfer());
        ASSERT_EQ(std::vector<std::string>{"EepReadOK"}, rig.app.QueuedKeys());
        EXPECT_EQ(configuration, test::ShowingBytesOf(controller.Image()));
        ASSERT_TRUE(controller.SaveXml(file));
    }

    Rig rig(GetParam());
    sim::Memory empty;
    empty.fill(0xFF);
    rig.sim.SetMemory(empty);
    VUniModule& controller = rig.Make();
    std::ifstream in(file, std::ios::binary);
    ASSERT_TRUE(controller.LoadXml(in));
    controller.WriteEEPROM();
    ASSERT_TRUE(rig.RunTransfer());
    ASSERT_EQ(std::vector<std::string>{"EepWriteOK"}, rig.app.QueuedKeys());
    const sim::Memory written = rig.sim.GetMemory();
    for (size_t a = 0; a < used; ++a) ASSERT_EQ(configuration[a], written[a]) << a;
    for (size_t a = used; a < written.size(); ++a) ASSERT_EQ(0xFF, written[a]) << a;
}

INSTANTIATE_TEST_SUITE_P(Generations, Qv2Transfer, ::testing::Values(2, 3),
                         [](const ::testing::TestParamInfo<int>& info) { return "Gen" + std::to_string(info.param); });

}  // namespace
}  // namespace qv
