/*
 * Tests the QV4 device module inside a full controller. This covers its version scoring, plugging
 * and unplugging, the rules on texts and phone numbers, saving and loading XML files, binding
 * frame controls by name, and the printed report. The Qv4 harness enables the module and then
 * builds the controller; Plug must succeed before the layout (L) or the bindings (B) are used.
 * Values are loaded straight into layout settings, RequestCommit applies the module's constraints,
 * and Layout() returns the bytes that would be written. Round-trip tests compare those bytes
 * across fresh controllers, and some tests check saved files with external xmllint and xmlstarlet.
 */
#include "devices/basic/qv4_module.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/file_commands.h"
#include "app/module_table.h"
#include "core/xml_tree.h"
#include "devices/basic/basic_devices.h"
#include "platform/wall_clock.h"
#include "settings/byte_strings.h"
#include "settings/config_image.h"
#include "settings/edit_bindings.h"
#include "settings/values.h"
#include "tests/app/controller_harness.h"
#include "tests/app/rig_module.h"
#include "tests/core/language_test_util.h"
#include "tests/settings/fake_controls.h"
#include "tests/test_util.h"

namespace qv {
namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::uint32_t kId = 0x03D302;

// Drops the trailing newlines and spaces that the tools print after a value, so results compare as
// plain strings.
std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

// Wraps the path in single quotes so that a space in the temporary directory stays one shell
// argument.
std::string Quote(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

// A controller with the 03-D3-02 module enabled and the prefix +420.
struct Qv4 : test::ControllerHarness {
    Qv4() {
        RegisterBasicDevices(modules);
        store.Enable("03__D3__02");
        store.appInfo.WriteString("Options\\Project", "InternationalPrefix", "+420");
        Make();
        commands = std::make_unique<TConfigFileCommands>(*controller, opener);
        const auto& maps = controller->Maps();
        // module stays null if the controller built no memory map or if the first map is not a
        // VDeviceModule. Plug then fails instead of dereferencing it.
        module = maps.empty() ? nullptr : dynamic_cast<VDeviceModule*>(maps[0].get());
    }
    // PlugMemoryMap returns false on success, so a plug counts only when it returns false and a
    // layout exists afterwards.
    bool Plug() { return module && !controller->PlugMemoryMap(kId, 1, 5, false) && module->Layout(); }
    Bytes Layout() {
        // The commit runs before the layout is built so that the constraints have settled the
        // values being laid out.
        controller->Settings()->RequestCommit();
        EXPECT_TRUE(controller->Image().BuildLayout(true, false));
        return test::ShowingBytesOf(controller->Image());
    }
    const TPointerTableLayout& L() const { return *module->Layout(); }
    const TNamedBindings& B() const { return *module->Bindings(); }
    // The binding of a control.
    template <class T>
    T* Bound(const std::string& control) const {
        // Get yields null when no binding of that name has type T; the test fails here with the
        // control's name, and the caller gets the null back.
        T* binding = B().Get<T>(control);
        EXPECT_NE(nullptr, binding) << control;
        return binding;
    }
    // A number as typed into its edit.
    void Type(int row, const std::string& text) {
        bool error = false;
        L().Text(qv4TelNumbers, row)->LoadBytes(
            Bound<VSVBA2TEdit>("EditPhoneNumber" + std::to_string(row))->TextToBytes(text, error));
        EXPECT_FALSE(error) << text;
    }
    // Values in every part of the configuration.
    void Fill(const std::string& stationName) {
        L().Text(qv4Inits, qv4StationName)->LoadBytes(stationName);
        L().Text(qv4Inits, qv4Pin)->LoadBytes("1234");
        L().Text(qv4Inits, qv4Sca)->LoadBytes("+420602909909");
        L().Text(qv4Inits, qv4TextNotAuthorized)->LoadBytes("kdo?");
        for (int r = 0; r < kQV4Rows; ++r) {
            const std::string n = std::to_string(r + 1);
            for (int g = qv4DinNames; g <= qv4MessInHL; ++g) {
                if (g != qv4OutImp) L().Text(g, r)->LoadBytes("t" + std::to_string(g) + "x" + n);
            }
        }
        Type(0, "+420602123456");
        Type(5, "+421905000111");
        for (TQV4Option o : {qv4FlagsA, qv4AcceptCommands, qv4SendEvents, qv4DinInState, qv4DoutInState, qv4DinLH,
                             qv4DinHL, qv4DoutNegate, qv4DinNegate}) {
            // Each option gets 0xA1 plus its enum value, so the options differ from one another
            // and from their defaults.
            L().Option(o)->LoadValue(static_cast<std::uint8_t>(0xA1 + o));
        }
        L().Option(qv4ValidityPeriod)->LoadValue(0xAD);
        controller->Settings()->RequestCommit();
    }

    test::NoUrlOpener opener;
    std::unique_ptr<TConfigFileCommands> commands;
    VDeviceModule* module = nullptr;
};

// In this table, versions 1.5 to 1.255 of the id score 3000000 and build a layout. Versions below
// 1.5 score lower and build none, version 2.0 builds with its own score, and other ids score 0.
// The id with 0x01 in its top byte is treated like the plain id.
TEST(Qv4Module, ScoresAtTheEdgesOfTheTable) {
    Qv4 m;
    ASSERT_NE(nullptr, m.module);
    const struct {
        std::uint32_t id;
        int major, minor, score;
        bool builds;
    } cases[] = {
        {kId, 1, 5, 3000000, true},    {kId, 1, 9, 3000000, true},     {kId, 1, 255, 3000000, true},
        {kId, 1, 4, 998995, false},    {kId, 0, 9, 998995, false},     {kId, 2, 0, 1001005, true},
        {0x0103D302, 1, 5, 3000000, true}, {0x03D303, 1, 5, 0, false}, {0x01DA02, 2, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " " + std::to_string(c.major) + "." + std::to_string(c.minor));
        // Construct with false only scores the device and must leave no layout behind. The same
        // call with true then builds the layout when the case allows it.
        EXPECT_EQ(c.score, m.module->construct(c.id, c.major, c.minor, false));
        EXPECT_EQ(nullptr, m.module->Layout());
        EXPECT_EQ(c.score, m.module->construct(c.id, c.major, c.minor, true));
        EXPECT_EQ(c.builds, m.module->Layout() != nullptr);
        m.module->Unplug();
    }
    EXPECT_EQ(kId, m.module->DeviceId(0));
    EXPECT_EQ(kNoDevice, m.module->DeviceId(1));
    EXPECT_EQ(0x0105, m.module->VersionCode(kId, 0));
    EXPECT_EQ(-1, m.module->VersionCode(kId, 1));
    EXPECT_EQ(-1, m.module->VersionCode(0x01DA02, 0));
    bool known = false;
    std::string name;
    m.module->DeviceName(kId, 0x0105, known, name);
    EXPECT_TRUE(known);
    EXPECT_EQ("QV4", name);
    m.module->DeviceName(0x03D303, 0x0105, known, name);
    EXPECT_FALSE(known);
    EXPECT_EQ("", name);
}

TEST(Qv4Module, PlugLaysOutTheEmptyConfigurationAndUnplugForgetsIt) {
    Qv4 m;
    // Two rounds prove that a plug after Unplug lays out the same empty configuration again.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(3000000, m.module->construct(kId, 1, 5, true));
        ASSERT_NE(nullptr, m.module->Bindings());
        const Bytes laid = m.Layout();
        ASSERT_EQ(141u, laid.size());
        EXPECT_EQ(0xA9, laid[33]);
        EXPECT_EQ(0xFF, laid[139]);
        EXPECT_EQ(0xFF, laid[140]);
        VOrvXmlNode* configuration = m.controller->XmlRoot().GetNode("configuration");
        ASSERT_NE(nullptr, configuration);
        std::vector<std::string> sections;
        for (size_t i = 0; i < configuration->ChildCount(); ++i) {
            sections.push_back(configuration->Child(static_cast<ptrdiff_t>(i))->Name());
        }
        EXPECT_EQ((std::vector<std::string>{"General", "DigitalInputs", "DigitalOutputs", "Phones"}), sections);
        m.L().Text(qv4Inits, qv4StationName)->LoadBytes("a.b<c>d\"e'");
        // ConfigName removes dots, angle brackets and both kinds of quote from the station name,
        // so "a.b<c>d\"e'" gives "abcde".
        EXPECT_EQ("abcde", m.module->ConfigName());
        m.module->Unplug();
        EXPECT_EQ(nullptr, m.module->Layout());
        EXPECT_EQ(nullptr, m.module->Bindings());
        EXPECT_EQ(nullptr, m.module->GetReport());
        EXPECT_EQ(0u, m.controller->EepSettings().Count());
    }
}

// The rules on texts hold through the module's constraints; the setting
// that was not just edited gives way.
TEST(Qv4Module, TextRulesHold) {
    Qv4 m;
    ASSERT_TRUE(m.Plug());
    const auto t = [&m](int group, int row) { return m.L().Text(group, row); };
    const struct {
        const char* name;
        VSettingVarByteArray* other;
        const char* otherText;
        VSettingVarByteArray* edited;
        const char* typed;
        const char* expected;
    } cases[] = {
        {"PIN keeps digits", nullptr, "", m.L().Text(qv4Inits, qv4Pin), "12a 34", "1234"},
        {"reserved words in an input name", nullptr, "", t(qv4DinNames, 1), "dvereSTAVzpet", "dvere"},
        {"spaces in an output name", nullptr, "", t(qv4DOutNames, 4), "jedna dva", "jednadva"},
        {"spaces in a state name", nullptr, "", t(qv4OutStateL, 4), "za pnuto", "zapnuto"},
        {"station name folds", nullptr, "", m.L().Text(qv4Inits, qv4StationName), "Zp\xECtn\xE1", "Zpetna"},
        {"output names", t(qv4DOutNames, 0), "ven", t(qv4DOutNames, 1), "ventil", "ventil"},
        {"state names", t(qv4OutStateL, 2), "on", t(qv4OutStateH, 2), "on", "on"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.other) {
            c.other->LoadBytes(c.otherText);
            m.controller->Settings()->RequestCommit();
        }
        c.edited->LoadBytes(c.typed);
        m.controller->Settings()->RequestCommit();
        EXPECT_EQ(c.expected, c.edited->GetBytes());
        if (c.other) {
            const std::string a = c.other->GetBytes(), b = c.edited->GetBytes();
            // rfind(x, 0) is 0 only when the string begins with x, so these two checks require
            // that neither name is a prefix of the other.
            EXPECT_NE(0u, b.rfind(a, 0)) << a << " begins " << b;
            EXPECT_NE(0u, a.rfind(b, 0)) << b << " begins " << a;
        }
    }
}

// A phone without a number neither accepts commands nor hears of events.
TEST(Qv4Module, RowBitsOfAnEmptyNumberFallBackTo0) {
    Qv4 m;
    ASSERT_TRUE(m.Plug());
    // Only row 3 has a number. Loading 0xFF into either row byte must therefore leave only bit 3,
    // which is 0x08.
    m.Type(3, "+420602123456");
    for (TQV4Option byte : {qv4AcceptCommands, qv4SendEvents}) {
        m.L().Option(byte)->LoadValue(0xFF);
        m.controller->Settings()->RequestCommit();
        EXPECT_EQ(0x08, m.L().Option(byte)->GetValue()) << byte;
    }
}

// A 9-digit national number becomes international at the basic level or
// with the bit set; shorter ones stay as typed. The digits are stored as
// semi-octets in hexadecimal, "12345" as 21 43 F5.
TEST(Qv4Module, NationalNumbersBecomeInternational) {
    // The first byte is the digit count: 09 for "602123456", 05 for "12345" and 0C, which is 12,
    // for "420602123456". The digits follow in swapped pairs, with F filling an odd count.
    const std::string national = std::string("098106123254F6") + '\0';
    const std::string international = std::string("0C91246020214365") + '\0';
    const struct {
        int level;
        bool bit;
        const char* typed;
        std::string expected;
    } cases[] = {
        {0, false, "602123456", international}, {2, true, "602123456", international},
        {2, false, "602123456", national},      {0, false, "6021234", std::string("0781061232F4") + '\0'},
        {2, true, "+420602123456", international}, {2, false, "12345", std::string("05812143F5") + '\0'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + " " + c.typed);
        Qv4 m;
        // The user level is set before Plug, which suggests it is read when the module builds its
        // bindings.
        m.app.userLevel = c.level;
        ASSERT_TRUE(m.Plug());
        // The international check is reached through its binding's owner setting, so it can be set
        // at every user level.
        static_cast<VSettingBit*>(m.B().Find("CheckAlwaysInterNumber")->GetOwner())->LoadValue(c.bit ? 1 : 0);
        m.Type(6, c.typed);
        m.controller->Settings()->RequestCommit();
        EXPECT_EQ(c.expected, m.L().Text(qv4TelNumbers, 6)->GetBytes());
    }
}

// The saved file passes the XML tools, holds the elements in their order,
// and loads into a fresh controller that lays out the same bytes.
TEST(Qv4Module, SavedFileReadsBackToTheSameBytes) {
    Qv4 m;
    ASSERT_TRUE(m.Plug());
    m.Fill("Kotelna <b>");
    const Bytes before = m.Layout();
    const auto file = m.dir / "qv4.xml";
    ASSERT_TRUE(m.commands->SaveFile(file));

    int status = -1;
    // xmllint prints nothing and exits with 0 only when the saved file is well-formed XML.
    test::RunTool("xmllint --noout " + Quote(file) + " 2>&1", &status);
    EXPECT_EQ(0, status);
    auto sel = [&file](const std::string& path) {
        return Trimmed(test::RunTool("xmlstarlet sel -T -t -v '" + path + "' " + Quote(file)));
    };
    EXPECT_EQ("03-D3-02", sel("/EEPROMmap/information/Device"));
    EXPECT_EQ("QV4", sel("/EEPROMmap/information/DeviceName"));
    EXPECT_EQ("T1", sel("/EEPROMmap/configuration/Phones/Phone[1]/@name"));
    EXPECT_EQ("+420602123456", sel("/EEPROMmap/configuration/Phones/Phone[@name=\"T1\"]/Phone"));
    EXPECT_EQ("Kotelna <b>", sel("/EEPROMmap/configuration/General/InitStrings/StationName"));
    EXPECT_EQ("8", sel("count(/EEPROMmap/configuration/DigitalOutputs/DigitalOutput)"));
    // These elements must not be written at all for this device.
    EXPECT_EQ("0", sel("count(//PulseLength | //Prefix | //SMSSendAttempts)"));

    std::vector<std::string> elements;
    std::istringstream listed(test::RunTool("xmlstarlet el " + Quote(file)));
    for (std::string line; std::getline(listed, line);) {
        // "xmlstarlet el" prints one path per element, in document order and with repeats. Cutting
        // the 24 characters of "EEPROMmap/configuration/" leaves paths relative to the
        // configuration.
        if (line.rfind("EEPROMmap/configuration/", 0) == 0) elements.push_back(line.substr(24));
    }
    std::vector<std::string> expected = {"General"};
    for (const char* g : {"SendNotAuthToT0", "SendStateToT0", "AuthenticationByPIN", "ValidityPeriod", "InitStrings"}) {
        expected.push_back(std::string("General/") + g);
    }
    for (const char* s : {"StationName", "PIN", "SCA", "SendNotAuthorized", "TextNotAuthorized"}) {
        expected.push_back(std::string("General/InitStrings/") + s);
    }
    expected.push_back("General/AllPhonesInternational");
    // Pushes the list element, then the row element and its fields 8 times, once per row, in the
    // order the listing repeats them.
    auto rows = [&expected](const std::string& list, const std::string& row, std::vector<const char*> fields) {
        expected.push_back(list);
        for (int i = 0; i < 8; ++i) {
            expected.push_back(list + "/" + row);
            for (const char* f : fields) expected.push_back(list + "/" + row + "/" + f);
        }
    };
    rows("DigitalInputs", "DigitalInput",
         {"Name", "StateL", "StateH", "SendOnTransitionLH", "TextOnTransitionLH", "SendOnTransitionHL",
          "TextOnTransitionHL", "Negate", "InStateMessage"});
    rows("DigitalOutputs", "DigitalOutput", {"Name", "StateL", "StateH", "Negate", "InStateMessage"});
    rows("Phones", "Phone", {"Phone", "AcceptSMSFrom", "SendEventsTo"});
    EXPECT_EQ(expected, elements);

    Qv4 fresh;
    // The fresh controller is not plugged, so loading the file must choose and plug the module by
    // itself before the layout can exist.
    ASSERT_TRUE(fresh.commands->LoadFile(file, true));
    ASSERT_NE(nullptr, fresh.module->Layout());
    EXPECT_EQ("Kotelna <b>", fresh.L().Text(qv4Inits, qv4StationName)->GetBytes());
    EXPECT_EQ(before, fresh.Layout());
}

// Texts from a file of unknown origin: markup stays text, a text with a 0
// byte is refused, a text too long for the memory is never laid out.
TEST(Qv4Module, HostileFileIsRefusedOrHarmless) {
    Qv4 m;
    ASSERT_TRUE(m.Plug());
    m.Fill("stanice");
    const auto file = m.dir / "qv4.xml";
    ASSERT_TRUE(m.commands->SaveFile(file));
    std::string xml;
    {
        std::ifstream in(file);
        xml.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Returns a copy of the saved XML with the first match replaced. A missing match fails the
    // test and returns the XML unchanged.
    auto replaced = [&xml](const std::string& from, const std::string& to) {
        std::string out = xml;
        const size_t at = out.find(from);
        EXPECT_NE(std::string::npos, at) << from;
        if (at != std::string::npos) out.replace(at, from.size(), to);
        return out;
    };
    const struct {
        const char* name;
        std::string xml;
        bool laysOut;
        std::string stationName;
        std::string notAuthorized;
    } cases[] = {
        {"markup", replaced("<StationName>stanice</StationName>",
                            "<StationName>&lt;script&gt;x&lt;/script&gt;</StationName>"),
         true, "<script>x</script>", "kdo?"},
        {"0 byte", replaced("<TextNotAuthorized>kdo?</TextNotAuthorized>", "<TextNotAuthorized>a&#0;b</TextNotAuthorized>"),
         true, "stanice", ""},
        {"10 kB", replaced("<StationName>stanice</StationName>",
                           "<StationName>" + std::string(10240, 'x') + "</StationName>"),
         false, std::string(10240, 'x'), "kdo?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Qv4 fresh;
        std::istringstream in(c.xml);
        ASSERT_TRUE(fresh.controller->LoadXml(in));
        EXPECT_EQ(c.stationName, fresh.L().Text(qv4Inits, qv4StationName)->GetBytes());
        EXPECT_EQ(c.notAuthorized, fresh.L().Text(qv4Inits, qv4TextNotAuthorized)->GetBytes());
        fresh.controller->Settings()->RequestCommit();
        VConfigByteArray& image = fresh.controller->Image();
        ASSERT_EQ(c.laysOut, image.BuildLayout(false, false));
        if (!c.laysOut) continue;
        // What would be written reads back to the same values.
        const Bytes laid = test::ShowingBytesOf(image);
        Qv4 reader;
        ASSERT_TRUE(reader.Plug());
        VConfigByteArray& back = reader.controller->Image();
        // The laid bytes are fed in as confirmed mirror bytes, as a read from a device would
        // deliver them. mirror2Showing then turns them into setting values.
        back.ClearMirrorStates();
        for (size_t i = 0; i < laid.size(); ++i) back.SetMirrorByte(static_cast<int>(i), laid[i], mrkConfirmed);
        ASSERT_TRUE(back.mirror2Showing());
        reader.controller->Settings()->RequestCommit();
        EXPECT_EQ(c.stationName, reader.L().Text(qv4Inits, qv4StationName)->GetBytes());
        EXPECT_EQ(fresh.L().Text(qv4Inits, qv4TextNotAuthorized)->GetBytes(), reader.L().Text(qv4Inits, qv4TextNotAuthorized)->GetBytes());
        EXPECT_EQ("1234", reader.L().Text(qv4Inits, qv4Pin)->GetBytes());
        // Laying out what was read gives back the same bytes, so the hostile values survive a full
        // write and read without changing the image.
        EXPECT_EQ(laid, reader.Layout());
    }
}

// The frame binds its controls to the module's bindings by their names: the
// group check is tri-state on its byte, the limits of the PIN and the
// service centre hold, and the user level shows the international check.
TEST(Qv4Module, FrameControlsBindToTheNamedBindings) {
    using test::Fake;
    using test::FakeCheck;
    using test::FakeCombo;
    using test::FakeText;
    Qv4 m;
    ASSERT_TRUE(m.Plug());
    auto all = test::NewWidget(), pin = test::NewWidget(), sca = test::NewWidget(), inter = test::NewWidget();
    auto number = test::NewWidget(), accept = test::NewWidget();
    // Controls are bound by name only; Bound fails the test if a name or type does not match what
    // the module registered.
    m.Bound<TGroupCheckBinding>("CheckTelAcceptSMSAll")->BindControl(Fake<FakeCheck>(all));
    m.Bound<TLimitedEdit>("EditPIN")->BindControl(Fake<FakeText>(pin));
    sca->editable = true;
    m.Bound<TScaComboBinding>("ComboSCA")->BindControl(Fake<FakeCombo>(sca));
    m.Bound<VSettingBit2Check>("CheckAlwaysInterNumber")->BindControl(Fake<FakeCheck>(inter));
    m.Bound<VSVBA2TEdit>("EditPhoneNumber2")->BindControl(Fake<FakeText>(number));
    m.Bound<VSettingBit2Check>("CheckAcceptSMSfrom2")->BindControl(Fake<FakeCheck>(accept));
    EXPECT_EQ(8, pin->maxLength);
    // The limits from the bindings reach the controls: 8 characters for the PIN and 57 for the
    // editable service-centre combo.
    EXPECT_EQ(57, sca->maxLength);
    // Phones count from T1, inputs and outputs from 0.
    EXPECT_EQ("P\xF8ij\xEDmat SMS z T3", accept->hint);
    auto mention = test::NewWidget(), negate = test::NewWidget();
    m.Bound<VSettingBit2Check>("CheckDigInMent2")->BindControl(Fake<FakeCheck>(mention));
    m.Bound<VSettingBit2Check>("CheckDigOutCpl5")->BindControl(Fake<FakeCheck>(negate));
    EXPECT_EQ("Uv\xE1" "d\xECt dig. vstup 2", mention->hint);
    EXPECT_EQ("Negovat dig. v\xFDstup 5", negate->hint);

    m.L().Text(qv4Inits, qv4Sca)->LoadBytes("+420602909909");
    m.controller->Settings()->RequestCommit();
    // A value committed in the setting shows in the bound combo without any user action.
    EXPECT_EQ("+420602909909", sca->text);

    // Typing and leaving the edit stores the number, made international through the "+420" prefix,
    // in row 2.
    number->Type("+420602123456");
    number->Leave();
    EXPECT_EQ(std::string("0C91246020214365") + '\0', m.L().Text(qv4TelNumbers, 2)->GetBytes());
    // Checking the group check sets the accept bit only for row 2, the one phone with a number,
    // giving 0x04. The group check then shows Grayed because not every row has the bit.
    all->Click(ICheckControl::Checked);
    all->Leave();
    // Only the phone with a number takes the bit.
    EXPECT_EQ(0x04, m.L().Option(qv4AcceptCommands)->GetValue());
    EXPECT_EQ(ICheckControl::Grayed, all->state);
    EXPECT_EQ(ICheckControl::Checked, accept->state);

    // The level goes back to 0 between the non-zero levels, which checks that UpdateView hides the
    // check again and does not only show it.
    for (int level : {0, 1, 0, 2}) {
        m.app.userLevel = level;
        m.module->UpdateView();
        EXPECT_EQ(level > 0, inter->visible) << level;
    }
}

// The report reads the file the module writes.
TEST(Qv4Module, ReportPrintsTheModulesOwnFile) {
    Qv4 m;
    ASSERT_TRUE(m.Plug());
    m.Fill("Kotelna <b>");
    ASSERT_TRUE(m.commands->SaveFile(m.dir / "qv4.xml"));
    // A fixed wall clock gives the report a fixed time for as long as clockGuard lives.
    FakeWallClock clock{1772870704};
    ScopedWallClock clockGuard{clock};
    test::LoadedLanguage language;
    language->SetLanguageByName("English");
    // The report works only from the controller's XML tree, the same tree that SaveFile wrote out.
    TCommunicatorReport report(*language, kQV4Report);
    std::vector<std::string> lines;
    ASSERT_TRUE(report.Generate(m.controller->XmlRoot(), lines));
    std::string page;
    for (const auto& l : lines) page += l + "\n";
    for (const std::string& row : std::vector<std::string>{
             "Station name:</td>\n      <td class=\"param_value\">Kotelna &lt;b&gt;</td>",
             "PIN:</td>\n      <td class=\"param_value\">********</td>",
             "(SCA):</td>\n      <td class=\"param_value\">+420602909909</td>",
             "SMS validity period:</td>\n      <td class=\"param_value\">" +
                 m.controller->XmlRoot().GetNode("configuration/General/ValidityPeriod")->GetText() + "</td>",
             "<td class=\"param_value\">kdo?</td>",
             "rowspan=\"2\">8</td>\n      <td>&nbsp;</td>\n      <td class=\"param_name\">Name:</td>\n"
             "      <td class=\"param_value\">t0x8</td>",
             "rowspan=\"2\">T6</td>\n      <td>&nbsp;</td>\n      <td class=\"param_name\">Number:</td>\n"
             "      <td class=\"param_value\">+421905000111</td>",
         }) {
        EXPECT_NE(std::string::npos, page.find(row)) << row;
    }
    // The real PIN must not appear anywhere on the page.
    EXPECT_EQ(std::string::npos, page.find(">1234<"));
    // Eight inputs, eight outputs, eight phones.
    size_t groups = 0;
    for (size_t at = page.find("class=\"param_group\""); at != std::string::npos;
         at = page.find("class=\"param_group\"", at + 1)) {
        ++groups;
    }
    // Each input, output and phone opens one param_group, so 8 of each gives 24.
    EXPECT_EQ(24u, groups);
}

}  // namespace
}  // namespace qv
