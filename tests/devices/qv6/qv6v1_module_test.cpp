/*
 * Checks the QV6 version 1 module on a test rig: how it scores and builds its layout for a device
 * id and version, the empty configuration bytes and their checksum, reads that are refused or that
 * keep unseen bytes, stored phone numbers and texts, the option bits the check boxes bind, and the
 * XML configuration file. Each test builds a Rig, plugs the module, drives controls by name
 * through Type, Click and Tick, and then looks at the texts and option bytes of the laid-out
 * configuration. The tests call Tick after each Click before reading option bytes. External tools
 * (python3, xmllint, xmlstarlet) run through RunTool to give independent checks.
 */
#include "devices/qv6/qv6v1_module.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/xml_tree.h"
#include "settings/channel_groups.h"
#include "settings/config_image.h"
#include "settings/values.h"
#include "tests/devices/kit/module_rig.h"
#include "tests/devices/qv6/qv6v1_fixtures.h"
#include "tests/test_util.h"

namespace qv {
namespace {

using test::ModuleRig;
using Bytes = std::vector<std::uint8_t>;

// Drops trailing newlines and spaces so that a tool's printed line compares with a bare string; an
// all-blank input gives "".
std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

// Wraps a path in single quotes for the shell command lines built below.
std::string Quote(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

// A ModuleRig over the QV6 version 1 fixture with framed layout; userLevel defaults to 2, and the
// numbers test passes 0 to reach the basic-level rule.
struct Rig : ModuleRig {
    explicit Rig(int userLevel = 2) : ModuleRig(test::Qv6V1Fixture(), {.framed = true, .userLevel = userLevel}) {}
    // Text setting of a group and index in the laid-out configuration, the same object the
    // controls edit.
    VSettingVarByteArray* T(int group, int index) const { return L().Text(group, index); }
    // Current value of the option byte at an address; the address must be one the layout has.
    std::uint8_t Option(int address) const { return L().Option(address)->GetValue(); }
    VPluggedMemoryMapA0__D3__02& Module() const { return dynamic_cast<VPluggedMemoryMapA0__D3__02&>(*module); }
};

TEST(Qv6V1Module, ScoresAndBuildsOnlyWhenAsked) {
    Rig m;
    ASSERT_NE(nullptr, m.module);
    // Version 1.x scores 3000000 whatever the minor, 2.0 scores 1001000 and still builds, 0.9
    // scores 999000 but does not build, and other ids score 0, so a positive score alone does not
    // mean a layout.
    const struct {
        std::uint32_t id;
        int major, minor, score;
        bool builds;
    } cases[] = {
        {kQV6Id, 1, 0, 3000000, true},  {kQV6Id, 1, 255, 3000000, true}, {kQV6Id, 2, 0, 1001000, true},
        {kQV6Id, 0, 9, 999000, false},  {0xA0D303, 1, 0, 0, false},      {0x03D302, 1, 5, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " " + std::to_string(c.major) + "." + std::to_string(c.minor));
        // With false, construct only scores: the same number comes back but no layout exists; with
        // true, a layout appears only in the cases marked builds.
        EXPECT_EQ(c.score, m.module->construct(c.id, c.major, c.minor, false));
        EXPECT_EQ(nullptr, m.module->Layout());
        EXPECT_EQ(c.score, m.module->construct(c.id, c.major, c.minor, true));
        EXPECT_EQ(c.builds, m.module->Layout() != nullptr);
        // Unplug drops the layout so that each case starts with none, which the nullptr check
        // after the scoring call relies on.
        m.module->Unplug();
    }
    // Only index 0 names a device. VersionCode packs major and minor as 0x0100 for 1.0 and gives
    // -1 past the only version.
    EXPECT_EQ(kQV6Id, m.module->DeviceId(0));
    EXPECT_EQ(kNoDevice, m.module->DeviceId(1));
    EXPECT_EQ(0x0100, m.module->VersionCode(kQV6Id, 0));
    EXPECT_EQ(-1, m.module->VersionCode(kQV6Id, 1));
    bool known = false;
    std::string name;
    m.module->DeviceName(kQV6Id, 0x0100, known, name);
    EXPECT_TRUE(known);
    EXPECT_EQ("QV6", name);
}

// The pointer table's checksum as an independent tool sums it, the used
// length high byte first, the channel records while plugged and none after.
TEST(Qv6V1Module, EmptyConfigurationAndChannelRecords) {
    Rig m;
    // Plug lays out the empty configuration, which the fixture defines byte for byte.
    ASSERT_TRUE(m.Plug());
    const Bytes laid = m.Laid();
    ASSERT_EQ(test::Qv6V1EmptyConfiguration(), laid);
    std::string table;
    // The first 26 bytes become a Python list literal; a trailing comma is legal there, so none is
    // trimmed.
    for (int i = 0; i < 26; ++i) table += std::to_string(laid[static_cast<size_t>(i)]) + ",";
    // Python prints (1 + sum) % 256; 13 is 0x0D, the byte at offset 26 checked next.
    EXPECT_EQ("13", Trimmed(test::RunTool("python3 -c 'print((1 + sum([" + table + "])) % 256)'")));
    EXPECT_EQ(0x0D, laid[26]);
    // The used length is stored big-endian at offsets 30 and 31.
    EXPECT_EQ(kQV6V1EmptyLength, laid[30] << 8 | laid[31]);

    // The station name "A.<b>" comes back as "Ab" from ConfigName, so '.', '<' and '>' are dropped
    // there.
    m.T(qv6Inits, qv6StationName)->LoadBytes("A.<b>");
    EXPECT_EQ("Ab", m.module->ConfigName());
    for (int i = 0; i < kQV6V1Rows; ++i) {
        m.T(qv6DinNames, i)->LoadBytes("in" + std::to_string(i));
        m.T(qv6DOutNames, i)->LoadBytes("out" + std::to_string(i));
        m.T(qv6OutImp, i)->LoadBytes("p" + std::to_string(i));
    }
    // Commit comes after the loads and before the channel records are asked for, so the records
    // carry the texts as they stand then.
    m.Commit();
    for (int i = 0; i < kQV6V1Rows; ++i) {
        ASSERT_NE(nullptr, m.module->GetDigInput(i));
        ASSERT_NE(nullptr, m.module->GetDigOutput(i));
        EXPECT_EQ("in" + std::to_string(i), m.module->GetDigInput(i)->NameText());
        EXPECT_EQ("out" + std::to_string(i), m.module->GetDigOutput(i)->NameText());
        EXPECT_EQ("p" + std::to_string(i), m.module->GetDigOutput(i)->ImpulseText());
    }
    // Indexes below zero or past the rows give no record.
    for (int i : {-1, 8}) {
        EXPECT_EQ(nullptr, m.module->GetDigInput(i)) << i;
        EXPECT_EQ(nullptr, m.module->GetDigOutput(i)) << i;
    }
    // After Unplug, even index 0 gives none.
    m.module->Unplug();
    EXPECT_EQ(nullptr, m.module->GetDigInput(0));
    EXPECT_EQ(nullptr, m.module->GetDigOutput(0));
}

// A read whose fixed bytes differ is refused and changes nothing; a wrong
// checksum still parses. What no control shows (the third init text,
// option byte 34, the other bits of option bytes 32 and 33) goes from the
// read to the write unchanged.
TEST(Qv6V1Module, ReadsKeepWhatNoControlShows) {
    Rig m;
    ASSERT_TRUE(m.Plug());
    // Fill sets texts and options, so the image read below carries non-empty values.
    m.Fill();
    const Bytes filled = m.Laid();
    ASSERT_FALSE(filled.empty());

    Bytes device = filled;
    // "eeInits" begins after nine groups of eight texts "tGxR" (5 bytes each).
    const int inits = device[18] | device[19] << 8;
    const int unnamed = inits + 8 + 5;  // after "Kotelna" and "4321"
    // The third init text is empty in the filled image, a single zero byte; "AT&F" goes in before
    // it. Seven letters plus a zero make 8, and four digits plus a zero make 5.
    ASSERT_EQ(0, device[static_cast<size_t>(unnamed)]);
    device.insert(device.begin() + unnamed, {'A', 'T', '&', 'F'});
    // The pointers sit at even offsets 0 to 20, little-endian; those that point past the insertion
    // move by the four inserted bytes.
    for (int p = 20; p >= 0; p -= 2) {
        if (device[static_cast<size_t>(p)] + (device[static_cast<size_t>(p + 1)] << 8) > unnamed) device[static_cast<size_t>(p)] += 4;
    }
    device[32] |= 0x5F;  // bits 0-4 and 6 of option byte 32
    // The upper four bits of option byte 33, which no control shows.
    device[33] |= 0xF0;
    device[34] = 0x17;
    // The stored used length is made to match the image with its four extra bytes.
    device[30] = static_cast<std::uint8_t>(device.size() >> 8);
    device[31] = static_cast<std::uint8_t>(device.size());
    // Same checksum rule as the empty-configuration test: 1 plus the first 26 bytes, kept modulo
    // 256 by the cast.
    int sum = 1;
    for (int i = 0; i < 26; ++i) sum += device[static_cast<size_t>(i)];
    device[26] = static_cast<std::uint8_t>(sum);
    ASSERT_TRUE(m.Read(device));
    // The image written back equals the one read, so the unseen text, the extra option bits and
    // byte 34 all survive.
    EXPECT_EQ(device, m.Laid());
    EXPECT_EQ("AT&F", m.T(qv6Inits, qv6Unnamed)->GetBytes());

    // The first three cases change a fixed byte and must be refused; the last only spoils the
    // checksum and still parses.
    const struct {
        const char* name;
        int at;
        std::uint8_t value;
        bool parses;
    } cases[] = {
        {"table end 1A", 24, 0x1B, false},
        {"table end 37", 25, 0x38, false},
        {"closing FF", static_cast<int>(device.size()) - 1, 0xFE, false},
        {"checksum", 26, static_cast<std::uint8_t>(device[26] + 1), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the accepted image, so a refused read is checked against a known
        // state.
        ASSERT_TRUE(m.Read(device));
        Bytes changed = device;
        changed[static_cast<size_t>(c.at)] = c.value;
        // The station name changes too, so that a parse that went ahead
        // would show.
        changed[static_cast<size_t>(inits)] = 'X';
        EXPECT_EQ(c.parses, m.Read(changed));
        // A refused read leaves "Kotelna"; an accepted one shows the 'X' at the name's first byte.
        EXPECT_EQ(c.parses ? "Xotelna" : "Kotelna", m.T(qv6Inits, qv6StationName)->GetBytes());
        // Byte 34 keeps the 0x17 from the accepted read, whatever the case does.
        EXPECT_EQ(device[34], m.Option(qv6Unnamed34));
    }
}

// Numbers are stored as semi-octet digit text; national numbers of eight
// digits or more become international with the prefix at the basic level,
// and above it only while "AllPhonesInternational" is set.
TEST(Qv6V1Module, NumbersAsTypedAndStored) {
    // The stored form of 602123456 once it is international, shared by the typed +420 number and
    // the two cases that add the prefix; every stored value ends in a zero byte.
    const std::string international = std::string("0C91246020214365") + '\0';
    const struct {
        int level;
        bool all;
        const char* typed;
        // At level 2 a nine-digit national number stays national only while the flag is clear. At
        // level 0 it turns international even with the flag clear. Seven digits stay national even
        // with the flag set, and an empty entry stores one zero byte.
        std::string stored;
    } cases[] = {
        {2, true, "+420602123456", international},
        {2, true, "+42060212345", std::string("0B912460202143F5") + '\0'},
        {2, false, "602123456", std::string("098106123254F6") + '\0'},
        {2, true, "602123456", international},
        {0, false, "602123456", international},
        {2, true, "6021234", std::string("0781061232F4") + '\0'},
        {2, true, "", std::string(1, '\0')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + " " + c.typed);
        // A fresh rig for each case, because the level is fixed at construction.
        Rig m(c.level);
        ASSERT_TRUE(m.Plug());
        // The box is applied before the number is typed, so the flag is in force when the number
        // is converted.
        m.W("CheckAlwaysInterNumber").Click(c.all ? 1 : 0);
        m.Tick();
        m.Type("EditPhoneNumber2", c.typed);
        EXPECT_EQ(c.stored, m.T(qv6TelNumbers, 2)->GetBytes());
    }
}

// The rules on the texts and the phone flags, as the user meets them.
TEST(Qv6V1Module, TextRulesHold) {
    Rig m;
    ASSERT_TRUE(m.Plug());
    // The PIN keeps digits only. Accented letters are stored as plain ones. Runs such as
    // "STAVzpet" and " RESET" drop out of names. Output state and pulse texts lose their spaces,
    // while input state texts and the station name keep them.
    const struct {
        const char* control;
        const char* typed;
        int group, index;
        const char* stored;
    } cases[] = {
        {"EditPIN", "12a 34", qv6Inits, qv6Pin, "1234"},
        {"EditStationName", "Zp\xECtn\xE1 " "A", qv6Inits, qv6StationName, "Zpetna A"},
        {"EditDinName0", "dvereSTAVzpet x", qv6DinNames, 0, "dvere x"},
        {"EditDinStateL0", "za vreno", qv6DinStateL, 0, "za vreno"},
        {"EditDinMessLH7", "otev\xF8" "eno", qv6MessInLH, 7, "otevreno"},
        {"EditDoutName4", "jedna RESETdva", qv6DOutNames, 4, "jednadva"},
        {"EditDoutStateL4", "za pnuto", qv6OutStateL, 4, "zapnuto"},
        {"EditDoutPulse4", "im puls", qv6OutImp, 4, "impuls"},
        {"EditOnMsg", "zap \xE1", qv6Inits, qv6TextDeviceOn, "zap a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        m.Type(c.control, c.typed);
        EXPECT_EQ(c.stored, m.T(c.group, c.index)->GetBytes());
    }
    // The PIN control takes at most eight characters.
    EXPECT_EQ(8, m.W("EditPIN").maxLength);

    // A new output name that begins an unchanged one makes the other give
    // way; a pulse text may begin a state text.
    m.Type("EditDoutName1", "OUTPUT");
    // Typing "OUT" for output 0 while output 1 holds "OUTPUT" changes output 1 to "OUUPUT", which
    // no longer begins with "OUT".
    m.Type("EditDoutName0", "OUT");
    EXPECT_EQ("OUT", m.T(qv6DOutNames, 0)->GetBytes());
    EXPECT_EQ("OUUPUT", m.T(qv6DOutNames, 1)->GetBytes());
    // The state texts of one output begin neither one another (the one
    // not just typed gives way); the pulse text may begin either.
    m.Type("EditDoutStateL2", "ON");
    m.Type("EditDoutStateH2", "ONN");
    // The low state text must have changed to something that "ONN" does not begin with.
    const std::string stateL = m.T(qv6OutStateL, 2)->GetBytes();
    EXPECT_EQ("ONN", m.T(qv6OutStateH, 2)->GetBytes());
    // rfind with position 0 is a prefix test: it returns 0 only when "ONN" starts with stateL.
    EXPECT_NE(0u, std::string("ONN").rfind(stateL, 0)) << stateL;
    // A one-letter pulse text equal to the start of the low state text is accepted, and neither
    // state text changes.
    m.Type("EditDoutPulse2", stateL.substr(0, 1));
    EXPECT_EQ(stateL.substr(0, 1), m.T(qv6OutImp, 2)->GetBytes());
    EXPECT_EQ(stateL, m.T(qv6OutStateL, 2)->GetBytes());
    EXPECT_EQ("ONN", m.T(qv6OutStateH, 2)->GetBytes());

    // Emptying T3 clears its flags; a new number leaves them clear.
    m.Type("EditPhoneNumber2", "+420602123456");
    for (const char* check : {"CheckAcceptSMSfrom2", "CheckEventsTo2"}) {
        m.W(check).Click(1);
    }
    m.Tick();
    // Phone index 2 is bit 2, so both bytes read 0x04.
    EXPECT_EQ(0x04, m.Option(qv6AcceptSms));
    EXPECT_EQ(0x04, m.Option(qv6SendEvents));
    // Emptying the number clears both bits at once.
    m.Type("EditPhoneNumber2", "");
    EXPECT_EQ(0, m.Option(qv6AcceptSms));
    EXPECT_EQ(0, m.Option(qv6SendEvents));
    // A new number does not bring the cleared flags back.
    m.Type("EditPhoneNumber2", "+420602123457");
    EXPECT_EQ(0, m.Option(qv6AcceptSms));
    EXPECT_EQ(0, m.Option(qv6SendEvents));
}

// The row flags and "Vše" boxes bind the option bits the rows name; the
// hints give phones their number and inputs their index from 0.
TEST(Qv6V1Module, RowControlsBindTheirBits) {
    Rig m;
    ASSERT_TRUE(m.Plug());
    // Each box sets and clears only its named bit; the digit that ends a row control's name is
    // both the row and the bit.
    const struct {
        const char* check;
        int address, bit;
    } cases[] = {
        {"CheckStateToT0", qv6FlagsA, 5},      {"CheckPINAuth", qv6FlagsA, 7},
        {"CheckSendOnMsgQV6", qv6Events, 0},   {"CheckSendOffMsgQV6", qv6Events, 1},
        {"CheckMainPwrOnQV6", qv6Events, 2},   {"CheckMainPwrOffQV6", qv6Events, 3},
        {"CheckDigInMent3", qv6DinInState, 3}, {"CheckDinMessLH3", qv6DinLH, 3},
        {"CheckDinMessHL3", qv6DinHL, 3},      {"CheckDigInCpl3", qv6DinNegate, 3},
        {"CheckDigOutMent6", qv6DoutInState, 6}, {"CheckDigOutCpl6", qv6DoutNegate, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.check);
        m.W(c.check).Click(1);
        m.Tick();
        // Masked to the one bit, so the other bits of the same byte do not matter.
        EXPECT_EQ(1 << c.bit, m.Option(c.address) & (1 << c.bit));
        m.W(c.check).Click(0);
        m.Tick();
        EXPECT_EQ(0, m.Option(c.address) & (1 << c.bit));
    }
    // The "all" box for input negation sets all eight bits, 0xFF.
    m.W("CheckDinCplAll").Click(1);
    m.Tick();
    EXPECT_EQ(0xFF, m.Option(qv6DinNegate));
    // Input hints count from 0, while phone hints count from T1, so phone row 0 shows "T1".
    EXPECT_TRUE(m.W("CheckDigInCpl0").hint.ends_with("0")) << m.W("CheckDigInCpl0").hint;
    EXPECT_TRUE(m.W("CheckAcceptSMSfrom0").hint.ends_with("T1")) << m.W("CheckAcceptSMSfrom0").hint;
    // The pulse time takes a comma decimal and stores ten times the value: "2,5" becomes 25.
    m.Type("EditPulseTime", "2,5");
    EXPECT_EQ(25, m.Option(qv6PulseLength));
}

// The saved file passes the XML tools and holds its elements in their
// order; saved, loaded and saved again it is the same file.
TEST(Qv6V1Module, ConfigurationFile) {
    Rig m;
    ASSERT_TRUE(m.Plug());
    m.Fill();
    const auto file = m.h.dir / "qv6.xml";
    // Written in binary mode, so the file holds exactly the SaveXml bytes.
    std::ofstream(file, std::ios::binary) << m.SaveXml();
    int status = -1;
    // With --noout, xmllint prints only problems, merged here from stderr; exit status 0 means the
    // file is well-formed.
    test::RunTool("xmllint --noout " + Quote(file) + " 2>&1", &status);
    EXPECT_EQ(0, status);
    // Prints the element name of each node the XPath matches, one per line, so the expectations
    // check both names and order.
    const auto sel = [&file](const std::string& xpath) {
        return Trimmed(test::RunTool("xmlstarlet sel -T -t -m '" + xpath + "' -v 'name()' -n " + Quote(file)));
    };
    EXPECT_EQ("General\nDigitalInputs\nDigitalOutputs\nPhones", sel("/EEPROMmap/configuration/*"));
    EXPECT_EQ("SendStateToT0\nAuthenticationByPIN\nInitStrings\nAllPhonesInternational",
              sel("/EEPROMmap/configuration/General/*"));
    EXPECT_EQ("StationName\nPIN\nSendMainPowerOn\nTextMainPowerOn\nSendMainPowerOff\nTextMainPowerOff\n"
              "SendDeviceOn\nTextDeviceOn\nSendDeviceOff\nTextDeviceOff",
              sel("/EEPROMmap/configuration/General/InitStrings/*"));
    EXPECT_EQ("Name\nStateL\nStateH\nInStateMessage\nNegate\nSendOnTransitionLH\nTextOnTransitionLH\n"
              "SendOnTransitionHL\nTextOnTransitionHL",
              sel("/EEPROMmap/configuration/DigitalInputs/DigitalInput[@name=\"8\"]/*"));
    EXPECT_EQ("PulseLength", sel("/EEPROMmap/configuration/DigitalOutputs/*[1]"));
    EXPECT_EQ("Name\nStateL\nStateH\nImpulse\nNegate\nInStateMessage",
              sel("/EEPROMmap/configuration/DigitalOutputs/DigitalOutput[@name=\"1\"]/*"));
    EXPECT_EQ("Phone\nAcceptSMSFrom\nSendEventsTo", sel("/EEPROMmap/configuration/Phones/Phone[@name=\"T8\"]/*"));
    // Prints the string value the XPath selects.
    const auto value = [&file](const std::string& xpath) {
        return Trimmed(test::RunTool("xmlstarlet sel -T -t -v '" + xpath + "' " + Quote(file)));
    };
    EXPECT_EQ("+420602123405", value("/EEPROMmap/configuration/Phones/Phone[@name=\"T1\"]/Phone"));
    EXPECT_EQ("True", value("/EEPROMmap/configuration/Phones/Phone[@name=\"T1\"]/AcceptSMSFrom"));
    EXPECT_EQ("False", value("/EEPROMmap/configuration/Phones/Phone[@name=\"T2\"]/AcceptSMSFrom"));
    // Either decimal separator is accepted.
    EXPECT_TRUE(value("/EEPROMmap/configuration/DigitalOutputs/PulseLength") == "2,5" ||
                value("/EEPROMmap/configuration/DigitalOutputs/PulseLength") == "2.5");
    // An empty result means no element under configuration matched.
    EXPECT_EQ("", value("/EEPROMmap/configuration//*[contains(., \"AT&amp;F\")]"));

    const std::string first = m.SaveXml();
    Rig fresh;
    ASSERT_TRUE(fresh.Plug());
    // Loading the saved file into a fresh rig must reproduce the same configuration bytes.
    ASSERT_TRUE(fresh.LoadXml(first));
    EXPECT_EQ(m.Laid(), fresh.Laid());
    const auto second = m.h.dir / "again.xml";
    std::ofstream(second, std::ios::binary) << fresh.SaveXml();
    // The two saves are compared in xmllint's canonical form, so they must agree in content after
    // canonicalization.
    EXPECT_EQ(test::RunTool("xmllint --c14n " + Quote(file)), test::RunTool("xmllint --c14n " + Quote(second)));
}

}  // namespace
}  // namespace qv
