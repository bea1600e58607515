/*
 * Checks the page that TCommunicatorReport builds from kQV4Report for a smaller 03-D3-02
 * configuration. A Tree renders the module's XML with a few replaceable parts, and the fixture's
 * Lines runs Generate on it. The cases compare the page's head and foot with the template fixtures
 * line by line, and look for the rows this configuration has and the absence of those it lacks.
 * They also check edge values, compare the error page with a fixture whose range rows are
 * rewritten, and pass the page through iconv and xmllint. The clock is fixed, and each case picks
 * its language before it builds the page.
 */
#include "devices/basic/qv4_module.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/xml_tree.h"
#include "platform/wall_clock.h"
#include "tests/core/language_test_util.h"
#include "tests/devices/basic/report_fixtures.h"
#include "tests/test_util.h"

namespace qv {
namespace {

using test::LoadedLanguage;
using test::Utf8ToCp;

// 2026-03-07 09:05:04 in Prague (the tests' time zone).
constexpr std::int64_t kNow = 1772870704;

// The information block of the template fixtures.
const std::string kInformation =
    "<information><Device>0102DA</Device><DeviceName>01-DA-02 &lt;b&gt;</DeviceName><Version>2.0</Version>"
    "<EepromSize>256</EepromSize><SettingsSize></SettingsSize><WrittenOn>1.2.2026</WrittenOn></information>";

// A configuration file as the 03-D3-02 module writes it, with parts that the
// cases replace.
struct Tree {
    // SendNotAuthorized text; "False" greys the not-authorized message row and "True" makes it
    // active.
    std::string sendNotAuthorized = "False";
    // PIN text; the default value is printed as eight asterisks, and an empty one as the grey
    // empty-string marker.
    std::string pin = "9876";
    // Leaving out DigitalOutputs makes Generate fail and give the error page.
    bool outputs = true;
    // Exact number of DigitalOutput elements, named 1 to outputCount; with 1 the report prints the
    // no-items cell instead of the output.
    int outputCount = 2;

    // Unlike the larger module's file, this one has no SMS attempts, pulse length or power
    // messages, and its ValidityPeriod carries a unit; a parse error fails the test, but the root
    // is still returned.
    std::unique_ptr<VOrvXmlNode> Make() const {
        std::string xml =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<EEPROMmap>" + kInformation +
            "<configuration><General><SendNotAuthToT0>True</SendNotAuthToT0><SendStateToT0>False</SendStateToT0>"
            "<AuthenticationByPIN>True</AuthenticationByPIN><ValidityPeriod>4 d</ValidityPeriod><InitStrings>"
            "<StationName>&lt;b&gt;x&lt;/b&gt;&amp;&quot;</StationName><PIN>" + pin + "</PIN><SCA>+420602909909</SCA>"
            "<SendNotAuthorized>" + sendNotAuthorized + "</SendNotAuthorized>"
            "<TextNotAuthorized>Zpětná</TextNotAuthorized></InitStrings>"
            "<AllPhonesInternational>True</AllPhonesInternational></General>"
            "<DigitalInputs><DigitalInput name=\"1\"><Name>door</Name><StateL>shut</StateL><StateH>open</StateH>"
            "<SendOnTransitionLH>False</SendOnTransitionLH><TextOnTransitionLH>opened</TextOnTransitionLH>"
            "<SendOnTransitionHL>True</SendOnTransitionHL><TextOnTransitionHL>closed</TextOnTransitionHL>"
            "<Negate>False</Negate><InStateMessage>True</InStateMessage></DigitalInput></DigitalInputs>";
        if (outputs) {
            xml += "<DigitalOutputs>";
            for (int i = 1; i <= outputCount; ++i) {
                xml += "<DigitalOutput name=\"" + std::to_string(i) + "\"><Name>gate</Name><StateL>off</StateL>"
                       "<StateH>on</StateH><Negate>True</Negate><InStateMessage>False</InStateMessage></DigitalOutput>";
            }
            xml += "</DigitalOutputs>";
        }
        xml += "<Phones><Phone name=\"T1\"><Phone>+420602123456</Phone><AcceptSMSFrom>True</AcceptSMSFrom>"
               "<SendEventsTo>False</SendEventsTo></Phone>"
               "<Phone name=\"T2\"><Phone></Phone><AcceptSMSFrom>False</AcceptSMSFrom>"
               "<SendEventsTo>False</SendEventsTo></Phone></Phones>"
               "</configuration></EEPROMmap>\n";
        auto root = CreateXmlDocument("EEPROMmap");
        std::istringstream in(xml);
        std::string error;
        EXPECT_TRUE(root->LoadFromStream(in, &error)) << error;
        return root;
    }
};

using test::ExpectSameLines;
using test::FixtureLines;
using test::Joined;

class Report03D3 : public ::testing::Test {
protected:
    // Returns the raw lines so that the template comparisons can slice them; Generate's result
    // must equal expected.
    std::vector<std::string> Lines(const Tree& tree, bool expected = true) {
        auto root = tree.Make();
        std::vector<std::string> lines;
        EXPECT_EQ(expected, report_.Generate(*root, lines));
        return lines;
    }

    // Declaration order matters: clockGuard_ takes clock_ and report_ takes the loaded language,
    // so each comes after the member it uses.
    FakeWallClock clock_{kNow};
    ScopedWallClock clockGuard_{clock_};
    LoadedLanguage language_;
    TCommunicatorReport report_{*language_, kQV4Report};
};

// Header, caption, About section and footer are the template's, line by
// line, in both languages; the device sections stand between them.
TEST_F(Report03D3, PageKeepsTheTemplateAroundItsSections) {
    const struct {
        const char* language;
        const char* fixture;
        const char* general;
    } cases[] = {
        {"Česky", "report_page_cs.txt", "<h2>Všeobecné</h2>"},
        {"English", "report_page_en.txt", "<h2>General</h2>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        // The language name is looked up in Windows-1250.
        language_->SetLanguageByName(Utf8ToCp(CodePage::Cp1250, c.language));
        const std::vector<std::string> lines = Lines(Tree{});
        // The fixture file is read as Windows-1250 lines, the same encoding as the page.
        const std::vector<std::string> fixture = FixtureLines(c.fixture, CodePage::Cp1250);
        // The fixture holds one section caption between its About section
        // and its footer.
        const auto caption = std::find(fixture.begin(), fixture.end(), Utf8ToCp(CodePage::Cp1250, c.general));
        ASSERT_NE(fixture.end(), caption);
        // head runs through the caption line, and foot starts two lines after it, skipping the one
        // line that follows the caption; with the caption at index 30 of 40 lines, head holds 31
        // lines and foot holds the 8 lines from index 32.
        const std::vector<std::string> head(fixture.begin(), caption + 1), foot(caption + 2, fixture.end());
        // The page must be longer than head and foot together, so the two slices cannot overlap
        // and some section lines lie between them.
        ASSERT_GT(lines.size(), head.size() + foot.size());
        // The page's first head.size() lines must equal head, and its last foot.size() lines must
        // equal foot.
        ExpectSameLines(head, std::vector<std::string>(lines.begin(), lines.begin() + static_cast<ptrdiff_t>(head.size())));
        ExpectSameLines(foot, std::vector<std::string>(lines.end() - static_cast<ptrdiff_t>(foot.size()), lines.end()));
    }
}

TEST_F(Report03D3, SectionsPrintTheRowsOfTheSmallerConfiguration) {
    language_->SetLanguageByName("English");
    // Joined gives one string, so each expected row can span several lines.
    const std::string page = Joined(Lines(Tree{}));
    // These are the rows this configuration has: the escaped station name, the masked PIN, the
    // validity period with its unit as written, the not-authorized flag as No with its text
    // greyed, and two-row groups for phone T1 and output 2.
    for (const char* present : {
             "      <td class=\"param_name\">Station name:</td>\n"
             "      <td class=\"param_value\">&lt;b&gt;x&lt;/b&gt;&amp;&quot;</td>\n",
             "      <td class=\"param_name\">PIN:</td>\n      <td class=\"param_value\">********</td>\n",
             "      <td class=\"param_name\">SMS validity period:</td>\n      <td class=\"param_value\">4 d</td>\n",
             "      <td class=\"param_name\">Send message on unauthorized message receive:</td>\n"
             "      <td class=\"param_value\">No</td>\n",
             "      <td class=\"param_value_inactive\">Zp\xECtn\xE1</td>\n",
             "      <td class=\"param_group\" rowspan=\"2\">T1</td>\n",
             "      <td class=\"param_group\" rowspan=\"2\">2</td>\n",
         }) {
        EXPECT_NE(std::string::npos, page.find(present)) << present;
    }
    // None of the larger module's rows may appear: no raw PIN or markup, and no power-save,
    // attempts, pulse, power or impulse rows.
    for (const char* absent : {"9876", "<b>x", "Power save", "send attempts", "Pulse length", "power up",
                               "shutting down", "main power", "Impulse", "kick"}) {
        EXPECT_EQ(std::string::npos, page.find(absent)) << absent;
    }
}

TEST_F(Report03D3, EdgeValues) {
    language_->SetLanguageByName(Utf8ToCp(CodePage::Cp1250, "Česky"));
    const struct {
        const char* name;
        Tree tree;
        const char* present;
        const char* absent;
    } cases[] = {
        {"no PIN", Tree{.pin = ""}, "PIN:</td>\n      <td class=\"param_value\"><font color=\"#808080\">", "********"},
        {"flag on", Tree{.sendNotAuthorized = "True"}, "<td class=\"param_value\">Zp\xECtn\xE1</td>",
         "param_value_inactive\">Zp\xECtn\xE1"},
        {"one output", Tree{.outputCount = 1}, "<td class=\"no_value\">", "gate"},
    };
    // Each case builds its own page in Czech from its tree; the trace names the case on failure.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string page = Joined(Lines(c.tree));
        EXPECT_NE(std::string::npos, page.find(c.present));
        EXPECT_EQ(std::string::npos, page.find(c.absent));
    }
}

// Without "DigitalOutputs" the error page takes the report's place; its
// range rows are this report's.
TEST_F(Report03D3, MissingSectionGivesTheErrorPageWithItsRanges) {
    language_->SetLanguageByName("English");
    // The English error fixture is stored in Windows-1252 and names a test report class; its range
    // rows are rewritten below to this report's values.
    std::vector<std::string> expected = FixtureLines("report_error_en.txt", CodePage::Cp1252);
    // Each pair names a value cell of the fixture and the cell that this report prints in its
    // place.
    const std::pair<std::string, std::string> ranges[] = {
        {"TReport_Test_01", "TReport_03D302_01_06"}, {"L: &lt;01, 03&gt;", "L: &lt;02, 02&gt;"},
        {"M: &lt;DA, DA&gt;", "M: &lt;D3, D3&gt;"},   {"H: &lt;01, 01&gt;", "H: &lt;03, 03&gt;"},
        {"L: &lt;00, FF&gt;", "L: &lt;06, FF&gt;"},   {"M: &lt;01, 02&gt;", "M: &lt;01, 01&gt;"},
    };
    // Each from value must appear as an exact value-cell line, otherwise the test stops, and only
    // the first matching line is replaced.
    for (const auto& [from, to] : ranges) {
        const std::string line = "      <td class=\"param_value\">" + from + "</td>";
        const auto it = std::find(expected.begin(), expected.end(), line);
        ASSERT_NE(expected.end(), it) << from;
        *it = "      <td class=\"param_value\">" + to + "</td>";
    }
    // The whole error page must then match the rewritten fixture line for line.
    ExpectSameLines(expected, Lines(Tree{.outputs = false}, false));
}

// The page is Windows-1250 text that an HTML parser reads without complaint.
TEST_F(Report03D3, PageIsAcceptedByTheHtmlTools) {
    for (const char* language : {"English", "\xC8" "esky"}) {
        SCOPED_TRACE(language);
        language_->SetLanguageByName(language);
        const std::string page = Joined(Lines(Tree{}));
        test::TempDir dir;
        const std::string file = (dir.path() / "r.htm").string();
        std::ofstream(file, std::ios::binary) << page;
        int status = -1;
        // iconv's converted output is kept and must contain the not-authorized text in UTF-8,
        // which shows that the page held it as valid Windows-1250.
        const std::string utf8 = test::RunTool("iconv -f WINDOWS-1250 -t UTF-8 " + file, &status);
        EXPECT_EQ(0, status);
        EXPECT_NE(std::string::npos, utf8.find("Zpětná"));
        // A zero status from xmllint's HTML parse means there were no parse errors; its messages
        // are merged into the captured output.
        test::RunTool("xmllint --html --noout " + file + " 2>&1", &status);
        EXPECT_EQ(0, status);
    }
}

}  // namespace
}  // namespace qv
