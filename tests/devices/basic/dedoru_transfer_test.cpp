// The 30-D3-82 module end to end over a pseudo-terminal: a filled
// configuration read from a simulated device of each protocol generation,
// saved as a file, loaded into a fresh program and written to a second
// device. Both programs run in a folder with the same range file, whose
// units differ from the built-in ones: the levels travel through the file
// as those units show them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/file_commands.h"
#include "devices/basic/basic_devices.h"
#include "devices/basic/dedoru_module.h"
#include "settings/config_image.h"
#include "tests/app/controller_rig.h"
#include "tests/app/scripted_boxes.h"
#include "tests/debug_alerts.h"
#include "tests/devices/basic/dedoru_fixtures.h"
#include "tests/devices/basic/filled_configuration.h"
#include "tests/sim/sim_gen2.h"
#include "tests/sim/sim_gen3_device.h"
#include "tests/test_util.h"

namespace qv {
namespace {

using ControllerRig = test::ControllerRigOf<test::ScriptedBoxes>;
using Bytes = std::vector<std::uint8_t>;

constexpr const char* kD30RangeFile =
    "[Analog Inputs]\r\n"
    "0=\" bar\", 1, 0, 160\r\n"
    "4=\" mV\", 0, -500, 500\r\n"
    "8=\" A\",2,-500,500\r\n";

// The filled configuration with its levels on steps of the range file in
// the current directory.
void D30FillForTheRangeFile(const TPointerTableLayout& l) {
    test::D30Fill(l);
    const TAnalogueRangeFile ranges(kRanges30D382, TRangeFolders{});
    for (int i = 0; i < kD30AnaInputs; ++i) test::D30FillLevels(l, i, ranges.Range(i));
}

// The program with the basic modules, as it registers without windows.
struct Rig : ControllerRig {
    explicit Rig(int generation) : ControllerRig(test::SimulatedDevice(generation, kD30Id, 0x0100)) {
        RegisterBasicDevices(modules);
        store.Enable("30__D3__82");
        store.appInfo.WriteString("Options\\Project", "InternationalPrefix", "+420");
    }
};

class D30EndToEnd : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        test::WriteFile(folder_ / kRanges30D382.Name, kD30RangeFile);
        std::filesystem::current_path(folder_.path());
    }
    void TearDown() override { std::filesystem::current_path(was_); }

    // A read measures the layout before its last bytes have come, which the
    // configuration image reports as an alert each time.
    test::ExpectDebugAlerts incompleteReads_{test::kAnyDebugAlerts};
    test::NoUrlOpener opener_;
    test::TempDir folder_;
    std::filesystem::path was_ = std::filesystem::current_path();
};

TEST_P(D30EndToEnd, ReadSaveLoadWriteKeepsEveryByte) {
    const Bytes filled = test::FilledConfiguration("30__D3__82", kD30Id, 1, 0, D30FillForTheRangeFile);
    ASSERT_GT(filled.size(), static_cast<size_t>(kD30EmptyLength));
    test::ExpectEveryByteKept(filled, [generation = GetParam()] { return std::make_unique<Rig>(generation); }, 30);
}

// The file holds the levels in the range file's units: the first input's
// level 1 at 30 % of 16,0 bar.
TEST_P(D30EndToEnd, TheFileHoldsTheLevelsInTheFilesUnits) {
    const Bytes filled = test::FilledConfiguration("30__D3__82", kD30Id, 1, 0, D30FillForTheRangeFile);
    Rig rig(GetParam());
    sim::Memory memory;
    memory.fill(0xFF);
    std::copy(filled.begin(), filled.end(), memory.begin());
    rig.sim.SetMemory(memory);
    VUniModule& reader = rig.Make();
    reader.ReadEEPROM();
    ASSERT_TRUE(rig.RunTransfer());
    const auto saved = rig.dir / "dedoru.xml";
    ASSERT_TRUE(TConfigFileCommands(reader, opener_).SaveFile(saved));
    const std::string file = test::ReadFile(saved);
    EXPECT_NE(std::string::npos, file.find("<Level1>4.8 bar</Level1>"));
    EXPECT_NE(std::string::npos, file.find("<Level2>2.00 A</Level2>"));
}

INSTANTIATE_TEST_SUITE_P(Generations, D30EndToEnd, ::testing::Values(2, 3),
                         [](const auto& info) { return "Gen" + std::to_string(info.param); });

}  // namespace
}  // namespace qv
