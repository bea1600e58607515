// A QVA7 end to end over a pseudo-terminal on the generation-4 device (it
// asks for a login): a filled configuration read equals what the device
// holds; saved, loaded by a fresh program and written to an erased device,
// it lands byte for byte, with FF beyond it and both checksums right.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/file_commands.h"
#include "devices/qv6/ain7.h"
#include "devices/qv6/qva7_module.h"
#include "platform/wall_clock.h"
#include "settings/byte_strings.h"
#include "settings/values.h"
#include "tests/app/controller_harness.h"
#include "tests/app/controller_rig.h"
#include "tests/app/scripted_boxes.h"
#include "tests/debug_alerts.h"
#include "tests/devices/qv6/qva7_fixtures.h"
#include "tests/sim/sim_gen4_device.h"

namespace qv {
namespace {

using ControllerRig = test::ControllerRigOf<test::ScriptedBoxes>;
using Bytes = std::vector<std::uint8_t>;

// Test rig on a simulated generation-4 device. It registers and enables the QVA7 modules and gives
// the app the password of default device options. It puts `memory` into the simulator before any
// transfer. Module() reaches the QVA7 map of the first plugged map: `.at(0)` throws if nothing is
// plugged, and the reference `dynamic_cast` throws if that map is not a VDeviceModule.
struct Rig : ControllerRig {
    // The one-argument form builds the device with default options, which matches the password set
    // below.
    explicit Rig(const sim::Memory& memory) : Rig(std::make_unique<sim::Gen4DevicePersona>(sim::Gen4DeviceOptions{}), memory) {}
    Rig(std::unique_ptr<sim::Gen4DevicePersona> device, const sim::Memory& memory)
        : ControllerRig(std::move(device)) {
        RegisterQva7Devices(modules);
        store.Enable(kModuleA2D380.Table.ClassName);
        // The password comes from a fresh default options object, so a device passed in with other
        // options would not match it.
        app.password = sim::Gen4DeviceOptions{}.password;
        sim.SetMemory(memory);
    }
    VPluggedMemoryMapA2__D3__80& Module() { return test::Qva7(dynamic_cast<VDeviceModule&>(*controller->Maps().at(0))); }
};

// The EXPECT records a failed layout but still returns the bytes, so the comparisons that follow
// also report.
Bytes LaidOut(VUniModule& controller) {
    EXPECT_TRUE(controller.Image().BuildLayout(true, false));
    return test::ShowingBytesOf(controller.Image());
}

TEST(Qva7EndToEnd, ReadSavedLoadedAndWrittenToTheSameBytes) {
    // Any number of debug alerts is accepted for the whole test.
    test::ExpectDebugAlerts incompleteReads{test::kAnyDebugAlerts};
    // The guard installs the fixed clock until the test ends, so every layout and the saved file
    // see the same time.
    FakeWallClock clock{1709647670};
    ScopedWallClock clockGuard{clock};
    test::TempDir dir;
    test::NoUrlOpener opener;
    // What a program wrote into the device before: the QV6 values, a
    // remembered input, an output that starts H, two analogue inputs with
    // their own levels.
    Bytes image;
    {
        // A harness with no device, used only to build the image a device would hold.
        test::ControllerHarness maker;
        RegisterQva7Devices(maker.modules);
        maker.store.Enable(kModuleA2D380.Table.ClassName);
        maker.Make();
        // The assertion expects false from a plug that works.
        ASSERT_FALSE(maker.controller->PlugMemoryMap(kQva7Id, 2, 3, false));
        auto& module = dynamic_cast<VDeviceModule&>(*maker.controller->Maps().at(0));
        test::Qv6v2Fill(module);
        VPluggedMemoryMapA2__D3__80& q = test::Qva7(module);
        // The current flags are ORed with the bit, so the other bits keep their values.
        q.InputValues(2).Flags->LoadValue(static_cast<std::uint8_t>(q.InputValues(2).Flags->GetValue() | 0x08));
        q.OutputValues(5).Flags->LoadValue(static_cast<std::uint8_t>(q.OutputValues(5).Flags->GetValue() | 0x01));
        VMostGlobalAinExtract& tables = *q.AnalogueTables();
        for (const int n : {0, 12}) {
            // Three levels need the two transitions given below.
            q.AnaInput(n)->CountByte()->LoadValue(3);
            tables.Names(n) = {"low" + std::to_string(n), "mid", "high"};
            // 100 + n makes the first transition differ per input: 100 for input 0 and 112 for
            // input 12.
            tables.Transitions(n) = {{static_cast<std::uint16_t>(100 + n), 5, 16, 16}, {300, 5, 16, 16}};
            q.AnaInput(n)->NameString()->LoadBytes("Tank" + std::to_string(n));
        }
        tables.TablesChanged();
        // The commit comes before the layout, so the layout uses the values just filled in.
        maker.controller->Settings()->RequestCommit();
        image = LaidOut(*maker.controller);
    }
    // A floor that catches an image that was barely laid out.
    ASSERT_GT(image.size(), 400u);
    sim::Memory device;
    // Erased memory with the image copied to its start; every byte past the image stays 0xFF.
    device.fill(0xFF);
    std::copy(image.begin(), image.end(), device.begin());

    Rig reader(device);
    // The scripted box answers yes to the login question.
    reader.boxes.Expect("DoYouWantPass", IDYES);
    VUniModule& first = reader.Make();
    first.ReadEEPROM();
    // ReadEEPROM only starts the read; RunTransfer drives it to its end.
    ASSERT_TRUE(reader.RunTransfer());
    ASSERT_EQ(reader.app.QueuedKeys(), std::vector<std::string>{"EepReadOK"});
    EXPECT_EQ("Sklad", reader.Module().StationName()->GetBytes());
    EXPECT_EQ("Tank12", reader.Module().AnaInput(12)->NameString()->GetBytes());
    EXPECT_EQ(0x01, reader.Module().OutputValues(5).Flags->GetValue() & 0x03);
    const Bytes read = LaidOut(first);
    EXPECT_EQ(image, read);
    const auto xml = dir / "qva7.xml";
    // The saved file is the only thing the writer below receives from the reader.
    ASSERT_TRUE(TConfigFileCommands(first, opener).SaveFile(xml));

    sim::Memory erased;
    erased.fill(0xFF);
    Rig writer(erased);
    writer.boxes.Expect("DoYouWantPass", IDYES);
    VUniModule& second = writer.Make();
    // The writer's controller is new, so everything it lays out comes from the file.
    ASSERT_TRUE(TConfigFileCommands(second, opener).LoadFile(xml, true));
    const Bytes expected = LaidOut(second);
    EXPECT_EQ(image, expected);
    second.WriteEEPROM();
    ASSERT_TRUE(writer.RunTransfer());
    ASSERT_EQ(writer.app.QueuedKeys(), std::vector<std::string>{"EepWriteOK"});
    const sim::Memory written = writer.sim.GetMemory();
    // The cast to `long` is for iterator arithmetic. Only the first `expected.size()` bytes are
    // compared.
    const Bytes used(written.begin(), written.begin() + static_cast<long>(expected.size()));
    EXPECT_EQ(expected, used);
    // ASSERT stops at the first byte that is not 0xFF and prints its address.
    for (std::size_t a = expected.size(); a < written.size(); ++a) ASSERT_EQ(0xFF, written[a]) << a;
    // Each checksum is stored little-endian. The one at bytes 2 and 3 covers bytes 4 up to 16; the
    // one at bytes 18 and 19 covers byte 20 up to the end of the layout.
    EXPECT_EQ(test::Qv6Crc(used, 4, 16), used[2] | used[3] << 8);
    EXPECT_EQ(test::Qv6Crc(used, 20, used.size()), used[18] | used[19] << 8);
}

}  // namespace
}  // namespace qv
