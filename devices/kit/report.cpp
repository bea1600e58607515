/*
 * Writes an HTML report of a device configuration, read from an XML tree, as lines of Windows-1250
 * text. Generate points the language at a section named after the class, loads the yes, no and
 * empty texts into Texts, then writes the header, caption, about table, sections and footer in
 * that order. If Matches refuses the tree or any step throws a standard exception, the lines are
 * replaced by an error page and Generate returns false. The free helpers trim, parse, format dates
 * and fill placeholders in language texts, while the row writers build table cells whose values
 * must already be page text.
 */
#include "devices/kit/report.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <exception>
#include <initializer_list>

#include "core/codepage.h"
#include "core/error.h"
#include "core/language.h"
#include "core/xml_escape.h"
#include "core/xml_tree.h"
#include "platform/wall_clock.h"
#include "settings/list_texts.h"

namespace qv {
namespace {

// A tree text (escaped UTF-8) as the page's Windows-1250 text, escaped for HTML.
std::string PageText(std::u16string_view wide) {
    // Each UTF-16 unit is widened to one code point, encoded to Windows-1250 and then
    // HTML-escaped, so markup characters from the tree reach the page as entities.
    return HtmlEscape(EncodeCodePage(CodePage::Cp1250, std::u32string(wide.begin(), wide.end())));
}

std::string Hex2(int value) {
    char text[16];
    // Gives two upper-case hex digits: 10 gives "0A", and a value above 0xFF gives more digits.
    std::snprintf(text, sizeof text, "%02X", static_cast<unsigned>(value));
    return text;
}

struct TStyleRule {
    std::string_view selector;
    // Puts an empty line before the selector, as the class rules use.
    bool blankBefore;
    std::vector<std::string_view> properties;  // indentation included
};

// The style sheet of the page head.
const std::vector<TStyleRule>& PageStyle() {
    // Built once on first use. ErrorStyle copies rules from it by position, so reordering these
    // changes the error page too.
    static const std::vector<TStyleRule> rules = {
        {"body", false,
         {"\tfont-family: Verdana, Arial, Helvetica;", "\tbackground-color: rgb(255,255,255);",
          "\tcolor: rgb(0,0,0);"}},
        {"table", false, {"\ttable-border-color-light: rgb(255,255,102);", "\ttable-border-color-dark: rgb(0,0,0); "}},
        {"h1, h2, h3, h4, h5, h6", false, {"\tfont-family: Verdana, Arial, Helvetica;"}},
        {"h1", false, {"\tcolor: #000080;", "\ttext-align: center;", "\tfont-size: 16pt;"}},
        {"h2", false, {"\tcolor: #006060;", "\tfont-size: 12pt;"}},
        {"h3", false, {"\tcolor: #000000;"}},
        {"h4", false, {"\tcolor: #000000;"}},
        {"h5", false, {"\tcolor: #000000;"}},
        {"h6", false, {"\tcolor: #000000;"}},
        {".param_name", true,
         {"    color: #000000;", "    vertical-align: top;", "    font-size: 8pt;",
          "    border-bottom: 1pt groove #808080;"}},
        {".param_name_inactive", true,
         {"    color: #808080;", "    vertical-align: top;", "    font-size: 8pt;",
          "    border-bottom: 1pt groove #808080;"}},
        {".param_value", true,
         {"    color: #000000;", "    vertical-align: top;", "    font-size: 8pt;", "    font-weight: bold;",
          "    border-bottom: 1pt groove #808080;"}},
        {".param_value_inactive", true,
         {"    color: #808080;", "    vertical-align: top;", "    font-size: 8pt;",
          "    border-bottom: 1pt groove #808080;"}},
        {".param_group", true,
         {"    color: #000000;", "    vertical-align: top;", "    font-size: 12pt;", "    font-weight: bold;",
          "    background-color: #FFFFFF;", "    color: #000000;"}},
        {".no_value", true,
         {"    color: #808080;", "    vertical-align: top;", "    font-size: 8pt;", "    font-weight: bold;",
          "    border-bottom: 1pt groove #808080;"}},
        {".footer", true, {"    color: #000000;", "\tfont-size: 6pt;", "\ttext-align: center;"}},
    };
    return rules;
}

// The shorter style sheet of the error page.
const std::vector<TStyleRule>& ErrorStyle() {
    static const std::vector<TStyleRule> rules = [] {
        // Rules 0 to 8 run from body through h6, and index 11 is .param_value; the error page puts
        // its own .param_name before that rule and its own footer after it.
        std::vector<TStyleRule> r(PageStyle().begin(), PageStyle().begin() + 9);
        r.push_back({".param_name", true,
                     {"    color: #000000;", "    vertical-align: top;", "\t   font-size: 8pt;",
                      "    border-bottom: 1pt groove #808080;"}});
        r.push_back(PageStyle()[11]);
        r.push_back({".footer", true, {"    color: #000000;", "    font-size: 6pt;", "    text-align: center;"}});
        return r;
    }();
    return rules;
}

void WriteStyle(TReportLines& lines, const std::vector<TStyleRule>& rules) {
    // Each rule is written as the selector, an opening brace, one property per line and a closing
    // brace.
    for (const TStyleRule& rule : rules) {
        if (rule.blankBefore) lines.emplace_back();
        lines.emplace_back(rule.selector);
        lines.emplace_back("{");
        for (std::string_view p : rule.properties) lines.emplace_back(p);
        lines.emplace_back("}");
    }
}

}  // namespace

std::string_view TrimReportText(std::string_view text) {
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
    return text;
}

std::optional<std::int64_t> ReportInteger(std::string_view text) {
    text = TrimReportText(text);
    // std::from_chars accepts no plus sign, so one is dropped first; a minus is left for it to
    // read.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Empty text, a value outside int64 or any trailing character gives no value: " +42 " gives
    // 42, while "42x" and "+" give none.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

void AppendLines(TReportLines& lines, std::initializer_list<std::string_view> items) {
    for (std::string_view item : items) lines.emplace_back(item);
}

// Tree texts are escaped UTF-8; decoding them to UTF-16 first lets PageText re-encode and escape
// them for the page.
std::string ReportPageText(std::string_view raw) { return PageText(EscapedUtf8ToWide(raw)); }

std::string FormatReportDateTime(std::string_view pattern, int year, int month, int day, int hour, int minute,
                                 int second) {
    std::string out;
    auto two = [&out](int v) {
        char t[16];
        std::snprintf(t, sizeof t, "%02d", v);
        out += t;
    };
    // At each position the tokens are tried in the order listed, and anything else is copied one
    // character at a time. "mm" is always the month and "nn" the minute, so "hh:nn" with hour 9
    // and minute 7 gives "09:07"; a lone "y" or "yy" is copied as it stands.
    for (size_t i = 0; i < pattern.size();) {
        const std::string_view rest = pattern.substr(i);
        if (rest.starts_with("yyyy")) {
            char t[16];
            std::snprintf(t, sizeof t, "%04d", year);
            out += t;
            i += 4;
        } else if (rest.starts_with("dd")) {
            two(day), i += 2;
        } else if (rest.starts_with("mm")) {
            two(month), i += 2;
        } else if (rest.starts_with("hh")) {
            two(hour), i += 2;
        } else if (rest.starts_with("nn")) {
            two(minute), i += 2;
        } else if (rest.starts_with("ss")) {
            two(second), i += 2;
        } else {
            out += pattern[i++];
        }
    }
    return out;
}

std::string ReplaceFirstPlaceholder(std::string_view pattern, std::string_view value) {
    // Only the first "%s" is replaced, and a pattern without one comes back unchanged. The value
    // goes in as given, so it must already be page text.
    const size_t at = pattern.find("%s");
    if (at == std::string_view::npos) return std::string(pattern);
    std::string out(pattern.substr(0, at));
    out += value;
    out += pattern.substr(at + 2);
    return out;
}

TReport::TReport(VOrvLanguage& language, std::string className)
    : language_(language), className_(std::move(className)) {}

TReport::~TReport() = default;

// Example: a class name "A_B" gives the section "A.B".
std::string TReport::SectionName() const {
    std::string name = className_;
    for (char& c : name) {
        if (c == '_') c = '.';
    }
    return name;
}

// The key is looked up in the language's DefaultSection, which Generate sets to SectionName for
// the length of a report.
std::string TReport::Text(std::string_view key) const { return language_.Text(key); }

std::string TReport::GreyText(std::string_view text) {
    return "<font color=\"#808080\">" + std::string(text) + "</font>";
}

// Generate loads Texts[2], so this is the localized empty text only from Generate on.
std::string TReport::EmptyMarker() const { return GreyText(Texts[2]); }

// Any non-empty value is hidden behind eight asterisks, while an empty one still shows the empty
// marker, so the page tells set from unset without showing the content.
std::string TReport::SecretText(std::string_view raw) const { return raw.empty() ? EmptyMarker() : "********"; }

std::string TReport::GetNodeText(VOrvXmlNode* node, std::string_view path) const {
    // A null node, a missing path and an empty text all give the empty marker.
    VOrvXmlNode* found = node ? node->GetNode(path) : nullptr;
    std::string text = found ? ReportPageText(found->GetRawText()) : std::string();
    return text.empty() ? EmptyMarker() : text;
}

std::string TReport::GetAttrText(VOrvXmlNode* node, std::string_view name) const {
    // The name is trimmed first; a blank name or a null node gives the empty marker without
    // reading the node.
    name = TrimReportText(name);
    std::string text = node && !name.empty() ? PageText(node->GetAttribute(name)) : std::string();
    return text.empty() ? EmptyMarker() : text;
}

bool TReport::IsTrueText(std::string_view text) {
    std::string upper(TrimReportText(text));
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The trimmed, upper-cased text is compared with four words; anything else, empty text
    // included, counts as false.
    return upper == "TRUE" || upper == "1" || upper == "ANO" || upper == "YES";
}

bool TReport::Generate(VOrvXmlNode& root, std::vector<std::string>& lines) {
    // The language's section is saved here and restored on each way out handled below, including a
    // throw from the error page itself.
    const std::string saved = language_.DefaultSection;
    language_.DefaultSection = SectionName();
    Texts[0] = Text("_YES");
    Texts[1] = Text("_NO");
    Texts[2] = Text("_EMPTY_STRING");
    bool result = false;
    try {
        // A tree the report does not match takes the same path as a failing step and gives the
        // error page.
        if (!Matches(root)) throw EQvError("NO MATCH");
        WriteHeader(root, lines);
        WriteCaption(root, lines);
        WriteAbout(root, lines);
        WriteSections(root, lines);
        WriteFooter(lines);
        result = true;
    } catch (const std::exception&) {
        // The page says what failed; a report that gave the error page did
        // not succeed.
        try {
            // WriteErrorPage clears whatever the steps above had appended, so a failed report
            // leaves only the error page in lines.
            WriteErrorPage(root, lines);
        } catch (...) {
            language_.DefaultSection = saved;
            // The error page's own failure is passed on to the caller, after the section is
            // restored.
            throw;
        }
    }
    language_.DefaultSection = saved;
    // True only when every step ran; the error page gives false.
    return result;
}

void TReport::WriteHeader(VOrvXmlNode& root, TReportLines& lines) const {
    const std::string name = GetNodeText(&root, "information/DeviceName");
    AppendLines(lines, {"<!doctype html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">", "<html>", "", "<head>",
                   "  <meta name=\"GENERATOR\" content=\"Dormel Script Generator\">",
                   "  <meta http-equiv=\"Content-Language\" content=\"cz\">",
                   "  <meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1250\">"});
    // The device name fills the first %s of the localized title.
    lines.push_back("  <title>" + ReplaceFirstPlaceholder(Text("HDR_TITLE"), name) + "</title>");
    AppendLines(lines, {"  <style>", "  <!--"});
    WriteStyle(lines, PageStyle());
    AppendLines(lines, {"  }-->", "  </style>", "</head>", "", "<body>", ""});
}

void TReport::WriteCaption(VOrvXmlNode& root, TReportLines& lines) const {
    // The name from GetNodeText is already page text or the empty marker, so it needs no further
    // escaping.
    lines.push_back("<h1>" + ReplaceFirstPlaceholder(Text("CAPTION_MAIN"), GetNodeText(&root, "information/DeviceName")) +
                    "</h1>");
    lines.emplace_back();
}

void TReport::WriteAbout(VOrvXmlNode& root, TReportLines& lines) const {
    lines.push_back("<h2>" + Text("CAPTION_ABOUT") + "</h2>");
    AppendLines(lines, {"<blockquote>", "  <table border=\"0\">"});
    // WriteRow looks up each label key and adds a colon; the values are page text taken from the
    // tree.
    WriteRow(lines, "AB_DEVICE",
             GetNodeText(&root, "information/DeviceName") + " (" + GetNodeText(&root, "information/Device") + "), " +
                 Text("AB_VERSION") + " " + GetNodeText(&root, "information/version"));
    WriteRow(lines, "AB_MEM_SIZE", GetNodeText(&root, "information/eepromsize") + " " + Text("AB_BYTES"));
    WriteRow(lines, "AB_CONF_SIZE", GetNodeText(&root, "information/SettingsSize"));
    WriteRow(lines, "AB_WRITTEN_ON", GetNodeText(&root, "information/WrittenOn"));
    AppendLines(lines, {"  </table>", "</blockquote>", ""});
}

std::string TReport::NowText(std::string_view patternKey) const {
    // Formats the local time now with the pattern stored in the language under patternKey.
    const TCalendarTime t = DateTimeToCalendar(LocalNow());
    return FormatReportDateTime(Text(patternKey), t.Year, t.Month, t.Day, t.Hour, t.Minute, t.Second);
}

void TReport::WriteFooter(TReportLines& lines) const {
    lines.emplace_back("  <hr>");
    lines.push_back("<p class=\"footer\">" + Text("FOOTER") + "<br>");
    lines.push_back(NowText("FOOTER_DATE_FORMAT") + "</p>");
    AppendLines(lines, {"  </body>", "", "</html>"});
}

void TReport::WriteErrorPage(VOrvXmlNode& root, TReportLines& lines) const {
    // Drops the failed report's partial output before the page starts.
    lines.clear();
    AppendLines(lines, {"<!doctype html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">", "<html>", "", "<head>",
                   "  <meta http-equiv=\"Content-Language\" content=\"cz\">",
                   "  <meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1250\">"});
    lines.push_back("  <title>" + Text("ERR_TITLE") + "</title>");
    AppendLines(lines, {"  <style>", "  <!--"});
    WriteStyle(lines, ErrorStyle());
    AppendLines(lines, {"  }-->", "  </style>", "</head>", "", "<body>", ""});
    lines.push_back("<h1>" + Text("ERR_CAPTION_MAIN") + "</h1>");
    lines.emplace_back();
    lines.push_back("<h2>" + Text("ERR_CAPTION_ERROR") + "</h2>");
    lines.emplace_back();
    AppendLines(lines, {"<blockquote>", "<table border=\"0\" cellpadding=\"0\" cellspacing=\"0\">", "  <tr>"});
    lines.push_back("    <td width=\"100%\" class=\"param_name\">" + Text("ERR_REASON01") + "</td>");
    AppendLines(lines, {"  </tr>", "</table>", "</blockquote>", ""});

    // Unlike WriteRow, this writes the name as given, without a language lookup.
    auto row = [&lines](std::string_view name, const std::string& value) {
        lines.emplace_back("    <tr>");
        lines.push_back("      <td class=\"param_name\">" + std::string(name) + "</td>");
        lines.push_back("      <td class=\"param_value\">" + value + "</td>");
        lines.emplace_back("    </tr>");
    };
    // Example: tag "L" with 10 and 255 gives "L: &lt;0A, FF&gt;", with the angle brackets written
    // as entities.
    auto range = [](std::string_view tag, int low, int high) {
        return std::string(tag) + ": &lt;" + Hex2(low) + ", " + Hex2(high) + "&gt;";
    };
    AppendLines(lines, {"<h2>Generator Report</h2>", "", "  <blockquote>", "  <table border=\"0\">"});
    // The class name is escaped here because it does not pass through PageText.
    row("Class Name:", HtmlEscape(className_));
    row("<i>Product numbers</i> range:", range("L", IdLowMin, IdLowMax));
    row("&nbsp;", range("M", IdMidMin, IdMidMax));
    row("&nbsp;", range("H", IdHighMin, IdHighMax));
    row("<i>Versions</i> range:", range("L", MinorMin, MinorMax));
    row("&nbsp;", range("M", MajorMin, MajorMax));
    AppendLines(lines, {"  </table>", "  </blockquote>", ""});

    AppendLines(lines, {"<h2>Data Source Report</h2>", "", "  <blockquote>", "  <table border=\"0\">"});
    row("Product number:", GetNodeText(&root, "information/Device"));
    row("Device name:", GetNodeText(&root, "information/DeviceName"));
    row("Version:", GetNodeText(&root, "information/Version"));
    row("EepromSize:", GetNodeText(&root, "information/EepromSize"));
    AppendLines(lines, {"  </table>", "  </blockquote>", ""});

    lines.emplace_back("<hr>");
    lines.push_back("<p class=\"footer\">" + Text("ERR_FOOTER") + "<br>");
    lines.push_back(NowText("ERR_FOOTER_DATE_FORMAT") + "</p>");
    AppendLines(lines, {"  </body>", "", "</html>"});
}

void TReport::WriteSectionCaption(TReportLines& lines, std::string_view captionKey) const {
    lines.push_back("<h2>" + Text(captionKey) + "</h2>");
    lines.emplace_back();
}

namespace {

std::string Cell(std::string_view cls, std::string_view text, int span) {
    std::string cell = "      <td class=\"" + std::string(cls) + "\"";
    // colspan is written only for a span above 1, so 0 and 1 both give a single column.
    if (span > 1) cell += " colspan=\"" + std::to_string(span) + "\"";
    return cell + ">" + std::string(text) + "</td>";
}

}  // namespace

std::string TReport::NameCell(std::string_view text, bool active, int span) {
    // The inactive classes are the grey ones in the style sheet.
    return Cell(active ? "param_name" : "param_name_inactive", text, span);
}

std::string TReport::ValueCell(std::string_view text, bool active, int span) {
    return Cell(active ? "param_value" : "param_value_inactive", text, span);
}

void TReport::WriteCells(TReportLines& lines, int indent, std::initializer_list<std::string_view> cells) {
    lines.emplace_back("    <tr>");
    // Each indent level adds an empty cell before the given cells, and the given cells are written
    // unchanged.
    for (int i = 0; i < indent; ++i) lines.emplace_back("      <td>&nbsp;</td>");
    for (std::string_view cell : cells) lines.emplace_back(cell);
    lines.emplace_back("    </tr>");
}

void TReport::WriteRow(TReportLines& lines, std::string_view labelKey, std::string_view value, int indent,
                       bool active, int valueSpan) const {
    // The label is the localized text of labelKey followed by a colon; the value goes in as given
    // and must be page text.
    WriteCells(lines, indent, {NameCell(Text(labelKey) + ":", active), ValueCell(value, active, valueSpan)});
}

void TReport::WriteConditionalPair(TReportLines& lines, std::string_view flagKey, std::string_view flagText,
                                   std::string_view textKey, std::string_view text, int indent) const {
    // The text's row is greyed when the flag text does not read as true.
    const bool on = IsTrueText(flagText);
    WriteRow(lines, flagKey, YesNoText(on), indent);
    WriteRow(lines, textKey, text, indent, on);
}

void TReport::WriteGroupFirstRow(TReportLines& lines, VOrvXmlNode* element, std::string_view labelKey,
                                 std::string_view value, int valueSpan) const {
    std::string name = element ? PageText(element->GetAttribute("name")) : std::string();
    // A null element or an empty name attribute shows as "?".
    WriteGroupFirstRow(lines, name.empty() ? std::string_view("?") : std::string_view(name), labelKey, value,
                       valueSpan);
}

void TReport::WriteGroupFirstRow(TReportLines& lines, std::string_view group, std::string_view labelKey,
                                 std::string_view value, int valueSpan) const {
    // The group cell spans two rows, so a row written after this one with one indent cell lines up
    // its name and value under these. The empty cell here matches that indent.
    WriteCells(lines, 0,
               {"      <td class=\"param_group\" rowspan=\"2\">" + std::string(group) + "</td>",
                "      <td>&nbsp;</td>", NameCell(Text(labelKey) + ":"), ValueCell(value, true, valueSpan)});
}

void TReport::WriteNoItems(TReportLines& lines) const {
    // Writes a one-cell table holding the localized no-items text, followed by a line break.
    AppendLines(lines, {"  <blockquote>", "  <table border=\"0\">", "    <tr>"});
    lines.push_back("      <td class=\"no_value\">" + Text("_NO_ITEMS") + "</td>");
    AppendLines(lines, {"    </tr>", "  </table>", "  </blockquote>", "", "  <br>", ""});
}

}  // namespace qv
