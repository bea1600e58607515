// The program with an A2-D3-80 of firmware 1.x on the line, as a user meets
// it: its analogue inputs' invert byte, which the version-1 map shows in no
// control, is read from the device, kept in the file the user saves, and
// written from that file to another device.
#include <gtest/gtest.h>

#include <QAbstractButton>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/xml_tree.h"
#include "tests/app/controller_rig.h"
#include "tests/core/gui/qt_app.h"
#include "tests/devices/analogue/golden_qva37.h"
#include "tests/program/program_harness.h"
#include "tests/program/sample_device.h"
#include "tests/sim/device_simulator.h"

QV_QT_APP("screen_1024x740.json");

namespace qv {
namespace {

using test::ProgramHarness;

constexpr std::uint32_t kA2D380 = 0xA2D380;
constexpr std::uint16_t kVersion140 = 0x0128;

// Where the clock text of a write stands in the golden image, and its
// length with the 0 byte: the time of the write, not the file's.
constexpr std::size_t kClockAt = 977;
constexpr std::size_t kClockLength = 18;

TEST(AnalogueInvert, AReadSavedAndWrittenKeepsTheInvertByte) {
    // The golden configuration of the version-1 maps with inputs 1 and 3
    // inverted: 05 at 182.
    std::vector<std::uint8_t> image = test::Qva37GoldenImage();
    image.at(182) = 0x05;
    test::TempDir folder;
    const std::filesystem::path file = folder / "read.xml";
    {
        const std::unique_ptr<sim::DeviceSimulator> device =
            test::StartedDevice(test::SimulatedDevice(3, kA2D380, kVersion140), test::ErasedMemoryHolding(image));
        ProgramHarness program({"/PORT=" + device->SlavePath()});
        ASSERT_TRUE(program.Start());
        program.ChooseLanguage("English");
        ASSERT_EQ("The configuration was read from the device successfully", program.ConnectAndRead());
        VUniModule& session = *program.Main().Session();
        ASSERT_TRUE(session.SaveXml(file));
        program.Find<QAbstractButton>("BtnConnect")->click();  // disconnects
        test::RunLoopUntil([&] { return session.GetMetaState() == TMetaState::StateDiscon; });
    }
    VOrvXmlNode saved;
    std::ifstream in(file, std::ios::binary);
    std::string error;
    ASSERT_TRUE(saved.LoadFromStream(in, &error)) << error;
    for (int input = 1; input <= 8; ++input) {
        const VOrvXmlNode* negate =
            saved.GetNode("configuration/AnalogInputs/AnalogInput[@name=" + std::to_string(input) + "]/Negate");
        ASSERT_NE(negate, nullptr) << "input " << input;
        EXPECT_EQ(negate->GetText(), input == 1 || input == 3 ? "True" : "False") << "input " << input;
    }

    sim::Memory erased;
    erased.fill(0xFF);
    const std::unique_ptr<sim::DeviceSimulator> other =
        test::StartedDevice(test::SimulatedDevice(3, kA2D380, kVersion140), erased);
    {
        ProgramHarness run({"/PORT=" + other->SlavePath(), "/WRITE=" + file.string()});
        run.Make();
        run.Main().show();
        ASSERT_TRUE(test::RunLoopUntil([&] { return run.Main().Closed(); }, 60000));
        EXPECT_EQ(1, run.Main().ExitCode());
    }
    const sim::Memory written = other->GetMemory();
    EXPECT_EQ(0x05, written[182]);
    std::vector<std::uint8_t> held(written.begin(), written.begin() + static_cast<std::ptrdiff_t>(image.size()));
    std::copy_n(image.begin() + kClockAt, kClockLength, held.begin() + kClockAt);
    for (std::size_t at = 0; at < image.size(); ++at) {
        EXPECT_EQ(image[at], held[at]) << "byte " << at;
    }
}

}  // namespace
}  // namespace qv
