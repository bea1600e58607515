// The 07/08-D3-02 module end to end: a filled configuration read from a
// simulated 08-D3-02, saved, loaded into a fresh program and written to an
// erased device, over a pseudo-terminal, on protocol generations 2 and 3;
// and a file of the 8-input variant written to its device and read back.
// The write carries the machine's clock and zone.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/file_commands.h"
#include "devices/basic/basic_devices.h"
#include "devices/basic/qv4x_layout.h"
#include "devices/basic/qv4x_module.h"
#include "settings/config_image.h"
#include "tests/app/controller_harness.h"
#include "tests/app/controller_rig.h"
#include "tests/app/scripted_boxes.h"
#include "tests/debug_alerts.h"
#include "tests/devices/basic/module_fixtures.h"
#include "tests/devices/kit/module_rig.h"

namespace qv {
namespace {

using namespace std::chrono_literals;
using ControllerRig = test::ControllerRigOf<test::ScriptedBoxes>;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint16_t kVersion = 0x0700;
// The bytes the machine's clock and zone fill in at a write.
constexpr int kClock = qv4xClock, kClockEnd = qv4xClock + 7;
constexpr int kZone = qv4xTimeZone, kZoneEnd = qv4xTimeZone + 18;

bool TakenAtWrite(size_t address) {
    const auto a = static_cast<int>(address);
    return (a >= kClock && a < kClockEnd) || (a >= kZone && a < kZoneEnd);
}

// The program with the basic modules on a simulated 08-D3-02.
struct Rig : ControllerRig {
    explicit Rig(int generation) : ControllerRig(test::SimulatedDevice(generation, kQV4XId, kVersion)) {
        RegisterBasicDevices(modules);
        store.Enable("08__D3__02");
    }
};

// The filled configuration as the module lays it out, on another day's
// clock than the machine's.
Bytes Filled() {
    FakeWallClock clock{1700000000};
    ScopedWallClock clockGuard{clock};
    test::ControllerHarness h;
    RegisterBasicDevices(h.modules);
    h.store.Enable("08__D3__02");
    h.Make();
    EXPECT_FALSE(h.controller->PlugMemoryMap(kQV4XId, 7, 0, false));
    auto* module = dynamic_cast<VDeviceModule*>(h.controller->ActiveModule());
    if (!module || !module->Layout()) return {};
    test::Qv4xFill(*module->Layout());
    h.controller->Settings()->RequestCommit();
    EXPECT_TRUE(h.controller->Image().BuildLayout(true, false));
    return test::ShowingBytesOf(h.controller->Image());
}

class Qv4xEndToEnd : public ::testing::TestWithParam<int> {
protected:
    // Reads measure the layout before their last bytes have come: normal,
    // and no alert.
    test::ExpectDebugAlerts noAlerts_{0};
    test::MachineTime machine_;
    test::NoUrlOpener opener_;
};

TEST_P(Qv4xEndToEnd, ReadSaveLoadWrite) {
    const Bytes filled = Filled();
    ASSERT_GT(filled.size(), static_cast<size_t>(kQV4XEmptyLength));
    Rig first(GetParam());
    sim::Memory memory = sim::RandomMemory(11);
    std::copy(filled.begin(), filled.end(), memory.begin());
    first.sim.SetMemory(memory);
    VUniModule& reader = first.Make();
    reader.ReadEEPROM();
    ASSERT_TRUE(first.RunTransfer());
    ASSERT_EQ(first.app.QueuedKeys(), std::vector<std::string>{"EepReadOK"});
    // No used length: the read ends where the layout ends.
    ASSERT_EQ(static_cast<int>(filled.size()), reader.Image().GetConfigLength());
    EXPECT_EQ(filled, test::ShowingBytesOf(reader.Image()));
    const auto saved = first.dir / "qv4x.xml";
    ASSERT_TRUE(TConfigFileCommands(reader, opener_).SaveFile(saved));

    Rig second(GetParam());
    sim::Memory blank;
    blank.fill(0xFF);
    second.sim.SetMemory(blank);
    VUniModule& writer = second.Make();
    ASSERT_TRUE(TConfigFileCommands(writer, opener_).LoadFile(saved, true));
    writer.WriteEEPROM();
    ASSERT_TRUE(second.RunTransfer());
    ASSERT_EQ(second.app.QueuedKeys(), std::vector<std::string>{"EepWriteOK"});
    const sim::Memory written = second.sim.GetMemory();
    const Bytes empty = test::Qv4xEmptyConfiguration();
    for (size_t a = 0; a < filled.size(); ++a) {
        // The clock and the zone are the machine's at the write.
        ASSERT_EQ(TakenAtWrite(a) ? empty[a] : filled[a], written[a]) << a;
    }
    for (size_t a = filled.size(); a < written.size(); ++a) ASSERT_EQ(0xFF, written[a]) << a;
}

// The 8-input variant's file written to its device, which reports the
// three identification bytes of an 08-D3-02 and nothing of a variant: no
// question, the device holds the variant's image, and a read of it leaves
// the configuration the variant's.
TEST_P(Qv4xEndToEnd, TheVariantIsWrittenToItsDeviceAndStaysTheVariantThroughARead) {
    Rig rig(GetParam());
    sim::Memory blank;
    blank.fill(0xFF);
    rig.sim.SetMemory(blank);
    VUniModule& program = rig.Make();
    std::istringstream file(test::Qv4xVariantGoldenXml());
    ASSERT_TRUE(program.LoadXml(file));
    ASSERT_EQ(1, program.Image().DeviceVariant);
    program.WriteEEPROM();
    ASSERT_TRUE(rig.RunTransfer());
    ASSERT_EQ(rig.app.QueuedKeys(), std::vector<std::string>{"EepWriteOK"});
    EXPECT_TRUE(rig.boxes.asked.empty());
    const Bytes golden = test::Qv4xVariantGoldenImage();
    const sim::Memory held = rig.sim.GetMemory();
    const Bytes written(held.begin(), held.begin() + static_cast<long>(golden.size()));
    for (const std::string& diff : test::ByteDifferences(golden, written)) ADD_FAILURE() << diff;
    for (size_t a = golden.size(); a < held.size(); ++a) ASSERT_EQ(0xFF, held[a]) << a;

    rig.app.queued.clear();
    program.ReadEEPROM();
    ASSERT_TRUE(rig.RunTransfer());
    ASSERT_EQ(rig.app.QueuedKeys(), std::vector<std::string>{"EepReadOK"});
    EXPECT_TRUE(rig.boxes.asked.empty());
    EXPECT_EQ(golden, test::ShowingBytesOf(program.Image()));
    EXPECT_EQ(1, program.Image().DeviceVariant);
    EXPECT_EQ(kQV4XId, program.Image().EEPROMid.GetId());
    const auto saved = rig.dir / "read.xml";
    ASSERT_TRUE(program.SaveXml(saved));
    const std::string text = test::ReadFile(saved);
    EXPECT_NE(std::string::npos, text.find("<Device>08-D3-02-01</Device>"));
    EXPECT_NE(std::string::npos, text.find("<DigitalInput name=\"8\">"));
    EXPECT_EQ(std::string::npos, text.find("<DigitalInput name=\"9\">"));
}

INSTANTIATE_TEST_SUITE_P(Generations, Qv4xEndToEnd, ::testing::Values(2, 3),
                         [](const auto& info) { return "Gen" + std::to_string(info.param); });

}  // namespace
}  // namespace qv
