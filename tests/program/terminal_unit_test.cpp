// The program with a 30-D3-82 terminal unit on the line, as a user meets it:
// it runs in a folder with a range file, connects to a simulated device that
// holds the shipped sample, reads it, shows an analogue level in the file's
// units, takes a level typed in those units, writes it to the device and
// saves the settings report, which prints what was read.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFocusEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTabWidget>

#include <filesystem>
#include <string>
#include <vector>

#include "app/file_commands.h"
#include "core/gui/qt_text.h"
#include "tests/core/gui/qt_app.h"
#include "tests/devices/sample_configurations.h"
#include "tests/program/program_harness.h"
#include "tests/program/sample_device.h"
#include "tests/sim/device_simulator.h"
#include "tests/sim/sim_gen3_device.h"

QV_QT_APP("screen_1024x740.json");

namespace qv {
namespace {

using test::ProgramHarness;

// The working directory of the program for the test's time.
class WorkingDirectory {
public:
    explicit WorkingDirectory(const std::filesystem::path& folder) { std::filesystem::current_path(folder); }
    ~WorkingDirectory() { std::filesystem::current_path(was_); }

private:
    std::filesystem::path was_ = std::filesystem::current_path();
};

QLineEdit* Edit(ProgramHarness& program, const char* name) { return program.Find<QLineEdit>(name); }

TEST(TerminalUnit, ReadEditALevelInItsUnitsWriteAndReport) {
    const std::vector<std::uint8_t> bytes = test::SampleMemory(test::ShippedDataDir() / "samples/30-D3-82.xml");
    ASSERT_FALSE(bytes.empty());
    const auto device = test::StartedDevice(
        std::make_unique<sim::Gen3DevicePersona>(test::SampleDeviceOptions(0x30D382, 0x0100)),
        test::ErasedMemoryHolding(bytes));

    test::TempDir folder;
    test::WriteFile(folder / "Cf30D382.cfg", "[Analog Inputs]\r\n0=\" bar\", 1, 0, 160\r\n");
    const WorkingDirectory cwd(folder.path());
    ProgramHarness program({"/PORT=" + device->SlavePath()});
    ASSERT_TRUE(program.Start());
    program.ChooseLanguage("English");
    VUniModule& session = *program.Main().Session();
    ASSERT_TRUE(test::ConnectDevice(program));
    ASSERT_NE(session.ActiveModule(), nullptr);
    program.Find<QAbstractButton>("ReadEEPROM")->click();
    TFormMsgBox& messages = program.Windows().MsgBox();
    ASSERT_TRUE(test::RunLoopUntil([&] { return messages.isVisible(); }, 20000));
    EXPECT_EQ(FromQString(messages.Label1->text()), "The configuration was read from the device successfully");
    program.HideWindow(&messages);

    // The sample's tank: 30 % and 80 % of the built-in range are 4.8 and
    // 12.8 bar of the file's.
    QTabWidget* pages = program.FramePages();
    ASSERT_NE(pages, nullptr);
    pages->setCurrentWidget(program.Find<QWidget>("SheetAIns"));
    QLineEdit* level = Edit(program, "EditAinLMLevel0");
    ASSERT_NE(level, nullptr);
    test::RunLoopUntil([&] { return level->text().endsWith(" bar"); });
    EXPECT_EQ("Tank", FromQString(Edit(program, "EditAinName0")->text()));
    EXPECT_TRUE(level->text().endsWith(" bar")) << FromQString(level->text());
    EXPECT_TRUE(level->text().startsWith("4")) << FromQString(level->text());
    EXPECT_TRUE(Edit(program, "EditAinMHLevel0")->text().startsWith("12")) << FromQString(level->text());

    // 6 bar typed: the word for 6.0 of 0 .. 16.0 bar over the signed words.
    level->setText("6");
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(level, &out);
    ASSERT_TRUE(test::RunLoopUntil([&] { return program.EditsCommitted(); }));
    EXPECT_TRUE(level->text().startsWith("6")) << FromQString(level->text());
    program.Find<QAbstractButton>("WriteEEPROM")->click();
    ASSERT_TRUE(test::RunLoopUntil([&] { return messages.isVisible(); }, 20000));
    EXPECT_EQ(FromQString(messages.Label1->text()), "The device was programmed successfully");
    const sim::Memory written = device->GetMemory();
    const int raw = static_cast<std::int16_t>(written[163] | written[164] << 8);
    EXPECT_EQ((65535 * 60 + 80) / 160 - 32768, raw);

    // The report prints the configuration read, not an error page.
    struct : IUrlOpener {
        bool SchemeAvailable(const std::string&) override { return true; }
        bool Open(const std::string&, std::string&) override { return true; }
    } opener;
    TConfigFileCommands files(session, opener);
    const std::filesystem::path page = program.dir / "report.htm";
    EXPECT_TRUE(files.SaveReport(page));
    const std::string report = test::ReadFile(page);
    EXPECT_EQ(std::string::npos, report.find("TReport_07D302_07_00"));
    EXPECT_NE(std::string::npos, report.find(">Sample DE Doru<"));
    EXPECT_NE(std::string::npos, report.find(">Door opened<"));

    program.Find<QAbstractButton>("BtnConnect")->click();  // disconnects
    test::RunLoopUntil([&] { return session.GetMetaState() == TMetaState::StateDiscon; });
}

}  // namespace
}  // namespace qv
