/*
 * Writes the HTML report of a communicator's settings from its XML file, driven by a TReportSpec.
 * The constructor copies the spec's id and version ranges. WriteSections writes the general table,
 * then the event table, then each list section in the spec's order. Each row kind of the general
 * table turns its node's text into a shown value. WriteList walks a list's rows and hands each to
 * WriteBlock, which opens a table that WriteList closes. Required throws when a node the spec
 * demands is missing.
 */
#include "devices/kit/communicator_report.h"

#include <string>

#include "core/ascii.h"
#include "core/error.h"
#include "core/language.h"
#include "core/xml_tree.h"
#include "devices/kit/row_spec.h"
#include "settings/list_texts.h"

namespace qv {
namespace {

// Digits only: a bare number of days.
bool IsWholeNumber(std::string_view text) {
    // An empty text is no number, so no unit is added to it.
    if (text.empty()) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

bool IsZero(std::string_view text) {
    if (text.empty()) return false;
    // One leading sign is allowed: "+000" and "0" count as zero, but "-" and "" do not.
    size_t i = text[0] == '+' || text[0] == '-' ? 1 : 0;
    if (i == text.size()) return false;
    for (; i < text.size(); ++i) {
        if (text[i] != '0') return false;
    }
    return true;
}

}  // namespace

TCommunicatorReport::TCommunicatorReport(VOrvLanguage& language, const TReportSpec& spec)
    : TReport(language, spec.ClassName), spec_(spec) {
    // Each range is [min, max] as the spec gives it, with index 0 the minimum.
    IdLowMin = spec.IdLow[0], IdLowMax = spec.IdLow[1];
    IdMidMin = spec.IdMid[0], IdMidMax = spec.IdMid[1];
    IdHighMin = spec.IdHigh[0], IdHighMax = spec.IdHigh[1];
    MinorMin = spec.Minor[0], MinorMax = spec.Minor[1];
    MajorMin = spec.Major[0], MajorMax = spec.Major[1];
}

VOrvXmlNode& TCommunicatorReport::Required(VOrvXmlNode& root, std::string_view path) {
    VOrvXmlNode* node = root.GetNode(path);
    // A missing node stops the whole report with an error naming its path, e.g. "missing
    // configuration/PhoneNumbers".
    if (!node) throw EQvError("missing " + std::string(path));
    return *node;
}

void TCommunicatorReport::WriteSections(VOrvXmlNode& root, TReportLines& lines) {
    WriteGeneral(root, lines);
    WriteEvents(root, lines);
    for (const TListSection& section : spec_.Lists) WriteList(root, lines, section);
}

void TCommunicatorReport::WriteGeneral(VOrvXmlNode& root, TReportLines& lines) const {
    WriteSectionCaption(lines, "CAPTION_GENERAL");
    AppendLines(lines, {"<blockquote>", "  <table border=\"0\">"});
    for (const TGeneralRow& row : spec_.General) {
        const std::string path = std::string("configuration/General/") + row.Element;
        switch (row.Kind) {
            case TGeneralRow::Text:
                WriteRow(lines, row.Key, GetNodeText(&root, path));
                break;
            case TGeneralRow::Secret: {
                VOrvXmlNode* secret = root.GetNode(path);
                // A missing secret node is passed to SecretText as an empty view.
                WriteRow(lines, row.Key, SecretText(secret ? secret->GetRawText() : std::string_view()));
                break;
            }
            case TGeneralRow::YesNo:
                WriteRow(lines, row.Key, BoolText(GetNodeText(&root, path)));
                break;
            case TGeneralRow::Choice:
                WriteRow(lines, row.Key, ChoiceText(GetNodeText(&root, path), row.Items));
                break;
            case TGeneralRow::Days: {
                std::string days = GetNodeText(&root, path);
                // The check runs on the trimmed text, but the unit is appended to the text as
                // read: "30" gets the GEN_DAYS text, while "30d" stays as it is.
                if (IsWholeNumber(TrimReportText(days))) days += Text("GEN_DAYS");
                WriteRow(lines, row.Key, days);
                break;
            }
            case TGeneralRow::DeviceLanguage: {
                std::string code = GetNodeText(&root, path);
                // ASCII upper-case letters are lowered, so "CZE" also selects GEN_LANG_CZE, and
                // the code is shown lowered, e.g. "cze (…)".
                for (char& c : code) {
                    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
                }
                WriteRow(lines, row.Key, code + " (" + Text(code == "cze" ? "GEN_LANG_CZE" : "GEN_LANG_OTHER") + ")");
                break;
            }
            case TGeneralRow::Attempts: {
                std::string attempts(TrimReportText(GetNodeText(&root, path)));
                // "0" is shown as "0 (= ", the GEN_INFINITY text and ")"; other counts are shown
                // trimmed.
                if (IsZero(attempts)) attempts += " (= " + Text("GEN_INFINITY") + ")";
                WriteRow(lines, row.Key, attempts);
                break;
            }
        }
    }
    AppendLines(lines, {"  </table>", "</blockquote>", ""});
}

std::string TCommunicatorReport::ChoiceText(const std::string& text, const char* items) const {
    // The file holds the bit as the binding saves it: "True" or "False".
    const int index = text == "True" ? 1 : text == "False" ? 0 : -1;
    // Texts other than "True" and "False", and rows without items, are shown as they are.
    if (index < 0 || !items) return text;
    return HtmlEscape(Language().GetIndexedTextSuffixed("EEPROM", items, text, index));
}

void TCommunicatorReport::WriteEvents(VOrvXmlNode& root, TReportLines& lines) const {
    WriteSectionCaption(lines, "CAPTION_EVENTS");
    AppendLines(lines, {"<blockquote>", "  <table border=\"0\">"});
    // The flags and texts of every event pair are read below this one node.
    VOrvXmlNode* inits = root.GetNode("configuration/General/InitStrings");
    for (const TEventPair& p : spec_.Events) {
        WriteConditionalPair(lines, p.FlagKey, GetNodeText(inits, p.FlagElement), p.TextKey,
                             GetNodeText(inits, p.TextElement), 1);
    }
    AppendLines(lines, {"  </table>", "</blockquote>", ""});
}

void TCommunicatorReport::WriteBlock(VOrvXmlNode* row, TReportLines& lines, const TRowSpec& rows) const {
    AppendLines(lines, {"  <blockquote>", "  <table border=\"0\">"});
    int printed = 0;
    // flag starts false, so a TextIfFlag field that comes before any yes/no field is written as
    // inactive.
    bool flag = false;  // the last yes/no printed
    for (const TRowField& f : rows.Fields) {
        if (f.Report == TReportValue::None) continue;
        const std::string text = GetNodeText(row, f.Element);
        if (f.Report == TReportValue::YesNo) flag = IsTrueText(text);
        const bool active = f.Report != TReportValue::TextIfFlag || flag;
        // A yes/no field shows Texts[0] when true and Texts[1] otherwise, in place of the stored
        // text.
        const std::string_view value = f.Report == TReportValue::YesNo ? std::string_view(Texts[flag ? 0 : 1]) : text;
        // The first printed field opens the group row; the second is written at level 1 and every
        // later one at level 2.
        if (printed == 0) {
            WriteGroupFirstRow(lines, row, f.ReportKey, value);
        } else {
            WriteRow(lines, f.ReportKey, value, printed == 1 ? 1 : 2, active);
        }
        ++printed;
    }
}

void TCommunicatorReport::WriteList(VOrvXmlNode& root, TReportLines& lines, const TListSection& section) const {
    WriteSectionCaption(lines, section.CaptionKey);
    const TRowSpec& rows = *section.Rows;
    const std::string path = std::string("configuration/") + rows.List;
    // With MissingIsEmpty a missing list is tolerated; otherwise Required throws for it.
    VOrvXmlNode* found = section.MissingIsEmpty ? root.GetNode(path) : &Required(root, path);
    // A missing list that counts as empty stands for one without children.
    VOrvXmlNode none("");
    VOrvXmlNode& list = found ? *found : none;
    if (section.Style == TListSection::EveryChild) {
        // A list with no rows writes the no-items note; each row's table is closed here, after
        // WriteBlock opened it.
        if (list.ChildCount() == 0) WriteNoItems(lines);
        for (size_t i = 0; i < list.ChildCount(); ++i) {
            WriteBlock(list.Child(static_cast<ptrdiff_t>(i)), lines, rows);
            AppendLines(lines, {"  </table>", "  </blockquote>", "", "  "});
        }
    } else if (static_cast<int>(list.ChildCount()) >= section.NamedFrom && list.ChildCount() > 0) {
        if (section.LeadKey) {
            VOrvXmlNode* lead = list.GetNode(section.LeadElement);
            // A required lead element throws when missing; an optional one may be absent, and then
            // its unit is not shown.
            if (!section.LeadOptional) Required(list, section.LeadElement);
            const bool shown = lead && !lead->GetRawText().empty();
            AppendLines(lines, {"  <blockquote>", "  <table border=\"0\">", "    <tr>"});
            lines.push_back("      <td class=\"param_name\">" + Text(section.LeadKey) + ":</td>");
            lines.push_back("      <td class=\"param_value\">" + GetNodeText(&list, section.LeadElement) +
                            (shown || !section.LeadOptional ? section.LeadUnit : "") + "</td>");
            AppendLines(lines, {"    </tr>", "  </table>", "  </blockquote>", "  ", "  "});
        }
        std::string name = rows.Row;
        // Row names are compared upper-cased, so only children named as the spec's row, in any
        // case, are written.
        for (char& c : name) c = AsciiUpper(c);
        for (size_t i = 0; i < list.ChildCount(); ++i) {
            VOrvXmlNode* row = list.Child(static_cast<ptrdiff_t>(i));
            if (row->UpperName() != name) continue;
            WriteBlock(row, lines, rows);
            AppendLines(lines, {"  </table>", "  </blockquote>", "  ", ""});
        }
    } else {
        WriteNoItems(lines);
    }
    // Every list section ends with an empty line.
    lines.emplace_back();
}

}  // namespace qv
