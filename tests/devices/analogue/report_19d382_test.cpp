// The settings reports of 19-D3-82 from configuration files of its two
// report shapes: 1.x/2.x with the phone book, 3.x with the users of every
// event and the user accounts.
#include "devices/analogue/report_19d382.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/codepage.h"
#include "core/xml_tree.h"
#include "devices/analogue/radoz3_texts.h"
#include "platform/wall_clock.h"
#include "tests/core/language_test_util.h"
#include "tests/devices/basic/report_fixtures.h"
#include "tests/devices/kit/html_checks.h"
#include "tests/test_util.h"

namespace qv {
namespace {

using test::Joined;
using test::LoadedLanguage;
using test::Utf8ToCp;

// 2026-03-07 09:05:04 in Prague (the tests' time zone).
constexpr std::int64_t kNow = 1772870704;

// Builds the language setup from the module's built-in texts in the order Czech, German, English;
// the fixture loads it, so Language() can switch among exactly those three names.
test::LanguageSetUp WithR3Texts() {
    const TBuiltInTexts t = Radoz3Texts();
    return test::LanguageSetUp().Part({t.Czech, t.German, t.English});
}

// Returns one DigitalInput element: the name attribute is what the report prints as the input's
// number and uses to find its events, n only sets the Name text "in<n>", and lh/hl write True or
// False into the two send flags that decide whether each transition row and its users are greyed.
// The attribute is pasted in unescaped, so callers pass numbers or "x" as they stand.
std::string Input(int n, const std::string& name, bool lh, bool hl) {
    return "<DigitalInput name=\"" + name + "\"><Name>in" + std::to_string(n) + "</Name><StateL>lo</StateL>"
           "<StateH>hi</StateH><SendOnTransitionLH>" + (lh ? "True" : "False") + "</SendOnTransitionLH>"
           "<TextOnTransitionLH>up</TextOnTransitionLH><SendOnTransitionHL>" + (hl ? "True" : "False") +
           "</SendOnTransitionHL><TextOnTransitionHL>down</TextOnTransitionHL><Negate>False</Negate>"
           "<InStateMessage>True</InStateMessage></DigitalInput>";
}

// A configuration file as the module writes it, with the parts the cases
// change.
struct Tree {
    // Chooses the version text ("3.0" or "1.7"), which tail Make appends (users and events, or the
    // phone book) and which report class Page runs.
    bool v3 = true;
    std::string sendSwitch = "True";
    // "False" makes the power-failure rows and their users print greyed in the 3.x events test.
    std::string sendPower = "False";
    // The inputs' elements; the default: inputs 1 .. 4.
    std::string inputs = Input(1, "1", true, false) + Input(2, "2", true, true) + Input(3, "3", true, true) +
                         Input(4, "4", false, false);
    // Two outputs by default; ListsAndUsers replaces them with one to show that a single output
    // prints the empty-list cell.
    std::string outputs = "<DigitalOutput name=\"1\"><Name>gate</Name><StateL>off</StateL><StateH>on</StateH>"
                          "<Impulse>kick</Impulse><PulseLength>2,5</PulseLength><Negate>True</Negate>"
                          "<InStateMessage>False</InStateMessage></DigitalOutput>"
                          "<DigitalOutput name=\"2\"><Name>pump</Name></DigitalOutput>";
    // Analogue input 2's flags, as the byte-level (or word-level) inputs keep them.
    std::string anaFlags = "<InStateMessage>True</InStateMessage><InStateMessageState>False</InStateMessageState>";
    // When false, Make leaves out the Counters section, which the failure test expects to give the
    // error page in both report shapes.
    bool counters = true;
    // Ids 0..2 print as users 1..3. Id 1's name holds escaped markup to check escaping on output,
    // and id 2's empty name makes its phone number print wherever its name would.
    std::string users = "<User globalID=\"0\"><Name>Novák</Name><Phone>+420602111111</Phone><Prefix>*</Prefix>"
                        "<Code>1234</Code></User>"
                        "<User globalID=\"1\"><Name>&lt;b&gt;x&lt;/b&gt;&amp;</Name><Phone>+420602222222</Phone>"
                        "<Prefix></Prefix><Code></Code></User>"
                        "<User globalID=\"2\"><Name></Name><Phone>+420602123456</Phone><Prefix></Prefix>"
                        "<Code>9999</Code></User>";
    // When false, a 3.x tree has no GlobalUserList element at all, unlike an empty users string,
    // and the report must fail.
    bool userList = true;
    // Events by code: their users' global ids.
    std::string events = "<Event id=\"4\"><UserList><User globalID=\"0\"/><User globalID=\"2\"/></UserList></Event>"
                         "<Event id=\"5\"><UserList><User globalID=\"1\"/></UserList></Event>"
                         "<Event id=\"68\"><UserList><User globalID=\"0\"/></UserList></Event>"
                         "<Event id=\"69\"><UserList><User globalID=\"1\"/></UserList></Event>"
                         "<Event id=\"70\"><UserList><User globalID=\"2\"/></UserList></Event>"
                         "<Event id=\"71\"><UserList><User globalID=\"0\"/><User globalID=\"1\"/></UserList></Event>"
                         "<Event id=\"130\"><UserList><User globalID=\"2\"/></UserList></Event>"
                         "<Event id=\"132\"><UserList><User globalID=\"0\"/></UserList></Event>"
                         "<Event id=\"133\"><UserList></UserList></Event>";

    // Assembles the file in a fixed section order: information, General, digital inputs and
    // outputs, analogue inputs, the optional counters, then either the 3.x users and events or the
    // 1.x phone book. It parses the result through test::ReportTree.
    std::unique_ptr<VOrvXmlNode> Make() const {
        std::string xml =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<EEPROMmap><information><Device>19-D3-82</Device>"
            "<DeviceName>RADOZ3</DeviceName><version>" + std::string(v3 ? "3.0" : "1.7") +
            "</version><eepromsize>2048</eepromsize></information><configuration><General>"
            "<SendNotAuthToT0>True</SendNotAuthToT0><SendStateToT0>False</SendStateToT0>"
            "<SendSwitchReport>" + sendSwitch + "</SendSwitchReport><SendPowerReport>" + sendPower +
            "</SendPowerReport><AuthenticationByPIN>True</AuthenticationByPIN><ValidityPeriod>3</ValidityPeriod>"
            "<InitStrings><StationName>St19</StationName><PIN>1234</PIN><SCA>+420602909909</SCA>"
            "<MsgOnPowerUp>pwr up</MsgOnPowerUp><MsgOnPowerDown>pwr down</MsgOnPowerDown>"
            "<MsgOnSwitchOn>on</MsgOnSwitchOn><MsgOnSwitchOff>off</MsgOnSwitchOff></InitStrings></General>"
            "<DigitalInputs>" + inputs + "</DigitalInputs><DigitalOutputs>" + outputs + "</DigitalOutputs>"
            "<AnalogInputs><AnalogInput name=\"1\"><Name>t1</Name></AnalogInput><AnalogInput name=\"2\"><Name>t2</Name>"
            "<SendOnTransitionLM>True</SendOnTransitionLM><SendOnTransitionML>True</SendOnTransitionML>"
            "<SendOnTransitionMH>True</SendOnTransitionMH><SendOnTransitionHM>True</SendOnTransitionHM>" +
            anaFlags + "</AnalogInput></AnalogInputs>";
        // Counters come after the analogue inputs; this is the only optional section that both
        // versions share.
        if (counters) xml += "<Counters><Counter name=\"1\"><Name>pulses</Name><InStateMessage>True</InStateMessage>"
                             "</Counter></Counters>";
        // With userList off, Events is still appended, so that only the missing user list causes
        // the failure.
        if (v3) {
            if (userList) xml += "<GlobalUserList>" + users + "</GlobalUserList>";
            xml += "<Events>" + events + "</Events>";
        } else {
            // T1 accepts messages and T2 has an empty phone, giving one active and one plain entry
            // in the phone-book table.
            xml += "<PhoneNumbers><User name=\"T1\"><Phone>+420602123456</Phone><AcceptSMSFrom>True</AcceptSMSFrom>"
                   "<SendEventsTo>False</SendEventsTo></User><User name=\"T2\"><Phone></Phone>"
                   "<AcceptSMSFrom>False</AcceptSMSFrom><SendEventsTo>False</SendEventsTo></User></PhoneNumbers>";
        }
        // The closing tags are added last because the optional sections above are appended in
        // between.
        return test::ReportTree(xml + "</configuration></EEPROMmap>\n");
    }
};

// Each test runs under a fixed wall clock and a language built from the module's texts, so the
// dates and labels on the pages are stable.
class Report19D382 : public ::testing::Test {
protected:
    // Builds both report objects on every call but runs only the one matching tree.v3. It checks
    // Generate's answer against expected and returns the lines joined, still in the report's code
    // page.
    std::string Page(const Tree& tree, bool expected = true) {
        auto root = tree.Make();
        std::vector<std::string> lines;
        TReport_19D382_01_10 v1{*language_};
        TReport_19D382_02_00 v3{*language_};
        // The cast gives the conditional operator a common type, since the two report classes
        // differ and meet only in ISettingsReport.
        ISettingsReport& report = tree.v3 ? static_cast<ISettingsReport&>(v3) : v1;
        EXPECT_EQ(expected, report.Generate(*root, lines));
        return Joined(lines);
    }
    // The page in UTF-8.
    std::string Text(const Tree& tree, bool expected = true) {
        // The page is generated in Windows-1250 and converted here, so that expectations can be
        // written as UTF-8 literals.
        const std::string page = Page(tree, expected);
        return test::CpToUtf8(CodePage::Cp1250, page);
    }
    // Language names come in as UTF-8 and are converted, because names such as "Česky" are matched
    // in the texts' code page.
    void Language(const char* name) { language_->SetLanguageByName(Utf8ToCp(CodePage::Cp1250, name)); }

    // The clock is declared before its guard, so the guard is built on a live clock and is
    // destroyed first.
    FakeWallClock clock_{kNow};
    ScopedWallClock clockGuard_{clock_};
    LoadedLanguage language_{WithR3Texts()};
};

// Builds the expected HTML of a users row: indent empty cells, then the label after two
// non-breaking spaces and the users text. The "_inactive" class suffix marks greyed rows. Only the
// two-space prefix tells it apart from Row, which the 1.x test relies on.
std::string UserRow(bool active, int indent, const std::string& label, const std::string& users) {
    std::string row = "    <tr>\n";
    for (int i = 0; i < indent; ++i) row += "      <td>&nbsp;</td>\n";
    const std::string suffix = active ? "" : "_inactive";
    return row + "      <td class=\"param_name" + suffix + "\">&nbsp;&nbsp;" + label + ":</td>\n" +
           "      <td class=\"param_value" + suffix + "\">" + users + "</td>\n    </tr>\n";
}

// Builds the same row shape as UserRow without the label prefix; the parameter rows of every
// section are expected in this form.
std::string Row(bool active, int indent, const std::string& label, const std::string& value) {
    std::string row = "    <tr>\n";
    for (int i = 0; i < indent; ++i) row += "      <td>&nbsp;</td>\n";
    const std::string suffix = active ? "" : "_inactive";
    return row + "      <td class=\"param_name" + suffix + "\">" + label + ":</td>\n" +
           "      <td class=\"param_value" + suffix + "\">" + value + "</td>\n    </tr>\n";
}

// The events of a 3.x report: no indent cells, every text row followed by
// the users of its own event, greyed with it.
TEST_F(Report19D382, EventsOfV3ListTheUsersOfEachMessage) {
    // An event with no users, or no Event element at all, prints the empty-list text. With
    // SendPowerReport off, both power rows and their users rows are greyed.
    Language("English");
    // Tree{} is the default 3.x file with users and events.
    const std::string page = Text(Tree{});
    const std::string expected =
        "<h2>Events</h2>\n\n<blockquote>\n  <table border=\"0\">\n" +
        Row(true, 0, "Send a message on switching the device on/off", "Yes") +
        Row(true, 0, "Message text on switching the device on", "on") + UserRow(true, 0, "To", "Novák") +
        Row(true, 0, "Message text before switching the device off", "off") +
        UserRow(true, 0, "To", ".:: No Items ::.") +
        Row(true, 0, "Send a message on main power failure/recovery", "No") +
        Row(false, 0, "Message text on main power recovery", "pwr up") +
        UserRow(false, 0, "To", "+420602123456") + Row(false, 0, "Message text on main power failure", "pwr down") +
        UserRow(false, 0, "To", ".:: No Items ::.") + "  </table>\n</blockquote>\n\n";
    // Finding the whole table as one substring checks the rows' order as well as their contents.
    EXPECT_NE(std::string::npos, page.find(expected)) << page;
}

// The events of 1.x and 2.x: one indent cell a row, no user rows.
TEST_F(Report19D382, EventsOfV1HaveIndentCellsAndNoUsers) {
    Language("Česky");
    // The designated initializer keeps every other default, so only the version and its tail
    // change.
    const std::string page = Text(Tree{.v3 = false});
    const std::string expected = "<h2>Události</h2>\n\n<blockquote>\n  <table border=\"0\">\n" +
                                 Row(true, 1, "Poslat zprávu o zapnutí/vypnutí zařízení", "Ano") +
                                 Row(true, 1, "Text zprávy při zapnutí zařízení", "on") +
                                 Row(true, 1, "Text zprávy před vypnutím zařízení", "off") +
                                 Row(true, 1, "Poslat zprávu o výpadku/obnovení hlavního napájení", "Ne") +
                                 Row(false, 1, "Text zprávy při obnovení hlavního napájení", "pwr up") +
                                 Row(false, 1, "Text zprávy při výpadku hlavního napájení", "pwr down") +
                                 "  </table>\n</blockquote>\n\n";
    EXPECT_NE(std::string::npos, page.find(expected)) << page;
    // No users row may appear anywhere on a 1.x page, whatever its section.
    EXPECT_EQ(std::string::npos, page.find("&nbsp;&nbsp;"));
    // The Czech label of the users rows must be absent too.
    EXPECT_EQ(std::string::npos, page.find("Komu"));
    // The phone book lists its users.
    EXPECT_NE(std::string::npos, page.find("<h2>Telefonní seznam</h2>"));
    // This row comes from T1, whose AcceptSMSFrom is True; it sits at indent 1 like the events
    // rows.
    EXPECT_NE(std::string::npos, page.find(Row(true, 1, "Přijímat zprávy", "Ano")));
}

// Input 3 of a 3.x report: its L->H users are event 4's, its H->L ones
// event 5's; a name that is not a number still gets its block with "?".
TEST_F(Report19D382, InputBlocksShowTheUsersOfTheirEvents) {
    Language("English");
    Tree tree;
    // The extra input named "x" goes after the four defaults, so its block is the last of the
    // digital inputs.
    tree.inputs += Input(9, "x", true, false);
    const std::string page = Text(tree);
    // Input 3's block opens with a group cell spanning two rows, an empty cell, then its Name row,
    // followed by the State L row.
    const std::string input3 = "      <td class=\"param_group\" rowspan=\"2\">3</td>\n      <td>&nbsp;</td>\n"
                               "      <td class=\"param_name\">Name:</td>\n"
                               "      <td class=\"param_value\">in3</td>\n    </tr>\n" +
                               Row(true, 1, "State L", "lo");
    const size_t at = page.find(input3);
    ASSERT_NE(std::string::npos, at) << page;
    // The block is cut at the next table end, so the searches below cannot match another input's
    // rows. If no end is found, npos minus at overflows to a huge count and substr stops at the
    // end of the page.
    const std::string block = page.substr(at, page.find("</table>", at) - at);
    // Event 4 holds ids 0 and 2; their names are joined by ", ", and id 2 shows its phone because
    // its name is empty.
    EXPECT_NE(std::string::npos, block.find(UserRow(true, 2, "To", "Novák, +420602123456"))) << block;
    EXPECT_NE(std::string::npos, block.find(UserRow(true, 2, "To", "&lt;b&gt;x&lt;/b&gt;&amp;"))) << block;
    // Input 1's H->L is off: its users greyed (event 1 has none).
    EXPECT_NE(std::string::npos, page.find(UserRow(false, 2, "To", ".:: No Items ::."))) << page;
    const size_t x = page.find("rowspan=\"2\">x</td>");
    ASSERT_NE(std::string::npos, x);
    // The search starts at x's group cell, so the "?" row found belongs to that input or follows
    // it.
    EXPECT_NE(std::string::npos, page.find(UserRow(true, 2, "To", "?"), x));
}

// Numbers of the file at the ends of 64 bits: an input's users and a user's
// number print "?" where no event or number of the page can follow from them.
TEST_F(Report19D382, HugeNumbersOfTheFilePrintAQuestionMark) {
    Language("English");
    // For an input, the number is its name attribute, which the group cell prints as written while
    // its users print "?". For a user, "shown" is what its group cell prints: the id plus one
    // where that fits a 32-bit int. For example, 2147483646 gives 2147483647, while 2147483647
    // gives "?".
    const struct {
        const char* number;
        bool input;  // the "name" of an input, else the "globalID" of a user
        const char* shown;
    } cases[] = {
        {"9223372036854775807", true, "?"},
        {"-9223372036854775808", true, "?"},
        {"4611686018427387905", true, "?"},
        {"9223372036854775807", false, "?"},
        {"2147483647", false, "?"},
        {"-9223372036854775808", false, "?"},
        {"2147483646", false, "2147483647"},
        {"-2147483649", false, "-2147483648"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        Tree tree;
        if (c.input) {
            tree.inputs += Input(9, c.number, true, false);
        } else {
            tree.users += "<User globalID=\"" + std::string(c.number) + "\"><Name>far</Name></User>";
        }
        const std::string page = Text(tree);
        // The expected group text is the raw name for an input or the shown number for a user,
        // followed by the Name row of the element just added.
        const std::string group = std::string("rowspan=\"2\">") + (c.input ? c.number : c.shown) +
                                  "</td>\n      <td>&nbsp;</td>\n      <td class=\"param_name\">" +
                                  (c.input ? "Name:</td>\n      <td class=\"param_value\">in9<"
                                           : "Name:</td>\n      <td class=\"param_value\">far<");
        const size_t at = page.find(group);
        ASSERT_NE(std::string::npos, at) << page;
        // Only inputs have users rows to check; a user's case rests on its group cell alone.
        if (c.input) {
            const std::string block = page.substr(at, page.find("</table>", at) - at);
            EXPECT_NE(std::string::npos, block.find(UserRow(true, 2, "To", c.shown))) << block;
        }
    }
}

// Analogue input 2: L->M 68, M->L 71, M->H 69, H->M 70, in the rows' order.
TEST_F(Report19D382, AnalogueInputUsersFollowTheirTransitions) {
    Language("English");
    const std::string page = Text(Tree{});
    // Analogue input 2's block, located by its group cell and its Name row.
    const size_t at = page.find("rowspan=\"2\">2</td>\n      <td>&nbsp;</td>\n"
                                "      <td class=\"param_name\">Input name:</td>\n      <td class=\"param_value\">t2<");
    ASSERT_NE(std::string::npos, at) << page;
    const std::string block = page.substr(at, page.find("</table>", at) - at);
    const std::string order[] = {
        "L-&gt;M:</td>", UserRow(true, 2, "To", "Novák"),
        "M-&gt;L:</td>", UserRow(true, 2, "To", "Novák, &lt;b&gt;x&lt;/b&gt;&amp;"),
        "M-&gt;H:</td>", UserRow(true, 2, "To", "&lt;b&gt;x&lt;/b&gt;&amp;"),
        "H-&gt;M:</td>", UserRow(true, 2, "To", "+420602123456"),
    };
    // Each search starts where the previous part was found, so the parts must appear in the listed
    // order. For example, M->L lists event 71's ids 0 and 1 in that order.
    size_t from = 0;
    for (const std::string& part : order) {
        from = block.find(part, from);
        ASSERT_NE(std::string::npos, from) << part << "\n" << block;
    }
}

// The flags of analogue input 2 in the report, from either pair of names.
TEST_F(Report19D382, AnalogueStateFlagsOfBothLevelWidths) {
    Language("English");
    const struct {
        const char* name;
        std::string flags;
    } cases[] = {
        {"byte levels", "<InStateMessage>True</InStateMessage><InStateMessageState>False</InStateMessageState>"},
        {"word levels", "<ValueInState>True</ValueInState><MentionInState>False</MentionInState>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The 1.x tree is used, and either pair of element names must give the same Yes and No
        // rows at indent 2.
        const std::string page = Text(Tree{.v3 = false, .anaFlags = c.flags});
        EXPECT_NE(std::string::npos, page.find(Row(true, 2, "Show the value in the state message", "Yes") +
                                               Row(true, 2, "Show the state in the state message", "No")));
    }
}

// The lists' rules: one counter prints, a single output does not; the
// users numbered from 1, a single one too, codes as asterisks; names
// escaped wherever they print.
TEST_F(Report19D382, ListsAndUsers) {
    Language("English");
    // The cell a list prints when it has no items to show.
    const std::string noItems = "      <td class=\"no_value\">.:: No Items ::.</td>";
    {
        Tree tree;
        tree.outputs = "<DigitalOutput name=\"1\"><Name>gate</Name></DigitalOutput>";
        const std::string page = Text(tree);
        // The one output gives the empty-list cell, while the one counter below gets its group
        // cell numbered 1.
        EXPECT_NE(std::string::npos, page.find("<h2>Logical Outputs</h2>\n\n  <blockquote>\n  <table border=\"0\">\n"
                                               "    <tr>\n" + noItems)) << page;
        EXPECT_NE(std::string::npos, page.find("<h2>Counters</h2>\n\n  <blockquote>\n  <table border=\"0\">\n"
                                               "    <tr>\n      <td class=\"param_group\" rowspan=\"2\">1</td>"));
        // The first user, globalID 0, is numbered 1 in the user accounts.
        EXPECT_NE(std::string::npos, page.find("rowspan=\"2\">1</td>\n      <td>&nbsp;</td>\n"
                                               "      <td class=\"param_name\">Name:</td>\n"
                                               "      <td class=\"param_value\">Novák</td>"));
        // A four-digit code prints as eight asterisks, so the count does not follow the code's
        // length.
        EXPECT_NE(std::string::npos, page.find(Row(true, 2, "Access code", "********")));
        // The third user, id 2, is numbered 3 even though it has no name.
        EXPECT_NE(std::string::npos, page.find("rowspan=\"2\">3</td>"));
        // The escaped name must never be unescaped into raw markup anywhere on the page.
        EXPECT_EQ(std::string::npos, page.find("<b>x"));
    }
    {
        Tree tree;
        // A single user still gets a numbered block, unlike a single output.
        tree.users = "<User globalID=\"0\"><Name>Solo</Name><Phone>1</Phone></User>";
        const std::string page = Text(tree);
        EXPECT_NE(std::string::npos, page.find("<h2>User accounts</h2>\n\n  <blockquote>\n  <table border=\"0\">\n"
                                               "    <tr>\n      <td class=\"param_group\" rowspan=\"2\">1</td>"))
            << page;
    }
    {
        Tree tree;
        // An empty but present GlobalUserList gives the empty-list cell, not the error page.
        tree.users = "";
        const std::string page = Text(tree);
        EXPECT_NE(std::string::npos, page.find("<h2>User accounts</h2>\n\n  <blockquote>\n  <table border=\"0\">\n"
                                               "    <tr>\n" + noItems));
    }
}

// A missing section, or an event naming a user id past 255, gives the
// error page, and Generate answers false.
TEST_F(Report19D382, FailuresGiveTheErrorPage) {
    Language("English");
    Tree noCounters;
    noCounters.counters = false;
    Tree noUsers;
    noUsers.userList = false;
    Tree badId;
    // A global id of 256, just past 255, is enough to fail the whole report.
    badId.events = "<Event id=\"0\"><UserList><User globalID=\"256\"/></UserList></Event>";
    // The copy keeps counters off and switches to the 1.x report, so the missing section fails
    // there too.
    Tree noCountersV1 = noCounters;
    noCountersV1.v3 = false;
    for (const Tree* tree : {&noCounters, &noUsers, &badId, &noCountersV1}) {
        const std::string page = Text(*tree, false);
        // The error page names the report class that failed, which differs between the two shapes.
        EXPECT_NE(std::string::npos, page.find(tree->v3 ? "TReport_19D382_02_00" : "TReport_19D382_01_10"));
        // The escaped text every error page carries, checked as it stands.
        EXPECT_NE(std::string::npos, page.find("H: &lt;19, 19&gt;"));
        // Nothing of the normal report is printed after a failure.
        EXPECT_EQ(std::string::npos, page.find("<h2>Events</h2>"));
    }
}

// The lookups of the events' users by themselves.
TEST_F(Report19D382, EventUsersAndUserName) {
    Language("English");
    auto root = Tree{}.Make();
    // The lookups are called on the 3.x report directly, without generating a page.
    TReport_19D382_02_00 report{*language_};
    const struct {
        int code;
        const char* users;
    } cases[] = {{4, "Nov\xE1k, +420602123456"}, {133, ".:: No Items ::."}, {7, ".:: No Items ::."},
                 {-1, "?"},                       {256, "?"}};
    for (const auto& c : cases) EXPECT_EQ(c.users, report.EventUsers(*root, c.code)) << c.code;
    // Id 2 has an empty name, so its phone number is answered instead; id 9 has no User element
    // and gives "?".
    EXPECT_EQ("+420602123456", report.UserName(*root, 2));
    EXPECT_EQ("?", report.UserName(*root, 9));
}

// Every page in each language: HTML the tools accept, in Windows-1250.
TEST_F(Report19D382, PagesAreValidHtml) {
    // Each of the three languages is tried with both report shapes, six pages in all.
    for (const char* name : {"Česky", "Deutsch", "English"}) {
        Language(name);
        for (bool v3 : {false, true}) {
            SCOPED_TRACE(std::string(name) + (v3 ? " 3.x" : " 1.x"));
            const std::string page = Page(Tree{.v3 = v3});
            // Every complaint from the tidy check is a separate failure, so that all of them get
            // reported.
            for (const std::string& complaint : test::TidyComplaints(page)) ADD_FAILURE() << complaint;
            test::TempDir dir;
            const std::string file = (dir.path() / "report.htm").string();
            // Written in binary so that the Windows-1250 bytes reach the tools unchanged.
            std::ofstream(file, std::ios::binary) << page;
            // Starting at -1 means a status the tool never set reads as a failure.
            int status = -1;
            const std::string lint = test::RunTool("xmllint --html --noout " + file + " 2>&1", &status);
            EXPECT_EQ(0, status) << lint;
            // iconv exits with 0 only if every byte is valid Windows-1250; its output is
            // discarded.
            test::RunTool("iconv -f WINDOWS-1250 -t UTF-8 " + file + " > /dev/null 2>&1", &status);
            EXPECT_EQ(0, status);
        }
    }
}

}  // namespace
}  // namespace qv
