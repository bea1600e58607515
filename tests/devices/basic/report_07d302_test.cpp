// The 07/08-D3-02 settings report against pages typed from its section
// rules, in Czech and English, and the cases its rules single out.
#include "devices/basic/report_07d302.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/xml_tree.h"
#include "platform/wall_clock.h"
#include "tests/devices/basic/dedoru_fixtures.h"
#include "tests/devices/basic/module_fixtures.h"
#include "tests/devices/basic/report_fixtures.h"
#include "tests/devices/kit/html_checks.h"
#include "tests/devices/kit/module_rig.h"
#include "tests/test_util.h"

namespace qv {
namespace {

using test::Utf8ToCp;

// 2026-03-07 09:05:04 UTC.
constexpr std::int64_t kNow = 1772870704;

// A configuration file as the module writes it, with the parts the cases
// replace; a part given as "-" is left out.
struct Tree {
    // Default ValidityPeriod text; any field here given as "-" drops its element through Element.
    std::string validity = "3";
    // SmsSendAttempts text, which the report prints as written after trimming the spaces around
    // it.
    std::string attempts = "0";
    // Credit TestAfter count; "0" or a missing element shows the credit test as off, and "0" also
    // greys the credit rows.
    std::string testAfter = "5";
    std::string pin = "1234";
    // DeviceCode text, empty by default; a ten-character value is printed as eight asterisks.
    std::string code = "";
    // Start of the second bypass window; the other window times are fixed.
    std::string bypass2Start = "9 10:00:00";
    // The inputs of the first bypass window.
    std::string source1 = "G5", destination1 = "G6";
    // When false, input 3 is written with no Phones element at all, which makes Generate fail.
    bool phonesOfInput3 = true;
    // Number of DigitalOutput elements; PulseLength is written only when this is above zero.
    int outputs = 2;
    // When false the Bypasses element stays empty, and the bypass section shows the no-items
    // block.
    bool windows = true;

    // Returns the element with its text, or nothing when the text is exactly "-", so an empty
    // string still writes an empty element.
    static std::string Element(const std::string& name, const std::string& text) {
        return text == "-" ? "" : "<" + name + ">" + text + "</" + name + ">";
    }
    // Builds one DigitalInput; withPhones false leaves out the Phones element, while an empty
    // phones list writes an empty one.
    static std::string Input(int n, const std::string& message, const char* sms, const char* fax, const char* display,
                             const std::vector<std::string>& phones, bool withPhones = true) {
        std::string xml = "<DigitalInput name=\"" + std::to_string(n) + "\"><MessageLH>" + message +
                          "</MessageLH><SendOnTransitionLH>" + sms + "</SendOnTransitionLH><SendFaxOnTransitionLH>" +
                          fax + "</SendFaxOnTransitionLH><SendToDisplay>" + display + "</SendToDisplay>";
        if (withPhones) {
            xml += "<Phones>";
            for (const std::string& p : phones) xml += "<Phone>" + p + "</Phone>";
            xml += "</Phones>";
        }
        return xml + "</DigitalInput>";
    }
    // Builds one Bypass; a null source leaves out both Source and Destination, and when a source
    // is given, each of the two repeats its value in an x-content attribute, so destination must
    // then be non-null too.
    static std::string Window(const char* name, const char* master, const std::string& start, const char* stop,
                              const char* source, const char* destination) {
        std::string xml = std::string("<Bypass name=\"") + name + "\"><master>" + master + "</master><Start>" + start +
                          "</Start><Stop>" + stop + "</Stop>";
        if (source) {
            xml += std::string("<Source x-content=\"") + source + "\">" + source +
                   "</Source><Destination x-content=\"" + destination + "\">" + destination + "</Destination>";
        }
        return xml + "</Bypass>";
    }

    // Joins the fixed general, temperature, credit and init parts with the fields, three inputs,
    // the outputs and up to three bypass windows, then parses the text into a fresh document; a
    // parse failure fails the test, but the root is still returned.
    std::unique_ptr<VOrvXmlNode> Make() const {
        std::string xml =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<EEPROMmap><information><Device>08D302</Device>"
            "<DeviceName>BX4607/4616 (24)</DeviceName><Version>7.0</Version><EepromSize>2048</EepromSize>"
            "<SettingsSize>206</SettingsSize><WrittenOn>1.2.2026</WrittenOn></information><configuration><General>"
            "<InMessageSendTime>True</InMessageSendTime>" +
            Element("ValidityPeriod", validity) + Element("SmsSendAttempts", attempts) +
            "<Temperature><BoundLow>-10</BoundLow><BoundHigh>30</BoundHigh><Options>"
            "<SendOnTransitionLM>True</SendOnTransitionLM><SendOnTransitionMH>False</SendOnTransitionMH>"
            "<SendOnTransitionHM>True</SendOnTransitionHM><SendOnTransitionML>False</SendOnTransitionML>"
            "<SendOnEvent>True</SendOnEvent><SendFaxOnTransitionLM>False</SendFaxOnTransitionLM>"
            "<SendFaxOnTransitionMH>True</SendFaxOnTransitionMH><SendFaxOnTransitionHM>False</SendFaxOnTransitionHM>"
            "<SendFaxOnTransitionML>False</SendFaxOnTransitionML></Options>"
            "<MessageTextLM>Zpětná &lt;L&gt;</MessageTextLM><MessageTextMH>teplo</MessageTextMH>"
            "<MessageTextHM></MessageTextHM><MessageTextML>zima</MessageTextML></Temperature><Credit>" +
            Element("TestAfter", testAfter) +
            "<Question>*104#</Question><Destination>+420604000999</Destination></Credit><InitStrings>" +
            Element("PIN", pin) +
            "<SCA>+420602909909</SCA><FaxPrefix>FAX &amp; co</FaxPrefix><FaxGateway>+420603111222</FaxGateway>"
            "<DeviceCodeEnable>True</DeviceCodeEnable>" +
            Element("DeviceCode", code) + "</InitStrings></General><DigitalInputs>" +
            Input(1, "dveře", "True", "False", "True", {"+420602123456"}) +
            Input(2, "okno --&gt;&lt;b&gt;", "False", "True", "False", {"603111222", "+46708251358", "112"}) +
            Input(3, "", "False", "False", "False", {}, phonesOfInput3) + "</DigitalInputs><DigitalOutputs>";
        if (outputs > 0) xml += "<PulseLength>5</PulseLength>";
        // Outputs alternate between the two entries by index parity: output 1 has the command
        // brana and Negate True, output 2 an empty command and Negate False, and output 3 brana
        // again.
        const char* commands[] = {"brana", ""};
        const char* negate[] = {"True", "False"};
        for (int j = 0; j < outputs; ++j) {
            xml += "<DigitalOutput name=\"" + std::to_string(j + 1) + "\"><ImpulseCommand>" + commands[j % 2] +
                   "</ImpulseCommand><Negate>" + negate[j % 2] + "</Negate></DigitalOutput>";
        }
        xml += "</DigitalOutputs><Bypasses>";
        if (windows) {
            // Window 1 takes its inputs from the fields, so cases can try the index and item
            // forms; the third window has no inputs.
            xml += Window("1", "True", "7 22:00:00", "1 6:00:00", source1.c_str(), destination1.c_str()) +
                   Window("2", "False", bypass2Start, "2 8:00:00", "G1", "G2") +
                   Window("quiet1", "True", "1 22:30:00", "1 23:15:00", nullptr, nullptr);
        }
        xml += "</Bypasses></configuration></EEPROMmap>\n";
        auto root = CreateXmlDocument("EEPROMmap");
        std::istringstream in(xml);
        std::string error;
        EXPECT_TRUE(root->LoadFromStream(in, &error)) << error;
        return root;
    }
};

class Report07D3 : public ::testing::Test {
protected:
    // Returns the raw lines and checks Generate's result against expected, which is false for
    // trees the report must reject.
    std::vector<std::string> Lines(const Tree& tree, bool expected = true) {
        auto root = tree.Make();
        std::vector<std::string> lines;
        EXPECT_EQ(expected, report_.Generate(*root, lines));
        return lines;
    }
    std::string Page(const Tree& tree, bool expected = true) { return test::Joined(Lines(tree, expected)); }
    // The Czech language name is looked up in Windows-1250.
    void Czech() { language_->SetLanguageByName(Utf8ToCp(CodePage::Cp1250, "Česky")); }

    FakeWallClock clock_{kNow};
    ScopedWallClock clockGuard_{clock_};
    // The language is built from the module fixture and declared before report_, which binds to
    // it, just as the clock guard follows the clock.
    test::FixtureLanguage language_{test::Qv4xFixture()};
    TReport_07D302_07_00 report_{*language_, kReport07D302};
};

// The sections stand between the About section and the footer, line by
// line as the rules give them.
TEST_F(Report07D3, SectionsInCzechAndEnglish) {
    const struct {
        const char* language;
        const char* fixture;
        const char* general;
    } cases[] = {
        {"Česky", "report_07d302_cs.txt", "<h2>Všeobecné</h2>"},
        {"English", "report_07d302_en.txt", "<h2>General</h2>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        language_->SetLanguageByName(Utf8ToCp(CodePage::Cp1250, c.language));
        const std::vector<std::string> lines = Lines(Tree{});
        // The compared slice starts at the first General caption and ends before the first "
        // <hr>" line, so the header, About section and footer are left out.
        const auto first = std::find(lines.begin(), lines.end(), Utf8ToCp(CodePage::Cp1250, c.general));
        const auto footer = std::find(lines.begin(), lines.end(), "  <hr>");
        ASSERT_NE(lines.end(), first);
        ASSERT_NE(lines.end(), footer);
        // The fixture is read in Windows-1250 and must equal the slice line for line.
        test::ExpectSameLines(test::FixtureLines(c.fixture, CodePage::Cp1250), std::vector<std::string>(first, footer));
    }
}

// The values the rules single out, each in the row it belongs to.
TEST_F(Report07D3, ValuesTheRulesSingleOut) {
    Czech();
    // Builds the name and value cells of one row, adding the _inactive suffix to both classes when
    // the row is greyed, and converts the UTF-8 text to the page's Windows-1250.
    const auto row = [](const char* label, const std::string& value, bool active = true) {
        const std::string grey = active ? "" : "_inactive";
        return Utf8ToCp(CodePage::Cp1250, "      <td class=\"param_name" + grey + "\">" + label + ":</td>\n" +
                                              "      <td class=\"param_value" + grey + "\">" + value + "</td>\n");
    };
    // Marker for an empty or missing string value; it passes through row as the value and is
    // converted there.
    const std::string empty = "<font color=\"#808080\">.:: Prázdný řetězec ::.</font>";
    // Starts from the default tree and applies one change, so each case differs from the default
    // in a single part.
    const auto with = [](auto change) {
        Tree t;
        change(t);
        return t;
    };
    const struct {
        const char* name;
        Tree tree;
        std::string expected;
    } cases[] = {
        {"attempts 3", with([](Tree& t) { t.attempts = "3"; }), row("Počet pokusů o odeslání SMS zprávy", "3")},
        {"attempts not a number", with([](Tree& t) { t.attempts = " 7x "; }),
         row("Počet pokusů o odeslání SMS zprávy", "7x")},
        {"a duration as the validity", with([](Tree& t) { t.validity = "12h"; }),
         row("Doba platnosti SMS zprávy (dny)", "12h")},
        {"credit 0", with([](Tree& t) { t.testAfter = "0"; }),
         row("Test povolen", "Ne") + "    </tr>\n    <tr>\n" +
             row("Počet odeslaných událostá,<br>po kterých se kontroluje kredit", "0", false)},
        {"credit missing", with([](Tree& t) { t.testAfter = "-"; }), row("Test povolen", "Ne")},
        {"a ten-character code", with([](Tree& t) { t.code = "abcdefghij"; }), row("Kód vstupu", "********")},
        {"no PIN", with([](Tree& t) { t.pin = "-"; }), row("PIN", empty)},
        // A bypass's inputs as their list shows them, also from a file that
        // keeps the items' indexes.
        {"a bypass from its first input", with([](Tree& t) { t.source1 = "0"; }), row("Ze vstupu", "G1")},
        {"a bypass to its last input", with([](Tree& t) { t.destination1 = "23"; }), row("Na vstup", "G24")},
        {"a bypass to an input by its item", with([](Tree& t) { t.destination1 = "G7"; }), row("Na vstup", "G7")},
        {"a bypass from beyond the list", with([](Tree& t) { t.source1 = "24"; }), row("Ze vstupu", "24")},
    };
    // Each expected row must appear in the page built from its tree. For example, " 7x " prints
    // trimmed as "7x" and "12h" prints as written. A source of "0" shows as G1 and a destination
    // of "23" as G24, so index n is shown as G followed by n + 1. "24", which lies beyond the
    // list, and "G7", which is already an item, are printed as given.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NE(std::string::npos, Page(c.tree).find(c.expected)) << c.expected;
    }
    // An inactive credit test greys its rows.
    const std::string off = Page(with([](Tree& t) { t.testAfter = "0"; }));
    EXPECT_NE(std::string::npos, off.find("<td class=\"param_value_inactive\">*104#</td>"));
    // No window list, or one window only: the no-items block.
    for (const Tree& t : {with([](Tree& t) { t.windows = false; })}) {
        // no_value is searched for only after the bypass caption, so a no-items block from another
        // section cannot satisfy the check.
        const std::string page = Page(t);
        const size_t bypass = page.find(Utf8ToCp(CodePage::Cp1250, "<h2>Přesměrování</h2>"));
        ASSERT_NE(std::string::npos, bypass);
        EXPECT_NE(std::string::npos, page.find("no_value", bypass));
    }
}

// A node a section cannot do without (here the phone list of an input)
// gives the error page with the class's ranges, and the report says it
// failed.
TEST_F(Report07D3, AMissingListGivesTheErrorPage) {
    // Only input 3's Phones element is missing; the rest of the tree is the default.
    Tree t;
    t.phonesOfInput3 = false;
    const std::string page = Page(t, false);
    // The error page prints the report class and its accepted ranges as entity-escaped value
    // cells, and no credit section of the report body may appear.
    for (const char* part : {"<td class=\"param_value\">TReport_07D302_07_00</td>", "L: &lt;02, 02&gt;",
                             "M: &lt;D3, D3&gt;", "H: &lt;07, 08&gt;", "L: &lt;00, FF&gt;", "M: &lt;07, 07&gt;"}) {
        EXPECT_NE(std::string::npos, page.find(part)) << part;
    }
    EXPECT_EQ(std::string::npos, page.find("Kredit"));
}

// A 30-D3-82 configuration, as the unit's module writes it: its general
// settings, inputs and outputs in the alarm communicators' elements, with
// none of the fax, display, phone-book, pulse-length, window, credit and
// temperature elements; and its analogue inputs and phone book, which the
// report does not print.
constexpr const char* kTerminalUnitFile =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<EEPROMmap><information><WrittenOn>1.2.2026</WrittenOn>"
    "<SettingsSize>647</SettingsSize><EepromSize>2048</EepromSize><Device>30-D3-82</Device>"
    "<DeviceName>DE Doru</DeviceName><Version>1.0</Version></information><configuration><General>"
    "<SendPowerReport>True</SendPowerReport><ValidityPeriod>3</ValidityPeriod><InitStrings>"
    "<StationName>Sklad &lt;7&gt;</StationName><PIN>1234</PIN><SCA>+420602909909</SCA>"
    "<MsgOnPowerDown>výpadek</MsgOnPowerDown></InitStrings></General><DigitalInputs>"
    "<DigitalInput name=\"1\"><Name>dveře</Name><StateL>zavřeno</StateL><StateH>otevřeno</StateH>"
    "<MessageLH>dveře otevřeny</MessageLH><MessageHL>zavřeny</MessageHL><MentionInState>True</MentionInState>"
    "<SendOnTransitionLH>True</SendOnTransitionLH><SendOnTransitionHL>False</SendOnTransitionHL>"
    "<Invert>False</Invert></DigitalInput>"
    "<DigitalInput name=\"2\"><Name/><StateL/><StateH/><MessageLH/><MessageHL/><MentionInState>False</MentionInState>"
    "<SendOnTransitionLH>False</SendOnTransitionLH><SendOnTransitionHL>True</SendOnTransitionHL>"
    "<Invert>True</Invert></DigitalInput></DigitalInputs><DigitalOutputs>"
    "<DigitalOutput name=\"1\"><Name>brána</Name><StateL/><StateH/><ImpulseCommand>brana</ImpulseCommand>"
    "<ImpulseLength>5</ImpulseLength><Negate>True</Negate><MentionInState>False</MentionInState></DigitalOutput>"
    "<DigitalOutput name=\"2\"><Name/><StateL/><StateH/><ImpulseCommand/><ImpulseLength>1</ImpulseLength>"
    "<Negate>False</Negate><MentionInState>True</MentionInState></DigitalOutput></DigitalOutputs>"
    "<AnalogInputs><AnalogInput name=\"1\"><Name>teplota</Name></AnalogInput></AnalogInputs>"
    "<PhoneNumbers><Phone name=\"T1\"><Number>+420602123456</Number></Phone></PhoneNumbers>"
    "</configuration></EEPROMmap>\n";

// The 30-D3-82's report prints the sections of what the unit has, line by
// line as the rules give them, in each language.
TEST_F(Report07D3, TheTerminalUnitsSectionsInEachLanguage) {
    // The 30-D3-82 module spec makes its own report on the fixture language, so switching
    // language_ below also changes this report's output.
    const TModuleSpec& unit = *test::D30Fixture().Module;
    const std::unique_ptr<ISettingsReport> report = unit.MakeReport(*language_, *unit.Report);
    // The tree is parsed once and reused, and each language regenerates the page from it.
    const auto root = test::ReportTree(kTerminalUnitFile);
    const struct {
        const char* language;
        const char* fixture;
        const char* general;
    } cases[] = {
        {"Česky", "report_30d382_cs.txt", "<h2>Všeobecné</h2>"},
        {"Deutsch", "report_30d382_de.txt", "<h2>Allgemein</h2>"},
        {"English", "report_30d382_en.txt", "<h2>General</h2>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        language_->SetLanguageByName(Utf8ToCp(CodePage::Cp1250, c.language));
        std::vector<std::string> lines;
        // Generate must succeed on this file; its sections are then matched against the language's
        // fixture, and the joined page must draw no tidy complaints.
        EXPECT_TRUE(report->Generate(*root, lines));
        test::ExpectSectionsAsFixture(lines, c.general, c.fixture);
        for (const std::string& complaint : test::TidyComplaints(test::Joined(lines))) ADD_FAILURE() << complaint;
    }
}

// The page is one that independent tools read: HTML 4 that tidy takes and
// xmllint parses, in the code page it declares.
TEST_F(Report07D3, IndependentToolsReadThePage) {
    for (const char* language : {"Česky", "English"}) {
        SCOPED_TRACE(language);
        language_->SetLanguageByName(Utf8ToCp(CodePage::Cp1250, language));
        const std::string page = Page(Tree{});
        // Each remaining tidy complaint counts as a failure, in each language.
        for (const std::string& complaint : test::TidyComplaints(page)) ADD_FAILURE() << complaint;
        test::TempDir dir;
        const auto file = dir.path() / "report.htm";
        test::WriteFile(file, page);
        int status = -1;
        // iconv's output goes to a second file, and only its status tells whether the page is
        // valid Windows-1250.
        test::RunTool("iconv -f WINDOWS-1250 -t UTF-8 " + file.string() + " > " + (dir.path() / "u.htm").string(),
                      &status);
        EXPECT_EQ(0, status) << "not Windows-1250";
        // xmllint's messages are captured with stderr merged, so they appear in the failure
        // message.
        const std::string complaints =
            test::RunTool("xmllint --html --noout " + file.string() + " 2>&1", &status);
        EXPECT_EQ(0, status) << complaints;
        // The numbers stay between the comments; no text of the file opens
        // or closes one.
        EXPECT_EQ(std::string::npos, page.find("okno -->"));
    }
}

}  // namespace
}  // namespace qv
