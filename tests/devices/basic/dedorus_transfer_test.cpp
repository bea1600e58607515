// The DEDORU module end to end: a filled configuration of each firmware
// generation read from a simulated device, saved as a file, loaded into a
// fresh program and written to a second device, over a pseudo-terminal.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/file_commands.h"
#include "devices/basic/basic_devices.h"
#include "devices/basic/dedorus_module.h"
#include "settings/config_image.h"
#include "tests/devices/basic/filled_configuration.h"
#include "tests/app/controller_rig.h"
#include "tests/app/scripted_boxes.h"
#include "tests/debug_alerts.h"
#include "tests/devices/basic/dedorus_fixtures.h"
#include "tests/sim/sim_gen2.h"
#include "tests/sim/sim_gen3_device.h"

namespace qv {
namespace {

using ControllerRig = test::ControllerRigOf<test::ScriptedBoxes>;
using Bytes = std::vector<std::uint8_t>;

struct Device {
    const char* name;
    std::uint32_t id;
    int major, minor;
    int generation;  // of the protocol
    std::size_t emptyLength;
};

// The program with the DEDORU module, as it registers without windows.
struct Rig : ControllerRig {
    explicit Rig(const Device& d)
        : ControllerRig(test::SimulatedDevice(d.generation, d.id,
                                              static_cast<std::uint16_t>(d.major << 8 | d.minor))) {
        RegisterBasicDevices(modules);
        store.Enable("31__D3__82");
        store.appInfo.WriteString("Options\\Project", "InternationalPrefix", "+420");
    }
};

class DedorusEndToEnd : public ::testing::TestWithParam<Device> {
protected:
    // A read measures the layout before its last bytes have come, which the
    // configuration image reports as an alert each time.
    test::ExpectDebugAlerts incompleteReads_{test::kAnyDebugAlerts};
    test::NoUrlOpener opener_;
};

TEST_P(DedorusEndToEnd, ReadSaveLoadWriteKeepsEveryByte) {
    const Device& d = GetParam();
    // After firmware 1 the send-events byte stays 0: the file has no place for it.
    const Bytes filled = test::FilledConfiguration("31__D3__82", d.id, d.major, d.minor, test::DedorusFill);
    ASSERT_GT(filled.size(), d.emptyLength);
    if (d.major > 1) ASSERT_EQ(0, filled[dedSendEvents]);

    Rig first(d);
    sim::Memory memory = sim::RandomMemory(11);
    std::copy(filled.begin(), filled.end(), memory.begin());
    first.sim.SetMemory(memory);
    VUniModule& reader = first.Make();
    reader.ReadEEPROM();
    ASSERT_TRUE(first.RunTransfer());
    ASSERT_EQ(first.app.QueuedKeys(), std::vector<std::string>{"EepReadOK"});
    ASSERT_EQ(reader.Image().GetConfigLength(), static_cast<int>(filled.size()));
    EXPECT_EQ(filled, test::ShowingBytesOf(reader.Image()));
    const auto saved = first.dir / "dedorus.xml";
    ASSERT_TRUE(TConfigFileCommands(reader, opener_).SaveFile(saved));

    Rig second(d);
    sim::Memory blank;
    blank.fill(0xFF);
    second.sim.SetMemory(blank);
    VUniModule& writer = second.Make();
    ASSERT_TRUE(TConfigFileCommands(writer, opener_).LoadFile(saved, true));
    writer.WriteEEPROM();
    ASSERT_TRUE(second.RunTransfer());
    ASSERT_EQ(second.app.QueuedKeys(), std::vector<std::string>{"EepWriteOK"});
    const sim::Memory written = second.sim.GetMemory();
    for (size_t a = 0; a < filled.size(); ++a) ASSERT_EQ(filled[a], written[a]) << a;
    for (size_t a = filled.size(); a < written.size(); ++a) ASSERT_EQ(0xFF, written[a]) << a;
}

INSTANTIATE_TEST_SUITE_P(Devices, DedorusEndToEnd,
                         ::testing::Values(Device{"Simple17Gen2", kDedorusSimple, 1, 7, 2, 186},
                                           Device{"Simple30Gen3", kDedorusSimple, 3, 0, 3, 320},
                                           Device{"Rhv20Gen3", kDedorusRhv, 2, 0, 3, 319}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qv
