/*
 * Builds QV6 version 1 configuration files in XML, with parts that can be swapped or left out, and
 * checks the HTML settings report that TCommunicatorReport makes from them for the kQV6V1Report
 * layout. The fixture class holds a fixed wall clock, the loaded language and the report. Lines
 * builds a Tree through Make and passes the root to Generate. The tests compare the sections with
 * fixture files in Czech and English, look for single rows in edge cases, check the error page
 * that a throwing section produces, and run pages through Tidy and xmllint.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "core/error.h"
#include "core/xml_tree.h"
#include "devices/kit/communicator_report.h"
#include "devices/qv6/qv6v1_module.h"
#include "platform/wall_clock.h"
#include "tests/core/language_test_util.h"
#include "tests/devices/basic/report_fixtures.h"
#include "tests/devices/kit/html_checks.h"
#include "tests/test_util.h"

namespace qv {
namespace {

using test::ExpectSameLines;
using test::FixtureLines;
using test::Joined;
using test::LoadedLanguage;
using test::Utf8ToCp;

// 2026-03-07 09:05:04 in Prague (the tests' time zone).
constexpr std::int64_t kNow = 1772870704;

// A configuration file as the QV6 version 1 module writes it, with the parts
// the cases replace or leave out.
struct Tree {
    // Device, name, version and EEPROM size; the error-page test swaps in another block.
    std::string information = "<information><Device>A0-D3-02</Device><DeviceName>QV6</DeviceName>"
                              "<version>1.0</version><eepromsize>2048</eepromsize></information>";
    // The edge cases set this to an empty string to reach the empty-PIN row.
    std::string pin = "1234";
    std::string sendDeviceOn = "False";
    bool inputs = true;
    bool phones = true;
    // The outputs element: none, only its pulse length, with one output, or
    // with two and no pulse length.
    enum { kNone, kPulseOnly, kOneOutput, kOutputWithoutPulse } outputs = kOneOutput;

    // Joins the fixed General part with the optional inputs, outputs and phones into one document,
    // then parses it. A parse failure is reported through EXPECT_TRUE, because a function that
    // returns a value cannot use ASSERT_*.
    std::unique_ptr<VOrvXmlNode> Make() const {
        // The station name carries escaped markup, an ampersand and a quote, so the report must
        // escape them again. TextMainPowerOn holds non-ASCII letters, and SendDeviceOff holds
        // "ANO", which is neither True nor False.
        std::string xml =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<EEPROMmap>" + information +
            "<configuration><General><SendStateToT0>True</SendStateToT0>"
            "<AuthenticationByPIN>False</AuthenticationByPIN><InitStrings>"
            "<StationName>&lt;b&gt;x&lt;/b&gt;&amp;&quot;</StationName><PIN>" + pin + "</PIN>"
            "<SendMainPowerOn>True</SendMainPowerOn><TextMainPowerOn>síť</TextMainPowerOn>"
            "<SendMainPowerOff>False</SendMainPowerOff><TextMainPowerOff></TextMainPowerOff>"
            "<SendDeviceOn>" + sendDeviceOn + "</SendDeviceOn><TextDeviceOn>zapnuto</TextDeviceOn>"
            "<SendDeviceOff>ANO</SendDeviceOff><TextDeviceOff>vypnuto</TextDeviceOff></InitStrings>"
            "<AllPhonesInternational>True</AllPhonesInternational></General>";
        if (inputs) {
            // The second input has no key and no texts: every child prints.
            xml += "<DigitalInputs><DigitalInput name=\"1\"><Name>door</Name><StateL>shut</StateL>"
                   "<StateH>open</StateH><InStateMessage>True</InStateMessage><Negate>False</Negate>"
                   "<SendOnTransitionLH>True</SendOnTransitionLH><TextOnTransitionLH>opened</TextOnTransitionLH>"
                   "<SendOnTransitionHL>False</SendOnTransitionHL><TextOnTransitionHL>closed</TextOnTransitionHL>"
                   "</DigitalInput><Other><Negate>yes</Negate><SendOnTransitionHL>1</SendOnTransitionHL>"
                   "<TextOnTransitionHL>back</TextOnTransitionHL></Other></DigitalInputs>";
        }
        if (outputs != kNone) {
            xml += "<DigitalOutputs>";
            if (outputs != kOutputWithoutPulse) xml += "<PulseLength>2,5</PulseLength>";
            // Without a pulse length two outputs, so that the list has
            // more than one child.
            for (int i = 1; i <= (outputs == kPulseOnly ? 0 : outputs == kOutputWithoutPulse ? 2 : 1); ++i) {
                xml += "<DigitalOutput name=\"" + std::to_string(i) + "\"><Name>gate</Name><StateL>off</StateL>"
                       "<StateH>on</StateH><Impulse>kick</Impulse><Negate>True</Negate>"
                       "<InStateMessage>False</InStateMessage></DigitalOutput>";
            }
            xml += "</DigitalOutputs>";
        }
        if (phones) {
            xml += "<Phones><Phone name=\"T1\"><Phone>+420602123456</Phone><AcceptSMSFrom>True</AcceptSMSFrom>"
                   "<SendEventsTo>False</SendEventsTo></Phone></Phones>";
        }
        xml += "</configuration></EEPROMmap>\n";
        // The root is created empty and then filled from the stream.
        auto root = CreateXmlDocument("EEPROMmap");
        std::istringstream in(xml);
        std::string error;
        EXPECT_TRUE(root->LoadFromStream(in, &error)) << error;
        return root;
    }
};

class ReportQV6V1 : public ::testing::Test {
protected:
    // Checks Generate's result against expected and returns the lines either way, so a failing
    // report still hands back its lines.
    std::vector<std::string> Lines(const Tree& tree, bool expected = true) {
        auto root = tree.Make();
        std::vector<std::string> lines;
        EXPECT_EQ(expected, report_.Generate(*root, lines));
        return lines;
    }
    // Names are given in UTF-8 and converted to Windows-1250 before they are passed to the lookup.
    void Language(const char* name) { language_->SetLanguageByName(Utf8ToCp(CodePage::Cp1250, name)); }

    // Members are built in declaration order: the fake clock before its guard, and the language
    // before the report that is built from it.
    FakeWallClock clock_{kNow};
    ScopedWallClock clockGuard_{clock_};
    LoadedLanguage language_;
    TCommunicatorReport report_{*language_, kQV6V1Report};
};

// The sections stand between the About section and the footer, line by
// line as the line shapes give them, in either language.
TEST_F(ReportQV6V1, SectionsInCzechAndEnglish) {
    // Each language has its own fixture and its own heading, which marks where the sections begin.
    const struct {
        const char* language;
        const char* fixture;
        const char* general;
    } cases[] = {
        {"Česky", "report_a0d302_cs.txt", "<h2>Všeobecné</h2>"},
        {"English", "report_a0d302_en.txt", "<h2>General</h2>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        Language(c.language);
        const std::vector<std::string> lines = Lines(Tree{});
        test::ExpectSectionsAsFixture(lines, c.general, c.fixture);
        // The h1 title is the first line that starts with "<h1>"; English is told from Czech by
        // the first letter of the language name.
        EXPECT_EQ("<h1>" + Utf8ToCp(CodePage::Cp1250, c.language[0] == 'E' ? "Device QV6 Settings Report"
                                                                             : "Výpis nastavení zařízení QV6") +
                      "</h1>",
                  *std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("<h1>"); }));
    }
}

// The cases the rules single out, each by a row or block of its own.
TEST_F(ReportQV6V1, EdgeCases) {
    Language("English");
    // The placeholder cell that a list with no children prints; counting it shows how many blocks
    // were empty.
    const std::string noItems = "      <td class=\"no_value\">.:: No Items ::.</td>\n";
    // present is a snippet that must appear, absent one that must not, and noItemsBlocks how many
    // empty-list cells the page holds.
    const struct {
        const char* name;
        Tree tree;
        std::string present;
        std::string absent;
        int noItemsBlocks;
    } cases[] = {
        {"no PIN", Tree{.pin = ""},
         "PIN:</td>\n      <td class=\"param_value\"><font color=\"#808080\">.:: Empty string ::.</font></td>",
         "********", 0},
        {"device-on text active", Tree{.sendDeviceOn = "True"},
         "      <td class=\"param_name\">Text of power on message:</td>\n"
         "      <td class=\"param_value\">zapnuto</td>",
         "param_value_inactive\">zapnuto", 0},
        {"outputs holding only the pulse length", Tree{.outputs = Tree::kPulseOnly},
         "<h2>Logical Outputs</h2>\n\n  <blockquote>\n  <table border=\"0\">\n    <tr>\n" + noItems, "Pulse length",
         1},
        {"outputs without a pulse length", Tree{.outputs = Tree::kOutputWithoutPulse},
         "      <td class=\"param_name\">Pulse length:</td>\n"
         "      <td class=\"param_value\"><font color=\"#808080\">.:: Empty string ::.</font></td>\n",
         "Empty string ::.</font> s", 0},
        {"no inputs, outputs or phones", Tree{.inputs = false, .phones = false, .outputs = Tree::kNone},
         "<h2>Phonebook</h2>\n\n  <blockquote>\n  <table border=\"0\">\n    <tr>\n" + noItems, "rowspan", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string page = Joined(Lines(c.tree));
        EXPECT_NE(std::string::npos, page.find(c.present));
        EXPECT_EQ(std::string::npos, page.find(c.absent));
        int blocks = 0;
        // Searching again from one past each hit counts every occurrence, for example 3 when
        // inputs, outputs and phones are all missing.
        for (size_t at = page.find(noItems); at != std::string::npos; at = page.find(noItems, at + 1)) ++blocks;
        EXPECT_EQ(c.noItemsBlocks, blocks);
        // Every page, whatever its content, reaches the closing html tag.
        EXPECT_NE(std::string::npos, page.find("</html>"));
    }
}

// A section that cannot be written gives the error page with this report's
// ranges, and Generate answers false.
TEST_F(ReportQV6V1, FailedSectionGivesTheErrorPageWithItsRanges) {
    Language("English");
    // The error-page fixture is in Windows-1252; the pairs below turn its ranges into this
    // report's.
    std::vector<std::string> expected = FixtureLines("report_error_en.txt", CodePage::Cp1252);
    const std::pair<std::string, std::string> ranges[] = {
        {"TReport_Test_01", "TReport_A0D302_01_00"}, {"L: &lt;01, 03&gt;", "L: &lt;02, 02&gt;"},
        {"M: &lt;DA, DA&gt;", "M: &lt;D3, D3&gt;"},   {"H: &lt;01, 01&gt;", "H: &lt;A0, A0&gt;"},
        {"L: &lt;00, FF&gt;", "L: &lt;00, FF&gt;"},   {"M: &lt;01, 02&gt;", "M: &lt;01, 01&gt;"},
    };
    // Each line must be found exactly as written, and only its first occurrence is changed; a pair
    // that maps a line to itself still asserts that the line is present.
    for (const auto& [from, to] : ranges) {
        const std::string line = "      <td class=\"param_value\">" + from + "</td>";
        const auto it = std::find(expected.begin(), expected.end(), line);
        ASSERT_NE(expected.end(), it) << from;
        *it = "      <td class=\"param_value\">" + to + "</td>";
    }
    // A report whose sections fail after writing them.
    class Failing final : public TCommunicatorReport {
    public:
        using TCommunicatorReport::TCommunicatorReport;

    protected:
        // Writes the sections in full and then throws; the expected lines hold only the error
        // page, so what the sections wrote must not remain.
        void WriteSections(VOrvXmlNode& root, TReportLines& lines) override {
            TCommunicatorReport::WriteSections(root, lines);
            throw EQvError("cannot write");
        }
    } failing{*language_, kQV6V1Report};
    // The information block of the error page's fixture.
    auto root = Tree{.information = "<information><Device>0102DA</Device><DeviceName>01-DA-02 &lt;b&gt;</DeviceName>"
                                    "<Version>2.0</Version><EepromSize>256</EepromSize><SettingsSize></SettingsSize>"
                                    "<WrittenOn>1.2.2026</WrittenOn></information>"}
                    .Make();
    std::vector<std::string> lines;
    // Generate answers false, and the lines equal the edited fixture.
    EXPECT_FALSE(failing.Generate(*root, lines));
    ExpectSameLines(expected, lines);
}

// The page is Windows-1250 HTML that the HTML tools read without complaint.
TEST_F(ReportQV6V1, PageIsAcceptedByTheHtmlTools) {
    // Both languages are tried, each with the full tree and with a nearly empty one that has only
    // a pulse length under outputs.
    for (const char* language : {"English", "Česky"}) {
        SCOPED_TRACE(language);
        Language(language);
        for (const Tree& tree : {Tree{}, Tree{.inputs = false, .phones = false, .outputs = Tree::kPulseOnly}}) {
            const std::string page = Joined(Lines(tree));
            // TidyComplaints returns the messages that Tidy gives, and the page must produce none.
            EXPECT_EQ(std::vector<std::string>{}, test::TidyComplaints(page));
            // Each page goes to its own temporary directory in binary mode, so xmllint sees the
            // bytes unchanged.
            test::TempDir dir;
            const std::string file = (dir.path() / "r.htm").string();
            std::ofstream(file, std::ios::binary) << page;
            int status = -1;
            // xmllint in HTML mode, with stderr captured with the output; exit status 0 means the
            // page parsed without error.
            const std::string complaints = test::RunTool("xmllint --html --noout " + file + " 2>&1", &status);
            EXPECT_EQ(0, status) << complaints;
        }
    }
}

}  // namespace
}  // namespace qv
