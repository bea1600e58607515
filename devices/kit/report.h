// The base of every device module's settings report: one self-contained HTML
// page made from the configuration's XML tree ("EEPROMmap"). The page frame
// (head with its style sheet, main caption, "About" section, footer, error
// page) and the row patterns of the device sections are written here once;
// a report class supplies its identification ranges, its match test and its
// device sections.
//
// Every text taken from the tree is HTML-escaped before it is wrapped:
// configuration files come from elsewhere. Markup comes only from this
// template and from the language texts. The page is Windows-1250 text, as its
// meta line declares.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/plugged_memory_map.h"

namespace qv {

class VOrvLanguage;
class VOrvXmlNode;

using TReportLines = std::vector<std::string>;

// A date and time pattern of the report texts: "dd" day, "mm" month, "yyyy"
// year, "hh" hour (0-23), "nn" minute, "ss" second, each with two digits
// (the year with four); other characters are copied.
std::string FormatReportDateTime(std::string_view pattern, int year, int month, int day, int hour, int minute,
                                 int second);

// `pattern` with its first "%s" replaced by `value`, literally (the pattern
// is a language text; no other "%" sequence means anything).
std::string ReplaceFirstPlaceholder(std::string_view pattern, std::string_view value);

// The text without leading and trailing blanks and control characters.
std::string_view TrimReportText(std::string_view text);

// A whole decimal number after trimming (an optional sign and digits); none
// for anything else, an empty text among it, or past 64 bits.
std::optional<std::int64_t> ReportInteger(std::string_view text);

// Appends fixed lines of the template.
void AppendLines(TReportLines& lines, std::initializer_list<std::string_view> items);

// A raw text of the tree (escaped UTF-8) as page text: Windows-1250,
// HTML-escaped.
std::string ReportPageText(std::string_view raw);

class TReport : public ISettingsReport {
public:
    // `className` names the report's language section (every "_" becomes
    // ".") and is printed on the error page.
    TReport(VOrvLanguage& language, std::string className);
    ~TReport() override;
    TReport(const TReport&) = delete;
    TReport& operator=(const TReport&) = delete;

    // The identification and version ranges the report is made for; only the
    // error page prints them.
    int IdLowMin = 0, IdLowMax = 0;
    int IdMidMin = 0, IdMidMax = 0;
    int IdHighMin = 0, IdHighMax = 0;
    int MinorMin = 0, MinorMax = 0;
    int MajorMin = 0, MajorMax = 0;
    // The "yes", "no" and empty-value texts, refilled at every generation.
    std::array<std::string, 3> Texts{"STR_YES", "STR_NO", "STR_EMPTY"};

    const std::string& ClassName() const { return className_; }
    // The class name with every "_" turned into ".".
    std::string SectionName() const;

    virtual bool Matches(VOrvXmlNode& root) = 0;
    // Appends the page to `lines`. False when the error page took the
    // report's place (the tree did not match, or a section failed); the
    // error page is written in either case.
    bool Generate(VOrvXmlNode& root, std::vector<std::string>& lines) override;

    // The escaped text of the node at `path` below `node` (steps cut at "/",
    // names compared without case); the grey empty marker when the node is
    // missing or its text is empty.
    std::string GetNodeText(VOrvXmlNode* node, std::string_view path) const;
    // The escaped value of attribute `name` (trimmed), or the empty marker.
    std::string GetAttrText(VOrvXmlNode* node, std::string_view name) const;
    // "TRUE", "1", "ANO", "YES" after trimming, in any case.
    static bool IsTrueText(std::string_view text);
    std::string YesNoText(bool flag) const { return flag ? Texts[0] : Texts[1]; }
    std::string BoolText(std::string_view text) const { return YesNoText(IsTrueText(text)); }
    std::string EmptyMarker() const;
    // A secret: a fixed mask for any value (its length is not shown), the
    // empty marker for none.
    std::string SecretText(std::string_view raw) const;
    // Page text in grey.
    static std::string GreyText(std::string_view text);

protected:
    // The language text of `key` in the report's section, the key itself
    // when no language has it.
    std::string Text(std::string_view key) const;
    // The language the report is written in, for texts of other sections.
    VOrvLanguage& Language() const { return language_; }

    // The device sections, between the About section and the footer. Throws
    // (any exception) to give the error page.
    virtual void WriteSections(VOrvXmlNode& root, TReportLines& lines) = 0;

    // ---- Row patterns of the device sections ----
    // "<h2>" caption "</h2>" and an empty line.
    void WriteSectionCaption(TReportLines& lines, std::string_view captionKey) const;
    // One row: `indent` cells "&nbsp;", the label and the value (spanning
    // `valueSpan` columns); an inactive row is greyed.
    void WriteRow(TReportLines& lines, std::string_view labelKey, std::string_view value, int indent = 0,
                  bool active = true, int valueSpan = 1) const;
    // A row of cells of its own: `indent` cells "&nbsp;", then `cells`
    // (made by NameCell, ValueCell or given whole).
    static void WriteCells(TReportLines& lines, int indent, std::initializer_list<std::string_view> cells);
    // A label or value cell (page text), greyed when inactive, spanning
    // `span` columns.
    static std::string NameCell(std::string_view text, bool active = true, int span = 1);
    static std::string ValueCell(std::string_view text, bool active = true, int span = 1);
    // A "send" flag row and the row of the text it sends, greyed when the
    // flag is off.
    void WriteConditionalPair(TReportLines& lines, std::string_view flagKey, std::string_view flagText,
                              std::string_view textKey, std::string_view text, int indent = 0) const;
    // The first row of a group block: the group cell with the element's
    // "name" attribute (escaped; "?" without one) spanning two rows.
    void WriteGroupFirstRow(TReportLines& lines, VOrvXmlNode* element, std::string_view labelKey,
                            std::string_view value, int valueSpan = 1) const;
    // The same with the group cell's text given (already page text).
    void WriteGroupFirstRow(TReportLines& lines, std::string_view group, std::string_view labelKey,
                            std::string_view value, int valueSpan = 1) const;
    // The list-section block that stands for an empty list.
    void WriteNoItems(TReportLines& lines) const;

private:
    void WriteHeader(VOrvXmlNode& root, TReportLines& lines) const;
    void WriteCaption(VOrvXmlNode& root, TReportLines& lines) const;
    void WriteAbout(VOrvXmlNode& root, TReportLines& lines) const;
    void WriteFooter(TReportLines& lines) const;
    void WriteErrorPage(VOrvXmlNode& root, TReportLines& lines) const;
    std::string NowText(std::string_view patternKey) const;

    VOrvLanguage& language_;
    std::string className_;
};

}  // namespace qv
