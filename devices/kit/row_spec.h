// Rows of channels (phones, inputs, outputs, events) as data shared by every
// part of a module: the layout keeps each field's values in a text group or
// an option byte, the bindings make one binding a channel and field with its
// XML node and rules, the frame clones one row of controls a visible row
// from the field's template, and the report prints the fields it names.
//
// A frame may show fewer rows than there are channels: the visible rows are
// then bound to the channels from a scroll position on (scrolled_rows.h).
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace qv {

// What a field holds.
enum class TRowValue : std::uint8_t {
    Text,       // a text of a text group, in an edit
    PhonePDU,   // a number of a text group in the inverted semi-octet form
    PhoneOpen,  // a number of a text group as semi-octet digit text
    Bit,        // bit `channel` of an option byte (past 7, of the bytes after it), in a check box
    List,       // the channel's phone list, opened by a button
};

// How the report prints a field.
enum class TReportValue : std::uint8_t {
    None,        // not at all
    Text,        // the element's text
    YesNo,       // the element as yes or no
    TextIfFlag,  // the text, greyed unless the field before it is yes
};

// Rules on a text field, applied in the order of the bits.
enum TRowRule : unsigned {
    rrReservedWords = 1u << 0,  // the module's reserved words are removed
    rrNoNul = 1u << 1,          // the character 0 is removed (and letters above 127 folded)
    rrNoSpaces = 1u << 2,       // spaces are removed
    rrApartAcross = 1u << 3,    // begins no other channel's text of this field, nor is begun by one
};

struct TRowField {
    // The row control's name, "%1" standing for the visible row counted
    // from NameBase.
    const char* Control;
    // The frame's template control the row controls are cloned from.
    const char* Template;
    // The XML element below the channel's element.
    const char* Element;
    TRowValue Value;
    // The layout's text group (Text, phones, List) or the option byte's
    // address (Bit).
    int Source;
    unsigned Rules = 0;
    // Fields of the same row (bit i: field i, an earlier one) this text
    // neither begins nor is begun by.
    unsigned DiffersFrom = 0;
    // The most characters the edit takes; 0 the binding's own limit.
    int MaxLength = 0;
    // A bit's hint: its key in section "EEPROM" and its built-in text
    // (Windows-1250), "%1" the channel numbered from the row's HintBase.
    const char* HintKey = nullptr;
    const char* HintDefault = nullptr;
    // A bit that falls back to 0 while the text of this field (a number) is empty.
    int RequiresText = -1;
    const char* ReportKey = nullptr;
    TReportValue Report = TReportValue::None;
    // The number the control's name gives the first row.
    int NameBase = 0;
};

// A "Vše" check box over a column of row check boxes: ticked when every bit
// of the column's byte is set, clear when none is, greyed otherwise.
struct TGroupColumn {
    const char* Name;
    // The column's field (a bit): its template places the box, its byte is bound.
    int Field;
    // The label the box sits below.
    const char* Label;
    // The fixed hint (Windows-1250).
    const char* Hint;
};

// Row controls are this many pixels apart.
inline constexpr int kRowPitch = 23;

struct TRowSpec {
    // The keyed list element and its children ("DigitalInputs", "DigitalInput").
    const char* List;
    const char* Row;
    // A child's key: "%1" standing for the channel numbered from KeyBase.
    const char* KeyPattern;
    int KeyBase;
    int Channels;
    // Rows the frame shows; fewer than the channels scroll.
    int Shown;
    // The number the bits' hints give a channel: from HintBase.
    int HintBase;
    // The row label: its template, name and caption ("%1" the channel
    // numbered from LabelBase); none for rows without one.
    const char* LabelTemplate;
    const char* LabelControl;
    const char* LabelCaption;
    int LabelBase;
    std::span<const TRowField> Fields;
    std::span<const TGroupColumn> GroupColumns = {};
    // Rows follow one another downward, or to the right, this far apart.
    int Pitch = kRowPitch;
    bool Rightward = false;
    // The frame's scroll bar that moves the rows over the channels when
    // there are more channels than rows; none for rows that do not scroll.
    const char* ScrollBar = nullptr;

    const TRowField& Field(int i) const { return Fields[static_cast<std::size_t>(i)]; }
    int FieldCount() const { return static_cast<int>(Fields.size()); }
};

// Rows keyed, hinted and labelled from 1 ("1" the key and caption of the
// first channel, "%1" in `labelControl` its number), as the later
// communicators and terminals number them: one a channel, or `shown` under
// the scroll bar.
constexpr TRowSpec NumberedRows(const char* list, const char* row, int channels, const char* labelTemplate,
                                const char* labelControl, std::span<const TRowField> fields,
                                const char* scrollBar = nullptr, int shown = 0) {
    return {.List = list,
            .Row = row,
            .KeyPattern = "%1",
            .KeyBase = 1,
            .Channels = channels,
            .Shown = shown > 0 ? shown : channels,
            .HintBase = 1,
            .LabelTemplate = labelTemplate,
            .LabelControl = labelControl,
            .LabelCaption = "%1",
            .LabelBase = 1,
            .Fields = fields,
            .ScrollBar = scrollBar};
}
// Digital input and output rows ("DigitalInput" "1", "LabelDin1").
constexpr TRowSpec DigitalInputRows(int Channels, int Shown, std::span<const TRowField> Fields,
                                    const char* ScrollBar = nullptr) {
    return NumberedRows("DigitalInputs", "DigitalInput", Channels, "DInTemplLabel", "LabelDin%1", Fields, ScrollBar,
                        Shown);
}
constexpr TRowSpec DigitalOutputRows(int Channels, std::span<const TRowField> Fields) {
    return NumberedRows("DigitalOutputs", "DigitalOutput", Channels, "DOutTemplLabel", "LabelDout%1", Fields);
}
// A phone book of `channels` numbers below "PhoneNumbers": the file's
// elements "User" keyed "T" with the number counted from `keyBase`, the
// rows labelled and hinted "T1" onwards.
constexpr TRowSpec PhoneBookRows(int channels, int keyBase, std::span<const TRowField> fields) {
    return {.List = "PhoneNumbers",
            .Row = "User",
            .KeyPattern = "T%1",
            .KeyBase = keyBase,
            .Channels = channels,
            .Shown = channels,
            .HintBase = 1,
            .LabelTemplate = "TelTemplLabel",
            .LabelControl = "LabelPhoneNumber%1",
            .LabelCaption = "T%1",
            .LabelBase = 1,
            .Fields = fields};
}

// `pattern` with every "%1" replaced by `number`.
std::string RowText(const char* pattern, int number);

// The name of field `field`'s control in visible row `row`.
std::string RowControlName(const TRowSpec& rows, int field, int row);

}  // namespace qv
