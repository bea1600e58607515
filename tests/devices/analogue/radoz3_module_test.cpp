// The 19-D3-82 module as a user and the configuration file meet it, without
// windows: the memory of its three firmware lines and of the version-1 maps,
// the images it refuses, scores and names, the 3.x user selections and
// events, the rules between its settings, the range files and the file's
// elements. What every module does alike is in the conformance suite.
#include "devices/analogue/radoz3_module.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "core/format_settings.h"
#include "core/xml_tree.h"
#include "settings/analogue_inputs.h"
#include "settings/byte_strings.h"
#include "settings/channel_groups.h"
#include "settings/config_image.h"
#include "settings/global_users.h"
#include "settings/user_lists.h"
#include "settings/values.h"
#include "tests/devices/analogue/radoz3_fixtures.h"
#include "tests/devices/kit/module_rig.h"
#include "tests/test_util.h"

namespace qv {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A version-1 map as its class will build it: the 1.x layout with eight
// outputs and IsQVA37 set.
TModuleSpec R3Qva37Spec() {
    TModuleSpec spec = kR3ModuleV1;
    spec.Layout = &kR3LayoutV1Out8;
    spec.ForVersion = nullptr;
    return spec;
}
const TModuleSpec kR3Qva37 = R3Qva37Spec();

const test::TModuleFixture& Qva37Fixture() {
    static const test::TModuleFixture fixture{"Radoz3Qva37", &kR3Qva37, kR3Id, 1, 7, {}, test::R3FillV1,
                                              "StationName", r3Inits,   r3StationName, "EditPhoneNumber0",
                                              Radoz3Texts};
    return fixture;
}

// The folders the module looks for range files in, made first.
struct R3Folders {
    test::TempDir program;
    test::TempDir current;
};

struct R3Options {
    const test::TModuleFixture* fixture = &test::R3FixtureV1();
    bool qva37 = false;
    // A range file in the program's folder, and one in the working folder.
    std::string programRanges;
    std::string currentRanges;
    bool writeFull = false;
};

// The module plugged with a frame of fake widgets, as the program registers
// it.
struct R3 : R3Folders, test::ModuleRig {
    explicit R3(R3Options o = {}) : ModuleRig(o.qva37 ? Qva37Fixture() : *o.fixture, Options(*this, o)) {
        h.app.writeFull = o.writeFull;
        EXPECT_TRUE(Plug());
    }
    static TOptions Options(R3Folders& folders, const R3Options& o) {
        const char* file = o.fixture == &test::R3FixtureV2() ? kRanges19D382v2.Name : kRanges19D382v1.Name;
        if (!o.programRanges.empty()) test::WriteFile(folders.program / file, o.programRanges);
        if (!o.currentRanges.empty()) test::WriteFile(folders.current / file, o.currentRanges);
        TOptions options;
        options.framed = true;
        const bool qva37 = o.qva37;
        const TRangeFolders ranges{.Program = {folders.program.path()}, .Current = folders.current.path()};
        options.maker = [qva37, ranges](IDeviceController& owner, int edition, const TModuleSpec& spec,
                                        TDeviceFrameMaker frameMaker) -> std::unique_ptr<VDeviceModule> {
            auto module =
                std::make_unique<VPluggedMemoryMap19__D3__82>(owner, edition, spec, std::move(frameMaker), ranges);
            module->IsQVA37 = qva37;
            return module;
        };
        return options;
    }
    VPluggedMemoryMap19__D3__82& Module() const { return *dynamic_cast<VPluggedMemoryMap19__D3__82*>(module); }
    std::uint8_t Byte(int address) const { return L().Option(address)->GetValue(); }
    void Click(const std::string& check, int state) {
        W(check).Click(state);
        W(check).Leave();
        Tick();
    }
    // The element of the configuration file as saved; "(none)" without.
    std::string Element(const std::string& path) {
        SaveXml();
        VOrvXmlNode* node = h.controller->XmlRoot().GetNode("configuration/" + path);
        return node ? node->GetText() : "(none)";
    }
    std::vector<std::string> Children(const std::string& path) {
        SaveXml();
        std::vector<std::string> names;
        VOrvXmlNode* node = path.empty() ? h.controller->XmlRoot().GetNode("configuration")
                                         : h.controller->XmlRoot().GetNode("configuration/" + path);
        for (size_t i = 0; node && i < node->ChildCount(); ++i) {
            names.push_back(node->Child(static_cast<ptrdiff_t>(i))->Name());
        }
        return names;
    }
};

Bytes Slice(const Bytes& b, size_t from, size_t count) {
    return Bytes(b.begin() + static_cast<ptrdiff_t>(from), b.begin() + static_cast<ptrdiff_t>(from + count));
}

// ---------------------------------------------------------------- layouts

// The version-1 maps' eight outputs: pulse lengths 183-190, the reserved
// runs to 250, the texts from 251 on.
TEST(R3Layout, EightOutputsMoveTheTextsByFour) {
    R3 m({.qva37 = true});
    EXPECT_EQ(8, m.Module().DOutCount());
    for (int i = 0; i < 8; ++i) m.L().Option(183 + i)->LoadValue(static_cast<std::uint8_t>(i + 1));
    const Bytes laid = m.Laid();
    ASSERT_GE(laid.size(), 260u);
    EXPECT_EQ(251, laid[0] + 256 * laid[1]);  // "eeDinNames"
    EXPECT_EQ(Bytes({1, 2, 3, 4, 5, 6, 7, 8}), Slice(laid, 183, 8));
    EXPECT_EQ(Bytes(60, 0), Slice(laid, 191, 60));
    // Eight outputs a group: the output groups' pointers 8 apart.
    EXPECT_EQ(8, (laid[14] + 256 * laid[15]) - (laid[12] + 256 * laid[13]));
}

// ---------------------------------------------------------------- refusals

TEST(R3Refusals, ImagesOfAnotherLineOrWithAWrongFixedByteAreRefused) {
    R3 v1;
    v1.Fill();
    const Bytes image1 = v1.Laid();
    R3 v2({.fixture = &test::R3FixtureV2()});
    v2.Fill();
    const Bytes image2 = v2.Laid();
    R3 v3({.fixture = &test::R3FixtureV3()});
    v3.Fill();
    const Bytes image3 = v3.Laid();
    Bytes wrongZero = image1;
    // The fixed 0 after the service centre: station, PIN and centre texts
    // from "eeInits" on.
    const int inits = image1[38] + 256 * image1[39];
    const size_t zeroAt = static_cast<size_t>(inits) + std::string("Stanice19").size() + 1 + 5 + 14;
    ASSERT_EQ(0, wrongZero[zeroAt]);
    wrongZero[zeroAt] = 1;
    const struct {
        const char* name;
        const test::TModuleFixture* reader;
        const Bytes* image;
    } cases[] = {
        {"2.x read by 1.x", &test::R3FixtureV1(), &image2}, {"1.x read by 2.x", &test::R3FixtureV2(), &image1},
        {"1.x read by 3.x", &test::R3FixtureV3(), &image1}, {"3.x read by 1.x", &test::R3FixtureV1(), &image3},
        {"a wrong fixed 0", &test::R3FixtureV1(), &wrongZero},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        R3 reader({.fixture = c.reader});
        const Bytes before = reader.Laid();
        EXPECT_FALSE(reader.Read(*c.image));
        EXPECT_EQ(before, reader.Laid());
    }
    // A wrong checksum is not looked at.
    Bytes wrongSum = image1;
    wrongSum[48] ^= 0x55;
    R3 reader;
    EXPECT_TRUE(reader.Read(wrongSum));
    EXPECT_EQ(image1, reader.Laid());
}

// ---------------------------------------------------------------- scores and names

TEST(R3Module, ScoresBuildsAndNames) {
    R3 m;
    VDeviceModule& module = *m.module;
    const struct {
        std::uint32_t id;
        int major, minor, score;
    } scores[] = {
        {kR3Id, 1, 0, 3000000}, {kR3Id, 1, 7, 3000000}, {kR3Id, 2, 0, 3000000}, {kR3Id, 3, 5, 3000000},
        {kR3Id, 7, 0, 1002000}, {kR3Id, 4, 0, 1002000}, {kR3Id, 0, 9, 999000},  {0x30D382, 1, 0, 0},
    };
    for (const auto& c : scores) {
        SCOPED_TRACE(std::to_string(c.major) + "." + std::to_string(c.minor));
        EXPECT_EQ(c.score, module.construct(c.id, c.major, c.minor, false));
    }
    EXPECT_EQ(kR3Id, module.DeviceId(0));
    EXPECT_EQ(kNoDevice, module.DeviceId(1));
    EXPECT_EQ(0x0107, module.VersionCode(kR3Id, 0));
    EXPECT_EQ(0x0200, module.VersionCode(kR3Id, 1));
    EXPECT_EQ(-1, module.VersionCode(kR3Id, 2));
    EXPECT_EQ(-1, module.VersionCode(0x30D382, 0));
    bool known = false;
    std::string name;
    module.DeviceName(kR3Id, 0x0300, known, name);
    EXPECT_TRUE(known);
    EXPECT_EQ("RADOZ3", name);
    module.DeviceName(0x30D382, 0x0100, known, name);
    EXPECT_FALSE(known);
    EXPECT_EQ("RADOZ3", module.ConfigName());

    // Which layout each version builds: 3.5 the 3.x one, 7.0 the 2.x one,
    // 0.9 none.
    const struct {
        int major, minor;
        const TPointerTableSpec* layout;
    } builds[] = {{3, 5, &kR3LayoutV3}, {7, 0, &kR3LayoutV2}, {1, 0, &kR3LayoutV1}, {0, 9, nullptr}};
    for (const auto& c : builds) {
        SCOPED_TRACE(std::to_string(c.major) + "." + std::to_string(c.minor));
        module.Unplug();
        EXPECT_EQ(0, m.Module().DInCount());
        module.construct(kR3Id, c.major, c.minor, true);
        EXPECT_EQ(c.layout, module.Layout() ? &module.Layout()->Spec() : nullptr);
        EXPECT_EQ(c.layout ? 8 : 0, m.Module().AInCount());
    }
}

// A module of edition 1 names the device otherwise.
TEST(R3Module, EditionOneNamesTheDeviceOtherwise) {
    test::ControllerHarness h;
    h.Make();
    VPluggedMemoryMap19__D3__82 module(*h.controller, 1, kModule19D382, {});
    bool known = false;
    std::string name;
    module.DeviceName(kR3Id, 0x0107, known, name);
    EXPECT_TRUE(known);
    EXPECT_EQ("MV 36 TQ-2", name);
    EXPECT_EQ("MV 36 TQ-2", module.ConfigName());
    EXPECT_EQ(kR3Id, module.DeviceId(0));
    EXPECT_EQ(kNoDevice, module.DeviceId(1));
}


// ---------------------------------------------------------------- 3.x users and events

const test::TModuleFixture* const kV3 = &test::R3FixtureV3();

int Pointer(const Bytes& laid, size_t at) { return laid[at] + 256 * laid[at + 1]; }

// Users 0 and 2 of three on H->L of input 3: the selection after the input
// texts, its record before the end of "caEvents".
TEST(R3Users, ASelectionLaysOutItsUsersAndItsEventRecord) {
    R3 m({.fixture = kV3});
    VGlobalUserList* users = m.Module().GlobalUsers();
    ASSERT_NE(nullptr, users);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(users->AddNewUser());
    VUserList* hl3 = m.Module().EventUsers(R3DinEventCode(2, true));
    ASSERT_NE(nullptr, hl3);
    EXPECT_EQ(5, R3DinEventCode(2, true));
    ASSERT_TRUE(hl3->AddUser(0));
    ASSERT_TRUE(hl3->AddUser(2));
    const Bytes laid = m.Laid();
    EXPECT_EQ(Bytes({0x00, 0x02, 0xFF}), Slice(laid, 287, 3));
    const int events = Pointer(laid, 38);
    EXPECT_EQ(Bytes({0x05, 0x00, 0x1F, 0x01, 0xFF}), Slice(laid, static_cast<size_t>(events), 5));
    // Three users of four index bytes, then 255.
    const int records = Pointer(laid, 36);
    // The prefix and the code (the default one) are one entry of their tables.
    EXPECT_EQ(Bytes({0, 0, 0, 0, 1, 1, 0, 0, 2, 2, 0, 0, 0xFF}), Slice(laid, static_cast<size_t>(records), 13));

    // Deleting the first user renumbers the selection.
    ASSERT_TRUE(users->DeleteUser(0));
    EXPECT_EQ(std::vector<std::uint8_t>({1}), hl3->Entries());
    EXPECT_EQ(Bytes({0x01, 0xFF}), Slice(m.Laid(), 287, 2));
}

// A sparse list of records (codes 5, 0x45, 0x84) is found in code order and
// reads back to the same selections; every other selection stays empty.
TEST(R3Users, ASparseEventListReadsBackToTheSameSelections) {
    R3 a({.fixture = kV3});
    a.Fill();
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(a.Module().GlobalUsers()->AddNewUser());
    const std::pair<int, std::vector<int>> chosen[] = {{5, {1, 3}}, {0x45, {0}}, {0x84, {2, 1}}};
    for (const auto& [code, positions] : chosen) {
        for (int p : positions) ASSERT_TRUE(a.Module().EventUsers(code)->AddUser(p));
    }
    const Bytes laid = a.Laid();
    const int events = Pointer(laid, 38);
    EXPECT_EQ(0x05, laid[static_cast<size_t>(events)]);
    EXPECT_EQ(0x45, laid[static_cast<size_t>(events) + 4]);
    EXPECT_EQ(0x84, laid[static_cast<size_t>(events) + 8]);
    EXPECT_EQ(0xFF, laid[static_cast<size_t>(events) + 12]);

    R3 b({.fixture = kV3});
    ASSERT_TRUE(b.Read(laid));
    EXPECT_EQ(4, b.Module().GlobalUsers()->UserCount());
    for (const int code : {5, 0x45, 0x84, 0, 4, 0x44, 0x82, 0x85}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(a.Module().EventUsers(code)->Entries(), b.Module().EventUsers(code)->Entries());
    }
    EXPECT_EQ(laid, b.Laid());
}

// With the write-full option (a memory dump) every event record is laid
// out, in code order.
TEST(R3Users, TheWriteFullOptionLaysOutEveryEventRecord) {
    R3 m({.fixture = kV3, .writeFull = true});
    const auto dump = m.h.dir / "full.eep";
    ASSERT_TRUE(m.Image().SaveToEepFile(dump));
    const std::string file = test::ReadFile(dump);
    // The image follows the dump's head: where its used length says so.
    size_t head = 0;
    const auto used = [&file](size_t k) {
        return static_cast<size_t>(static_cast<std::uint8_t>(file[k + 62]) * 256 + static_cast<std::uint8_t>(file[k + 63]));
    };
    while (head < 32 && used(head) != file.size() - head) ++head;
    ASSERT_LT(head, 32u);
    const Bytes laid(file.begin() + static_cast<ptrdiff_t>(head), file.end());
    size_t at = static_cast<size_t>(Pointer(laid, 38));
    std::vector<int> codes;
    for (; at < laid.size() && laid[at] != 0xFF; at += 4) codes.push_back(laid[at]);
    ASSERT_EQ(static_cast<size_t>(kR3EventRecords), codes.size());
    EXPECT_EQ(0, codes[0]);
    EXPECT_EQ(15, codes[15]);
    EXPECT_EQ(0x40, codes[16]);
    EXPECT_EQ(0x5F, codes[47]);
    EXPECT_EQ(0x82, codes[48]);
    EXPECT_EQ(0x85, codes[51]);
}

// The file: "GlobalUserList" and "Events" after "General", an "Event" an
// event keyed by its code in decimal, no phone numbers.
TEST(R3Users, TheFileKeepsUsersAndEventsByCode) {
    R3 m({.fixture = kV3});
    m.Fill();
    EXPECT_EQ(std::vector<std::string>({"General", "GlobalUserList", "Events", "DigitalInputs", "DigitalOutputs",
                                        "AnalogInputs", "Counters"}),
              m.Children(""));
    m.SaveXml();
    VOrvXmlNode* events = m.h.controller->XmlRoot().GetNode("configuration/Events");
    ASSERT_NE(nullptr, events);
    ASSERT_EQ(static_cast<size_t>(kR3EventRecords), events->ChildCount());
    EXPECT_EQ("0", events->Child(0)->GetAttributeStr("id"));
    EXPECT_EQ("130", events->Child(48)->GetAttributeStr("id"));
    EXPECT_EQ("UserList", events->Child(48)->Child(0)->Name());
    // Input children without the X state.
    const std::vector<std::string> input = m.Children("DigitalInputs/DigitalInput");
    EXPECT_EQ(input.end(), std::find(input.begin(), input.end(), "StateX"));

    // Users and selections travel through the file.
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(m.Module().GlobalUsers()->AddNewUser());
    ASSERT_TRUE(m.Module().EventUsers(kR3PowerUpCode)->AddUser(1));
    const Bytes laid = m.Laid();
    const std::string xml = m.SaveXml();
    R3 b({.fixture = kV3});
    b.Fill();
    ASSERT_TRUE(b.LoadXml(xml));
    EXPECT_EQ(std::vector<std::uint8_t>({1}), b.Module().EventUsers(kR3PowerUpCode)->Entries());
    EXPECT_EQ(laid, b.Laid());
}

// Every output has its own pulse length in 3.x: 2.5 s of output 3 is 25 at
// address 185; the power-save bit of the outputs is shown, not changed.
TEST(R3Options, PulseLengthsAndThePowerSaveBitsOfV3) {
    R3 m({.fixture = kV3});
    m.L().Option(183)->LoadValue(25);
    m.Commit();
    const std::string shown = m.W("EditDoutImpLen0").text;
    EXPECT_NE(std::string::npos, shown.find('5')) << shown;
    m.Type("EditDoutImpLen2", shown);
    EXPECT_EQ(25, m.Byte(185));
    EXPECT_EQ(25, m.Laid()[185]);
    EXPECT_EQ(0u, m.widgets.count("EditPulseTime"));

    EXPECT_FALSE(m.W("CheckPSOutOff").enabled);
    EXPECT_TRUE(m.W("CheckPowerSave").enabled);
    m.L().Option(r3OptionsB)->LoadValue(0x08);
    m.Commit();
    const std::string xml = m.SaveXml();
    EXPECT_EQ("True", m.Element("General/OutsOffOnPowerSave"));
    R3 b({.fixture = kV3});
    ASSERT_TRUE(b.LoadXml(xml));
    EXPECT_EQ(0x08, b.Laid()[129]);
    // Bits 0, 2, 4, 5 and 6 of byte B are written as 0.
    R3 c({.fixture = kV3});
    Bytes image = b.Laid();
    image[129] = 0xFF;
    ASSERT_TRUE(c.Read(image));
    EXPECT_EQ(0x8A, c.Laid()[129]);
}

// A length-prefixed text holds at most 255 bytes: a longer one from a file
// is refused.
TEST(R3Options, ATextTooLongForItsLengthByteIsRefused) {
    R3 a({.fixture = kV3});
    a.Fill();
    const std::string good = a.SaveXml();
    const std::string open = "<MsgOnPowerUp>";
    const size_t from = good.find(open);
    ASSERT_NE(std::string::npos, from);
    const size_t to = good.find('<', from + open.size());
    const std::string bad = good.substr(0, from + open.size()) + std::string(300, 'x') + good.substr(to);
    R3 b({.fixture = kV3});
    b.Fill();
    const Bytes before = b.Laid();
    b.LoadXml(bad);
    EXPECT_NE(300u, b.L().Text(r3v3Inits, r3MsgPowerUp)->GetBytes().size());
    EXPECT_EQ(before, b.Laid());
}

// ---------------------------------------------------------------- 1.x and 2.x rules

TEST(R3Options, RulesBetweenTheSettingsOfV1) {
    R3 m;
    // A new configuration's validity period shows 3 days.
    EXPECT_EQ(169, m.Byte(r3ValidityPeriod));
    EXPECT_EQ("3", m.W("EditVP").text);
    // Emptying T3 takes its command and event bits with it.
    m.Type("EditPhoneNumber2", "+420602111222");
    m.Click("CheckAcceptSMSfrom2", 1);
    m.Click("CheckEventsTo2", 1);
    EXPECT_EQ(0x04, m.Byte(r3AcceptCommands));
    EXPECT_EQ(0x04, m.Byte(r3SendEvents));
    m.Type("EditPhoneNumber2", "");
    EXPECT_EQ(0, m.Byte(r3AcceptCommands));
    EXPECT_EQ(0, m.Byte(r3SendEvents));
    // No output name begins another.
    m.Type("EditDoutName0", "PUMP");
    m.Type("EditDoutName1", "PUMPA");
    const std::string a = m.L().Text(r3DoutNames, 0)->GetBytes(), b = m.L().Text(r3DoutNames, 1)->GetBytes();
    EXPECT_NE(0u, b.find(a));
    EXPECT_NE(0u, a.find(b));
    // Output 1's pulse length in the sheet's single edit; no row has one.
    m.L().Option(183)->LoadValue(25);
    m.Commit();
    EXPECT_FALSE(m.W("EditPulseTime").text.empty());
    EXPECT_EQ(0u, m.widgets.count("EditDoutImpLen0"));
}

// Bytes without a control or element are written back as read: the bits of
// inputs 9-16, the pulse lengths of outputs 2-4; the X state has no edit but
// an element.
TEST(R3Options, BytesWithoutAControlAreKeptAsRead) {
    R3 a;
    a.Fill();
    Bytes image = a.Laid();
    for (const int at : {134, 136, 138, 140}) image[static_cast<size_t>(at)] = 0x5A;
    image[184] = 7;
    image[186] = 9;
    R3 b;
    ASSERT_TRUE(b.Read(image));
    EXPECT_EQ(image, b.Laid());
    EXPECT_EQ('x', b.Element("DigitalInputs/DigitalInput/StateX").front());
    for (const auto& [name, widget] : b.widgets) EXPECT_EQ(std::string::npos, name.find("StateX")) << name;
}

TEST(R3Options, TheFileOfV1AndTheWordInputsOfV2) {
    R3 v1;
    EXPECT_EQ(std::vector<std::string>({"General", "DigitalInputs", "DigitalOutputs", "AnalogInputs", "Counters",
                                        "PhoneNumbers"}),
              v1.Children(""));
    EXPECT_EQ(std::vector<std::string>({"SendNotAuthToT0", "SendStateToT0", "SendSwitchReport", "SendPowerReport",
                                        "PowerSaveMode", "SuppresLeadingZeros", "AuthenticationByPIN",
                                        "ValidityPeriod", "InitStrings", "AllPhonesInternational"}),
              v1.Children("General"));
    EXPECT_EQ(std::vector<std::string>({"Name", "StateL", "StateH", "StateX", "TextOnTransitionLH",
                                        "TextOnTransitionHL", "InStateMessage", "SendOnTransitionLH",
                                        "SendOnTransitionHL", "Negate"}),
              v1.Children("DigitalInputs/DigitalInput"));
    EXPECT_EQ("T1", v1.Children("PhoneNumbers").empty()
                        ? ""
                        : v1.h.controller->XmlRoot().GetNode("configuration/PhoneNumbers")->Child(0)->GetAttributeStr(
                              "name"));
    const std::vector<std::string> bytes = v1.Children("AnalogInputs/AnalogInput");
    EXPECT_NE(bytes.end(), std::find(bytes.begin(), bytes.end(), "InStateMessage"));
    R3 v2({.fixture = &test::R3FixtureV2()});
    const std::vector<std::string> words = v2.Children("AnalogInputs/AnalogInput");
    EXPECT_NE(words.end(), std::find(words.begin(), words.end(), "ValueInState"));
    EXPECT_NE(words.end(), std::find(words.begin(), words.end(), "MentionInState"));
    EXPECT_EQ(words.end(), std::find(words.begin(), words.end(), "InStateMessage"));
}

// The version-1 maps: all eight outputs bound, no check, element or setting
// for bits 1 and 5 of byte A, which are written back as read; no invert
// check in the rows or the details window, the invert flags kept in the
// file (qva37_maps_test); the details buttons enabled.
TEST(R3Options, TheVersion1MapsKeepTheBitsTheyDoNotKnow) {
    R3 a({.qva37 = true});
    for (const char* name : {"CheckNotAuth2", "CheckOffOnLowBat", "CheckAinCpl0"}) {
        EXPECT_EQ(0u, a.widgets.count(name)) << name;
    }
    EXPECT_EQ(1u, a.widgets.count("EditDoutName7"));
    EXPECT_TRUE(a.W("ButtonAinDetail0").enabled);
    const std::vector<std::string> general = a.Children("General");
    for (const char* name : {"SendNotAuthToT0", "PowerSaveMode"}) {
        EXPECT_EQ(general.end(), std::find(general.begin(), general.end(), name)) << name;
    }
    EXPECT_EQ("False", a.Element("AnalogInputs/AnalogInput/Negate"));
    a.Fill();
    Bytes image = a.Laid();
    image[128] = 0x22;
    image[182] = 0xA5;
    R3 b({.qva37 = true});
    ASSERT_TRUE(b.Read(image));
    EXPECT_EQ(image, b.Laid());
    EXPECT_TRUE(b.Module().AnaInputB(0)->GetHideSwap());
}

// ---------------------------------------------------------------- levels

// The level rules hold for whatever levels a file gives, zero levels
// included: input 2's four levels from a file, and the bytes written for
// them. 1.x bytes: level 1 at 151, level 2 at 159, hysteresis 1 at 167,
// hysteresis 2 at 175 (level 2 at least 1, level 1 at most 254). 2.x words,
// low byte first: 152, 168, 184, 200, the input's raw range 0 to 1000 from
// the range file (level 2 at least 1).
TEST(R3Levels, LevelsFromAFileKeepTheLimitsOfTheRules) {
    ScopedFormatSettings keep;
    FormatSettings().DecimalSeparator = ',';
    const std::string wordRanges = "[Analog Inputs]\n1=\" V\", 1, 0, 100, 0, 1000\n";
    const struct {
        const char* name;
        bool words;
        std::array<const char*, 4> levels;  // Level1, Hyst1, Level2, Hyst2
        std::vector<std::pair<int, Bytes>> written;
    } cases[] = {
        {"1.x, all at 0", false, {"0,0 V", "0,0 V", "0,0 V", "0,0 V"},
         {{151, {0x00}}, {159, {0x01}}, {167, {0x00}}, {175, {0x00}}}},
        {"1.x, levels at full scale", false, {"10,0 V", "0,0 V", "10,0 V", "0,0 V"},
         {{151, {0xFE}}, {159, {0xFF}}, {167, {0x00}}, {175, {0x00}}}},
        {"2.x over raw 0 to 1000, all at 0", true, {"0,0 V", "0,0 V", "0,0 V", "0,0 V"},
         {{152, {0x00, 0x00}}, {168, {0x01, 0x00}}, {184, {0x00, 0x00}}, {200, {0x00, 0x00}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        R3 m(c.words ? R3Options{.fixture = &test::R3FixtureV2(), .programRanges = wordRanges} : R3Options{});
        const std::string configuration = std::string("    <AnalogInputs>\n      <AnalogInput name=\"2\">\n") +
                                          "        <Level1>" + c.levels[0] + "</Level1>\n" +
                                          "        <Hyst1>" + c.levels[1] + "</Hyst1>\n" +
                                          "        <Level2>" + c.levels[2] + "</Level2>\n" +
                                          "        <Hyst2>" + c.levels[3] + "</Hyst2>\n" +
                                          "      </AnalogInput>\n    </AnalogInputs>\n";
        ASSERT_TRUE(m.LoadXml(test::R3GoldenFile("19-D3-82", "RADOZ3", c.words ? "2.0" : "1.7", configuration)));
        const Bytes laid = m.Laid();
        for (const auto& [address, bytes] : c.written) {
            EXPECT_EQ(bytes, Slice(laid, static_cast<size_t>(address), bytes.size())) << "at " << address;
        }
    }
}

// ---------------------------------------------------------------- range files

TEST(R3Ranges, TheRangeFileIsLookedForInTheProgramsFolderOnly) {
    ScopedFormatSettings keep;
    FormatSettings().DecimalSeparator = ',';
    const std::string file = "[Analog Inputs]\n7=\" A\", 2, -500, 500\n";
    const struct {
        const char* name;
        R3Options options;
        const char* low;
        const char* high;
    } cases[] = {
        {"no file", {}, "0,0 V", "27,5 V"},
        {"in the program's folder", {.programRanges = file}, "-5,00 A", "5,00 A"},
        {"in the working folder", {.currentRanges = file}, "0,0 V", "27,5 V"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        R3 m(c.options);
        m.L().Option(R3Address(TR3Variant::Bytes, TR3Array::Level2) + 7)->LoadValue(255);
        m.Commit();
        EXPECT_EQ(c.low, m.W("EditAinLMLevel7").text);
        EXPECT_EQ(c.high, m.W("EditAinMHLevel7").text);
    }
}

// Unplugging lets every record go; plugging 3.x after 1.x builds users.
TEST(R3Module, UnplugForgetsEveryRecord) {
    R3 m;
    ASSERT_NE(nullptr, m.Module().DigInputRecord(0));
    EXPECT_EQ(nullptr, m.Module().GlobalUsers());
    m.module->Unplug();
    EXPECT_EQ(nullptr, m.Module().DigInputRecord(0));
    EXPECT_EQ(nullptr, m.Module().AnaInputB(0));
    EXPECT_EQ(0, m.Module().DOutCount() + m.Module().CounterCount() + m.Module().PhoneCount());
    ASSERT_GE(m.module->construct(kR3Id, 3, 0, true), kScoreSupported);
    EXPECT_NE(nullptr, m.Module().GlobalUsers());
    EXPECT_TRUE(m.Module().IsV3());
    EXPECT_EQ(test::R3EmptyV3(), m.Laid());
}

}  // namespace
}  // namespace qv
