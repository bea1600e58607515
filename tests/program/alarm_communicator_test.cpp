// The alarm communicator as its user meets it: a device that holds the
// shipped sample read, edited, written and reported, and the 8-input
// variant through a read.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>

#include <memory>
#include <string>
#include <vector>

#include "app/file_commands.h"
#include "tests/core/gui/qt_app.h"
#include "tests/devices/basic/golden_communicators.h"
#include "tests/program/program_harness.h"
#include "tests/program/report_checks.h"
#include "tests/program/sample_device.h"
#include "tests/sim/device_simulator.h"
#include "tests/sim/sim_gen3_device.h"

QV_QT_APP("screen_1024x740.json");

namespace qv {
namespace {

using test::BrowserOpener;
using test::HasKeyName;
using test::ProgramHarness;

std::string Shown(const QString& text) { return text.toStdString(); }

// A simulated 08-D3-02 V7.0 of generation 3 that holds `bytes`, the rest of
// its memory erased; started.
std::unique_ptr<sim::DeviceSimulator> AlarmCommunicatorHolding(const std::vector<std::uint8_t>& bytes) {
    return test::StartedDevice(std::make_unique<sim::Gen3DevicePersona>(test::SampleDeviceOptions(0x08D302, 0x0700)),
                               test::ErasedMemoryHolding(bytes));
}

// Connect and Read, as the user clicks them, and the read's message taken
// off the queue.
void ConnectAndRead(ProgramHarness& program) {
    EXPECT_EQ(program.ConnectAndRead(), "The configuration was read from the device successfully");
}

// The alarm communicator as its user meets it: Connect and Read a device
// that holds the shipped sample, scroll the input rows to the last page,
// type a message for input 17 with a Czech letter, Write, and the device
// holds it folded; the report of the edited configuration in each language.
TEST(Program, ReadingEditingAndWritingAnAlarmCommunicator) {
    const std::vector<std::uint8_t> bytes = test::SampleMemory(test::ShippedDataDir() / "samples/08-D3-02.xml");
    ASSERT_FALSE(bytes.empty());
    const auto device = AlarmCommunicatorHolding(bytes);

    ProgramHarness program({"/PORT=" + device->SlavePath()});
    ASSERT_TRUE(program.Start());
    program.ChooseLanguage("English");
    VUniModule& session = *program.Main().Session();
    ConnectAndRead(program);
    if (HasFatalFailure()) return;
    TFormMsgBox& messages = program.Windows().MsgBox();
    EXPECT_EQ(Shown(program.Find<QLineEdit>("EditDinMessLH0")->text()), "Door opened");
    EXPECT_FALSE(program.Main().ConfigSaved()) << "the sample's values are not those of a new configuration";
    program.Main().SetConfigSaved(true);  // as a save leaves it

    auto* bar = program.Find<QScrollBar>("SBarDigIn");
    ASSERT_NE(bar, nullptr);
    bar->setValue(bar->maximum());
    EXPECT_EQ(Shown(program.Find<QLabel>("LabelDin0")->text()), "17");
    QLineEdit* message = program.Find<QLineEdit>("EditDinMessLH0");
    message->setFocus();
    message->setText(QString::fromUtf8("Zpětná voda"));
    program.Find<QLineEdit>("EditDinMessLH1")->setFocus();
    ASSERT_TRUE(test::RunLoopUntil([&] { return program.EditsCommitted(); }));
    EXPECT_FALSE(program.Main().ConfigSaved());

    program.Find<QAbstractButton>("WriteEEPROM")->click();
    ASSERT_TRUE(test::RunLoopUntil([&] { return messages.isVisible(); }, 20000));
    EXPECT_EQ(Shown(messages.Label1->text()), "The device was programmed successfully");
    messages.BtnOk->click();
    const sim::Memory written = device->GetMemory();
    const std::string held(written.begin(), written.end());
    EXPECT_NE(held.find(std::string("Zpetna voda\0", 12)), std::string::npos);
    EXPECT_NE(held.find(std::string("Door opened\0", 12)), std::string::npos);

    BrowserOpener opener;
    TConfigFileCommands files(session, opener);
    for (const std::string& name : test::BuiltInLanguageNames()) {
        SCOPED_TRACE(name);
        program.ChooseLanguage(name);
        const std::filesystem::path page = program.dir / "report.htm";
        ASSERT_TRUE(files.SaveReport(page));
        const std::string text = test::ReadFile(page);
        std::string key;
        EXPECT_FALSE(HasKeyName(text, key)) << key;
        for (const std::string& line : test::TidyComplaints(text)) ADD_FAILURE() << line;
        EXPECT_NE(text.find("Zpetna voda"), std::string::npos);
    }
    program.Find<QAbstractButton>("BtnConnect")->click();  // disconnects
    test::RunLoopUntil([&] { return session.GetMetaState() == TMetaState::StateDiscon; });
}

// The 8-input variant of the alarm communicator as its user meets it: its
// new configuration, then Connect and Read an 08-D3-02 (which reports the
// three identification bytes of both variants) holding the variant's golden
// image. Nothing is asked, the frame still shows inputs 1 to 8 without a
// scroll bar, and the configuration is the device's.
TEST(Program, TheAlarmCommunicatorsEightInputVariantStaysThroughARead) {
    const std::vector<std::uint8_t> golden = test::Qv4xVariantGoldenImage();
    const auto device = AlarmCommunicatorHolding(golden);

    ProgramHarness program({"/PORT=" + device->SlavePath()});
    ASSERT_TRUE(program.Start());
    program.ChooseLanguage("English");
    ASSERT_TRUE(program.CreateNew(0x0108D302));
    ASSERT_EQ(program.Main().Session()->Image().DeviceVariant, 1);
    program.boxes.texts.clear();  // the question of the new configuration
    VUniModule& session = *program.Main().Session();
    ConnectAndRead(program);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(program.boxes.texts.empty()) << program.boxes.texts.front();
    EXPECT_EQ(session.Image().DeviceVariant, 1);
    EXPECT_FALSE(program.Find<QScrollBar>("SBarDigIn")->isVisible());
    EXPECT_EQ(Shown(program.Find<QLineEdit>("EditDinMessLH7")->text()), "M8x");
    std::vector<std::uint8_t> read;
    for (int a = 0; a < session.Image().GetConfigLength(); ++a) read.push_back(session.Image().GetShowingByte(a));
    EXPECT_EQ(read, golden);
    program.Find<QAbstractButton>("BtnConnect")->click();  // disconnects
    test::RunLoopUntil([&] { return session.GetMetaState() == TMetaState::StateDiscon; });
}

}  // namespace
}  // namespace qv
