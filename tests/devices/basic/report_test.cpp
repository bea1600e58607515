/*
 * Tests the TReport page builder, which all device reports share, through TReport_Test_01, a small
 * report whose one section is drawn by the base's row writers, along with the free text helpers.
 * The fixture fixes the clock at kNow, loads a language and builds the report on it; Tree wraps
 * the given fragments in an EEPROMmap document. The cases compare whole pages with fixture files
 * and check several rules: the error page replaces anything already in the output, Generate leaves
 * the language's DefaultSection as it found it, tree texts are escaped, and a false flag greys its
 * text row. Other cases check how numbers and true texts are parsed, and that iconv and xmllint
 * accept the page bytes.
 */
#include "devices/kit/report.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "core/xml_tree.h"
#include "platform/wall_clock.h"
#include "tests/core/language_test_util.h"
#include "tests/test_util.h"

namespace qv {
namespace {

using test::CpToUtf8;
using test::LoadedLanguage;
using test::Utf8ToCp;

// 2026-03-07 09:05:04 in Prague (the tests' time zone).
constexpr std::int64_t kNow = 1772870704;

// A report with one device section: a general caption, a station name, a
// PIN row, a send flag with its text and a group block; the test decides
// whether the tree matches and whether the section fails.
class TReport_Test_01 : public TReport {
public:
    explicit TReport_Test_01(VOrvLanguage& language) : TReport(language, "TReport_Test_01") {
        // Comma expressions assign each limit in turn; these are the device ranges the base checks
        // and prints.
        IdLowMin = 1, IdLowMax = 3, IdMidMin = 0xDA, IdMidMax = 0xDA, IdHighMin = 1, IdHighMax = 1;
        MinorMin = 0, MinorMax = 0xFF, MajorMin = 1, MajorMax = 2;
    }
    // Switches the tests flip: match is Matches' answer, fail makes the section throw, and
    // withRows adds the rows after the caption.
    bool match = true;
    bool fail = false;
    bool withRows = false;

    bool Matches(VOrvXmlNode&) override { return match; }

protected:
    void WriteSections(VOrvXmlNode& root, TReportLines& lines) override {
        WriteSectionCaption(lines, "CAPTION_GENERAL");
        // The throw comes after the caption is written; the error-page test expects that partial
        // output to be dropped.
        if (fail) throw std::runtime_error("unexpected element");
        if (!withRows) return;
        VOrvXmlNode* c = root.GetNode("configuration");
        WriteRow(lines, "GEN_NAME", GetNodeText(c, "Name"));
        // Whether SendOn counts as true decides if the text row is drawn active or with the
        // inactive classes, as the escaping test checks.
        WriteConditionalPair(lines, "EV_SEND_DEVICE_ON", GetNodeText(c, "SendOn"), "EV_TEXT_DEVICE_ON",
                             GetNodeText(c, "TextOn"), 1);
        WriteGroupFirstRow(lines, c ? c->GetNode("Phone") : nullptr, "PB_NUMBER", GetNodeText(c, "Phone"));
        WriteNoItems(lines);
    }
};

// Both fragments are pasted raw between the root tags, so Tree("") gives a document without an
// information element.
std::unique_ptr<VOrvXmlNode> Tree(const std::string& information, const std::string& configuration = "") {
    auto root = CreateXmlDocument("EEPROMmap");
    std::istringstream in("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<EEPROMmap>" + information + configuration +
                          "</EEPROMmap>\n");
    std::string error;
    EXPECT_TRUE(root->LoadFromStream(in, &error)) << error;
    return root;
}

// DeviceName holds escaped markup and SettingsSize is empty, so the header rows exercise escaping
// and empty texts.
const std::string kInformation =
    "<information><Device>0102DA</Device><DeviceName>01-DA-02 &lt;b&gt;</DeviceName><Version>2.0</Version>"
    "<EepromSize>256</EepromSize><SettingsSize></SettingsSize><WrittenOn>1.2.2026</WrittenOn></information>";

// A missing fixture gives no lines, which ExpectSameLines refuses at its first ASSERT.
std::vector<std::string> FixtureLines(const std::string& name, CodePage cp) {
    std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/devices/" + name);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(Utf8ToCp(cp, line));
    return lines;
}

void ExpectSameLines(const std::vector<std::string>& expected, const std::vector<std::string>& actual) {
    ASSERT_FALSE(expected.empty());
    // The loop stops at the first line that differs and reports it counted from 1; the size check
    // afterwards catches lines missing or added at the end.
    for (size_t i = 0; i < std::min(expected.size(), actual.size()); ++i) {
        ASSERT_EQ(expected[i], actual[i]) << "line " << i + 1;
    }
    EXPECT_EQ(expected.size(), actual.size());
}

class ReportBase : public ::testing::Test {
protected:
    FakeWallClock clock_{kNow};
    ScopedWallClock clockGuard_{clock_};
    LoadedLanguage language_;
    TReport_Test_01 report_{*language_};
};

TEST_F(ReportBase, CzechPageFollowsTheTemplateLineByLine) {
    language_->SetLanguageByName(Utf8ToCp(CodePage::Cp1250, "Česky"));
    auto root = Tree(kInformation);
    std::vector<std::string> lines{"stale"};
    lines.clear();
    EXPECT_TRUE(report_.Generate(*root, lines));
    ExpectSameLines(FixtureLines("report_page_cs.txt", CodePage::Cp1250), lines);
}

TEST_F(ReportBase, ErrorPageReplacesTheReportAndAnswersFalse) {
    language_->SetLanguageByName("English");
    auto root = Tree(kInformation);
    const auto expected = FixtureLines("report_error_en.txt", CodePage::Cp1252);
    // Two runs: match false with fail false, then match true with fail true, so both ways of
    // failing must give the same page.
    for (bool noMatch : {true, false}) {
        SCOPED_TRACE(noMatch ? "no match" : "failing section");
        report_.match = !noMatch;
        report_.fail = !noMatch;
        // The line already in the vector must be gone, because the whole vector is compared with
        // the error fixture.
        std::vector<std::string> lines{"written before"};
        EXPECT_FALSE(report_.Generate(*root, lines));
        ExpectSameLines(expected, lines);
    }
}

TEST_F(ReportBase, DefaultSectionIsRestoredAndTwoRunsAgree) {
    language_->SetLanguageByName("English");
    // The section is compared after a success and after a failure, so Generate must restore it on
    // both paths.
    const std::string before = language_->DefaultSection;
    auto root = Tree(kInformation);
    std::vector<std::string> first, second;
    EXPECT_TRUE(report_.Generate(*root, first));
    EXPECT_EQ(before, language_->DefaultSection);
    report_.fail = true;
    std::vector<std::string> error;
    EXPECT_FALSE(report_.Generate(*root, error));
    EXPECT_EQ(before, language_->DefaultSection);
    report_.fail = false;
    // Moving the clock on by 61 seconds changes both minutes and seconds, yet only the footer's
    // time stamp may differ; it is the fourth line from the end.
    clock_.Set(kNow + 61);
    EXPECT_TRUE(report_.Generate(*root, second));
    ASSERT_EQ(first.size(), second.size());
    int differing = 0;
    for (size_t i = 0; i < first.size(); ++i) differing += first[i] != second[i];
    EXPECT_EQ(1, differing);  // the footer's time stamp
    EXPECT_EQ("2026-03-07, 09:06:05</p>", second[second.size() - 4]);
}

TEST_F(ReportBase, TreeWithoutInformationStillGivesAFullPage) {
    language_->SetLanguageByName("English");
    // With no information element, Generate still succeeds and fills every device text with the
    // empty-string placeholder at the template's fixed line positions.
    auto root = Tree("");
    std::vector<std::string> lines;
    EXPECT_TRUE(report_.Generate(*root, lines));
    const std::string empty = "<font color=\"#808080\">.:: Empty string ::.</font>";
    EXPECT_EQ("  <title>Device " + empty + " Settings Report</title>", lines[7]);
    EXPECT_EQ("      <td class=\"param_value\">" + empty + " (" + empty + "), version " + empty + "</td>",
              lines[124]);
}

TEST_F(ReportBase, TreeTextsAreEscapedAndFlagsGreyTheirTextRow) {
    language_->SetLanguageByName("English");
    const struct {
        const char* sendOn;
        bool active;
    } cases[] = {{"true", true}, {" 1 ", true}, {"Ano", true}, {"yes", true},
                 {"False", false}, {"0", false}, {"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sendOn);
        // The name holds every character HTML escaping changes; the apostrophe is expected back as
        // &#39;.
        auto root = Tree(kInformation, std::string("<configuration><Name>&lt;b&gt;x&lt;/b&gt;&amp;&quot;'</Name>"
                                                   "<SendOn>") +
                                           c.sendOn +
                                           "</SendOn><TextOn>on</TextOn>"
                                           "<Phone name=\"&lt;i&gt;T0\">+420</Phone></configuration>");
        report_.withRows = true;
        std::vector<std::string> lines;
        ASSERT_TRUE(report_.Generate(*root, lines));
        const std::string page = [&] {
            std::string s;
            for (const auto& l : lines) s += l + "\n";
            return s;
        }();
        EXPECT_NE(std::string::npos,
                  page.find("      <td class=\"param_value\">&lt;b&gt;x&lt;/b&gt;&amp;&quot;&#39;</td>\n"));
        EXPECT_EQ(std::string::npos, page.find("<b>x"));
        EXPECT_NE(std::string::npos, page.find("      <td class=\"param_group\" rowspan=\"2\">&lt;i&gt;T0</td>\n"));
        const std::string flag = std::string("      <td class=\"param_value\">") + (c.active ? "Yes" : "No") + "</td>";
        EXPECT_NE(std::string::npos, page.find(flag));
        const std::string textRow = c.active ? "      <td class=\"param_name\">Text of power on message:</td>\n"
                                               "      <td class=\"param_value\">on</td>"
                                             : "      <td class=\"param_name_inactive\">Text of power on message:</td>\n"
                                               "      <td class=\"param_value_inactive\">on</td>";
        // The text row begins with an empty cell, which is what sets it apart from the flag row
        // above it.
        EXPECT_NE(std::string::npos, page.find("    <tr>\n      <td>&nbsp;</td>\n" + textRow));
        EXPECT_NE(std::string::npos, page.find("      <td class=\"no_value\">.:: No Items ::.</td>"));
    }
}

TEST(ReportTexts, TrueTextsAndPlaceholders) {
    // Surrounding whitespace is ignored and case does not matter, but "yes please" fails because
    // the whole trimmed text must be a true word, and the grey placeholder is never true.
    for (const char* t : {"true", " 1 ", "Ano", "yes", "TRUE\t"}) EXPECT_TRUE(TReport::IsTrueText(t)) << t;
    for (const char* t : {"False", "0", "", "yes please", "<font color=\"#808080\">x</font>"}) {
        EXPECT_FALSE(TReport::IsTrueText(t)) << t;
    }
    // The replacement is inserted as it is: its %d is not taken as a slot and the second %s stays.
    EXPECT_EQ("a 100%d <b> z %s", ReplaceFirstPlaceholder("a %s z %s", "100%d <b>"));
    EXPECT_EQ("no slot", ReplaceFirstPlaceholder("no slot", "x"));
    // Every field is padded to two digits and nn stands for minutes; the other characters are
    // copied unchanged.
    EXPECT_EQ("07.03.2026, 09:05:04 (x)", FormatReportDateTime("dd.mm.yyyy, hh:nn:ss (x)", 2026, 3, 7, 9, 5, 4));
}

// The numbers the reports read from the tree's texts and attributes.
TEST(ReportTexts, IntegersOfTheTree) {
    // The whole trimmed text must be one decimal integer with an optional sign. The int64 limits
    // parse, one past the maximum gives nullopt, and so do hex and inner spaces.
    const struct {
        const char* text;
        std::optional<std::int64_t> value;
    } cases[] = {
        {" 42\t", 42},
        {"+7", 7},
        {"-3", -3},
        {"9223372036854775807", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
        {"9223372036854775808", std::nullopt},
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"+", std::nullopt},
        {"4a", std::nullopt},
        {"1 2", std::nullopt},
        {"0x10", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(c.value, ReportInteger(c.text)) << '"' << c.text << '"';
}

TEST(ReportTexts, SectionFallsBackToTheSharedTextsAndThenToTheKey) {
    LoadedLanguage language;
    language->SetLanguageByName(Utf8ToCp(CodePage::Cp1250, "Česky"));
    // With DefaultSection pointing at a report section, _YES still resolves through the shared
    // texts, and an unknown key comes back unchanged.
    language->DefaultSection = "TReport.01DA01.01.10";
    EXPECT_EQ("Ano", language->Text("_YES"));
    EXPECT_EQ("NO_SUCH_REPORT_KEY", language->Text("NO_SUCH_REPORT_KEY"));
    for (const char* name : {"Deutsch", "English"}) {
        language->SetLanguageByName(name);
        for (const char* key : {"_YES", "FOOTER", "ERR_REASON01", "DIN_SEND_LH", "HDR_TITLE"}) {
            // The result is a std::string, so this compares text: each key must have a translation
            // in both languages.
            EXPECT_NE(key, language->Text(key)) << name << " " << key;
        }
    }
}

// The page is Windows-1250 bytes that the HTML tools accept.
TEST_F(ReportBase, PageIsWindows1250AndValidHtml) {
    language_->SetLanguageByName(Utf8ToCp(CodePage::Cp1250, "Česky"));
    auto root = Tree(kInformation, "<configuration><Name>Zpětná &lt;b&gt;</Name><SendOn>0</SendOn>"
                                   "<Phone>1</Phone></configuration>");
    report_.withRows = true;
    std::vector<std::string> lines;
    ASSERT_TRUE(report_.Generate(*root, lines));
    test::TempDir dir;
    const std::string file = (dir.path() / "r.htm").string();
    {
        std::ofstream out(file, std::ios::binary);
        // Lines end in CRLF and the file is written in binary, so those line ends reach the tools
        // unchanged.
        for (const auto& l : lines) out << l << "\r\n";
    }
    int status = -1;
    const std::string utf8 = test::RunTool("iconv -f WINDOWS-1250 -t UTF-8 " + file, &status);
    EXPECT_EQ(0, status);
    // After conversion the Czech letters are intact and the escaped markup is still escaped.
    EXPECT_NE(std::string::npos, utf8.find("Zpětná &lt;b&gt;"));
    test::RunTool("xmllint --html --noout " + file + " 2>&1", &status);
    EXPECT_EQ(0, status);
}

}  // namespace
}  // namespace qv
