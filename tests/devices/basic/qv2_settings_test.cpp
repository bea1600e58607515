// The 01-DA-0x settings as the user and the configuration file see them:
// the module plugged into a controller on fakes, its controls fake widgets
// handed out by name, the file checked with xmllint and xmlstarlet.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/module_table.h"
#include "core/xml_tree.h"
#include "devices/basic/qv2_module.h"
#include "settings/byte_strings.h"
#include "settings/choice_bindings.h"
#include "settings/config_image.h"
#include "settings/string_bindings.h"
#include "tests/app/controller_harness.h"
#include "tests/settings/fake_controls.h"
#include "tests/test_util.h"

namespace qv {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::FakeWidget;

// The device that every Plugged controller creates a new configuration for, with version code
// 0x0200.
constexpr std::uint32_t k01DA02 = 0x01DA02;

// A frame of fake widgets, made on first request.
class FakeQV2Frame : public IDeviceFrame {
public:
    // The frame keeps a reference to the caller's map, so the map must outlive the frame and every
    // control it hands out.
    explicit FakeQV2Frame(std::map<std::string, std::shared_ptr<FakeWidget>>& widgets) : widgets_(widgets) {}
    TControlPtr<ICheckControl> Check(const std::string& name) override { return Make<test::FakeCheck>(name); }
    TControlPtr<ITextControl> Text(const std::string& name) override { return Make<test::FakeText>(name); }
    // Make has just created the entry, so at() finds it, and the combo is flagged as editable.
    TControlPtr<IComboControl> Combo(const std::string& name) override {
        auto combo = Make<test::FakeCombo>(name);
        widgets_.at(name)->editable = true;
        return combo;
    }
    // No module frame stands behind the fakes.
    IModuleFrame* Frame() override { return nullptr; }

private:
    template <typename T>
    TControlPtr<T> Make(const std::string& name) {
        // operator[] inserts an empty pointer for a new name; the widget is made only then, so
        // asking twice for a name shares one widget.
        auto& widget = widgets_[name];
        if (!widget) widget = std::make_shared<FakeWidget>();
        return TControlPtr<T>(new T(widget));
    }
    std::map<std::string, std::shared_ptr<FakeWidget>>& widgets_;
};

// A controller with the module enabled; with `framed` its controls are fake
// widgets.
struct Plugged {
    // The frame maker captures this and hands the frame the widgets map; when `framed` is false
    // the maker stays empty and no fake widgets are made.
    explicit Plugged(bool framed = true, int userLevel = 1) {
        VDeviceModule::TFrameMaker frame;
        if (framed) frame = [this] { return std::make_unique<FakeQV2Frame>(widgets); };
        RegisterDeviceModule(h.modules, kModule01DA0x, frame);
        h.store.Enable("01DA0_123_01");
        h.app.userLevel = userLevel;
        h.Make();
        // The international prefix is set before the configuration is created, and national
        // numbers are widened with it.
        h.controller->IntlPrefix().LoadBytes("+420");
        h.controller->CreateNewClick(k01DA02, 0x0200);
        // The cast gives null if the active module is not a VDeviceModule; the first test asserts
        // on this.
        module = dynamic_cast<VDeviceModule*>(h.controller->ActiveModule());
    }
    const TPointerTableLayout& L() const { return *module->Layout(); }
    // at() throws for a name that no control asked for.
    FakeWidget& W(const std::string& name) { return *widgets.at(name); }
    VSettingTop& Settings() { return *h.controller->Settings(); }
    // What the user does: types or clicks, leaves the control; a tick.
    void Type(const std::string& name, const std::string& text) {
        W(name).Type(text);
        W(name).Leave();
        Tick();
    }
    void Click(const std::string& name, int state) {
        W(name).Click(state);
        W(name).Leave();
        Tick();
    }
    void Tick() {
        // Marking dirty before Refresh makes the refresh run, as it would after a real edit.
        Settings().MarkDirty();
        Settings().Refresh();
    }
    Bytes Laid() {
        // The commit request and tick push pending control edits into the layout before the image
        // is built.
        Settings().RequestCommit();
        Tick();
        VConfigByteArray& image = h.controller->Image();
        EXPECT_TRUE(image.BuildLayout(true, false));
        Bytes out;
        // The image is copied byte by byte up to its configured length, so `out` holds exactly
        // what would be written.
        for (int i = 0; i < image.GetConfigLength(); ++i) out.push_back(image.GetShowingByte(i));
        return out;
    }
    std::filesystem::path Save(const std::string& name) {
        const auto file = h.dir / name;
        EXPECT_TRUE(h.controller->SaveXml(file));
        return file;
    }
    bool Load(const std::string& xml) {
        std::istringstream in(xml);
        // The tick after loading lets the controls follow the loaded values.
        const bool loaded = h.controller->LoadXml(in);
        Tick();
        return loaded;
    }

    // widgets is declared before h, so it is built before the controller and destroyed after it,
    // and it outlives the frame that refers to it.
    std::map<std::string, std::shared_ptr<FakeWidget>> widgets;
    test::ControllerHarness h;
    VDeviceModule* module = nullptr;
};

// The inverted semi-octet form of a dialling text, from its open form.
std::string Inverted(const std::string& openHex) {
    std::string out;
    for (size_t i = 0; i < openHex.size(); i += 2) {
        // Each pair of hex digits is parsed and bit-inverted: "0B" becomes 0xF4.
        out.push_back(static_cast<char>(~std::stoi(openHex.substr(i, 2), nullptr, 16)));
    }
    // The trailing 0 is the end byte that the layout stores after each number, so an empty input
    // gives a single 0 byte.
    return out + '\0';
}

// Fills every kind of value through the controls.
void Fill(Plugged& p) {
    p.Type("EditStationName", "Sklad 7");
    p.Type("EditPIN", "1234");
    p.Type("EditVP", "2");
    p.Click("CheckPINAuth", ICheckControl::Checked);
    p.Click("CheckStateToT0", ICheckControl::Checked);
    p.Type("EditOnMsg", "zapnuto");
    p.Click("CheckSendOnMsg", ICheckControl::Checked);
    p.Type("EditPhoneNumber0", "+420602123456");
    p.Click("CheckAcceptSMSfrom0", ICheckControl::Checked);
    p.Type("EditPhoneNumber5", "+46708251358");
    p.Click("CheckEventsTo5", ICheckControl::Checked);
    // The prefix is typed in Windows-1250 bytes; the XML test reads it back as "Zpětná" in UTF-8.
    p.Type("EditPhonePrefix5", "Zp\xECtn\xE1");
    p.Type("EditDinName3", "Dvere");
    p.Type("EditDinMessLH3", "otevreno");
    p.Click("CheckDinMessLH3", ICheckControl::Checked);
    p.Type("EditDoutName7", "Brana");
    p.Type("EditDoutStateL7", "Zavri");
    p.Type("EditDoutStateH7", "Otevri");
    p.Type("EditDoutPulse7", "Puls");
    p.Click("CheckDigOutCpl7", ICheckControl::Checked);
    // Typed with a comma, "2,5" is stored as 25, as the round-trip test checks.
    p.Type("EditPulseTime", "2,5");
}

TEST(Qv2Settings, ControlsAreAskedForByTheirNames) {
    Plugged p;
    ASSERT_NE(nullptr, p.module);
    for (const char* name : {"CheckNotAuth2", "CheckStateToT0", "CheckPINAuth", "EditVP", "RBtnSMSTriesFull",
                             "RBtnSMSTriesNumber", "EditNrAttempts", "EditPulseTime", "CheckPowerSaveMode",
                             "EditStationName", "EditPIN", "ComboSCA", "CheckNotAuthorized", "EditNotAuthorized",
                             "CheckMainPwrOff", "EditACOffMsg", "CheckMainPwrOn", "EditACOnMsg", "CheckSendOffMsg",
                             "EditOffMsg", "CheckSendOnMsg", "EditOnMsg", "CheckAlwaysInterNumber",
                             "EditPhoneNumber7", "CheckAcceptSMSfrom7", "CheckEventsTo7", "EditPhonePrefix7",
                             "EditDinName7", "EditDinStateL7", "EditDinStateH7", "CheckDinMessLH7", "EditDinMessLH7",
                             "CheckDinMessHL7", "EditDinMessHL7", "CheckDigInCpl7", "CheckDigInMent7", "EditDoutName7",
                             "EditDoutStateL7", "EditDoutStateH7", "EditDoutPulse7", "CheckDigOutCpl7",
                             "CheckDigOutMent7"}) {
        // A count of 1 means the module asked the frame for this control by this exact name.
        EXPECT_EQ(1u, p.widgets.count(name)) << name;
    }
    // Rows 0..7 of every column, the eight group boxes and the controller's
    // prefix edit: nothing else.
    EXPECT_EQ(23u + 4 * 8 + 9 * 8 + 6 * 8 + 8 + 1, p.widgets.size());
    EXPECT_EQ(1u, p.widgets.count("EditInternationalPrefix"));
    for (const TRowSpec* rows : {&kQV2Phones, &kQV2Inputs, &kQV2Outputs}) {
        // Each group box of a row column carries the hint from its column spec.
        for (const TGroupColumn& g : rows->GroupColumns) EXPECT_EQ(g.Hint, p.W(g.Name).hint) << g.Name;
    }
    EXPECT_EQ(kQV2PinLength, p.W("EditPIN").maxLength);
    EXPECT_EQ(TScaComboBinding::kMaxLength, p.W("ComboSCA").maxLength);
    EXPECT_EQ(kQV2PrefixLength, p.W("EditPhonePrefix3").maxLength);
    EXPECT_EQ(254, p.W("EditStationName").maxLength);
    // The validity period starts at its default value, and the edit shows it as "3".
    EXPECT_EQ(kQV2DefaultValidityPeriod, p.L().Option(qv2ValidityPeriod)->GetValue());
    EXPECT_EQ("3", p.W("EditVP").text);

    // The group box of a column follows its byte: all, none or some.
    const struct {
        std::uint8_t byte;
        int state;
    } states[] = {{0xFF, ICheckControl::Checked}, {0x00, ICheckControl::Unchecked}, {0x10, ICheckControl::Grayed}};
    for (const auto& s : states) {
        p.L().Option(qv2DinNegate)->LoadValue(s.byte);
        p.Tick();
        EXPECT_EQ(s.state, p.W("CheckDinCplAll").state) << int(s.byte);
    }
    // Checking the group box sets all eight negate bits, which gives 0xFF.
    p.Click("CheckDinCplAll", ICheckControl::Checked);
    EXPECT_EQ(0xFF, p.L().Option(qv2DinNegate)->GetValue());

    // Unplugging lets every control go.
    p.module->Unplug();
    // After Unplug no fake widget is bound to a setting any more.
    for (const auto& [name, widget] : p.widgets) EXPECT_EQ(nullptr, widget->boundTo) << name;
}

TEST(Qv2Settings, ConstraintsThroughTheControls) {
    Plugged p;
    // An accept or send bit of an empty number falls back to 0.
    p.Click("CheckAcceptSMSfrom2", ICheckControl::Checked);
    p.Click("CheckEventsTo4", ICheckControl::Checked);
    EXPECT_EQ(0, p.L().Option(qv2AcceptCommands)->GetValue());
    EXPECT_EQ(0, p.L().Option(qv2SendEvents)->GetValue());
    EXPECT_EQ(ICheckControl::Unchecked, p.W("CheckAcceptSMSfrom2").state);
    p.Type("EditPhoneNumber2", "+420777000111");
    p.Click("CheckAcceptSMSfrom2", ICheckControl::Checked);
    // Bit 2 stands for number 2, which gives 0x04.
    EXPECT_EQ(0x04, p.L().Option(qv2AcceptCommands)->GetValue());
    // Clearing the number clears its accept bit again.
    p.Type("EditPhoneNumber2", "");
    EXPECT_EQ(0, p.L().Option(qv2AcceptCommands)->GetValue());

    // Output names: the one not just edited gives way.
    p.Type("EditDoutName0", "AB");
    p.Type("EditDoutName1", "ABC");
    // Name 0 is read back after name 1 is edited, because name 0 may have been changed.
    const std::string first = p.L().Text(qv2DOutNames, 0)->GetBytes();
    EXPECT_EQ("ABC", p.L().Text(qv2DOutNames, 1)->GetBytes());
    // "ABC" must not start with the first name, so "AB" as typed would fail here.
    EXPECT_NE(0u, std::string("ABC").rfind(first, 0)) << first;
    // A state name equal to the other.
    p.Type("EditDoutStateL2", "ON");
    p.Type("EditDoutStateH2", "ON");
    const std::string low = p.L().Text(qv2OutStateL, 2)->GetBytes();
    const std::string high = p.L().Text(qv2OutStateH, 2)->GetBytes();
    // Neither state name may be a prefix of the other.
    EXPECT_FALSE(low.rfind(high, 0) == 0 || high.rfind(low, 0) == 0) << low << " " << high;

    // Typed characters.
    const struct {
        const char* control;
        const char* typed;
        VSettingVarByteArray* value;
        std::string stored;
    } texts[] = {
        {"EditStationName", "Zp\xECtn\xE1 <1>", p.L().Text(qv2Inits, qv2StationName), "Zpetna <1>"},
        {"EditPIN", "12a3 4", p.L().Text(qv2Inits, qv2Pin), "1234"},
        {"EditOnMsg", "Zap\xEDn\xE1m", p.L().Text(qv2Inits, qv2TextDeviceOn), "Zapinam"},
        {"EditDoutName4", "Mo je rele", p.L().Text(qv2DOutNames, 4), "Mojerele"},
        {"EditDoutPulse4", "x y", p.L().Text(qv2OutImp, 4), "xy"},
        {"EditDinName4", "MyStavName", p.L().Text(qv2DinNames, 4), "My"},
        {"EditDinStateL4", "Zap\xEDn\xE1no", p.L().Text(qv2DinStateL, 4), "Zapinano"},
        {"EditPhonePrefix4", "Zp\xECtn\xE1", p.L().Text(qv2Prefixes, 4), "Zp\xECtn\xE1"},
    };
    for (const auto& t : texts) {
        p.Type(t.control, t.typed);
        // The filtered value is written back to the control, so the widget and the setting agree.
        EXPECT_EQ(t.stored, t.value->GetBytes()) << t.control;
        EXPECT_EQ(t.stored, p.W(t.control).text) << t.control;
    }
}

// A 9-digit national number becomes international at the basic level or
// with "AllPhonesInternational"; shorter numbers stay as typed.
TEST(Qv2Settings, NationalNumbersBecomeInternational) {
    const struct {
        int userLevel;
        bool allInternational;
        const char* typed;
        const char* shown;
    } cases[] = {
        {0, false, "602123456", "+420602123456"}, {1, true, "602123456", "+420602123456"},
        {1, false, "602123456", "602123456"},     {0, true, "60212345", "60212345"},
        {2, true, "+46708251358", "+46708251358"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed + std::string(" level ") + std::to_string(c.userLevel));
        Plugged p(true, c.userLevel);
        p.Click("CheckAlwaysInterNumber", c.allInternational ? ICheckControl::Checked : ICheckControl::Unchecked);
        // The check box is shown only above user level 0.
        EXPECT_EQ(c.userLevel > 0, p.W("CheckAlwaysInterNumber").visible);
        p.Type("EditPhoneNumber6", c.typed);
        // An 8-digit number and a number already in international form stay as typed.
        EXPECT_EQ(c.shown, p.W("EditPhoneNumber6").text);
    }
    // The user level switches the check box without a rebuild.
    Plugged p(true, 0);
    EXPECT_FALSE(p.W("CheckAlwaysInterNumber").visible);
    p.h.app.userLevel = 1;
    // UpdateView alone re-reads the user level and shows the box.
    p.module->UpdateView();
    EXPECT_TRUE(p.W("CheckAlwaysInterNumber").visible);
}

// TS 23.040 semi-octets: "+46708251358" is 0B 91 64 07 28 15 53 F8, stored
// with every byte inverted and a 0 after it; an odd national number pads
// with F.
TEST(Qv2Settings, NumbersAreStoredAsInvertedSemiOctets) {
    const struct {
        const char* typed;
        const char* open;
    } cases[] = {
        {"+46708251358", "0B916407281553F8"},
        {"+420602123456", "0C91246020214365"},
        {"12345", "05812143F5"},
        {"", ""},
    };
    Plugged p(true, 2);
    // With the box unchecked at level 2, numbers are kept as typed, so the open forms below match
    // the typed text.
    p.Click("CheckAlwaysInterNumber", ICheckControl::Unchecked);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        p.Type("EditPhoneNumber1", c.typed);
        // "12345" is 05 digits, type 81, then pairs swapped to 21 43 F5; its first stored byte is
        // ~0x05, 0xF2... wait, 0xFA.
        const std::string stored = p.L().Text(qv2TelNumbers, 1)->GetBytes();
        EXPECT_EQ(Inverted(c.open), stored);
        EXPECT_EQ(c.typed, p.W("EditPhoneNumber1").text);
    }
}

// The file as the module writes it: valid XML, the elements in their order,
// read back by other tools and by a fresh controller to the same bytes.
TEST(Qv2Settings, XmlFileRoundTrip) {
    Plugged a;
    Fill(a);
    const Bytes laid = a.Laid();
    ASSERT_GT(laid.size(), 141u);
    const auto file = a.Save("a.xml");
    int status = -1;
    // A status of 0 from xmllint means the file is well-formed XML.
    test::RunTool("xmllint --noout " + file.string() + " 2>&1", &status);
    EXPECT_EQ(0, status);
    // sel prints the text value at an XPath in the saved file.
    const auto sel = [&](const std::string& path) {
        return test::RunTool("xmlstarlet sel -t -v \"" + path + "\" " + file.string());
    };
    EXPECT_EQ("01-DA-02", sel("/EEPROMmap/information/Device"));
    EXPECT_EQ("+420602123456", sel("/EEPROMmap/configuration/Phones/Phone[@name='T0']/Phone"));
    EXPECT_EQ("True", sel("/EEPROMmap/configuration/Phones/Phone[@name='T0']/AcceptSMSFrom"));
    EXPECT_EQ("Dvere", sel("/EEPROMmap/configuration/DigitalInputs/DigitalInput[@name='4']/Name"));
    EXPECT_EQ(a.W("EditPulseTime").text, sel("/EEPROMmap/configuration/DigitalOutputs/PulseLength"));
    // The pulse length is stored as 25 while the file holds the edit's text.
    EXPECT_EQ(25, a.L().Option(qv2PulseLength)->GetValue());
    // names lists the element names under a path, each followed by a space, in file order.
    const auto names = [&](const std::string& path) {
        return test::RunTool("xmlstarlet sel -t -m \"" + path + "/*\" -v 'name()' -o ' ' " + file.string());
    };
    EXPECT_EQ("General DigitalInputs DigitalOutputs Phones ", names("/EEPROMmap/configuration"));
    EXPECT_EQ("SendNotAuthToT0 SendStateToT0 AuthenticationByPIN ValidityPeriod SMSSendAttempts InitStrings "
              "PowerSaveMode AllPhonesInternational ",
              names("/EEPROMmap/configuration/General"));
    EXPECT_EQ("StationName PIN SCA SendNotAuthorized TextNotAuthorized SendMainPowerOff TextMainPowerOff "
              "SendMainPowerOn TextMainPowerOn SendDeviceOff TextDeviceOff SendDeviceOn TextDeviceOn ",
              names("/EEPROMmap/configuration/General/InitStrings"));
    EXPECT_EQ("Name StateL StateH SendOnTransitionLH TextOnTransitionLH SendOnTransitionHL TextOnTransitionHL "
              "Negate InStateMessage ",
              names("/EEPROMmap/configuration/DigitalInputs/DigitalInput[@name='8']"));
    EXPECT_EQ("PulseLength DigitalOutput DigitalOutput DigitalOutput DigitalOutput DigitalOutput DigitalOutput "
              "DigitalOutput DigitalOutput ",
              names("/EEPROMmap/configuration/DigitalOutputs"));
    EXPECT_EQ("Name StateL StateH Impulse Negate InStateMessage ",
              names("/EEPROMmap/configuration/DigitalOutputs/DigitalOutput[@name='1']"));
    EXPECT_EQ("Phone AcceptSMSFrom SendEventsTo Prefix ", names("/EEPROMmap/configuration/Phones/Phone[@name='T7']"));
    EXPECT_EQ("T0 T1 T2 T3 T4 T5 T6 T7 ",
              test::RunTool("xmlstarlet sel -t -m /EEPROMmap/configuration/Phones/Phone -v @name -o ' ' " +
                            file.string()));

    // The file is UTF-8, so the Windows-1250 prefix appears in it as "Zpětná".
    EXPECT_EQ("Zpětná", sel("/EEPROMmap/configuration/Phones/Phone[@name='T5']/Prefix"));

    // An unframed controller proves that loading and laying out need no controls.
    Plugged b(false);
    ASSERT_TRUE(b.Load(test::ReadFile(file)));
    EXPECT_EQ(laid, b.Laid());
    // iconv turns the UTF-8 text into Windows-1250 bytes to compare with the stored prefix.
    EXPECT_EQ(test::RunTool("printf 'Zpětná' | iconv -f UTF-8 -t WINDOWS-1250"), b.L().Text(qv2Prefixes, 5)->GetBytes());
    // The config name comes from the station name that was loaded from the file.
    EXPECT_EQ("Sklad 7", b.module->ConfigName());
}

// A file from elsewhere: markup stays text, a 0 byte or an oversized text
// never reaches the device shifted.
TEST(Qv2Settings, HostileFilesAreRefusedOrHarmless) {
    Plugged a;
    Fill(a);
    const std::string good = test::ReadFile(a.Save("a.xml"));
    const Bytes laid = a.Laid();
    // with swaps the first occurrence of `from` in the saved file and reports it if absent.
    const auto with = [&](const std::string& from, const std::string& to) {
        std::string xml = good;
        const size_t at = xml.find(from);
        EXPECT_NE(std::string::npos, at) << from;
        return xml.replace(at, from.size(), to);
    };

    {
        Plugged b(false);
        // XML escapes are decoded into plain characters and stored as raw bytes.
        ASSERT_TRUE(b.Load(with("<StationName>Sklad 7<", "<StationName>&lt;script&gt;x&amp;&quot;<")));
        EXPECT_EQ("<script>x&\"", b.L().Text(qv2Inits, qv2StationName)->GetBytes());
        const Bytes bytes = b.Laid();
        const std::string station = "<script>x&\"";
        // Bytes 22 and 23 are a little-endian pointer to the start of the init strings.
        const int inits = bytes[22] | bytes[23] << 8;
        EXPECT_EQ(station, std::string(bytes.begin() + inits, bytes.begin() + inits + station.size()));
    }
    // One text carries a character reference to 0 inside; the other is 10240 bytes long.
    for (const std::string& text : {std::string("za&#0;pnuto"), std::string(10240, 'x')}) {
        SCOPED_TRACE(text.substr(0, 12));
        Plugged b(false);
        // The load result is ignored here, since either refusing or trimming the text is allowed.
        b.Load(with("<TextDeviceOn>zapnuto<", "<TextDeviceOn>" + text + "<"));
        const std::string kept = b.L().Text(qv2Inits, qv2TextDeviceOn)->GetBytes();
        EXPECT_EQ(std::string::npos, kept.find('\0'));
        VConfigByteArray& image = b.h.controller->Image();
        b.Settings().RequestCommit();
        if (!image.BuildLayout(true, false)) continue;  // too long for the memory: nothing to write
        // Whatever was kept lays out where the pointers say.
        Bytes bytes;
        for (int i = 0; i < image.GetConfigLength(); ++i) bytes.push_back(image.GetShowingByte(i));
        const int inits = bytes[22] | bytes[23] << 8;
        size_t at = static_cast<size_t>(inits);
        // Each pass steps past one 0-terminated init string, so `at` reaches the DeviceOn text.
        for (int skip = 0; skip < qv2TextDeviceOn; ++skip) at = std::find(bytes.begin() + at, bytes.end(), 0) - bytes.begin() + 1;
        EXPECT_EQ(kept, std::string(bytes.begin() + at, bytes.begin() + at + kept.size()));
        EXPECT_EQ(0, bytes[at + kept.size()]);
        EXPECT_EQ(bytes.size(), at + kept.size() + 1);
        // The saved file had "zapnuto", 7 bytes long, so the image grows or shrinks by the kept
        // text's length minus 7.
        EXPECT_EQ(laid.size() - 7 + kept.size(), bytes.size());
    }
}

}  // namespace
}  // namespace qv
