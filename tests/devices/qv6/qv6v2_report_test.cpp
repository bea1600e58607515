/*
 * Tests the HTML report that TReport_A0D302_02_00 builds from a version-2 configuration tree, in
 * Czech and in English. Each case starts from Tree, whose Xml() splices a few replaceable
 * fragments into one fixed file. The fixture's Lines or Page helpers parse that file with
 * ReportTree and call Generate on it. The fixture fixes the wall clock at kNow, and Language()
 * must run before Lines or Page so the report has its texts chosen. The checks cover section
 * layout against fixture files, validity under external HTML tools, edge cases of reserved inputs,
 * PINs, users and markup, the error page with each device's ranges, and the report a plugged
 * module hands out.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/xml_tree.h"
#include "devices/qv6/report_a0d302_v2.h"
#include "platform/wall_clock.h"
#include "tests/devices/basic/report_fixtures.h"
#include "tests/devices/kit/html_checks.h"
#include "tests/devices/kit/module_rig.h"
#include "tests/devices/qv6/qv6v2_fixtures.h"
#include "tests/devices/qv6/qva7_fixtures.h"
#include "tests/test_util.h"

namespace qv {
namespace {

using test::Joined;
using test::ReportTree;
using test::Utf8ToCp;

// 2026-03-07 09:05:04 in Prague (the tests' time zone).
constexpr std::int64_t kNow = 1772870704;

// A configuration file as the QV6 version 2 module writes it, with the parts
// the cases replace.
struct Tree {
    // The reserved-input count decides which inputs and numbered events appear. Clearing it, or
    // making it no number, yields the error page.
    std::string vdig = "<VDigInCfg>3</VDigInCfg>";
    // The page masks the PIN with a fixed run of asterisks, so a longer PIN must not show a longer
    // mask.
    std::string pin = "1234";
    // Emptying this element is one of the inputs that must produce the error page.
    std::string smsAttempts = "<SMSSendAttempts>0</SMSSendAttempts>";
    // Entries carry only x-name. An entry whose name is just spaces is expected to show as the
    // grey empty-string marker.
    std::string notify = "<User id=\"0\" x-name=\"Anna\"/><User id=\"1\" x-name=\"Bob\"/>";
    // The cases replace these with events the report skips, or drop them entirely.
    std::string specials =
        "<DeviceOn Enabled=\"1\"><SMS><Text>Zapnuto</Text><User id=\"1\" x-name=\"Bob\"/></SMS></DeviceOn>"
        "<BatteryOK Enabled=\"1\"><SMS><Text>Baterie</Text></SMS></BatteryOK><LowCredit Enabled=\"0\"/>";
    // Anna has rights and a code, while Bob has a prefix and an empty code. Emptying the whole
    // block gives the No Items row in User List.
    std::string users = "<User id=\"0\" name=\"Anna\" phone=\"+420601111111\" prefix=\"\" code=\"4852\">"
                        "<rights group=\"0\">FF</rights></User>"
                        "<User id=\"1\" name=\"Bob\" phone=\"+420602222222\" prefix=\"*31#\" code=\"\"/>";
    // The first input's number attribute. Left empty, the input counts as -1 and is reserved; a
    // non-number gives the error page.
    std::string firstInputName = "name=\"1\"";
    // The id of a disabled event, replaced by a non-number to reach the error page.
    std::string eventId = "id=\"4\"";

    // Builds the file by plain concatenation, so each field above lands in exactly one place.
    // Texts that are already escaped here, such as &lt;b&gt;, check that the page escapes them
    // again rather than emitting markup.
    std::string Xml() const {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<EEPROMmap><information><Device>A0-D3-02</Device>"
               "<DeviceName>QV6</DeviceName><version>2.0</version><eepromsize>2048</eepromsize></information>"
               "<configuration><General><PIN>" + pin + "</PIN>"
               "<ModemInits><cmd>AT+CSQ</cmd><cmd>AT&amp;F &lt;b&gt;x&lt;/b&gt;&amp;&quot;</cmd></ModemInits>"
               "<StationName>Sklad Žižkov</StationName><UseStationName>True</UseStationName>" + smsAttempts +
               "<DTMFCallAttempts>3</DTMFCallAttempts>" + vdig + "<SCA>+420602909909</SCA></General>"
               "<UserLists><UsersNotify>" + notify + "</UsersNotify><UsersCanConfig/></UserLists>"
               "<UserList>" + users + "</UserList>"
               "<DigitalInputs><DigitalInput " + firstInputName + "><Name>Dveře</Name><StateL>zavřeno</StateL>"
               "<StateH>otevřeno</StateH><InStateMessage>True</InStateMessage><Negate>False</Negate>"
               "<TransitionTimeLH>0:00:01</TransitionTimeLH><TransitionTimeHL>0:00:02</TransitionTimeHL>"
               "<ActionsLH Enabled=\"1\"><SMS><Text>Dveře otevřeny</Text><User id=\"0\" x-name=\"Anna\"/></SMS>"
               "</ActionsLH><ActionsHL Enabled=\"0\"/></DigitalInput>"
               "<DigitalInput name=\"4\"><Name>Okno</Name><StateH>open</StateH><InStateMessage>0</InStateMessage>"
               "<Negate>1</Negate><TransitionTimeLH>0:01:00</TransitionTimeLH>"
               "<ActionsLH Enabled=\"1\"><SMS><Text>Okno &lt;b&gt;x&lt;/b&gt;&amp;&quot;</Text>"
               "<User id=\"0\" x-name=\"Anna\"/></SMS><Other/><DTMF><Tones>123*#</Tones>"
               "<User id=\"1\" x-name=\"Bob\"/></DTMF></ActionsLH></DigitalInput>"
               "<SpecialInput name=\"10\"><Name>BOX</Name></SpecialInput></DigitalInputs>"
               "<DigitalOutputs><DigitalOutput name=\"1\"><Name>Světlo</Name><StateL>VYP</StateL>"
               "<StateH>ZAP</StateH><Impulse>PULS</Impulse><InStateMessage>False</InStateMessage>"
               "<Negate>True</Negate><ImpulseDuration>1,5</ImpulseDuration></DigitalOutput></DigitalOutputs>"
               "<NumberedEvents><Event id=\"1\" Enabled=\"1\"><SMS><Text>Poplach</Text>"
               "<User id=\"0\" x-name=\"Anna\"/></SMS><SMS><Text>Druhá</Text></SMS></Event>"
               "<Event " + eventId + " Enabled=\"0\"/><Event id=\"5\" Enabled=\"1\"><SMS><Text>Pátá</Text></SMS>"
               "</Event></NumberedEvents>"
               "<SpecialEvents>" + specials + "</SpecialEvents></configuration></EEPROMmap>\n";
    }
};

// report_ is built from *language_, so it must stay declared after language_: members are
// initialised in declaration order.
class ReportQV6v2 : public ::testing::Test {
protected:
    // The tree is parsed afresh on every call. The lines are returned even when Generate gives the
    // expected false, so tests can inspect the error page.
    std::vector<std::string> Lines(const Tree& tree, bool expected = true) {
        auto root = ReportTree(tree.Xml());
        std::vector<std::string> lines;
        EXPECT_EQ(expected, report_.Generate(*root, lines));
        return lines;
    }
    // Joins the lines so cases can search the whole page for substrings that span several lines.
    std::string Page(const Tree& tree, bool expected = true) { return Joined(Lines(tree, expected)); }
    // The name is converted from UTF-8 to code page 1250 before the lookup, because names such as
    // Česky hold non-ASCII letters.
    void Language(const char* name) { language_->SetLanguageByName(Utf8ToCp(CodePage::Cp1250, name)); }

    FakeWallClock clock_{kNow};
    // The guard keeps the fake clock installed for the fixture's whole life, so every report sees
    // kNow.
    ScopedWallClock clockGuard_{clock_};
    test::FixtureLanguage language_{test::Qv6v2Fixture()};
    // The spec supplies the device ranges printed on the error page.
    // TheErrorPageShowsEachDevicesRanges builds its own report with another spec.
    TReport_A0D302_02_00 report_{*language_, kReportA0D302v2};
};

// The seven sections stand between the About section and the footer, line
// by line as the line shapes give them, in either language.
TEST_F(ReportQV6v2, SectionsInCzechAndEnglish) {
    // Each language is paired with its expected-sections fixture file and with the heading that
    // opens its General section.
    const struct {
        const char* language;
        const char* fixture;
        const char* general;
    } cases[] = {
        {"Česky", "report_a0d302v2_cs.txt", "<h2>Všeobecné</h2>"},
        {"English", "report_a0d302v2_en.txt", "<h2>General</h2>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        Language(c.language);
        const std::vector<std::string> lines = Lines(Tree{});
        test::ExpectSectionsAsFixture(lines, c.general, c.fixture);
    }
}

// The page is Windows-1250 HTML that the HTML tools read without complaint;
// the Czech page converts from that code page.
TEST_F(ReportQV6v2, PageIsAcceptedByTheHtmlTools) {
    for (const char* language : {"English", "Česky"}) {
        SCOPED_TRACE(language);
        Language(language);
        // The second tree drops special events and users, so pages with empty sections are
        // validated too.
        for (const Tree& tree : {Tree{}, Tree{.specials = "", .users = ""}}) {
            const std::string page = Page(tree);
            // An empty vector means tidy raised no complaint at all.
            EXPECT_EQ(std::vector<std::string>{}, test::TidyComplaints(page));
            test::TempDir dir;
            const std::string file = (dir.path() / "r.htm").string();
            // Binary mode writes the page's Windows-1250 bytes to the file unchanged.
            std::ofstream(file, std::ios::binary) << page;
            int status = -1;
            // stderr is folded into the output, so xmllint's complaints appear in the failure
            // message.
            const std::string complaints = test::RunTool("xmllint --html --noout " + file + " 2>&1", &status);
            EXPECT_EQ(0, status) << complaints;
            // A successful conversion that yields these Czech names shows the file's bytes are the
            // Windows-1250 forms of those letters.
            const std::string utf8 = test::RunTool("iconv -f WINDOWS-1250 -t UTF-8 " + file, &status);
            EXPECT_EQ(0, status);
            EXPECT_NE(std::string::npos, utf8.find("Sklad Žižkov"));
            EXPECT_NE(std::string::npos, utf8.find("Dveře"));
        }
    }
}

// The cases the rules single out, each by the rows that show it.
TEST_F(ReportQV6v2, EdgeCases) {
    Language("English");
    // The page wraps placeholders such as No Items and Empty string in this grey font.
    const std::string grey = "<font color=\"#808080\">";
    const struct {
        const char* name;
        Tree tree;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    } cases[] = {
        // One reserved input numbers no event; input 1 stays reserved.
        {"vdig 1", Tree{.vdig = "<VDigInCfg>1</VDigInCfg>"},
         {"<td class=\"param_value\">0 (reserved inputs: 1)</td>", "Input reserved for numbered events", "Okno"},
         {"Poplach", "P\xE1t\xE1"}},
        {"no reserved input", Tree{.vdig = "<VDigInCfg>0</VDigInCfg>"},
         {"0 (reserved inputs: 0)", "\"Dve\xF8" "e otev\xF8" "eny\" to Anna"},
         {"Input reserved", "Poplach"}},
        // The device's byte may be anything: the count stays exact.
        {"vdig beyond the device's", Tree{.vdig = "<VDigInCfg> 200 </VDigInCfg>"},
         {"2147483648 (reserved inputs: 200)", "\"P\xE1t\xE1\" to " + grey + ".:: No Items ::.</font>"},
         {}},
        // The length of a secret is not shown.
        {"long PIN", Tree{.pin = "12345678901"},
         {"PIN:</td>\n      <td class=\"param_value\">********</td>"}, {"*********"}},
        {"no PIN", Tree{.pin = ""},
         {"PIN:</td>\n      <td class=\"param_value\">" + grey + ".:: Empty string ::.</font>"}, {}},
        {"only skipped special events", Tree{.specials = "<BatteryOK Enabled=\"1\"/><BoxpwrOn/>"},
         {"    <tr>\n      <td class=\"param_name\">.:: No Items ::.:</td>\n    </tr>\n  </table>"},
         {"Baterie", "Device switched on"}},
        {"no user", Tree{.users = ""},
         {"<h2>User List</h2>\n\n  <blockquote>\n  <table border=\"0\">\n    <tr>\n"
          "      <td class=\"no_value\">.:: No Items ::.</td>"},
         {"Phone number"}},
        // Texts of the tree are page text, never markup.
        {"markup in a user's name",
         Tree{.notify = "<User id=\"0\" x-name=\"&lt;b&gt;x&lt;/b&gt;&amp;&quot;\"/><User id=\"1\" x-name=\"  \"/>"},
         {"<td class=\"param_value\">&lt;b&gt;x&lt;/b&gt;&amp;&quot;; " + grey + ".:: Empty string ::.</font></td>"},
         {"<b>x"}},
        {"SMS attempts limited", Tree{.smsAttempts = "<SMSSendAttempts>+07</SMSSendAttempts>"},
         {"SMS send attempts:</td>\n      <td class=\"param_value\">7</td>"}, {"infinite"}},
        // Without a number the input counts as number -1: reserved.
        {"an input without number", Tree{.firstInputName = ""},
         {"rowspan=\"2\">?</td>", "Input reserved for numbered events"}, {"Dve\xF8" "e otev\xF8" "eny"}},
    };
    // Page is called with its default of true, so Generate must succeed for every one of these
    // trees.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string page = Page(c.tree);
        // The searched text is streamed into the message, so a failure names the row that was
        // missing or unexpectedly present.
        for (const std::string& text : c.present) EXPECT_NE(std::string::npos, page.find(text)) << text;
        for (const std::string& text : c.absent) EXPECT_EQ(std::string::npos, page.find(text)) << text;
        EXPECT_NE(std::string::npos, page.find("</html>"));
    }
}

// What the tree cannot give replaces the page by the error page, and
// Generate answers false.
TEST_F(ReportQV6v2, UnreadableNumbersGiveTheErrorPage) {
    // Each case passes false to Page: Generate must fail and still fill the lines with the error
    // page instead of the sections.
    Language("English");
    const struct {
        const char* name;
        Tree tree;
    } cases[] = {
        {"no reserved-input count", Tree{.vdig = ""}},
        {"a reserved-input count that is no number", Tree{.vdig = "<VDigInCfg>3x</VDigInCfg>"}},
        {"a user without id", Tree{.users = "<User name=\"Anna\"/>"}},
        {"a user whose id is no number", Tree{.users = "<User id=\"A\" name=\"Anna\"/>"}},
        {"an input whose number is no number", Tree{.firstInputName = "name=\"one\""}},
        {"an event whose id is no number", Tree{.eventId = "id=\"4a\""}},
        {"no SMS attempts", Tree{.smsAttempts = ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string page = Page(c.tree, false);
        EXPECT_NE(std::string::npos, page.find("<h1>Report Generating Error</h1>"));
        EXPECT_EQ(std::string::npos, page.find("<h2>General</h2>"));
        // The error page names the report class that failed.
        EXPECT_NE(std::string::npos, page.find("TReport_A0D302_02_00"));
    }
}

// The error page names the device the report was made for: the same class
// on the QVA7 carries the QVA7's numbers.
TEST_F(ReportQV6v2, TheErrorPageShowsEachDevicesRanges) {
    Language("English");
    const struct {
        const TReportSpec* spec;
        std::vector<std::string> ranges;
    } cases[] = {
        {&kReportA0D302v2,
         {"L: &lt;02, 02&gt;", "M: &lt;D3, D3&gt;", "H: &lt;A0, A0&gt;", "L: &lt;00, FF&gt;", "M: &lt;02, 02&gt;"}},
        {&kReportA2D380,
         {"L: &lt;80, 80&gt;", "M: &lt;D3, D3&gt;", "H: &lt;A2, A2&gt;", "L: &lt;00, FF&gt;", "M: &lt;02, 02&gt;"}},
    };
    for (const auto& c : cases) {
        // A separate report is built for each case, so the range rows come from this case's spec
        // and not from the fixture's.
        TReport_A0D302_02_00 report{*language_, *c.spec};
        // An empty VDigInCfg is one known way to reach the error page.
        auto root = ReportTree(Tree{.vdig = ""}.Xml());
        std::vector<std::string> lines;
        EXPECT_FALSE(report.Generate(*root, lines));
        std::vector<std::string> shown;
        for (const std::string& line : lines) {
            // Range rows are picked by their escaped bracket and cut after the first '>'. For
            // example, "<td ...>L: &lt;02, 02&gt;</td>" leaves "L: &lt;02, 02&gt;</td>".
            if (line.find("&lt;") != std::string::npos) shown.push_back(line.substr(line.find('>') + 1));
        }
        // An ASSERT stops the case here, so the index loop below never runs past either vector.
        ASSERT_EQ(c.ranges.size(), shown.size());
        for (size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(c.ranges[i] + "</td>", shown[i]);
    }
}

// Both version-2 modules write the report of what they hold, and let it go
// when unplugged.
TEST(ReportQV6v2Modules, EachModuleReportsItsConfiguration) {
    // A plain TEST, because each module supplies its own language and configuration through
    // ModuleRig.
    for (const test::TModuleFixture* f : {&test::Qv6v2Fixture(), &test::Qva7Fixture()}) {
        SCOPED_TRACE(f->Name);
        test::MachineTime machine;
        test::ModuleRig m(*f);
        ASSERT_TRUE(m.Plug());
        m.Fill();
        // Generate reads controller->XmlRoot(), which is expected to hold the filled values once
        // they are saved here.
        m.SaveXml();
        // The plain ASCII name is passed without the code-page conversion that the fixture's
        // Language() applies.
        m.language->SetLanguageByName("English");
        ISettingsReport* report = m.module->GetReport();
        ASSERT_NE(nullptr, report);
        std::vector<std::string> lines;
        ASSERT_TRUE(report->Generate(m.h.controller->XmlRoot(), lines));
        const std::string page = Joined(lines);
        // These are ASCII spellings (Sklad, Dvere, Svetlo), unlike the Czech texts in Tree,
        // because the values come from Fill.
        for (const char* text :
             {"<td class=\"param_value\">Sklad</td>", "<td class=\"param_value\" colspan=\"2\">Dvere</td>",
              "<td class=\"param_value\">Svetlo</td>", "0 (reserved inputs: 0)", "Device switched on: ",
              "Low credit: "}) {
            EXPECT_NE(std::string::npos, page.find(text)) << text;
        }
        // Eight digital inputs, eight outputs, no numbered event.
        size_t groups = 0;
        // Each search starts one position after the last hit, so every occurrence is counted and
        // the loop always advances.
        for (size_t at = page.find("param_group"); at != std::string::npos; at = page.find("param_group", at + 1)) {
            ++groups;
        }
        // Eight inputs plus eight outputs make 16 groups, and the style sheet adds one more
        // mention.
        EXPECT_EQ(16u + 1u, groups);  // the style sheet names the class once
        m.module->Unplug();
        // Once the module is unplugged, GetReport must answer nullptr.
        EXPECT_EQ(nullptr, m.module->GetReport());
    }
}

}  // namespace
}  // namespace qv
