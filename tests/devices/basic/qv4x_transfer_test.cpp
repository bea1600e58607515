// The 07/08-D3-02 module end to end: a filled configuration read from a
// simulated 08-D3-02, saved, loaded into a fresh program and written to an
// erased device, over a pseudo-terminal, on protocol generations 2 and 3;
// and a file of the 8-input variant written to the 24-input device. The
// write carries the machine's clock and zone.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/file_commands.h"
#include "core/message_box.h"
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

// A configuration as the module lays it out, filled, for a device or its
// variant; another day's clock than the machine's.
Bytes Laid(std::uint32_t id, bool fill, std::filesystem::path* saved = nullptr) {
    FakeWallClock clock{1700000000};
    ScopedWallClock clockGuard{clock};
    test::ControllerHarness h;
    RegisterBasicDevices(h.modules);
    h.store.Enable("08__D3__02");
    h.Make();
    EXPECT_FALSE(h.controller->PlugMemoryMap(id, 7, 0, false));
    auto* module = dynamic_cast<VDeviceModule*>(h.controller->ActiveModule());
    if (!module || !module->Layout()) return {};
    if (fill) test::Qv4xFill(*module->Layout());
    h.controller->Settings()->RequestCommit();
    EXPECT_TRUE(h.controller->Image().BuildLayout(true, false));
    if (saved) {
        *saved = std::filesystem::temp_directory_path() / ("qv4x-" + std::to_string(::getpid()) + ".xml");
        EXPECT_TRUE(h.controller->SaveXml(*saved));
    }
    return test::ShowingBytesOf(h.controller->Image());
}

// The bytes a configuration file lays out when the program loads it.
Bytes LaidFromFile(const std::filesystem::path& file) {
    test::ControllerHarness h;
    RegisterBasicDevices(h.modules);
    h.store.Enable("08__D3__02");
    h.Make();
    std::ifstream in(file, std::ios::binary);
    EXPECT_TRUE(h.controller->LoadXml(in));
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
    const Bytes filled = Laid(kQV4XId, true);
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

// The variant's file written to an 08-D3-02: the device is not taken for
// the configuration, whose inputs 9 to 24 stay empty.
TEST_P(Qv4xEndToEnd, AVariantFileIsWrittenToThe24InputDevice) {
    std::filesystem::path file;
    ASSERT_FALSE(Laid(kQV4XVariantId, true, &file).empty());
    // What the file holds: inputs 1 to 8.
    const Bytes variant = LaidFromFile(file);
    std::error_code ignored;
    Rig rig(GetParam());
    sim::Memory blank;
    blank.fill(0xFF);
    rig.sim.SetMemory(blank);
    VUniModule& writer = rig.Make();
    const bool loaded = TConfigFileCommands(writer, opener_).LoadFile(file, true);
    std::filesystem::remove(file, ignored);
    ASSERT_TRUE(loaded);
    // Connected first: the device found is not taken for the configuration,
    // which is then written to it.
    rig.boxes.Expect("ConnectingDiffDev", IDNO);
    writer.ConnectClick();
    ASSERT_TRUE(rig.RunUntil([&] { return writer.GetMetaState() == TMetaState::StateNormal; }, 30s));
    ASSERT_EQ(rig.boxes.asked, std::vector<std::string>{"ConnectingDiffDev"});
    writer.WriteEEPROM();
    ASSERT_TRUE(rig.RunUntil([&] { return !rig.app.queued.empty(); }, 30s));
    ASSERT_EQ(rig.app.QueuedKeys(), std::vector<std::string>{"EepWriteOK"});
    const sim::Memory written = rig.sim.GetMemory();
    const Bytes empty = test::Qv4xEmptyConfiguration();
    ASSERT_EQ(variant.size(), writer.Image().GetConfigLength() + 0u);
    for (size_t a = 0; a < variant.size(); ++a) ASSERT_EQ(TakenAtWrite(a) ? empty[a] : variant[a], written[a]) << a;
    // Inputs 9 to 24: empty messages, empty lists.
    const int messages = written[0] | written[1] << 8;
    std::string text(written.begin() + messages, written.begin() + messages + 100);
    EXPECT_NE(std::string::npos, text.find(std::string("vstup 8\0\0\0", 10)));
    for (int list = 8; list < kQV4XInputs; ++list) {
        const int at = written[0x04 + 2 * list] | written[0x05 + 2 * list] << 8;
        EXPECT_EQ(0, written[static_cast<size_t>(at)]) << list + 1;
    }
    EXPECT_EQ(0xFF, written[variant.size()]);
}

INSTANTIATE_TEST_SUITE_P(Generations, Qv4xEndToEnd, ::testing::Values(2, 3),
                         [](const auto& info) { return "Gen" + std::to_string(info.param); });

}  // namespace
}  // namespace qv
