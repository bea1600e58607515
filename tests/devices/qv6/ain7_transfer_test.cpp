// The multi-level analogue inputs end to end: the users' test layout with
// two action lists and 13 inputs, written to a simulated generation-3
// device over a pseudo-terminal and read back by a fresh program with equal
// tables; a device whose record says 5 states fails the read and leaves the
// tables the program held.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/app/controller_harness.h"
#include "tests/app/controller_rig.h"
#include "tests/app/scripted_boxes.h"
#include "tests/debug_alerts.h"
#include "tests/devices/qv6/actions_image.h"
#include "tests/devices/qv6/transfer_util.h"

namespace qv {
namespace {

using ControllerRig = test::ControllerRigOf<test::ScriptedBoxes>;
using Bytes = std::vector<std::uint8_t>;
using test::Erased;
using test::FakeModule;
using test::LaidOut;

constexpr std::uint32_t kId = 0xA2D380;
constexpr std::uint16_t kVersion = 0x0200;
constexpr const char* kModuleClass = "A2__D3__80";
constexpr int kInputs = 13;

std::vector<FakeModule::Listed> Listed() { return {{kId, {kVersion}}}; }
int Score(std::uint32_t id, int, int) { return id == kId ? kScoreSupported : 0; }

struct Rig : ControllerRig {
    explicit Rig(const sim::Memory& memory) : ControllerRig(test::SimulatedDevice(3, kId, kVersion)) {
        modules.Register(kModuleClass, [this](IDeviceController& owner, int) {
            auto module = std::make_unique<FakeModule>(owner, Listed(), Score);
            module->buildFn = [this](FakeModule& m, VConfigByteArray& image, VSettingTop& settings) {
                layout = test::ActionsShape({0x8000, 0x8100});
                layout.ainCount = kInputs;
                layout.Build(m.GetOwner().EepSettings(), image, settings,
                             *m.GetOwner().XmlRoot().GetNode("configuration", true));
            };
            return std::unique_ptr<VPluggedMemoryMap>(std::move(module));
        });
        store.Enable(kModuleClass);
        sim.SetMemory(memory);
    }
    test::Qv6TestLayout layout;
};

// Inputs with tables of their own, some equal.
void Fill(test::Ain7Layout& ain, VSettingTop& settings) {
    for (int i = 0; i < kInputs; i += 3) {
        ain.SetNames(i, {"low", "mid" + std::to_string(i % 2), "high"});
        ain.tables->Transitions(i) = {{100, 5, 0x3840, 16}, {static_cast<std::uint16_t>(200 + i % 2), 5, 16, 16}};
        ain.tables->Points(i) = {{0x8000, 0}, {static_cast<std::uint16_t>(i), 500}, {0x7FFF, 1000}};
        ain.inputs[static_cast<std::size_t>(i)].kind->LoadValue(static_cast<std::uint8_t>(i % 5));
        ain.inputs[static_cast<std::size_t>(i)].format->LoadValue(0x61);
        ain.inputs[static_cast<std::size_t>(i)].name->LoadBytes("tank " + std::to_string(i));
        ain.inputs[static_cast<std::size_t>(i)].postfix->LoadBytes("m");
    }
    ain.tables->TablesChanged();
    settings.RequestCommit();
}

TEST(Ain7EndToEnd, WrittenAndReadBackWithEqualTables) {
    // A read measures the layout before its last bytes have come.
    test::ExpectDebugAlerts incompleteReads{test::kAnyDebugAlerts};
    Rig writer(Erased());
    VUniModule& first = writer.Make();
    first.CreateNewClick(kId, kVersion);
    ASSERT_EQ(kInputs, static_cast<int>(writer.layout.ain.inputs.size()));
    Fill(writer.layout.ain, *first.Settings());
    const test::Ain7Model filled = writer.layout.ain.Model();
    const Bytes expected = LaidOut(first);
    first.WriteEEPROM();
    ASSERT_TRUE(writer.RunTransfer());
    ASSERT_EQ(writer.app.QueuedKeys(), std::vector<std::string>{"EepWriteOK"});
    const sim::Memory written = writer.sim.GetMemory();
    for (std::size_t a = 0; a < expected.size(); ++a) ASSERT_EQ(written[a], expected[a]) << a;

    Rig reader(written);
    VUniModule& second = reader.Make();
    second.ReadEEPROM();
    ASSERT_TRUE(reader.RunTransfer());
    ASSERT_EQ(reader.app.QueuedKeys(), std::vector<std::string>{"EepReadOK"});
    EXPECT_EQ(filled, reader.layout.ain.Model());
    EXPECT_EQ(expected, LaidOut(second));

    // The same device with 5 states in input 3's record.
    sim::Memory spoilt = written;
    const VESAddrWordLH* strings = reader.layout.ain.inputs[3].strings->GetAddrPointer();
    // The record: index 3, then the strings group's address, 3 table
    // addresses, the state count.
    std::size_t at = 0;
    for (; at + 9 < expected.size(); ++at) {
        if (expected[at] == 3 && expected[at + 1] == (strings->GetAddress() & 0xFF) &&
            expected[at + 2] == (strings->GetAddress() >> 8))
            break;
    }
    ASSERT_LT(at + 9, expected.size());
    ASSERT_EQ(3, spoilt[at + 9]);
    spoilt[at + 9] = 5;
    Rig refused(spoilt);
    VUniModule& third = refused.Make();
    third.CreateNewClick(kId, kVersion);
    Fill(refused.layout.ain, *third.Settings());
    refused.layout.ain.SetNames(5, {"kept", "as", "is"});
    third.Settings()->RequestCommit();
    const test::Ain7Model before = refused.layout.ain.Model();
    third.ReadEEPROM();
    refused.RunTransfer();
    EXPECT_EQ(refused.app.QueuedKeys(), std::vector<std::string>{"EepReadFail"});
    EXPECT_EQ(before, refused.layout.ain.Model());
}

}  // namespace
}  // namespace qv
