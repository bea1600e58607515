/*
 * Builds the settings report of the 07/08-D3-02 alarm communicators and, with the TerminalUnit
 * flag, of the 30-D3-82 terminal unit. kReport07D302 supplies the accepted ranges, the general
 * rows and the output list. WriteSections adds the inputs and, for the alarm communicator only,
 * the bypass windows, the credit test and the temperature check. Stored numbers such as a bypass
 * input's index, a window's day and the credit interval are read through ReadsAsWholeNumber07D302.
 */
#include "devices/basic/report_07d302.h"

#include <string>

#include "core/error.h"
#include "core/xml_tree.h"
#include "devices/basic/qv4x_layout.h"
#include "devices/basic/qv4x_module.h"

namespace qv {
namespace {

// Each row gives a language key, an element path and how the value is shown; the PIN and the
// device code are Secret rows.
constexpr TGeneralRow kQV4XGeneralRows[] = {
    {"GEN_PIN", "InitStrings/PIN", TGeneralRow::Secret},
    {"GEN_SCA", "InitStrings/SCA", TGeneralRow::Text},
    {"GEN_FAX_GATEWAY", "InitStrings/FaxGateway", TGeneralRow::Text},
    {"GEN_FAX_PREFIX", "InitStrings/FaxPrefix", TGeneralRow::Text},
    {"GEN_VALIDITY_PERIOD", "ValidityPeriod", TGeneralRow::Days},
    {"GEN_IN_MESSAGE_SEND_TIME", "InMessageSendTime", TGeneralRow::YesNo},
    {"GEN_DEVICE_CODE_ENABLE", "InitStrings/DeviceCodeEnable", TGeneralRow::YesNo},
    {"GEN_DEVICE_CODE", "InitStrings/DeviceCode", TGeneralRow::Secret},
    {"GEN_SMS_SEND_ATTEMPS", "SmsSendAttempts", TGeneralRow::Attempts},
};

// The only list is the outputs, one row per named child, each with its PulseLength under
// DOUT_PULSE_LENGTH followed by " s".
const TListSection kQV4XLists[] = {
    {"CAPTION_DOUT", &kQV4XOutputRows, TListSection::NamedChildren, "DOUT_PULSE_LENGTH", "PulseLength", " s"},
};

// A whole number, signed or not, after trimming.
bool ReadsAsWholeNumber07D302(std::string_view text, long long& value) {
    // Trims the text, takes one optional sign, then requires 1 to 18 digits; that limit keeps any
    // accepted value below 10^18, inside long long. "-42" gives -42, while "+", "", "4 2" and a
    // 19-digit string give false; value may already be overwritten when false comes back.
    text = TrimReportText(text);
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || text.size() > 18) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (negative) value = -value;
    return true;
}

// Suffixes of the four temperature transition groups; each forms a TP_GP_ key and element names
// such as "MessageTextLM" and "Options/SendOnTransitionLM".
constexpr const char* kQV4XReportTransitions[] = {"LM", "MH", "HM", "ML"};

// A bypass window's input as its list shows it ("G1" .. "G24"): a file
// written without the list holds the item's index in its place.
std::string BypassInputText(const std::string& text) {
    long long n = 0;
    // An index from 0 up to below kQV4XInputs becomes its one-based label: "0" gives "G1" and "5"
    // gives "G6". Anything else, such as "G3" or "-1", is printed unchanged.
    if (ReadsAsWholeNumber07D302(text, n) && n >= 0 && n < kQV4XInputs) return "G" + std::to_string(n + 1);
    return text;
}

}  // namespace

// IdHigh 07 to 08 takes both 07-D3-02 and 08-D3-02, for firmware major 7 only with any minor; this
// report has no event rows.
const TReportSpec kReport07D302 = {.ClassName = "TReport_07D302_07_00",
                                   .IdLow = {0x02, 0x02},
                                   .IdMid = {0xD3, 0xD3},
                                   .IdHigh = {0x07, 0x08},
                                   .Minor = {0, 255},
                                   .Major = {7, 7},
                                   .General = kQV4XGeneralRows,
                                   .Events = {},
                                   .Lists = kQV4XLists};

std::unique_ptr<ISettingsReport> MakeReport07D302(VOrvLanguage& language, const TReportSpec& spec) {
    return std::make_unique<TReport_07D302_07_00>(language, spec);
}

std::unique_ptr<ISettingsReport> MakeReport30D382(VOrvLanguage& language, const TReportSpec& spec) {
    // Same class and spec, but marked TerminalUnit, which cuts down both the sections and the
    // input rows.
    return std::make_unique<TReport_07D302_07_00>(language, spec, TReport_07D302_07_00::TerminalUnit);
}

TReport_07D302_07_00::TReport_07D302_07_00(VOrvLanguage& language, const TReportSpec& spec, TDevice device)
    : TCommunicatorReport(language, spec), device_(device) {}

void TReport_07D302_07_00::WriteSections(VOrvXmlNode& root, TReportLines& lines) {
    WriteGeneral(root, lines);
    WriteInputs(root, lines);
    for (const TListSection& section : Spec().Lists) WriteList(root, lines, section);
    // The terminal unit has no windows, credit test or temperature check, so its report ends after
    // the outputs.
    if (device_ == TerminalUnit) return;
    WriteBypass(root, lines);
    WriteCredit(root, lines);
    WriteTemperature(root, lines);
}

void TReport_07D302_07_00::WriteInputs(VOrvXmlNode& root, TReportLines& lines) const {
    WriteSectionCaption(lines, "CAPTION_DIN");
    // A configuration without DigitalInputs gives the error page; an element with no children
    // prints only the no-items line.
    VOrvXmlNode& inputs = Required(root, "configuration/DigitalInputs");
    if (inputs.ChildCount() == 0) WriteNoItems(lines);
    for (size_t i = 0; i < inputs.ChildCount(); ++i) {
        VOrvXmlNode* input = inputs.Child(static_cast<ptrdiff_t>(i));
        AppendLines(lines, {"  <blockquote>", "  <table border=\"0\">"});
        WriteGroupFirstRow(lines, input, "DIN_TEXT_LH", GetNodeText(input, "MessageLH"));
        WriteRow(lines, "DIN_SEND_LH_SMS", BoolText(GetNodeText(input, "SendOnTransitionLH")), 1);
        // The terminal unit's inputs show only the message and the SMS flag; the table closes
        // here, so these inputs need no Phones element.
        if (device_ == TerminalUnit) {
            AppendLines(lines, {"  </table>", "  </blockquote>", "", "  "});
            continue;
        }
        VOrvXmlNode& phones = Required(*input, "Phones");
        WriteRow(lines, "DIN_SEND_LH_FAX", BoolText(GetNodeText(input, "SendFaxOnTransitionLH")), 2);
        WriteRow(lines, "DIN_SEND_TO_DISP", IsTrueText(GetNodeText(input, "SendToDisplay")) ? "Display" : "SIM", 2);
        AppendLines(lines, {"    <tr>", "      <td>&nbsp;</td>", "      <td>&nbsp;</td>"});
        lines.push_back("      <td class=\"param_name\">" + Text("DIN_PHONEBOOK") + ":</td>");
        const size_t count = phones.ChildCount();
        // An input with an empty phone list gets the _NO_ITEMS cell instead of a value cell.
        if (count == 0) {
            lines.push_back("      <td class=\"no_value\">" + Text("_NO_ITEMS") + "</td>");
        } else {
            lines.emplace_back("      <td class=\"param_value\">");
            // One number a line; the line ends between them are hidden in
            // comments, so that only the breaks separate them.
            for (size_t n = 0; n < count; ++n) {
                std::string line = n == 0 ? "        " : "        --><br>";
                line += GetNodeText(phones.Child(static_cast<ptrdiff_t>(n)), "");
                if (n + 1 < count) line += "<!--";
                lines.push_back(std::move(line));
            }
            lines.emplace_back("      </td>");
        }
        AppendLines(lines, {"    </tr>", "  </table>", "  </blockquote>", "", "  "});
    }
    lines.emplace_back();
}

std::string TReport_07D302_07_00::WindowTime(VOrvXmlNode& node) const {
    if (TrimReportText(node.GetRawText()).empty()) return EmptyMarker();
    const std::string text = GetNodeText(&node, "");
    const size_t blank = text.find(' ');
    const std::string day = text.substr(0, blank);
    const std::string rest = blank == std::string::npos ? std::string() : text.substr(blank + 1);
    long long n = 0;
    // Only an unsigned day from 1 to 7 is named: "1 0:30:00" becomes Text("BP_DAY1") + " 0:30:00",
    // while "8 ..." or "+1 ..." gives "?". Without a blank, the whole text is the day and the
    // result ends with a space.
    const bool named = day.find_first_not_of("0123456789") == std::string::npos && ReadsAsWholeNumber07D302(day, n) &&
                       n >= 1 && n <= 7;
    return (named ? Text("BP_DAY" + std::to_string(n)) : std::string("?")) + " " + rest;
}

void TReport_07D302_07_00::WriteBypass(VOrvXmlNode& root, TReportLines& lines) const {
    WriteSectionCaption(lines, "CAPTION_BYPASS");
    VOrvXmlNode& windows = Required(root, "configuration/Bypasses");
    // Windows are listed only when there is more than one; a single window or none prints the
    // no-items line.
    if (windows.ChildCount() > 1) {
        for (size_t i = 0; i < windows.ChildCount(); ++i) {
            VOrvXmlNode* window = windows.Child(static_cast<ptrdiff_t>(i));
            // A window whose name attribute contains "quiet" is a quiet window and gets no from/to
            // input rows; any other window is input-to-input.
            const bool quiet = window->GetAttribute("name").find(u"quiet") != std::u16string::npos;
            VOrvXmlNode& start = Required(*window, "Start");
            VOrvXmlNode& stop = Required(*window, "Stop");
            AppendLines(lines, {"  <blockquote>", "  <table border=\"0\">", "    <tr>"});
            lines.push_back("      <td class=\"param_group\">" + std::to_string(i + 1) + "</td>");
            lines.push_back("      <td class=\"param_name\">" + Text("BP_TYPE") + ":</td>");
            lines.push_back("      <td class=\"param_value\">" + Text(quiet ? "BP_TYPE_QUIET" : "BP_TYPE_IN_IN") +
                            "</td>");
            lines.emplace_back("    </tr>");
            const std::string master = GetNodeText(window, "master");
            const bool enabled = IsTrueText(master);
            // Every row after BP_ENABLED is written with this window's enabled state as WriteRow's
            // last argument.
            WriteRow(lines, "BP_ENABLED", BoolText(master), 1);
            WriteRow(lines, "BP_BEGIN", WindowTime(start), 1, enabled);
            WriteRow(lines, "BP_END", WindowTime(stop), 1, enabled);
            if (!quiet) {
                WriteRow(lines, "BP_FROM", BypassInputText(GetNodeText(window, "Source")), 1, enabled);
                WriteRow(lines, "BP_TO", BypassInputText(GetNodeText(window, "Destination")), 1, enabled);
            }
            AppendLines(lines, {"  </table>", "  </blockquote>", "  ", "  "});
        }
    } else {
        WriteNoItems(lines);
    }
    lines.emplace_back();
}

void TReport_07D302_07_00::WriteCredit(VOrvXmlNode& root, TReportLines& lines) const {
    WriteSectionCaption(lines, "CAPTION_CREDIT");
    // The credit test counts as enabled only when TestAfter reads as a non-zero whole number: "30"
    // is on, while "0", "" and "abc" are off. The trimmed text itself is printed as the interval.
    const std::string after(TrimReportText(GetNodeText(&root, "configuration/General/Credit/TestAfter")));
    long long n = 0;
    const bool on = ReadsAsWholeNumber07D302(after, n) && n != 0;
    AppendLines(lines, {"<blockquote>", "  <table border=\"0\">"});
    WriteRow(lines, "CR_ENABLED", YesNoText(on));
    WriteRow(lines, "CR_TEST_AFTER", after, 0, on);
    WriteRow(lines, "CR_QUESTION", GetNodeText(&root, "configuration/General/Credit/Question"), 0, on);
    WriteRow(lines, "CR_DESTINATION", GetNodeText(&root, "configuration/General/Credit/Destination"), 0, on);
    AppendLines(lines, {"  </table>", "</blockquote>", ""});
}

void TReport_07D302_07_00::WriteTemperature(VOrvXmlNode& root, TReportLines& lines) const {
    WriteSectionCaption(lines, "CAPTION_TEMPERATURE");
    VOrvXmlNode* temperature = root.GetNode("configuration/General/Temperature");
    AppendLines(lines, {"<blockquote>", "  <table border=\"0\">"});
    WriteRow(lines, "TP_SEND_ON_EVENT", BoolText(GetNodeText(temperature, "Options/SendOnEvent")));
    WriteRow(lines, "TP_BOUND_LOW", GetNodeText(temperature, "BoundLow") + "\xB0" "C");
    WriteRow(lines, "TP_BOUND_HIGH", GetNodeText(temperature, "BoundHigh") + "\xB0" "C");
    lines.emplace_back("  </table>");
    // Writes one table per transition, in the order LM, MH, HM, ML, each starting with a break: a
    // group label, the message text, and the SMS and fax flags.
    for (const char* t : kQV4XReportTransitions) {
        const std::string transition(t);
        AppendLines(lines, {"  <br> ", "  <table border=\"0\">", "    <tr>"});
        lines.push_back("      <td class=\"param_group\">" + Text("TP_GP_" + transition) + "</td>");
        lines.push_back("      <td class=\"param_name\">" + Text("TP_MESSAGE_TEXT") + ":</td>");
        lines.push_back("      <td class=\"param_value\">" + GetNodeText(temperature, "MessageText" + transition) +
                        "</td>");
        lines.emplace_back("    </tr>");
        WriteRow(lines, "TP_SEND_SMS", BoolText(GetNodeText(temperature, "Options/SendOnTransition" + transition)), 1);
        WriteRow(lines, "TP_SEND_FAX", BoolText(GetNodeText(temperature, "Options/SendFaxOnTransition" + transition)),
                 1);
        lines.emplace_back("  </table>");
    }
    AppendLines(lines, {"  </blockquote>", ""});
}

}  // namespace qv
