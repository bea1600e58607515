// The program with an analogue-input unit of firmware 3.x on the line, as a
// user meets it: a configuration file whose only text is the first digital
// input's name is written unattended to an erased device, which must hold
// the name with its length byte in front; connected again, a read gives the
// name back, in the frame and in the file the user saves.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>

#include <filesystem>
#include <string>
#include <vector>

#include "core/gui/qt_text.h"
#include "tests/app/controller_rig.h"
#include "tests/core/gui/qt_app.h"
#include "tests/program/program_harness.h"
#include "tests/sim/device_simulator.h"

QV_QT_APP("screen_1024x740.json");

namespace qv {
namespace {

using test::ProgramHarness;

struct Unit {
    const char* device;
    std::uint32_t id;
    // The frame shows the inputs' names (the customer variant's does not).
    bool inputRows;
};

std::string OnlyTheFirstInputsName(const char* device) {
    return std::string(R"(<?xml version="1.0" encoding="UTF-8"?>
<EEPROMmap>
  <information>
    <Device>)") + device + R"(</Device>
    <Version>3.0</Version>
  </information>
  <configuration>
    <DigitalInputs>
      <DigitalInput name="1">
        <Name>AB</Name>
      </DigitalInput>
    </DigitalInputs>
  </configuration>
</EEPROMmap>
)";
}

// The text of the first element `name` after `after` in a saved file.
std::string ElementAfter(const std::string& text, const std::string& after, const std::string& name) {
    const std::size_t from = text.find(after);
    const std::size_t open = from == std::string::npos ? from : text.find("<" + name, from);
    if (open == std::string::npos) return "(none)";
    const std::size_t begin = open + name.size() + 1;
    if (text.compare(begin, 2, "/>") == 0) return "";
    const std::size_t close = text.find("</" + name + ">", begin);
    return close == std::string::npos ? "(none)" : text.substr(begin + 1, close - begin - 1);
}

TEST(AnalogueV3Texts, AWrittenNameIsLengthPrefixedAndReadBack) {
    const Unit units[] = {{"19-D3-82", 0x19D382, true}, {"23-D3-82", 0x23D382, false}};
    for (const Unit& unit : units) {
        SCOPED_TRACE(unit.device);
        sim::DeviceSimulator device(test::SimulatedDevice(3, unit.id, 0x0300));
        sim::Memory erased;
        erased.fill(0xFF);
        device.SetMemory(erased);
        device.Start();

        test::TempDir folder;
        const std::filesystem::path file = folder / "names.xml";
        test::WriteFile(file, OnlyTheFirstInputsName(unit.device));
        {
            ProgramHarness run({"/PORT=" + device.SlavePath(), "/WRITE=" + file.string()});
            run.Make();
            run.Main().show();
            ASSERT_TRUE(test::RunLoopUntil([&] { return run.Main().Closed(); }, 60000));
            EXPECT_EQ(1, run.Main().ExitCode());
        }
        // The inputs' names from 247: "AB" after its length, then input 2's
        // empty name.
        const sim::Memory written = device.GetMemory();
        EXPECT_EQ((std::vector<std::uint8_t>{0x02, 0x41, 0x42, 0x00}),
                  std::vector<std::uint8_t>(written.begin() + 247, written.begin() + 251));

        ProgramHarness program({"/PORT=" + device.SlavePath()});
        ASSERT_TRUE(program.Start());
        program.ChooseLanguage("English");
        ASSERT_EQ("The configuration was read from the device successfully", program.ConnectAndRead());
        VUniModule& session = *program.Main().Session();
        if (unit.inputRows) EXPECT_EQ("AB", FromQString(program.Find<QLineEdit>("EditDinName0")->text()));
        const std::filesystem::path saved = folder / "read.xml";
        ASSERT_TRUE(session.SaveXml(saved));
        const std::string xml = test::ReadFile(saved);
        EXPECT_EQ("AB", ElementAfter(xml, R"(<DigitalInput name="1">)", "Name"));
        EXPECT_EQ("", ElementAfter(xml, R"(<DigitalInput name="2">)", "Name"));

        program.Find<QAbstractButton>("BtnConnect")->click();  // disconnects
        test::RunLoopUntil([&] { return session.GetMetaState() == TMetaState::StateDiscon; });
    }
}

}  // namespace
}  // namespace qv
