// The settings report of the communicators, made from a report
// specification: the general rows, the event pairs, and one section per row
// list (inputs, outputs, phone book) printing the fields its row
// specification names, in their order.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "devices/kit/report.h"

namespace qv {

struct TRowSpec;

// A row of the general section; the element is below "configuration/General".
struct TGeneralRow {
    enum TKind : std::uint8_t {
        Text,      // the element's text
        Secret,    // eight asterisks for a value, the empty marker for none
        YesNo,     // the element as yes or no
        Attempts,  // the text; 0 followed by " (= " infinity ")"
        Days,      // the text; a bare whole number followed by " dn\xF9" (days)
        // A device language code, in lower case with its name: " (Čeština)"
        // after "cze", " (English)" after any other
        DeviceLanguage,
        // A bit chosen from two items: the element's "True" or "False" as
        // the text of item 1 or 0 of `Items` in section "EEPROM", as the
        // window's list shows it; any other text as it stands
        Choice,
    };
    const char* Key;
    const char* Element;
    TKind Kind;
    // Choice: the key of the list's items ("_0", "_1" appended).
    const char* Items = nullptr;
};

// A send flag and its text, both below "configuration/General/InitStrings".
struct TEventPair {
    const char* FlagKey;
    const char* FlagElement;
    const char* TextKey;
    const char* TextElement;
};

// A section printing a row list ("configuration/" + the rows' List).
struct TListSection {
    enum TStyle : std::uint8_t {
        // Every child is a block; none gives the no-items block.
        EveryChild,
        // Only children named as the rows' Row are blocks; the no-items
        // block unless the list has more than one child.
        NamedChildren,
    };
    const char* CaptionKey;
    const TRowSpec* Rows;
    TStyle Style;
    // A value of the list itself printed before the blocks (key, element,
    // unit after the value); its absence gives the error page.
    const char* LeadKey = nullptr;
    const char* LeadElement = nullptr;
    const char* LeadUnit = "";
    // A missing list element counts as an empty list (the no-items block);
    // otherwise it gives the error page.
    bool MissingIsEmpty = false;
    // A missing or empty lead value shows the empty marker without its
    // unit; otherwise its absence gives the error page.
    bool LeadOptional = false;
    // NamedChildren: the fewest children of the list that print blocks.
    int NamedFrom = 2;
};

struct TReportSpec {
    // Names the report's language section (every "_" becomes ".").
    const char* ClassName;
    // The identification and version ranges the error page prints:
    // low, middle and high byte, minor and major version, each {min, max}.
    std::array<int, 2> IdLow, IdMid, IdHigh, Minor, Major;
    std::span<const TGeneralRow> General;
    std::span<const TEventPair> Events;
    std::span<const TListSection> Lists;
};

class TCommunicatorReport : public TReport {
public:
    TCommunicatorReport(VOrvLanguage& language, const TReportSpec& spec);

    bool Matches(VOrvXmlNode&) override { return true; }

protected:
    // The general section, the event pairs, then the lists. A report whose
    // sections come in another order, or with sections of its own, writes
    // them from the section writers below.
    void WriteSections(VOrvXmlNode& root, TReportLines& lines) override;

    // A section element the report cannot do without: its absence gives the
    // error page.
    static VOrvXmlNode& Required(VOrvXmlNode& root, std::string_view path);
    void WriteGeneral(VOrvXmlNode& root, TReportLines& lines) const;
    void WriteEvents(VOrvXmlNode& root, TReportLines& lines) const;
    void WriteList(VOrvXmlNode& root, TReportLines& lines, const TListSection& section) const;
    const TReportSpec& Spec() const { return spec_; }

    // A two-item choice's file text as its item in the report's language.
    std::string ChoiceText(const std::string& text, const char* items) const;

private:
    void WriteBlock(VOrvXmlNode* row, TReportLines& lines, const TRowSpec& rows) const;

    const TReportSpec& spec_;
};

}  // namespace qv
