/*
 * Checks the TReport_01DA01_01_10 settings report against configuration trees built in code. Each
 * case takes a Tree with a few parts changed, Make renders it to XML and loads it into a node
 * tree, and the fixture's Page runs Generate on it and joins the lines. The fixture fixes the wall
 * clock and loads the languages, so a case only picks a language before it builds its page. The
 * cases look for whole HTML rows in the page and check that masked and escaped values never appear
 * raw. They also check the error page that replaces the report when a required part is missing,
 * and pass the written page through iconv, xmllint and tidy.
 */
#include "devices/basic/report_01da01.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/xml_tree.h"
#include "platform/wall_clock.h"
#include "tests/core/language_test_util.h"
#include "tests/devices/basic/report_tidy.h"
#include "tests/test_util.h"

namespace qv {
namespace {

using test::LoadedLanguage;
using test::Utf8ToCp;

// A configuration file as the 01-DA-0x module writes it, with parts that the
// cases replace.
struct Tree {
    // Inserted verbatim as the SMSSendAttempts text, so cases can add spaces or non-digits; "0" is
    // the value the report prints with its infinity note.
    std::string attempts = "0";
    // Text of the first input's SendOnTransitionLH; while it is "False" the LH message row is
    // printed with the inactive classes.
    std::string sendLH = "False";
    // PIN text; the report masks a non-empty value, so the Czech case checks that this value never
    // reaches the page, and an empty one gives the empty-string marker.
    std::string pin = "9876";
    // When false the whole DigitalOutputs element is left out, which makes Generate fail and give
    // the error page.
    bool outputs = true;
    // Controls the PulseLength element alone; without it Generate fails even when outputs are
    // present.
    bool pulse = true;
    // One more than the number of DigitalOutput elements written, since the loop starts at 1 and
    // stops before this value: 2 gives output 1 only, and 1 gives none, leaving just PulseLength.
    int outputCount = 2;

    // Builds the file text by joining the fixed parts with the fields, then parses it into a fresh
    // EEPROMmap document; a parse failure is recorded as a test failure with the parser's message,
    // but the root is still returned.
    std::unique_ptr<VOrvXmlNode> Make() const {
        std::string xml =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<EEPROMmap><information><Device>01DA02</Device>"
            "<DeviceName>01-DA-02</DeviceName><Version>2.0</Version><EepromSize>1024</EepromSize></information>"
            "<configuration><General><SendNotAuthToT0>True</SendNotAuthToT0><SendStateToT0>False</SendStateToT0>"
            "<AuthenticationByPIN>True</AuthenticationByPIN><ValidityPeriod>3</ValidityPeriod>"
            "<SMSSendAttempts>" + attempts + "</SMSSendAttempts><InitStrings>"
            "<StationName>&lt;b&gt;x&lt;/b&gt;&amp;&quot;</StationName><PIN>" + pin + "</PIN><SCA>+420602909909</SCA>"
            "<SendNotAuthorized>True</SendNotAuthorized><TextNotAuthorized>who</TextNotAuthorized>"
            "<SendMainPowerOff>False</SendMainPowerOff><TextMainPowerOff>off</TextMainPowerOff>"
            "<SendMainPowerOn>True</SendMainPowerOn><TextMainPowerOn>on</TextMainPowerOn>"
            "<SendDeviceOff>False</SendDeviceOff><TextDeviceOff></TextDeviceOff>"
            "<SendDeviceOn>True</SendDeviceOn><TextDeviceOn>Zpětná</TextDeviceOn></InitStrings>"
            "<PowerSaveMode>True</PowerSaveMode><AllPhonesInternational>True</AllPhonesInternational></General>"
            "<DigitalInputs><DigitalInput name=\"1\"><Name>door</Name><StateL>shut</StateL><StateH>open</StateH>"
            "<SendOnTransitionLH>" + sendLH + "</SendOnTransitionLH><TextOnTransitionLH>opened</TextOnTransitionLH>"
            "<SendOnTransitionHL>True</SendOnTransitionHL><TextOnTransitionHL>closed</TextOnTransitionHL>"
            "<Negate>False</Negate><InStateMessage>True</InStateMessage></DigitalInput></DigitalInputs>";
        if (outputs) {
            xml += "<DigitalOutputs>";
            // PulseLength is written before the outputs and keeps its decimal comma, which the
            // report prints as "2,5 s".
            if (pulse) xml += "<PulseLength>2,5</PulseLength>";
            for (int i = 1; i < outputCount; ++i) {
                xml += "<DigitalOutput name=\"" + std::to_string(i) + "\"><Name>gate</Name><StateL>off</StateL>"
                       "<StateH>on</StateH><Impulse>kick</Impulse><Negate>True</Negate>"
                       "<InStateMessage>False</InStateMessage></DigitalOutput>";
            }
            xml += "</DigitalOutputs>";
        }
        xml += "<Phones><Phone name=\"T0\"><Phone>+420602123456</Phone><AcceptSMSFrom>True</AcceptSMSFrom>"
               "<SendEventsTo>False</SendEventsTo><Prefix>p</Prefix></Phone>"
               "<Phone name=\"T1\"><Phone></Phone><AcceptSMSFrom>False</AcceptSMSFrom>"
               "<SendEventsTo>False</SendEventsTo><Prefix></Prefix></Phone></Phones>"
               "</configuration></EEPROMmap>\n";
        auto root = CreateXmlDocument("EEPROMmap");
        std::istringstream in(xml);
        std::string error;
        EXPECT_TRUE(root->LoadFromStream(in, &error)) << error;
        return root;
    }
};

class Report01DA : public ::testing::Test {
protected:
    // Runs Generate on a freshly built tree and checks its result against expected, which is false
    // for trees the report must reject; each line is followed by a newline when joined, so
    // searches can span rows.
    std::string Page(const Tree& tree, bool expected = true) {
        auto root = tree.Make();
        std::vector<std::string> lines;
        EXPECT_EQ(expected, report_.Generate(*root, lines));
        std::string page;
        for (const auto& l : lines) page += l + "\n";
        return page;
    }

    // Members are built in declaration order: the fake clock exists before the guard takes it, and
    // the language is loaded before report_ binds to it.
    FakeWallClock clock_{1772870704};
    ScopedWallClock clockGuard_{clock_};
    LoadedLanguage language_;
    TReport_01DA01_01_10 report_{*language_};
};

TEST_F(Report01DA, CzechSectionsPrintTheirValues) {
    // Czech language names are looked up in Windows-1250, so the UTF-8 name is converted first.
    language_->SetLanguageByName(Utf8ToCp(CodePage::Cp1250, "Česky"));
    const std::string page = Page(Tree{});
    // Expected rows are written here in UTF-8 and converted to Windows-1250, the page's encoding,
    // before the search.
    auto has = [&page](const std::string& utf8) {
        EXPECT_NE(std::string::npos, page.find(Utf8ToCp(CodePage::Cp1250, utf8))) << utf8;
    };
    // The station name stays entity-escaped: the file's escaped markup is printed as text, and the
    // check for a raw "<b>x" below confirms that it was not unescaped.
    has("      <td class=\"param_name\">Jméno stanice:</td>\n"
        "      <td class=\"param_value\">&lt;b&gt;x&lt;/b&gt;&amp;&quot;</td>\n");
    has("      <td class=\"param_name\">PIN:</td>\n      <td class=\"param_value\">********</td>\n");
    has("      <td class=\"param_value\">0 (= nekonečno)</td>\n");
    has("      <td class=\"param_name\">Šetřící mód při vybití baterie:</td>\n      <td class=\"param_value\">Ano</td>");
    // SendOnTransitionLH is False in the default tree, so the LH text row sits under two blank
    // cells with the inactive classes.
    has("    <tr>\n      <td>&nbsp;</td>\n      <td>&nbsp;</td>\n"
        "      <td class=\"param_name_inactive\">Text zprávy při přechodu L-&gt;H:</td>\n"
        "      <td class=\"param_value_inactive\">opened</td>\n");
    has("      <td class=\"param_name\">Délka jednoho impulsu:</td>\n      <td class=\"param_value\">2,5 s</td>\n");
    has("      <td class=\"param_group\" rowspan=\"2\">T0</td>\n");
    has("      <td class=\"param_value\">Zpětná</td>");
    EXPECT_EQ(std::string::npos, page.find("9876"));
    EXPECT_EQ(std::string::npos, page.find("<b>x"));
}

TEST_F(Report01DA, EdgeValues) {
    // English labels are plain ASCII, so the expected strings in these cases need no conversion.
    language_->SetLanguageByName("English");
    const struct {
        const char* name;
        Tree tree;
        const char* present;
        const char* absent;
    } cases[] = {
        {"attempts 5", Tree{.attempts = " 5 "}, "<td class=\"param_value\">5</td>", "(= infinity)"},
        {"attempts text", Tree{.attempts = "x0"}, "<td class=\"param_value\">x0</td>", "(= infinity)"},
        {"no PIN", Tree{.pin = ""},
         "PIN:</td>\n      <td class=\"param_value\"><font color=\"#808080\">.:: Empty string ::.</font></td>",
         "********"},
        {"only the pulse length", Tree{.outputCount = 1}, ".:: No Items ::.", "Pulse length"},
        {"flag on", Tree{.sendLH = "true"}, "<td class=\"param_value\">opened</td>", "param_value_inactive\">opened"},
    };
    // Each case rebuilds the page from its own tree, which must contain present and lack absent;
    // the trace names the case in any failure.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string page = Page(c.tree);
        EXPECT_NE(std::string::npos, page.find(c.present));
        EXPECT_EQ(std::string::npos, page.find(c.absent));
    }
}

TEST_F(Report01DA, MissingSectionsGiveTheErrorPage) {
    language_->SetLanguageByName(Utf8ToCp(CodePage::Cp1250, "Česky"));
    // Two trees that each lack a required part: one has no DigitalOutputs, the other has two
    // outputs but no PulseLength; both must make Generate return false.
    for (const Tree& tree : {Tree{.outputs = false}, Tree{.pulse = false, .outputCount = 3}}) {
        const std::string page = Page(tree, false);
        // The error page names the report class and its accepted ranges, entity-escaped, while the
        // Czech station-name row must be absent, so no part of the report body reaches it.
        EXPECT_NE(std::string::npos, page.find("<h2>Generator Report</h2>"));
        EXPECT_NE(std::string::npos, page.find("TReport_01DA01_01_10"));
        EXPECT_NE(std::string::npos, page.find("L: &lt;01, 03&gt;"));
        EXPECT_NE(std::string::npos, page.find("M: &lt;DA, DA&gt;"));
        EXPECT_EQ(std::string::npos, page.find(Utf8ToCp(CodePage::Cp1250, "Jméno stanice")));
    }
}

// The page, and the error page that replaces it, are Windows-1250 text that
// HTML parsers read without complaint.
TEST_F(Report01DA, PageIsAcceptedByTheHtmlTools) {
    for (const char* language : {"English", "\xC8" "esky"}) {
        // Both the full report and the error page from a tree without outputs are checked, each in
        // both languages.
        for (const bool complete : {true, false}) {
            SCOPED_TRACE(std::string(language) + (complete ? " report" : " error page"));
            language_->SetLanguageByName(language);
            const std::string page = Page(complete ? Tree{} : Tree{.outputs = false}, complete);
            test::TempDir dir;
            const std::string file = (dir.path() / "r.htm").string();
            // Written in binary mode so that the file holds exactly the page's bytes.
            std::ofstream(file, std::ios::binary) << page;
            int status = -1;
            // iconv exits non-zero on a byte sequence that is invalid in Windows-1250; its output
            // is discarded and only the status matters.
            test::RunTool("iconv -f WINDOWS-1250 -t UTF-8 " + file + " >/dev/null", &status);
            EXPECT_EQ(0, status);
            // xmllint in HTML mode with --noout only parses the file; a non-zero status means the
            // parser reported an error.
            test::RunTool("xmllint --html --noout " + file + " 2>&1", &status);
            EXPECT_EQ(0, status);
            // tidy may say only what the template does on purpose.
            bool errors = false;
            // Each warning that TidyComplaints returns counts as a failure, and errors is set when
            // tidy reports errors.
            for (const std::string& line : test::TidyComplaints(file, errors)) ADD_FAILURE() << line;
            EXPECT_FALSE(errors) << "tidy found errors";
        }
    }
}

}  // namespace
}  // namespace qv
