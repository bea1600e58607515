// A firmware 1.x configuration file taken into the QV6 version 2 and the
// QVA7 module as the user meets it: loaded, the import answered Yes, saved,
// and the saved file read back with xmlstarlet. Both modules convert the
// same way; what only QVA7 has is left as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/config_file_format.h"
#include "devices/qv6/action_list.h"
#include "devices/qv6/ain7.h"
#include "devices/qv6/global_user_list.h"
#include "devices/qv6/qva7_module.h"
#include "devices/qv6/qv6v2_module.h"
#include "settings/byte_strings.h"
#include "settings/config_image.h"
#include "tests/devices/kit/module_rig.h"
#include "tests/devices/qv6/actions_image.h"
#include "tests/devices/qv6/qv6v2_fixtures.h"
#include "tests/devices/qv6/qva7_fixtures.h"
#include "tests/test_util.h"

namespace qv {
namespace {

// A configuration file of a device and version with the given
// "configuration" content.
std::string File(const std::string& configuration, const std::string& device = "A0-D3-02",
                 const std::string& version = "1.0") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<EEPROMmap>\n  <information>\n    <Device>" + device +
           "</Device>\n    <Version>" + version + "</Version>\n  </information>\n  <configuration>\n" + configuration +
           "  </configuration>\n</EEPROMmap>\n";
}

std::string Phone(const std::string& name, const std::string& number, bool accept, bool events) {
    const std::string attribute = name.empty() ? "" : " name=\"" + name + "\"";
    return "<Phone" + attribute + "><Phone>" + number + "</Phone><AcceptSMSFrom>" + (accept ? "True" : "False") +
           "</AcceptSMSFrom><SendEventsTo>" + (events ? "True" : "False") + "</SendEventsTo></Phone>\n";
}

// Either module taking the files: the QV6 version 2 or the QVA7 one.
class Qv6v1Import : public ::testing::TestWithParam<const test::TModuleFixture*> {};

struct Qv6Import : test::ModuleRig {
    explicit Qv6Import(const test::TModuleFixture& fixture) : ModuleRig(fixture) { EXPECT_TRUE(Plug()); }
    VPluggedMemoryMapA0__D3__02_v2& Q() { return test::Qv6v2(*module); }
    // The plugged device as a file names it.
    std::string Device() const { return DeviceText(f.Id, 0); }

    // Loads a file of another device or major version and imports it: the
    // load first asks whether to replace the configuration (answered No).
    void Import(const std::string& xml) {
        const bool sameDevice = xml.find("<Device>" + Device() + "</Device>") != std::string::npos;
        h.boxes.Expect(sameDevice ? "LoadingDiffEepV1" : "LoadingDiffEep1", IDNO);
        h.boxes.Expect("WantImportOnly", IDYES);
        EXPECT_TRUE(LoadXml(xml));
        SaveXml();
    }
    // Each expression's value on the saved file, in one run of the tool.
    void ExpectValues(const std::vector<std::pair<std::string, std::string>>& expected) {
        std::string command = "xmlstarlet sel -T -t";
        for (const auto& e : expected) command += " -v '" + e.first + "' -o '|' -n";
        const std::string out = test::RunTool(command + " '" + (h.dir / "configuration.xml").string() + "'");
        std::size_t at = 0;
        for (const auto& [xpath, value] : expected) {
            const std::size_t end = out.find("|\n", at);
            ASSERT_NE(std::string::npos, end) << out;
            EXPECT_EQ(value, out.substr(at, end - at)) << xpath;
            at = end + 2;
        }
    }
};

const std::string kC = "/EEPROMmap/configuration";

// The file the version-1 module writes: eight phones T1..T8, only T1 with a
// number, accepting commands and getting events; state to T0.
TEST_P(Qv6v1Import, TheShippedVersionOneFileBecomesUsersAndActionLists) {
    Qv6Import m(*GetParam());
    m.Import(test::ReadFile(std::filesystem::path(QV_TEST_SOURCE_DIR) / ".." / "data" / "samples" /
                            "A0-D3-02-v1.xml"));
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"count(" + kC + "/UserList/User)", "8"},
        {kC + "/UserList/User[1]/@name", "T1"},
        {kC + "/UserList/User[8]/@name", "T8"},
        {kC + "/UserList/User[1]/@phone", "+420600000001"},
        {kC + "/UserList/User[2]/@phone", ""},
        {kC + "/UserList/User[1]/@code", "4852"},
        {kC + "/UserList/User[2]/@code", ""},
        // Only T1 took commands; the state message went also to T0.
        {"count(" + kC + "/UserLists/UsersCanConfig/User)", "1"},
        {kC + "/UserLists/UsersCanConfig/User/@id", "0"},
        {"count(" + kC + "/UserLists/UsersNotify/User)", "1"},
        {kC + "/UserLists/UsersNotify/User/@id", "0"},
        {kC + "/General/PIN", "1234"},
        {kC + "/General/StationName", "Sample QV6"},
        {kC + "/General/UseStationName", "True"},
        {kC + "/General/VDigInCfg", "0"},
        {kC + "/DigitalInputs/DigitalInput[@name=1]/Name", "Door"},
        {kC + "/DigitalInputs/DigitalInput[@name=1]/StateH", "open"},
        {kC + "/DigitalInputs/DigitalInput[@name=1]/InStateMessage", "True"},
        {kC + "/DigitalInputs/DigitalInput[@name=1]/TransitionTimeLH", "0:0:0.1"},
        {kC + "/DigitalInputs/DigitalInput[@name=8]/TransitionTimeHL", "0:0:0.1"},
        {kC + "/DigitalInputs/DigitalInput[@name=1]/ActionsLH/@Enabled", "1"},
        {"count(" + kC + "/DigitalInputs/DigitalInput[@name=1]/ActionsLH/SMS)", "1"},
        {kC + "/DigitalInputs/DigitalInput[@name=1]/ActionsLH/SMS/User/@id", "0"},
        {kC + "/DigitalInputs/DigitalInput[@name=1]/ActionsLH/SMS/Text", "Door opened"},
        {kC + "/DigitalInputs/DigitalInput[@name=1]/ActionsHL/@Enabled", "0"},
        {kC + "/DigitalOutputs/DigitalOutput[@name=1]/Name", "Heating"},
        {kC + "/DigitalOutputs/DigitalOutput[@name=1]/Impulse", "PULSE"},
        {kC + "/DigitalOutputs/DigitalOutput[@name=1]/ImpulseDuration", "0:0:2.5"},
        {kC + "/DigitalOutputs/DigitalOutput[@name=8]/ImpulseDuration", "0:0:2.5"},
        {kC + "/SpecialEvents/PowerOff/@Enabled", "1"},
        {kC + "/SpecialEvents/PowerOff/SMS/Text", "Power failure"},
        {kC + "/SpecialEvents/PowerOff/SMS/User/@id", "0"},
        {kC + "/SpecialEvents/PowerOn/@Enabled", "0"},
        {kC + "/SpecialEvents/DeviceOn/SMS/Text", "Station on"},
        {"count(" + kC + "/NumberedEvents//SMS)", "0"},
        {"count(" + kC + "/SpecialEvents/LowCredit/*)", "0"},
        {"count(" + kC + "/SpecialEvents/LowBattery/*)", "0"},
    };
    m.ExpectValues(expected);
    // The imported configuration lays out.
    EXPECT_FALSE(m.Laid().empty());
}

// The phone entries and the flags, case by case.
TEST_P(Qv6v1Import, PhonesBecomeUsersByTheirPlaceAmongTheConvertedOnes) {
    struct Case {
        const char* name;
        std::string configuration;
        std::vector<std::pair<std::string, std::string>> expected;
    };
    const std::string noPhone = "<Phone name=\"T2\"><AcceptSMSFrom>True</AcceptSMSFrom></Phone>\n";
    const std::vector<Case> cases = {
        {"an entry without a number takes no place",
         "<General><SendStateToT0>True</SendStateToT0></General><Phones>" + Phone("T1", "+420602123456", true, false) +
             noPhone + Phone("T3", "+420777000111", false, true) + "</Phones>",
         {{"count(" + kC + "/UserList/User)", "2"},
          {kC + "/UserList/User[1]/@name", "T1"},
          {kC + "/UserList/User[2]/@name", "T3"},
          {kC + "/UserList/User[2]/@phone", "+420777000111"},
          {kC + "/UserList/User[1]/@code", "4852"},
          {kC + "/UserList/User[2]/@code", ""},
          {"count(" + kC + "/UserLists/UsersCanConfig/User)", "1"},
          {kC + "/UserLists/UsersCanConfig/User/@id", "0"},
          {kC + "/UserLists/UsersNotify/User/@id", "0"}}},
        {"unnamed entries are named by their converted number",
         "<Phones>" + noPhone + Phone("", "111", false, false) + Phone("", "222", false, false) + "</Phones>",
         {{kC + "/UserList/User[1]/@name", "T1"},
          {kC + "/UserList/User[2]/@name", "T2"},
          {kC + "/UserList/User[2]/@phone", "222"},
          {"count(" + kC + "/UserLists/UsersCanConfig/User)", "0"}}},
        {"the state message went to the device's owner only",
         "<General><SendStateToT0>False</SendStateToT0></General><Phones>" + Phone("T1", "111", true, true) +
             "</Phones>",
         {{"count(" + kC + "/UserLists/UsersNotify/User)", "0"}}},
        {"no phone to send the state message to",
         "<General><SendStateToT0>True</SendStateToT0></General><Phones>" + noPhone + "</Phones>",
         {{"count(" + kC + "/UserList/User)", "0"}, {"count(" + kC + "/UserLists/UsersNotify/User)", "0"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Qv6Import m(*GetParam());
        m.Import(File(c.configuration));
        m.ExpectValues(c.expected);
    }
}

// A message that was not sent keeps its text and users in a disabled list;
// the pulse length takes either decimal separator; a missing node converts
// what it can.
TEST_P(Qv6v1Import, MessagesBecomeListsAndTheOutputsShareThePulseLength) {
    struct Case {
        const char* name;
        std::string configuration;
        std::vector<std::pair<std::string, std::string>> expected;
    };
    const std::string phones = "<Phones>" + Phone("T1", "111", false, false) + Phone("T2", "222", false, true) +
                               Phone("T3", "333", false, true) + "</Phones>";
    const std::string in1 = kC + "/DigitalInputs/DigitalInput[@name=1]";
    const std::string in2 = kC + "/DigitalInputs/DigitalInput[@name=2]";
    const std::string out = kC + "/DigitalOutputs/DigitalOutput[@name=3]";
    const std::vector<Case> cases = {
        {"an input message not sent",
         phones +
             "<DigitalInputs><DigitalInput name=\"1\"><Name>Gate</Name><SendOnTransitionLH>False</SendOnTransitionLH>"
             "<TextOnTransitionLH>Gate &lt;open&gt;</TextOnTransitionLH><SendOnTransitionHL>True</SendOnTransitionHL>"
             "<TextOnTransitionHL>Gate shut</TextOnTransitionHL></DigitalInput></DigitalInputs>",
         {{in1 + "/Name", "Gate"},
          {in1 + "/ActionsLH/@Enabled", "0"},
          {"count(" + in1 + "/ActionsLH/SMS)", "1"},
          {in1 + "/ActionsLH/SMS/Text", "Gate <open>"},
          {in1 + "/ActionsLH/SMS/User[1]/@id", "1"},
          {in1 + "/ActionsLH/SMS/User[2]/@id", "2"},
          {"count(" + in1 + "/ActionsLH/SMS/User)", "2"},
          {in1 + "/ActionsHL/@Enabled", "1"},
          {in1 + "/ActionsHL/SMS/Text", "Gate shut"}}},
        {"unnamed inputs by their place, a missing text node",
         phones +
             "<DigitalInputs><DigitalInput><Name>A</Name></DigitalInput><DigitalInput><Name>B</Name>"
             "<SendOnTransitionLH>True</SendOnTransitionLH></DigitalInput></DigitalInputs>",
         {{in1 + "/Name", "A"},
          {in2 + "/Name", "B"},
          {in2 + "/ActionsLH/@Enabled", "0"},
          {"count(" + in2 + "/ActionsLH/*)", "0"}}},
        {"whole seconds",
         "<DigitalOutputs><PulseLength>5</PulseLength><DigitalOutput name=\"3\"><Name>Pump</Name></DigitalOutput>"
         "</DigitalOutputs>",
         {{out + "/ImpulseDuration", "0:0:5.0"}, {out + "/Name", "Pump"}}},
        {"a decimal comma",
         "<DigitalOutputs><PulseLength>2,5</PulseLength><DigitalOutput name=\"3\"/></DigitalOutputs>",
         {{out + "/ImpulseDuration", "0:0:2.5"}}},
        {"no pulse length",
         "<DigitalOutputs><DigitalOutput name=\"3\"><Name>Pump</Name></DigitalOutput></DigitalOutputs>",
         {{out + "/ImpulseDuration", "0:0:0.1"}, {out + "/Name", "Pump"}}},
        {"no init strings",
         phones + "<General><SendStateToT0>True</SendStateToT0></General>",
         {{kC + "/SpecialEvents/DeviceOn/@Enabled", "0"},
          {"count(" + kC + "/SpecialEvents/DeviceOn/*)", "0"},
          {kC + "/General/PIN", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Qv6Import m(*GetParam());
        m.Import(File(c.configuration));
        m.ExpectValues(c.expected);
    }
}

// What the module held before is replaced where the old device had nothing
// like it: numbered events, low credit and low battery lose their actions.
TEST_P(Qv6v1Import, TheOldDeviceHadNoEventsCreditOrBattery) {
    Qv6Import m(*GetParam());
    const std::string sms = "<SMS><User id=\"0\"/><Text>x</Text></SMS>";
    // The tree holds every value first, as after any save (an empty time
    // node is slow to refuse).
    m.SaveXml();
    ASSERT_TRUE(m.LoadXml(File("<UserList><User id=\"0\" name=\"A\" phone=\"1\" prefix=\"\" code=\"1111\"/></UserList>"
                               "<NumberedEvents><Event id=\"5\" Enabled=\"1\">" + sms + "</Event></NumberedEvents>"
                               "<SpecialEvents><LowCredit Enabled=\"1\">" + sms + "</LowCredit><LowBattery>" + sms +
                                   "</LowBattery><BatteryOK>" + sms + "</BatteryOK></SpecialEvents>",
                               m.Device(), "2.0")));
    ASSERT_NE(nullptr, m.Q().List(static_cast<std::uint16_t>(kListSpecial + 4)));
    ASSERT_EQ(1, m.Q().List(static_cast<std::uint16_t>(kListSpecial + 4))->ActionCount());
    m.Import(File("<Phones>" + Phone("T1", "111", true, true) + "</Phones>"));
    m.ExpectValues({{"count(" + kC + "/NumberedEvents//SMS)", "0"},
                    {"count(" + kC + "/SpecialEvents/LowCredit/*)", "0"},
                    {"count(" + kC + "/SpecialEvents/LowBattery/*)", "0"},
                    // Battery restored is no old event: it stays.
                    {"count(" + kC + "/SpecialEvents/BatteryOK/SMS)", "1"},
                    {kC + "/UserList/User/@name", "T1"}});
}

// A file of another device or major version is only merged: no phone
// becomes a user, the channels it shares with this device still load.
TEST_P(Qv6v1Import, OtherFilesAreOnlyMerged) {
    const std::string content =
        "<General><SendStateToT0>True</SendStateToT0></General><Phones>" + Phone("T1", "111", true, true) +
        "</Phones><DigitalInputs><DigitalInput name=\"1\"><Name>Door</Name>"
        "<SendOnTransitionLH>True</SendOnTransitionLH><TextOnTransitionLH>open</TextOnTransitionLH>"
        "</DigitalInput></DigitalInputs>";
    struct Case {
        const char* name;
        std::string file;
    };
    const std::vector<Case> cases = {
        {"another device", File(content, "08-D3-02")},
        {"an older major version", File(content, "A0-D3-02", "0.9")},
        {"a QVA7 of firmware 1.x", File(content, "A2-D3-80", "1.0")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Qv6Import m(*GetParam());
        m.Import(c.file);
        m.ExpectValues({{"count(" + kC + "/UserList/User)", "0"},
                        {"count(" + kC + "/UserLists/UsersNotify/User)", "0"},
                        {kC + "/DigitalInputs/DigitalInput[@name=1]/Name", "Door"},
                        {"count(" + kC + "/DigitalInputs/DigitalInput[@name=1]/ActionsLH/SMS)", "0"}});
    }
}

// What the file does not give keeps the value the user sees, also one
// never saved.
TEST_P(Qv6v1Import, ValuesTheFileLacksStay) {
    Qv6Import m(*GetParam());
    m.Q().OutputValues(3).Texts[0]->LoadBytes("Pump4");
    m.Commit();
    m.Import(File("<DigitalOutputs><DigitalOutput name=\"3\"><Name>Pump3</Name></DigitalOutput></DigitalOutputs>"));
    EXPECT_EQ("Pump4", m.Q().OutputValues(3).Texts[0]->GetBytes());
    EXPECT_EQ("Pump3", m.Q().OutputValues(2).Texts[0]->GetBytes());
}

// A version-1 file that does not parse converts nothing and merges nothing
// into the current values (the controller reads the header first, so only a caller of the module
// meets it).
TEST_P(Qv6v1Import, AFileThatDoesNotParseChangesNothing) {
    Qv6Import m(*GetParam());
    std::string broken = File("<Phones>" + Phone("T1", "111", true, true) + "</Phones>");
    broken.resize(broken.size() - 14);  // without the root's end tag
    VConfigByteArray_EEPROMid header;
    header.IdLow = 0x02;
    header.IdMiddle = 0xD3;
    header.IdHigh = 0xA0;
    header.VersionMajor = 1;
    VOrvXmlNode& root = m.h.controller->XmlRoot();
    // The tree as the current values give it, which the import writes first.
    m.h.controller->Settings()->DoOperation(OpSaveToXml);
    std::ostringstream before;
    root.SaveToStream(before);
    std::istringstream in(broken);
    EXPECT_FALSE(m.module->ImportXml(root, in, header));
    std::ostringstream after;
    root.SaveToStream(after);
    EXPECT_EQ(before.str(), after.str());
}

// The code of converted users is the user's option (the options window
// gives the built-in one when none is stored).
TEST_P(Qv6v1Import, ConvertedUsersGetTheDefaultUserCodeOption) {
    Qv6Import m(*GetParam());
    m.h.app.defaultUserCode = "1234";
    m.Import(File("<Phones>" + Phone("T1", "111", true, false) + Phone("T2", "222", false, false) + "</Phones>"));
    m.ExpectValues({{kC + "/UserList/User[1]/@code", "1234"}, {kC + "/UserList/User[2]/@code", ""}});
}

// What only QVA7 has stays as it was: the analogue inputs with their lists,
// the remember and start-up options. The converted users replace the old
// ones with the rights every user loaded from a file gets: all of them.
TEST(Qv6v1ImportQva7, AnalogueInputsAndOptionsStayUsersGetAllRights) {
    Qv6Import m(test::Qva7Fixture());
    VPluggedMemoryMapA2__D3__80& q = test::Qva7(*m.module);
    VMostGlobalUserList& users = *q.Users();
    TMostGlobalUser old;
    VMostGlobalUserList::InitUserRights(old);
    old.Current.Name = "Anna";
    old.Current.Rights[2][0] = 0x01;
    users.EditUsers().push_back(std::move(old));
    users.Changed(nullptr);
    users.MarkDirty();
    q.AnaInput(0)->NameString()->LoadBytes("Tank");
    ASSERT_NE(nullptr, test::AddAction(q.List(AnalogueListId(0, 0)), akDTMF, "12"));
    q.InputValues(0).Flags->LoadValue(0x08);   // remember the state
    q.OutputValues(1).Flags->LoadValue(0x02);  // start up remembered
    m.Commit();

    m.Import(File("<Phones>" + Phone("T1", "111", true, true) + Phone("T2", "222", false, false) +
                  "</Phones><DigitalInputs><DigitalInput name=\"1\"><Name>Door</Name></DigitalInput>"
                  "</DigitalInputs>"));
    const std::string all13 = "FF,FF,FF,FF,FF,FF,FF,FF,FF,FF,FF,FF,FF";
    const std::string analogue = kC + "/AnalogInputs/AnalogInput[@name=1]";
    m.ExpectValues({{"count(" + kC + "/UserList/User)", "2"},
                    {kC + "/UserList/User[1]/@name", "T1"},
                    {"count(" + kC + "/UserList/User[1]/rights)", "4"},
                    {kC + "/UserList/User[1]/rights[@group=2]", all13},
                    {kC + "/UserList/User[2]/rights[@group=4]", "FF,FF,FF"},
                    {"count(" + kC + "/AnalogInputs/AnalogInput)", "13"},
                    {analogue + "/Name", "Tank"},
                    {"count(" + analogue + "/ActionsLH0/*)", "1"},
                    {kC + "/DigitalInputs/DigitalInput[@name=1]/Name", "Door"},
                    {kC + "/DigitalInputs/DigitalInput[@name=1]/Remember", "True"},
                    {kC + "/DigitalInputs/DigitalInput[@name=2]/Remember", "False"}});
    // The settings hold what the file says.
    ASSERT_EQ(2, users.UserCount());
    EXPECT_EQ(0xFF, users.Users()[0].Current.Rights[2][0]);
    EXPECT_EQ("Tank", q.AnaInput(0)->NameString()->GetBytes());
    EXPECT_EQ(1, q.List(AnalogueListId(0, 0))->ActionCount());
    EXPECT_EQ(0x08, q.InputValues(0).Flags->GetValue() & 0x08);
    EXPECT_EQ(0x02, q.OutputValues(1).Flags->GetValue() & 0x03);
    EXPECT_FALSE(m.Laid().empty());
}

INSTANTIATE_TEST_SUITE_P(Modules, Qv6v1Import, ::testing::Values(&test::Qv6v2Fixture(), &test::Qva7Fixture()),
                         [](const auto& info) { return std::string(info.param->Name); });

}  // namespace
}  // namespace qv
