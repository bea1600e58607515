// The 30-D3-82 module as a user and the configuration file meet it, without
// windows: the empty memory and its checksum, scores and names, the rules
// between its settings, the analogue levels in the units of the range file,
// the file's elements and the report. What every module does alike is in the
// conformance suite.
#include "devices/basic/dedoru_module.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/format_settings.h"
#include "core/xml_tree.h"
#include "devices/basic/dedoru_layout.h"
#include "settings/analogue_inputs.h"
#include "settings/byte_strings.h"
#include "settings/channel_groups.h"
#include "settings/values.h"
#include "tests/devices/basic/dedoru_fixtures.h"
#include "tests/devices/basic/layout_rig.h"
#include "tests/devices/kit/module_rig.h"
#include "tests/test_util.h"

namespace qv {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The folder the module takes for its current directory, made first.
struct D30Folder {
    test::TempDir folder;
};

// The module plugged with a frame of fake widgets, as the program registers
// it; its current directory holds the range file given, or none.
struct D30 : D30Folder, test::ModuleRig {
    explicit D30(const std::string& rangeFile = {}) : ModuleRig(test::D30Fixture(), Options(folder, rangeFile)) {
        EXPECT_TRUE(Plug());
    }
    static TOptions Options(const test::TempDir& folder, const std::string& rangeFile) {
        if (!rangeFile.empty()) test::WriteFile(folder / kRanges30D382.Name, rangeFile);
        TOptions o;
        o.framed = true;
        o.maker = D30ModuleMaker(TRangeFolders{.Program = {}, .Current = folder.path()});
        return o;
    }
    VPluggedMemoryMap30__D3__82& Module() const { return *dynamic_cast<VPluggedMemoryMap30__D3__82*>(module); }
    std::uint8_t Byte(int address) const { return L().Option(address)->GetValue(); }
    std::string Text(int group, int index) const { return L().Text(group, index)->GetBytes(); }
    void Click(const std::string& check, int state) {
        W(check).Click(state);
        W(check).Leave();
        Tick();
    }
    // The element's text in the configuration file as saved.
    std::string Element(const std::string& path) {
        SaveXml();
        VOrvXmlNode* node = h.controller->XmlRoot().GetNode("configuration/" + path);
        return node ? node->GetText() : "(none)";
    }
};

// The layout alone: 524 bytes, the checksum also spoiled as the options
// window may ask.
TEST(D30Layout, TheEmptyLayoutAndItsSpoiledChecksum) {
    test::LayoutRig rig{kD30Layout};
    Bytes empty = test::D30EmptyConfiguration();
    ASSERT_EQ(static_cast<size_t>(kD30EmptyLength), empty.size());
    EXPECT_EQ(empty, rig.Laid());
    rig.services.spoilCrc = true;
    empty[42] = 0xEC;
    EXPECT_EQ(empty, rig.Laid());
}

// The module's new configuration is the device's: every level and
// hysteresis word 0, levels not yet set (163 .. 234). Saved, it loads back
// to the same bytes, into a new configuration and into one whose levels
// were set.
TEST(D30Module, ANewConfigurationIsTheDevicesAndLoadsBackAsSaved) {
    D30 m;
    const Bytes laid = m.Laid();
    const Bytes empty = test::D30EmptyConfiguration();
    ASSERT_EQ(empty.size(), laid.size());
    for (const std::string& diff : test::ByteDifferences(empty, laid)) ADD_FAILURE() << diff;
    const std::string file = m.SaveXml();
    for (const bool set : {false, true}) {
        SCOPED_TRACE(set ? "into set levels" : "into a new configuration");
        D30 loaded;
        if (set) {
            loaded.Fill();
            ASSERT_NE(empty, loaded.Laid());
        }
        ASSERT_TRUE(loaded.LoadXml(file));
        for (const std::string& diff : test::ByteDifferences(empty, loaded.Laid())) ADD_FAILURE() << diff;
    }
}

// The levels follow their rules as soon as one of an input's four is set:
// input 1's level 1 typed at 60 % (raw 6553, 99 19 at 163) lifts its level
// 2 just above it (6554, 9A 19 at 181). The other inputs' levels stay 0.
TEST(D30Module, LevelsOnceSetFollowTheirRules) {
    ScopedFormatSettings keep;
    FormatSettings().DecimalSeparator = '.';
    D30 m;
    m.Type("EditAinLMLevel0", "60 %");
    Bytes expected = test::D30EmptyConfiguration();
    expected[163] = 0x99;  // input 1, level 1
    expected[164] = 0x19;
    expected[181] = 0x9A;  // input 1, level 2
    expected[182] = 0x19;
    for (const std::string& diff : test::ByteDifferences(expected, m.Laid())) ADD_FAILURE() << diff;
}

TEST(D30Module, ScoresAndNames) {
    D30 m;
    VDeviceModule& module = *m.module;
    const struct {
        std::uint32_t id;
        int major, minor, score;
    } scores[] = {
        {kD30Id, 1, 0, 3000000}, {kD30Id, 1, 9, 3000000}, {kD30Id, 2, 0, 1001000}, {kD30Id, 0, 5, 999000},
        {0x31D382, 1, 0, 0},     {0x0130D382, 1, 0, 0},   {0x19D382, 1, 0, 0},
    };
    for (const auto& c : scores) {
        SCOPED_TRACE(std::to_string(c.id) + " " + std::to_string(c.major) + "." + std::to_string(c.minor));
        EXPECT_EQ(c.score, module.construct(c.id, c.major, c.minor, false));
    }
    EXPECT_EQ(kD30Id, module.DeviceId(0));
    EXPECT_EQ(kNoDevice, module.DeviceId(1));
    EXPECT_EQ(0x0100, module.VersionCode(kD30Id, 0));
    EXPECT_EQ(-1, module.VersionCode(kD30Id, 1));
    EXPECT_EQ(-1, module.VersionCode(0x31D382, 0));
    bool known = false;
    std::string name;
    module.DeviceName(kD30Id, 0x0900, known, name);
    EXPECT_TRUE(known);
    EXPECT_EQ("DE Doru", name);
    module.DeviceName(0x31D382, 0x0100, known, name);
    EXPECT_FALSE(known);
    EXPECT_EQ("", name);
    // The name a report or file is proposed under, whatever the station.
    m.Type("EditStationName", "Kotelna");
    EXPECT_EQ("DEDORU", module.ConfigName());
}

// 2.0 builds the 1.0 layout; 0.5 builds nothing.
TEST(D30Module, ANewerDeviceIsBuiltAndAnOlderOneIsNot) {
    D30 m;
    m.module->Unplug();
    EXPECT_EQ(1001000, m.module->construct(kD30Id, 2, 0, true));
    ASSERT_NE(nullptr, m.module->Layout());
    EXPECT_EQ(test::D30EmptyConfiguration(), m.Laid());
    m.module->Unplug();
    EXPECT_EQ(999000, m.module->construct(kD30Id, 0, 5, true));
    EXPECT_EQ(nullptr, m.module->Layout());
}

// Bits the firmware does not know are written as 0; a number that is
// emptied takes its phone's permissions with it.
TEST(D30Module, OptionMasksAndEmptyNumbers) {
    D30 m;
    for (const char* check :
         {"CheckSendAlwaysToT0", "CheckSwitchReport", "CheckPowerReport", "CheckOffOnLowBat", "CheckEnableDataCalls"}) {
        m.Click(check, 1);
    }
    EXPECT_EQ(0xBC, m.Byte(d30Options1));
    Bytes read = m.Laid();
    read[d30Options1] = 0xFF;
    read[d30Options2] = 0xFF;
    ASSERT_TRUE(m.Read(read));
    const Bytes laid = m.Laid();
    EXPECT_EQ(0xBC, laid[d30Options1]);
    EXPECT_EQ(0x80, laid[d30Options2]);

    m.Type("EditPhoneNumber2", "+420602000003");
    m.Click("CheckAcceptSMSfrom2", 1);
    m.Click("CheckEventsTo2", 1);
    EXPECT_EQ(0x04, m.Byte(d30AcceptCommands));
    EXPECT_EQ(0x04, m.Byte(d30SendEvents));
    m.Type("EditPhoneNumber2", "");
    EXPECT_EQ(0, m.Byte(d30AcceptCommands));
    EXPECT_EQ(0, m.Byte(d30SendEvents));
    // Ticked again, undone while the number stays empty.
    m.Click("CheckAcceptSMSfrom2", 1);
    EXPECT_EQ(0, m.Byte(d30AcceptCommands));
}

// Input 9 of the analogue pairs is bit 0 of each pair's second byte; the
// other bits of that byte pass through a read and a write unchanged.
TEST(D30Module, TheSecondByteOfAnAnaloguePairKeepsItsOtherBits) {
    D30 m;
    test::D30Fill(m.L());
    Bytes read = m.Laid();
    const int seconds[] = {d30AinInState + 1, d30AinValueInState + 1, d30AinML + 1, d30AinLM + 1,
                           d30AinHM + 1,      d30AinMH + 1,           d30AinInvert + 1};
    for (int at : seconds) {
        std::uint8_t& byte = read[static_cast<size_t>(at)];
        byte = static_cast<std::uint8_t>(0xA4 | (byte & 1));
    }
    ASSERT_TRUE(m.Read(read));
    EXPECT_EQ(read, m.Laid());
    m.Click("CheckAinCpl8", 0);
    EXPECT_EQ(0xA4, m.Byte(d30AinInvert + 1));
    EXPECT_EQ(0x81, m.Byte(d30AinInvert)) << "inputs 1 to 8 keep theirs";
    m.Click("CheckAinMentV8", 1);
    EXPECT_EQ(0xA5, m.Byte(d30AinValueInState + 1));
}

// What the rules make of typed texts.
TEST(D30Module, TheRulesOfNamesTextsAndNumbers) {
    D30 m;
    const struct {
        const char* edit;
        const char* typed;
        int group, index;
        const char* stored;
    } cases[] = {
        // The reserved word goes in any case; outputs lose their spaces.
        {"EditDoutName0", "Zpetna vazba", d30DoutNames, 0, "navazba"},
        {"EditDinName0", "Zpetna vazba", d30DinNames, 0, "na vazba"},
        {"EditPIN", "12ab34", d30Inits, d30Pin, "1234"},
        {"EditStationName", "Kotelna \xE8. 2", d30Inits, d30StationName, "Kotelna c. 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edit);
        m.Type(c.edit, c.typed);
        EXPECT_EQ(c.stored, m.Text(c.group, c.index));
    }
    // No output name begins another: the one not just typed gives way.
    m.Type("EditDoutName1", "pump");
    m.Type("EditDoutName2", "pum");
    const std::string first = m.Text(d30DoutNames, 1), second = m.Text(d30DoutNames, 2);
    EXPECT_NE(0u, first.rfind(second, 0));
    EXPECT_EQ("pum", second);
    // A national number of nine digits is taken international.
    m.Type("EditPhoneNumber0", "602123456");
    EXPECT_EQ("+420602123456", m.W("EditPhoneNumber0").text);
}

// The phone book as a technician types it, to the saved file: blanks and
// separators are no part of a number (a national number of nine digits then
// goes international as any other); a text that still holds a character no
// number has stays red in its edit, the user hears why once, and the file
// keeps the number stored before, never the digits in front of the fault.
TEST(D30Module, ThePhoneBookTakesNumbersAsTypedWholeOrNotAtAll) {
    const struct {
        const char* typed;
        const char* saved;
        bool refused;
    } cases[] = {
        {"602 123 456", "+420602123456", false},
        {"+420 602 123 456", "+420602123456", false},
        {"(0)602-12-34", "06021234", false},
        {"+44 (0)20 7946 0000", "+442079460000", false},
        {"602.123/456", "+420602123456", false},
        {"*31# 777", "+420603000001", true},
        {"602 123 45x", "+420603000001", true},
        {"+420 602123456 (mobil)", "+420603000001", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        D30 m;
        m.Type("EditPhoneNumber1", "+420603000001");
        m.h.app.warnings.clear();
        m.Type("EditPhoneNumber1", c.typed);
        EXPECT_EQ(c.saved, m.Element("PhoneNumbers/User[@name=T1]/Phone"));
        if (c.refused) {
            EXPECT_EQ(c.typed, m.W("EditPhoneNumber1").text);
            EXPECT_EQ(VSetting::ColorRed, m.W("EditPhoneNumber1").color);
            ASSERT_EQ(1u, m.h.app.warnings.size());
            EXPECT_NE(std::string::npos, m.h.app.warnings[0].find(c.typed)) << m.h.app.warnings[0];
        } else {
            EXPECT_EQ(c.saved, m.W("EditPhoneNumber1").text);
            EXPECT_TRUE(m.h.app.warnings.empty());
        }
    }
}

// A "(0)" is the trunk prefix a call inside the country dials: where the
// rule of international numbers puts the country's prefix before a national
// number, the 0 goes with it, typed or loaded from a file; a national number
// the rule leaves keeps it as its first digit.
TEST(D30Module, ATrunkZeroGoesWhereTheCountrysPrefixIsPutBeforeTheNumber) {
    const struct {
        const char* prefix;
        const char* number;
        const char* saved;
    } cases[] = {
        {"+420", "(0)602-123-456", "+420602123456"},
        {"+1", "(0)602-123-456", "+1602123456"},
        {"+420", "+420 (0)602 123 456", "+420602123456"},
        {"+420", "0602 123 456", "+4200602123456"},  // a 0 written as a digit is one
        {"+420", "(0)602-12-34", "06021234"},  // too short for the rule
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.prefix) + " " + c.number);
        D30 typed;
        typed.h.controller->IntlPrefix().LoadBytes(c.prefix);
        typed.Type("EditPhoneNumber1", c.number);
        EXPECT_EQ(c.saved, typed.Element("PhoneNumbers/User[@name=T1]/Phone"));
        EXPECT_EQ(c.saved, typed.W("EditPhoneNumber1").text);

        std::string xml = typed.SaveXml();
        const std::string saved = std::string(">") + c.saved + "<";
        ASSERT_NE(std::string::npos, xml.find(saved)) << xml;
        xml.replace(xml.find(saved), saved.size(), std::string(">") + c.number + "<");
        D30 loaded;
        loaded.h.controller->IntlPrefix().LoadBytes(c.prefix);
        ASSERT_TRUE(loaded.LoadXml(xml));
        EXPECT_EQ(c.saved, loaded.Element("PhoneNumbers/User[@name=T1]/Phone"));
    }
}

// Without a range file the levels show in the built-in units: raw 0 is the
// middle of the range.
TEST(D30Module, WithoutARangeFileTheLevelsShowTheBuiltInUnits) {
    ScopedFormatSettings keep;
    FormatSettings().DecimalSeparator = ',';
    D30 m;
    EXPECT_EQ("50 %", m.W("EditAinLMLevel0").text);
    EXPECT_EQ("100 \xB0" "C", m.W("EditAinLMLevel8").text);
    EXPECT_EQ("1,6 A", m.W("EditAinLMLevel5").text);
    EXPECT_EQ("0 %", m.W("EditAinLMHyst0").text);
}

// A range file in the module's current directory: its keys in place of the
// built-in table, a rejected line and a missing key with the table's.
TEST(D30Module, ARangeFileGivesTheUnitsOfItsInputs) {
    ScopedFormatSettings keep;
    FormatSettings().DecimalSeparator = ',';
    D30 m("[Analog Inputs]\n0=\" bar\", 1, 0, 160\n1=\" V\", 9, 0, 10\n8=\" A\",2,-500,500\n");
    EXPECT_EQ("8,0 bar", m.W("EditAinLMLevel0").text);
    EXPECT_EQ("50 %", m.W("EditAinLMLevel1").text);  // decimals 9: the table's line
    EXPECT_EQ("50 %", m.W("EditAinLMLevel2").text);  // no key
    EXPECT_EQ("0,00 A", m.W("EditAinLMLevel8").text);
    m.Type("EditAinLMLevel0", "12,5");
    EXPECT_EQ("12,5 bar", m.W("EditAinLMLevel0").text);
    // 12.5 of 0 .. 16.0 bar over the signed words.
    EXPECT_EQ(((65535 * 125 + 80) / 160) - 32768, static_cast<std::int16_t>(m.L().Word(d30AinLevel1)->GetValue()));
    m.Type("EditAinLMLevel8", "-6");
    EXPECT_EQ("-5,00 A", m.W("EditAinLMLevel8").text);
    // Below the range: the lowest raw word.
    EXPECT_EQ(-32768, static_cast<std::int16_t>(m.L().Word(d30AinLevel1 + 2 * 8)->GetValue()));
}

// The file holds the levels as their edits show them; a raw level between
// two shown steps (a device may hold one) goes along as its word and comes
// back as it was, unless a person changed the text, which then counts.
TEST(D30Module, LevelsGoToTheFileAsShown) {
    D30 a;
    a.L().Word(d30AinLevel1)->LoadValue(static_cast<std::uint16_t>(-13000));  // 30,8 %
    a.Commit();
    EXPECT_EQ("30 %", a.Element("AnalogInputs/AnalogInput[@name=1]/Level1"));
    const std::string xml = a.SaveXml();
    EXPECT_NE(std::string::npos, xml.find("<Level1 x-value=\"52536\">30 %</Level1>")) << xml;
    D30 b;
    ASSERT_TRUE(b.LoadXml(xml));
    EXPECT_EQ(-13000, static_cast<std::int16_t>(b.L().Word(d30AinLevel1)->GetValue()));
    std::string edited = xml;
    edited.replace(edited.find(">30 %<"), 6, ">31 %<");
    D30 c;
    ASSERT_TRUE(c.LoadXml(edited));
    EXPECT_EQ((65535 * 31 + 50) / 100 - 32768, static_cast<std::int16_t>(c.L().Word(d30AinLevel1)->GetValue()));
}

// The file's elements in the order the device's files have them; the phone
// nodes are named from T0, the frame's rows from T1.
TEST(D30Module, TheFileNamesItsElementsInOrder) {
    D30 m;
    m.Type("EditPhoneNumber1", "+420603111222");
    m.SaveXml();
    const std::vector<std::string> elements = m.ConfigurationElements();
    // The children's names below every element of a path, each once.
    const auto children = [&elements](const std::string& parent) {
        std::vector<std::string> names;
        for (const std::string& e : elements) {
            if (e.rfind(parent + "/", 0) != 0 || e.find('/', parent.size() + 1) != std::string::npos) continue;
            const std::string name = e.substr(parent.size() + 1);
            if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
        }
        return names;
    };
    EXPECT_EQ((std::vector<std::string>{"General", "DigitalInputs", "DigitalOutputs", "AnalogInputs", "PhoneNumbers"}),
              children(""));
    EXPECT_EQ((std::vector<std::string>{"SendAlwaysToT0", "SendSwitchReport", "SendPowerReport", "OffOnLowBat",
                                        "EnableDataCalls", "UseDeviceCode", "ValidityPeriod", "InitStrings",
                                        "AllPhonesInternational"}),
              children("/General"));
    EXPECT_EQ((std::vector<std::string>{"StationName", "PIN", "SCA", "MsgOnPowerUp", "MsgOnPowerDown", "MsgOnSwitchOn",
                                        "MsgOnSwitchOff"}),
              children("/General/InitStrings"));
    EXPECT_EQ((std::vector<std::string>{"Name", "StateL", "StateH", "MessageLH", "MessageHL", "MentionInState",
                                        "SendOnTransitionLH", "SendOnTransitionHL", "Invert"}),
              children("/DigitalInputs/DigitalInput"));
    EXPECT_EQ((std::vector<std::string>{"Name", "StateL", "StateH", "ImpulseCommand", "MentionInState",
                                        "ImpulseLength", "Negate"}),
              children("/DigitalOutputs/DigitalOutput"));
    EXPECT_EQ((std::vector<std::string>{"TextOnTransitionLM", "TextOnTransitionML", "TextOnTransitionMH",
                                        "TextOnTransitionHM", "ValueInState", "MentionInState", "Name", "Negate",
                                        "StateL", "SendOnTransitionLM", "SendOnTransitionML", "Level1", "Hyst1",
                                        "StateM", "SendOnTransitionMH", "SendOnTransitionHM", "Level2", "Hyst2",
                                        "StateH"}),
              children("/AnalogInputs/AnalogInput"));
    EXPECT_EQ((std::vector<std::string>{"Phone", "AcceptSMSFrom", "SendEventsTo"}),
              children("/PhoneNumbers/User"));
    // Children of every list entry repeat: one name a channel above.
    EXPECT_EQ(32u * 9u, std::count_if(elements.begin(), elements.end(), [](const std::string& e) {
                  return e.rfind("/DigitalInputs/DigitalInput/", 0) == 0;
              }));
    EXPECT_EQ("+420603111222", m.Element("PhoneNumbers/User[@name=T1]/Phone"));
    EXPECT_EQ("", m.Element("PhoneNumbers/User[@name=T0]/Phone"));
    EXPECT_EQ("True", m.Element("General/AllPhonesInternational"));
}

// The report prints what the module saved: the station, every input's
// message and every output's command (outputs 6 .. 8 have no row but are
// in the file), never the error page.
TEST(D30Module, TheReportPrintsTheSavedSettings) {
    D30 m;
    test::D30Fill(m.L());
    m.Commit();
    m.SaveXml();
    ISettingsReport* report = m.module->GetReport();
    ASSERT_NE(nullptr, report);
    std::vector<std::string> lines;
    EXPECT_TRUE(report->Generate(m.h.controller->XmlRoot(), lines));
    std::string page;
    for (const std::string& line : lines) page += line + "\n";
    EXPECT_EQ(std::string::npos, page.find("TReport_07D302_07_00"));
    for (const char* value : {">Stanice 30<", ">up1<", ">up32<", ">imp1<", ">imp8<", ">+420602909909<"}) {
        EXPECT_NE(std::string::npos, page.find(value)) << value;
    }
}

// Unplugging lets every record go of its row; plugging again binds anew.
TEST(D30Module, PlugAgainRebindsEveryRecord) {
    D30 m;
    VOneDigInput* first = m.Module().DigInputRecord(0);
    ASSERT_NE(nullptr, first);
    m.module->Unplug();
    EXPECT_EQ(nullptr, m.Module().DigInputRecord(0));
    EXPECT_EQ(nullptr, m.Module().AnaInputRecord(8));
    for (const auto& [name, widget] : m.widgets) EXPECT_EQ(nullptr, widget->boundTo) << name;
    ASSERT_GE(m.module->construct(kD30Id, 1, 0, true), kScoreSupported);
    m.Type("EditDinName0", "dvere");
    EXPECT_EQ("dvere", m.Text(d30DinNames, 0));
    EXPECT_NE(nullptr, m.Module().AnaInputRecord(8));
}

}  // namespace
}  // namespace qv
