// The 07/08-D3-02 module as a user and the configuration file meet it,
// without windows: scores and names, the rules between its settings, the
// file, the rows that scroll over the inputs and the 8-input variant. What
// every module does alike is in the conformance suite.
#include "devices/basic/qv4x_module.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/message_box.h"
#include "core/xml_tree.h"
#include "devices/basic/qv4x_layout.h"
#include "settings/byte_strings.h"
#include "settings/phone_lists.h"
#include "settings/values.h"
#include "tests/devices/basic/module_fixtures.h"
#include "tests/devices/kit/module_rig.h"
#include "tests/test_util.h"

namespace qv {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The module plugged with a frame of fake widgets.
struct Qv4x : test::ModuleRig {
    explicit Qv4x(const test::TModuleFixture& fixture = test::Qv4xFixture())
        : ModuleRig(fixture, {.framed = true}) {
        EXPECT_TRUE(Plug());
    }
    void Choose(const std::string& combo, int item) {
        W(combo).Choose(item);
        W(combo).Leave();
        Tick();
    }
    void Click(const std::string& check, int state) {
        W(check).Click(state);
        W(check).Leave();
        Tick();
    }
    std::uint8_t Byte(int address) const { return L().Option(address)->GetValue(); }
    std::string Bytes(int address) const { return L().Bytes(address)->GetBytes(); }
    // The element's text in the configuration file as saved.
    std::string Element(const std::string& path) {
        SaveXml();
        VOrvXmlNode* node = h.controller->XmlRoot().GetNode("configuration/" + path);
        return node ? node->GetText() : "(none)";
    }
};

TEST(Qv4xModule, ScoresAndNamesOfTheFourIdentifications) {
    Qv4x m;
    VDeviceModule& module = *m.module;
    const struct {
        std::uint32_t id;
        int major, minor, score;
    } scores[] = {
        {kQV4XOldId, 7, 3, 3000000},  {kQV4XOldId, 8, 0, 1007000},    {kQV4XOldId, 6, 9, 993000},
        {kQV4XId, 7, 0, 3000000},     {kQV4XVariantId, 7, 255, 3000000}, {kQV4XOldVariantId, 0, 0, 993000},
        {0x09D302, 7, 0, 0},          {0x03D302, 7, 0, 0},            {0x0208D302, 7, 0, 0},
    };
    for (const auto& c : scores) {
        SCOPED_TRACE(std::to_string(c.id) + " " + std::to_string(c.major) + "." + std::to_string(c.minor));
        EXPECT_EQ(c.score, module.construct(c.id, c.major, c.minor, false));
    }
    // The menu offers the 08-D3-02 and its variant, each with V7.0.
    EXPECT_EQ(kQV4XId, module.DeviceId(0));
    EXPECT_EQ(kQV4XVariantId, module.DeviceId(1));
    EXPECT_EQ(kNoDevice, module.DeviceId(2));
    for (const std::uint32_t id : {kQV4XId, kQV4XVariantId}) {
        EXPECT_EQ(0x0700, module.VersionCode(id, 0));
        EXPECT_EQ(-1, module.VersionCode(id, 1));
    }
    EXPECT_EQ(-1, module.VersionCode(kQV4XOldId, 0));
    const struct {
        std::uint32_t id;
        bool known;
        const char* name;
    } names[] = {
        {kQV4XId, true, "BX4607/4616 (24)"},          {kQV4XOldId, true, "BX4607/4616 (24)"},
        {kQV4XVariantId, true, "BX4607/4616 (8)"},    {kQV4XOldVariantId, true, "BX4607/4616 (8)"},
        {0x09D302, false, ""},
    };
    for (const auto& c : names) {
        bool known = !c.known;
        std::string name = "x";
        module.DeviceName(c.id, 0x0700, known, name);
        EXPECT_EQ(c.known, known) << c.id;
        EXPECT_EQ(c.name, name) << c.id;
    }
    // The name a report file is proposed under.
    EXPECT_EQ("QV4X", module.ConfigName());
}

// A window's crossing bit follows its times; a time made equal to the
// other one warns once (never while the configuration is laid out or a
// file is loaded) and changes nothing.
TEST(Qv4xModule, WindowsCrossTheWeekEndAndEqualTimesWarnOnce) {
    Qv4x m;
    // Sunday 22:00 to Monday 06:00, then the other way round.
    m.Choose("ComboBypassStartDow1", 6);
    m.Type("BypassStartHours1", "22");
    m.Type("BypassStopHours1", "6");
    EXPECT_EQ(std::string("\x00\x00\x22\x07", 4), m.Bytes(qv4xBypass1Start));
    EXPECT_EQ(std::string("\x00\x30\x06\x01", 4), m.Bytes(qv4xBypass1Stop));
    EXPECT_EQ(0x02, m.Byte(qv4xWindows) & 0x02);
    m.Choose("ComboBypassStartDow1", 0);
    m.Type("BypassStartHours1", "6");
    m.Choose("ComboBypassStopDow1", 6);
    m.Type("BypassStopHours1", "22");
    EXPECT_EQ(0x00, m.Byte(qv4xWindows) & 0x02);
    EXPECT_TRUE(m.h.app.warnings.empty());

    // The quiet window's stop made equal to its start: one warning, the
    // bit clear.
    m.Type("BypassStartHours3", "22");
    m.Type("BypassStopHours3", "22");
    m.Type("BypassStopMins3", "00");
    m.Laid();
    EXPECT_EQ(1u, m.h.app.warnings.size());
    EXPECT_EQ(m.Bytes(qv4xQuietStart), m.Bytes(qv4xQuietStop));
    EXPECT_EQ(0x00, m.Byte(qv4xWindows) & 0x20);

    // A file with equal times loads without a word.
    const std::string xml = m.SaveXml();
    Qv4x b;
    ASSERT_TRUE(b.LoadXml(xml));
    b.Laid();
    EXPECT_TRUE(b.h.app.warnings.empty());
    EXPECT_EQ(m.Bytes(qv4xQuietStop), b.Bytes(qv4xQuietStop));
}

// Hours and minutes are clamped to their range, the temperature bounds
// refuse what is out of theirs and pull each other along.
TEST(Qv4xModule, EditsKeepTheirRangesAndTheBoundsTheirOrder) {
    Qv4x m;
    const struct {
        const char* edit;
        const char* typed;
        int address;  // the option byte, or -1 for the window part
        int expected;
    } cases[] = {
        {"BypassStartHours2", "25", -1, 0x23},  {"BypassStartMins2", "77", -2, 0x59},
        {"EditTempBoundHi", "30", qv4xTempHigh, 30}, {"EditTempBoundLo", "40", qv4xTempLow, 40},
        {"EditTempBoundLo", "-60", qv4xTempLow, 40}, {"EditTempBoundLo", "x", qv4xTempLow, 40},
        {"EditPulseTime", "300", qv4xPulseLength, 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.edit) + " " + c.typed);
        m.Type(c.edit, c.typed);
        const int value = c.address >= 0
                              ? m.Byte(c.address)
                              : static_cast<std::uint8_t>(m.Bytes(qv4xBypass2Start)[c.address == -1 ? 2 : 1]);
        EXPECT_EQ(c.expected, value);
    }
    // The low bound of 40 took the high one with it; a high bound below the
    // low one takes the low one down.
    EXPECT_EQ(40, m.Byte(qv4xTempHigh));
    m.Type("EditTempBoundHi", "-20");
    EXPECT_EQ(static_cast<std::uint8_t>(-20), m.Byte(qv4xTempLow));
    // The scale is drawn again whenever a bound changes, the high one too.
    for (const auto& [bound, value] : {std::pair{"EditTempBoundHi", "-10"}, std::pair{"EditTempBoundLo", "-40"}}) {
        const int before = m.W("PaintBoxTemps").invalidated;
        m.Type(bound, value);
        EXPECT_GT(m.W("PaintBoxTemps").invalidated, before) << bound;
    }
}

// Choosing the source of a bypass equal to its destination moves the
// destination to the next input, the last one round to the first.
TEST(Qv4xModule, SourceAndDestinationOfABypassDiffer) {
    Qv4x m;
    const struct {
        int destination, source, expected;
    } cases[] = {{4, 4, 5}, {23, 23, 0}, {7, 3, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        m.Choose("ComboBypassInputTo2", c.destination);
        m.Choose("ComboBypassInputFrom2", c.source);
        EXPECT_EQ(c.source, m.Byte(qv4xBypass2Source));
        EXPECT_EQ(c.expected, m.Byte(qv4xBypass2Dest));
    }
}

// While the device code is not used, the memory holds only its end; the
// program and the file keep it. An empty code is always used.
TEST(Qv4xModule, TheDeviceCodeIsLaidOutOnlyWhileUsed) {
    Qv4x m;
    EXPECT_EQ(ICheckControl::Checked, m.W("CheckDeviceCode").state);
    const size_t empty = m.Laid().size();
    m.Type("EditDeviceCode", "4455");
    EXPECT_EQ(empty + 4, m.Laid().size());
    m.Click("CheckDeviceCode", ICheckControl::Unchecked);
    EXPECT_FALSE(m.W("EditDeviceCode").enabled);
    EXPECT_EQ(empty, m.Laid().size());
    EXPECT_EQ("4455", m.L().Text(qv4xInits, qv4xDeviceCode)->GetBytes());
    EXPECT_EQ("4455", m.Element("General/InitStrings/DeviceCode"));
    EXPECT_EQ("False", m.Element("General/InitStrings/DeviceCodeEnable"));
    m.Type("EditDeviceCode", "");
    EXPECT_EQ(1, m.L().SwitchBit(qv4xInits, qv4xDeviceCode)->GetValue());
    EXPECT_TRUE(m.W("EditDeviceCode").enabled);
}

// Input and output texts and the texts of the inits lose letters above 127
// and the character 0; the temperature messages keep theirs; the PIN keeps
// its digits; numbers are numbers.
TEST(Qv4xModule, TextRules) {
    Qv4x m;
    // "Zpětná" in the device's code page, as an independent tool writes it.
    const std::string zpetna = test::RunTool("printf 'Zp\\304\\233tn\\303\\241' | iconv -f UTF-8 -t WINDOWS-1250");
    ASSERT_EQ("Zp\xECtn\xE1", zpetna);
    const struct {
        const char* edit;
        std::string typed;
        VSettingVarByteArray* text;
        std::string expected;
    } cases[] = {
        {"EditDinMessLH0", zpetna, m.L().Text(qv4xMessInLH, 0), "Zpetna"},
        {"EditDoutPulse3", zpetna + " 2", m.L().Text(qv4xOutImp, 3), "Zpetna 2"},
        {"EditFaxPrefix", zpetna, m.L().Text(qv4xInits, qv4xFaxPrefix), "Zpetna"},
        {"EditCreditQuestion", zpetna, m.L().Text(qv4xInits, qv4xCreditQuestion), "Zpetna"},
        {"EditDeviceCode", zpetna, m.L().Text(qv4xInits, qv4xDeviceCode), "Zpetna"},
        {"EditTempMessHM", zpetna, m.L().Text(qv4xTemperTexts, qv4xHM), zpetna},
        {"EditPIN", "12a 34", m.L().Text(qv4xInits, qv4xPin), "1234"},
        {"EditCreditDestination", "+420604000999", m.L().Text(qv4xInits, qv4xCreditDestination),
         test::InvertedNumber("+420604000999")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edit);
        m.Type(c.edit, c.typed);
        EXPECT_EQ(c.expected, c.text->GetBytes());
    }
}

// The file holds the elements in the order of the configuration, the
// source and destination as their numbers without a window.
TEST(Qv4xModule, TheFileHoldsTheElementsInTheirOrder) {
    Qv4x m;
    m.Fill();
    m.SaveXml();
    const std::vector<std::string> all = m.ConfigurationElements();
    const auto below = [&all](const std::string& parent) {
        std::vector<std::string> names;
        for (const std::string& path : all) {
            if (path.rfind(parent + "/", 0) == 0 && path.find('/', parent.size() + 1) == std::string::npos) {
                names.push_back(path.substr(parent.size() + 1));
            }
        }
        return names;
    };
    using Names = std::vector<std::string>;
    EXPECT_EQ((Names{"General", "DigitalInputs", "DigitalOutputs", "Bypasses"}), below(""));
    EXPECT_EQ((Names{"InMessageSendTime", "ValidityPeriod", "SmsSendAttempts", "Temperature", "Credit", "InitStrings"}),
              below("/General"));
    EXPECT_EQ((Names{"BoundLow", "BoundHigh", "Options", "MessageTextLM", "MessageTextMH", "MessageTextHM",
                     "MessageTextML"}),
              below("/General/Temperature"));
    EXPECT_EQ((Names{"SendOnTransitionLM", "SendOnTransitionMH", "SendOnTransitionHM", "SendOnTransitionML",
                     "SendOnEvent", "SendFaxOnTransitionLM", "SendFaxOnTransitionMH", "SendFaxOnTransitionHM",
                     "SendFaxOnTransitionML"}),
              below("/General/Temperature/Options"));
    EXPECT_EQ((Names{"TestAfter", "Question", "Destination"}), below("/General/Credit"));
    EXPECT_EQ((Names{"PIN", "SCA", "FaxPrefix", "FaxGateway", "DeviceCodeEnable", "DeviceCode"}),
              below("/General/InitStrings"));
    EXPECT_EQ(24u, below("/DigitalInputs").size());
    const Names input = below("/DigitalInputs/DigitalInput");
    ASSERT_GE(input.size(), 5u);
    EXPECT_EQ((Names{"MessageLH", "SendOnTransitionLH", "SendFaxOnTransitionLH", "SendToDisplay", "Phones"}),
              Names(input.begin(), input.begin() + 5));
    EXPECT_EQ(9u, below("/DigitalOutputs").size());
    EXPECT_EQ("PulseLength", below("/DigitalOutputs").front());
    EXPECT_EQ((Names{"Bypass", "Bypass", "Bypass"}), below("/Bypasses"));

    VOrvXmlNode& root = m.h.controller->XmlRoot();
    EXPECT_EQ("4", root.GetNode("configuration/Bypasses/Bypass[@name=1]/Source")->GetText());
    EXPECT_EQ("7 22:00:00", root.GetNode("configuration/Bypasses/Bypass[@name=1]/Start")->GetText());
    EXPECT_EQ("2 8:45:15", root.GetNode("configuration/Bypasses/Bypass[@name=2]/Start")->GetText());
    EXPECT_EQ("True", root.GetNode("configuration/Bypasses/Bypass[@name=quiet1]/master")->GetText());
    VOrvXmlNode* phones = root.GetNode("configuration/DigitalInputs/DigitalInput[@name=6]/Phones");
    ASSERT_NE(nullptr, phones);
    ASSERT_EQ(2u, phones->ChildCount());
    EXPECT_EQ("603111222", phones->Child(0)->GetText());
    EXPECT_EQ("+46708251358", phones->Child(1)->GetText());
}

// A number of tests other than 0 selects the limited radio button and keeps
// its number, from a file as from the device.
TEST(Qv4xModule, ACreditTestFromAFileKeepsItsNumber) {
    for (const int after : {0, 5, 255}) {
        SCOPED_TRACE(after);
        Qv4x a;
        a.L().Option(qv4xCreditTest)->LoadValue(static_cast<std::uint8_t>(after));
        a.L().Option(qv4xSendAttempts)->LoadValue(static_cast<std::uint8_t>(after % 32));
        a.Commit();
        const std::string xml = a.SaveXml();
        Qv4x b;
        ASSERT_TRUE(b.LoadXml(xml));
        const Bytes laid = b.Laid();
        EXPECT_EQ(after, laid.at(qv4xCreditTest));
        EXPECT_EQ(after % 32, laid.at(qv4xSendAttempts));
        EXPECT_EQ(after ? ICheckControl::Checked : ICheckControl::Unchecked, b.W("RBtnCreditTestEnable").state);
    }
}

// Eight rows over 24 inputs: the bar ends at the last full page, a row
// edits the input it shows and nothing else.
TEST(Qv4xModule, RowsScrollOverTheInputs) {
    Qv4x m;
    EXPECT_TRUE(m.W("SBarDigIn").visible);
    m.W("SBarDigIn").Slide(20);
    EXPECT_EQ(16, m.W("SBarDigIn").position);
    EXPECT_EQ("17", m.W("LabelDin0").text);
    EXPECT_EQ("24", m.W("LabelDin7").text);
    m.Type("EditDinMessLH7", "posledni");
    EXPECT_EQ("posledni", m.L().Text(qv4xMessInLH, 23)->GetBytes());

    m.W("SBarDigIn").Slide(1);
    EXPECT_EQ("2", m.W("LabelDin0").text);
    EXPECT_EQ("", m.W("EditDinMessLH0").text);
    m.Type("EditDinMessLH0", "druhy");
    m.Click("CheckDinFaxLH0", ICheckControl::Checked);
    EXPECT_EQ("druhy", m.L().Text(qv4xMessInLH, 1)->GetBytes());
    EXPECT_EQ("", m.L().Text(qv4xMessInLH, 0)->GetBytes());
    EXPECT_EQ(0x02, m.Byte(qv4xFaxLH));
    // Back at the top the row shows input 1 again, and the hint of its
    // check box names it.
    m.W("SBarDigIn").Slide(0);
    EXPECT_EQ("", m.W("EditDinMessLH0").text);
    EXPECT_EQ("druhy", m.W("EditDinMessLH1").text);
    EXPECT_EQ(ICheckControl::Checked, m.W("CheckDinFaxLH1").state);
    EXPECT_NE(std::string::npos, m.W("CheckDinMessLH1").hint.find('2'));
}

// The variant binds and saves inputs 1 to 8 only, without a scroll bar; its
// memory holds all 24, and a 24-input file leaves 9 to 24 as they were.
TEST(Qv4xModule, TheVariantShowsAndSavesEightInputs) {
    Qv4x full;
    full.Fill();
    const std::string file24 = full.SaveXml();

    Qv4x m(test::Qv4xVariantFixture());
    EXPECT_FALSE(m.W("SBarDigIn").visible);
    m.W("SBarDigIn").Slide(5);
    EXPECT_EQ("1", m.W("LabelDin0").text);
    EXPECT_EQ(0, m.W("SBarDigIn").position);
    m.L().Text(qv4xMessInLH, 12)->LoadBytes("z pristroje");
    m.Commit();
    // The same device: the file loads into the variant without a question.
    ASSERT_TRUE(m.LoadXml(file24));
    EXPECT_TRUE(m.h.boxes.asked.empty());
    EXPECT_EQ(1, m.h.controller->Image().DeviceVariant);
    EXPECT_EQ("vstup 8", m.L().Text(qv4xMessInLH, 7)->GetBytes());
    EXPECT_EQ("z pristroje", m.L().Text(qv4xMessInLH, 12)->GetBytes());
    EXPECT_TRUE(m.L().PhoneList(qv4xPhoneLists, 23)->IsEmpty());
    m.SaveXml();
    VOrvXmlNode* inputs = m.h.controller->XmlRoot().GetNode("configuration/DigitalInputs");
    ASSERT_NE(nullptr, inputs);
    EXPECT_EQ(8u, inputs->ChildCount());
}

// The sample configuration shipped with the program loads, lays out the
// size it names and reports.
TEST(Qv4xModule, TheShippedSampleLoads) {
    Qv4x m;
    const std::string sample =
        test::ReadFile(std::filesystem::path(QV_TEST_SOURCE_DIR) / ".." / "data" / "samples" / "08-D3-02.xml");
    ASSERT_TRUE(m.LoadXml(sample));
    EXPECT_EQ("Door opened", m.L().Text(qv4xMessInLH, 0)->GetBytes());
    EXPECT_EQ("Frost: below 5 C", m.L().Text(qv4xTemperTexts, qv4xML)->GetBytes());
    EXPECT_EQ("GATE", m.L().Text(qv4xOutImp, 0)->GetBytes());
    EXPECT_EQ(0x10, m.Byte(qv4xWindows) & 0x15);
    EXPECT_EQ(267u, m.Laid().size());
    std::vector<std::string> lines;
    EXPECT_TRUE(m.module->GetReport()->Generate(m.h.controller->XmlRoot(), lines));
}

}  // namespace
}  // namespace qv
