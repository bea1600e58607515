// Whether a read leaves the configuration changed, as a user meets it with
// each device: connected to a simulated device, a read whose values differ
// from those shown makes the close ask to save them; a read that brings the
// values already shown does not, and the program closes without a question.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "core/gui/qt_text.h"
#include "tests/app/controller_rig.h"
#include "tests/core/gui/box_answerer.h"
#include "tests/core/gui/qt_app.h"
#include "tests/devices/kit/modules.h"
#include "tests/program/program_harness.h"
#include "tests/program/sample_device.h"
#include "tests/sim/sim_gen4_device.h"

QV_QT_APP("screen_1024x740.json");

namespace qv {
namespace {

using test::ProgramHarness;
using test::TModuleFixture;

// The device of a fixture on a pseudo-terminal, holding `memory`: the QVA7
// speaks generation 4 (its password the one a new station offers, which
// the harness's Yes sends), the others generation 3.
std::unique_ptr<sim::DeviceSimulator> DeviceOf(const TModuleFixture& f, const sim::Memory& memory) {
    const auto version = static_cast<std::uint16_t>(f.Major << 8 | f.Minor);
    if (std::string(f.Name) == "QVA7") {
        sim::Gen4DeviceOptions options;
        options.device_id = f.Id;
        options.version = version;
        options.password = "8619";
        return test::StartedDevice(std::make_unique<sim::Gen4DevicePersona>(options), memory);
    }
    return test::StartedDevice(test::SimulatedDevice(3, f.Id & 0xFFFFFF, version), memory);
}

// Read, as the user clicks it, to its message, which the user takes off
// with OK; whether it says that the read succeeded.
bool Read(ProgramHarness& program) {
    program.Find<QAbstractButton>("ReadEEPROM")->click();
    TFormMsgBox& messages = program.Windows().MsgBox();
    if (!test::RunLoopUntil([&] { return messages.isVisible() && !program.Windows().Progress().isVisible(); }, 60000))
        return false;
    const std::string shown = FromQString(messages.Label1->text());
    for (int i = 0; i < 20 && messages.isVisible(); ++i) messages.BtnOk->click();
    // The edits the read brought are committed by the next ticks.
    if (!test::RunLoopUntil([&] { return program.EditsCommitted(); }, 20000)) return false;
    return shown == "The configuration was read from the device successfully";
}

class ReadSaveQuestion : public ::testing::TestWithParam<const TModuleFixture*> {};

TEST_P(ReadSaveQuestion, ADifferentReadAsksToSaveAndTheSameReadAgainDoesNot) {
    const TModuleFixture& f = *GetParam();
    ASSERT_TRUE(f.GoldenImage);
    // Every value of the golden configuration differs from a new one's.
    const auto device = DeviceOf(f, test::ErasedMemoryHolding(f.GoldenImage()));
    ProgramHarness program({"/PORT=" + device->SlavePath()});
    ASSERT_TRUE(program.Start());
    program.ChooseLanguage("English");
    ASSERT_TRUE(test::ConnectDevice(program));
    ASSERT_NE(program.Main().Session()->ActiveModule(), nullptr);
    ASSERT_TRUE(program.Main().ConfigSaved()) << "the new configuration of the device found";

    // From here the close's questions are this test's: the first is
    // cancelled, any later one answered No, so that the program never
    // waits on a save.
    program.boxes.answerAfterMs = std::numeric_limits<int>::max();
    test::BoxAnswerer atClose({QMessageBox::Cancel}, QMessageBox::No);
    const std::string question = program.Language().GetText("Texts", "CfgChanged", "CfgChanged");

    ASSERT_TRUE(Read(program));
    EXPECT_FALSE(program.Main().ConfigSaved()) << "the values read differ from those shown";
    program.Main().close();
    ASSERT_TRUE(test::RunLoopUntil([&] { return !atClose.texts.empty(); }, 20000)) << "the close asks";
    EXPECT_EQ(atClose.texts.front().rfind(question, 0), 0u) << atClose.texts.front();
    ASSERT_FALSE(program.Main().Closed());

    // As a save leaves it; the device still holds what is shown.
    program.Main().SetConfigSaved(true);
    ASSERT_TRUE(Read(program));
    EXPECT_TRUE(program.Main().ConfigSaved()) << "the values read are those shown";
    program.Main().close();
    ASSERT_TRUE(test::RunLoopUntil([&] { return program.Main().Closed(); }, 20000));
    EXPECT_EQ(atClose.texts.size(), 1u) << "no question at the second close";
}

INSTANTIATE_TEST_SUITE_P(Devices, ReadSaveQuestion, ::testing::ValuesIn(test::ConformanceModules()),
                         [](const auto& info) { return std::string(info.param->Name); });

}  // namespace
}  // namespace qv
