/*
 * Tests the settings reports of the 31-D3-82 device and its 32-D3-82 variant against configuration
 * files built in memory. Tree writes a small configuration XML with switches for the parts the
 * cases vary, and Make loads it into a document. The fixture's Lines runs a report's Generate on
 * that document and returns the page lines. The fixture fixes the wall clock at kNow and owns one
 * test language that all five reports read, so a case must call Language before Lines to get the
 * texts it expects. Cases compare a page's sections with fixture files, search the joined page for
 * snippets that must be present or absent, and pass the bytes to iconv, tidy and xmllint.
 */
#include "devices/basic/report_31d382.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/xml_tree.h"
#include "platform/wall_clock.h"
#include "tests/devices/basic/dedorus_language.h"
#include "tests/devices/basic/report_fixtures.h"
#include "tests/devices/kit/html_checks.h"
#include "tests/test_util.h"

namespace qv {
namespace {

using test::Joined;
using test::Utf8ToCp;

// 2026-03-07 09:05:04 in Prague (the tests' time zone).
constexpr std::int64_t kNow = 1772870704;

// One user of the phone book: name becomes the User's name attribute, number the Phone text,
// accept the AcceptSMSFrom flag, and send the SendEventsTo flag, which Make writes only for
// firmware 1.
struct Phone {
    const char* name;
    std::string number;
    bool accept, send;
};

// One SendEvent row. Make turns phones into eight T elements, so 0x03 makes T1 and T2 True, and
// 0x0A makes T2 and T4 True.
struct Event {
    const char* code;
    // nullopt leaves the visible attribute out altogether instead of writing it empty; the default
    // event "22" relies on this.
    std::optional<const char*> visible;
    unsigned phones;  // bit n - 1: "T" n is true
};

// A configuration file as the module writes it, smaller, with the parts
// the cases change.
struct Tree {
    // Selects the firmware 1 shape: a SendEventsTo flag in each User and no SendEvents section at
    // all.
    bool firmware1 = false;
    bool gprs = false;
    // The raw text of GprsEnable, written only when gprs is set, so cases can store texts that are
    // neither True nor False.
    std::string gprsMode = "True";
    // nullopt leaves out QVLanguage, which the report then shows as an empty string.
    std::optional<std::string> language = "cze";
    // false drops PhoneNumbers with all its users; the error-page cases use this.
    bool phoneBook = true;
    // T2 has an empty number, so the default phone book mixes a filled entry with an empty one.
    std::vector<Phone> phones = {{"T1", "+420602123456", true, false}, {"T2", "", false, true}};
    bool sendEvents = true;
    // "00" carries visible="none" and "22" has no visible attribute; the hidden-events case
    // expects neither code on the page.
    std::vector<Event> events = {
        {"00", "none", 0x01}, {"20", "information", 0x03}, {"21", "information", 0}, {"22", std::nullopt, 0x04}};

    // Texts are pasted into the XML without escaping, so a case that wants markup in a value
    // passes it already escaped, as in &lt;b&gt;.
    std::unique_ptr<VOrvXmlNode> Make() const {
        std::string xml =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<EEPROMmap><information><Device>82D331</Device>"
            "<DeviceName>DEDORU Simple</DeviceName><Version>2.0</Version><EepromSize>2048</EepromSize>"
            "</information><configuration><General>";
        // GprsEnable goes in General ahead of InitStrings, while GprsApn goes inside InitStrings
        // after QVLanguage; both appear only when gprs is set.
        if (gprs) xml += "<GprsEnable>" + gprsMode + "</GprsEnable>";
        xml += "<SendStateToT0>True</SendStateToT0><DataCallsEnable>True</DataCallsEnable>"
               "<AuthenticationByPIN>False</AuthenticationByPIN><ValidityPeriod>3 d</ValidityPeriod><InitStrings>"
               "<StationName>Vyhybka 12</StationName><PIN>4321</PIN>";
        if (language) xml += "<QVLanguage>" + *language + "</QVLanguage>";
        if (gprs) xml += "<GprsApn>internet</GprsApn>";
        xml += "</InitStrings></General>";
        if (phoneBook) xml += "<PhoneNumbers>";
        // When phoneBook is false the loop runs over an empty temporary, so no User is written
        // even though phones keeps its entries.
        for (const Phone& p : phoneBook ? phones : std::vector<Phone>{}) {
            xml += std::string("<User name=\"") + p.name + "\"><Phone>" + p.number + "</Phone><AcceptSMSFrom>" +
                   (p.accept ? "True" : "False") + "</AcceptSMSFrom>";
            if (firmware1) xml += std::string("<SendEventsTo>") + (p.send ? "True" : "False") + "</SendEventsTo>";
            xml += "</User>";
        }
        if (phoneBook) xml += "</PhoneNumbers>";
        if (!firmware1 && sendEvents) {
            xml += "<SendEvents>";
            for (const Event& e : events) {
                xml += std::string("<SendEvent code=\"") + e.code + "\"";
                if (e.visible) xml += std::string(" visible=\"") + *e.visible + "\"";
                xml += ">";
                // Eight T columns are always written, whatever the number of phones.
                for (int n = 1; n <= 8; ++n) {
                    const std::string t = "T" + std::to_string(n);
                    xml += "<" + t + ">" + ((e.phones >> (n - 1)) & 1 ? "True" : "False") + "</" + t + ">";
                }
                xml += "</SendEvent>";
            }
            xml += "</SendEvents>";
        }
        xml += "</configuration></EEPROMmap>\n";
        auto root = CreateXmlDocument("EEPROMmap");
        std::istringstream in(xml);
        std::string error;
        // EXPECT rather than ASSERT, so a document that fails to load still returns the root and
        // the case goes on with the parser's error reported.
        EXPECT_TRUE(root->LoadFromStream(in, &error)) << error;
        return root;
    }
};

class Report31D382 : public ::testing::Test {
protected:
    // The page of `report` for `tree`; whether it was the report.
    std::vector<std::string> Lines(ISettingsReport& report, const Tree& tree, bool expected = true) {
        auto root = tree.Make();
        std::vector<std::string> lines;
        EXPECT_EQ(expected, report.Generate(*root, lines));
        return lines;
    }
    // Turns the UTF-8 name into Windows-1250 before the lookup, so names such as Česky match.
    void Language(const char* utf8Name) { language_->SetLanguageByName(Utf8ToCp(CodePage::Cp1250, utf8Name)); }

    // Members are built in declaration order: the clock before the guard that refers to it, and
    // the language before the reports that take it by reference.
    FakeWallClock clock_{kNow};
    ScopedWallClock clockGuard_{clock_};
    test::DedorusLanguage language_;
    TReport_31D382_01_10 v1_{*language_};
    // The second argument separates the reports the cases call firmware 2 and firmware 3.
    TReport_31D382_02_00 v2_{*language_, 2};
    TReport_31D382_02_00 v3_{*language_, 3};
    TReport_32D382_02_00 rhv2_{*language_, 2};
    TReport_32D382_02_00 rhv3_{*language_, 3};
};

// The device sections between the About section and the footer, line by
// line as the fixtures give them: firmware 1 in Czech with three rows a
// phone and no events, firmware 2 in English with two rows a phone and the
// events, each listing the phones it goes to.
TEST_F(Report31D382, SectionsAsTyped) {
    const struct {
        const char* language;
        ISettingsReport& report;
        Tree tree;
        const char* fixture;
        const char* general;
    } cases[] = {
        {"Česky", v1_, Tree{.firmware1 = true}, "report_31d382_v1_cs.txt", "<h2>Všeobecné</h2>"},
        {"English", v2_, Tree{}, "report_31d382_v2_en.txt", "<h2>General</h2>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        Language(c.language);
        const std::vector<std::string> lines = Lines(c.report, c.tree);
        // The heading is searched in its Windows-1250 form; if it is missing, from is end, to is
        // end too, and the ASSERT below stops the case.
        const auto from = std::find(lines.begin(), lines.end(), Utf8ToCp(CodePage::Cp1250, c.general));
        const auto to = std::find(from, lines.end(), "  <hr>");
        ASSERT_NE(lines.end(), to);
        // The range starts at the General heading and stops just before the footer rule, so the
        // About section and the footer are left out.
        test::ExpectSameLines(test::FixtureLines(c.fixture, CodePage::Cp1250), std::vector<std::string>(from, to));
    }
}

TEST_F(Report31D382, EdgeValues) {
    Language("English");
    // The placeholder cell expected where a table shows no entry.
    const std::string noItems = "<td class=\"no_value\">.:: No Items ::.</td>";
    const struct {
        const char* name;
        ISettingsReport& report;
        Tree tree;
        std::vector<std::string> present, absent;
    } cases[] = {
        {"language in capitals", v2_, Tree{.language = "CZE"}, {">cze (Czech)<"}, {}},
        {"another language", v2_, Tree{.language = "enu"}, {">enu (English)<"}, {}},
        {"no language",
         v2_,
         Tree{.language = std::nullopt},
         {">Device language:</td>\n      <td class=\"param_value\"><font color=\"#808080\">.:: empty string ::."
          "</font> (English)<"},
         {}},
        {"a phone without a number",
         v2_,
         Tree{.phones = {{"T1", "+1", true, false}, {"T4", "  ", true, false}},
              .events = {{"20", "warning", 0x0A}, {"21", "error", 0}}},
         {"<td class=\"param_name\">T4:</td>", "<td class=\"param_name\">?:</td>"},
         {}},
        {"markup as a number",
         v2_,
         Tree{.phones = {{"T1", "&lt;b&gt;x&lt;/b&gt;", true, false}, {"T2", "", false, false}}},
         {"<td class=\"param_name\">&lt;b&gt;x&lt;/b&gt;:</td>"},
         {"<b>x"}},
        {"one phone only", v2_, Tree{.phones = {{"T1", "+1", true, false}}}, {noItems}, {">+1<"}},
        {"one event only", v2_, Tree{.events = {{"20", "error", 0x01}}}, {noItems}, {">20<"}},
        {"hidden events", v2_, Tree{}, {}, {">00<", ">22<"}},
        {"firmware 2 without GPRS", v2_, Tree{.gprs = true}, {}, {"Data connection", "internet"}},
        {"firmware 3 with GPRS",
         v3_,
         Tree{.gprs = true},
         {">Data connection:</td>\n      <td class=\"param_value\">GPRS (permanent connection)<",
          ">GPRS APN:</td>\n      <td class=\"param_value\">internet<"},
         {">True<"}},
        {"32-D3-82 firmware 3", rhv3_, Tree{.gprs = true}, {">Data connection:<", ">GPRS APN:<"}, {"GEN_"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Joined ends every line with "\n", so a snippet that spans two cells must hold that
        // newline and the next line's six-space indent.
        const std::string page = Joined(Lines(c.report, c.tree));
        for (const std::string& text : c.present) EXPECT_NE(std::string::npos, page.find(text)) << text;
        for (const std::string& text : c.absent) EXPECT_EQ(std::string::npos, page.find(text)) << text;
    }
}

// The way of data connection is chosen from two items: the report shows
// the item the window's list shows, in the report's language, whatever
// words the file keeps the bit in; a text that is neither stays as it is.
TEST_F(Report31D382, TheDataConnectionShowsTheChosenItem) {
    const struct {
        const char* language;
        const char* file;
        const char* shown;  // UTF-8
    } cases[] = {
        {"Česky", "True", "GPRS (trvalé připojení)"},
        {"Česky", "False", "Datové volání (CSD)"},
        {"Deutsch", "True", "GPRS (ständige Verbindung)"},
        {"English", "False", "Data call (CSD)"},
        {"English", "Later", "Later"},
        {"English", "&lt;b&gt;", "&lt;b&gt;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.file);
        Language(c.language);
        // gprs must be set or GprsEnable is never written; v3_ is used because the firmware 2
        // report shows no data connection row.
        Tree tree{.gprs = true};
        tree.gprsMode = c.file;
        const std::string page = Joined(Lines(v3_, tree));
        // The Czech page is checked in Windows-1250 and the German and English pages in
        // Windows-1252, so the expected UTF-8 text is converted to match.
        const CodePage page1 = std::string(c.language) == "Česky" ? CodePage::Cp1250 : CodePage::Cp1252;
        EXPECT_NE(std::string::npos, page.find("<td class=\"param_value\">" + Utf8ToCp(page1, c.shown) + "</td>"))
            << page;
    }
}

// The 32-D3-82 reports describe their events from their own section; an
// event the file shows without a text of its own gets the section's
// general text, never the 31-D3-82 one.
TEST_F(Report31D382, VariantDescribesItsOwnEvents) {
    Language("Česky");
    // Each of the three events goes to T1 only, so the same tree can be compared between the two
    // reports.
    const Tree tree{.events = {{"20", "error", 1}, {"40", "error", 1}, {"80", "information", 1}}};
    const std::string simple = Joined(Lines(v2_, tree));
    const std::string rhv = Joined(Lines(rhv2_, tree));
    // The cases refer to the two joined pages by reference; both live until the end of the test.
    const struct {
        const std::string& page;
        const char* code20;
        const char* code40;
    } cases[] = {
        {simple, "Otev\xF8" "en\xED dve\xF8\xED rozvad\xEC\xE8" "e", "?"},
        {rhv, "Dve\xF8" "e otev\xF8" "eny!", "? Pro tuto udalost neni definovan zadny text."},
    };
    for (const auto& c : cases) {
        // Framing with param_value"> and "<" makes the text match a whole cell and not part of a
        // longer one.
        EXPECT_NE(std::string::npos, c.page.find(std::string("param_value\">") + c.code20 + "<")) << c.code20;
        EXPECT_NE(std::string::npos, c.page.find(std::string("param_value\">") + c.code40 + "<")) << c.code40;
    }
    // This text is expected only on the 32-D3-82 page.
    EXPECT_NE(std::string::npos, rhv.find("Obnoven\xED hlavn\xEDho nap\xE1jen\xED."));
}

// Without its phone book or its events the page is the error page, with
// this report's ranges, and the report says it failed.
TEST_F(Report31D382, MissingSectionGivesTheErrorPage) {
    Language("English");
    const struct {
        const char* name;
        ISettingsReport& report;
        Tree tree;
        const char* className;
        const char* minor;
    } cases[] = {
        {"no events", v2_, Tree{.sendEvents = false}, "TReport_31D382_02_00", "L: &lt;00, FF&gt;"},
        {"no phone book", rhv2_, Tree{.phoneBook = false}, "TReport_32D382_02_00", "L: &lt;00, FF&gt;"},
        {"firmware 1", v1_, Tree{.firmware1 = true, .phoneBook = false}, "TReport_31D382_01_10",
         "L: &lt;0A, FF&gt;"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Make and Generate are called directly so the case can expect false.
        auto root = c.tree.Make();
        std::vector<std::string> lines;
        EXPECT_FALSE(c.report.Generate(*root, lines));
        const std::string page = Joined(lines);
        EXPECT_NE(std::string::npos, page.find("<h1>Report Generating Error</h1>"));
        EXPECT_NE(std::string::npos, page.find(std::string(">") + c.className + "<"));
        // The high range is the same for all three reports; only the minor range differs between
        // firmware 1 and the others.
        EXPECT_NE(std::string::npos, page.find("H: &lt;31, 31&gt;"));
        EXPECT_NE(std::string::npos, page.find(c.minor));
    }
}

// The pages are Windows-1250 HTML that the independent tools accept.
TEST_F(Report31D382, PagesAreAcceptedByTheHtmlTools) {
    for (const char* language : {"English", "Česky"}) {
        Language(language);
        // Each pointer is cast to the base so that the braced list has a single element type.
        for (ISettingsReport* report : {static_cast<ISettingsReport*>(&v1_), static_cast<ISettingsReport*>(&v3_),
                                        static_cast<ISettingsReport*>(&rhv2_)}) {
            SCOPED_TRACE(language);
            // firmware1 is set only for v1_, whose tree has the firmware 1 shape; gprs is set so
            // the GPRS rows are on the page too.
            const std::string page = Joined(Lines(*report, Tree{.firmware1 = report == &v1_, .gprs = true}));
            for (const std::string& complaint : test::TidyComplaints(page)) ADD_FAILURE() << complaint;
            test::TempDir dir;
            const std::string file = (dir.path() / "r.htm").string();
            // Written in binary so the page's bytes reach the tools unchanged.
            std::ofstream(file, std::ios::binary) << page;
            int status = -1;
            // iconv exits nonzero on bytes that are not valid Windows-1250, so a zero status shows
            // the whole page decodes.
            const std::string utf8 = test::RunTool("iconv -f WINDOWS-1250 -t UTF-8 " + file, &status);
            EXPECT_EQ(0, status);
            // The language row is searched in the UTF-8 output, which confirms the conversion kept
            // the language's own letters.
            EXPECT_NE(std::string::npos,
                      utf8.find(std::string_view(language) == "English" ? "cze (Czech)" : "cze (Čeština)"));
            test::RunTool("xmllint --html --noout " + file + " 2>&1", &status);
            EXPECT_EQ(0, status);
        }
    }
}

}  // namespace
}  // namespace qv
