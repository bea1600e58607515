/*
 * Writes the HTML settings report of the QV6 version 2 configuration, and of the QVA7, from the
 * configuration XML tree. WriteSections writes these sections in order: general, special events,
 * user list, inputs, outputs, numbered events and advanced. Each section appends caption, table
 * and row lines to one TReportLines. The reserved-input count "VDigInCfg" is read once and passed
 * on. It marks inputs as reserved and sets how many numbered events are listed. An integer
 * attribute or text that does not parse throws EQvError and stops the report, leaving the lines
 * written so far.
 */
#include "devices/qv6/report_a0d302_v2.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/format.h"
#include "core/xml_tree.h"

namespace qv {
namespace {

// The special events the report shows, by the upper-cased element name, in
// the order of the tree; the others (battery restored, BOX power) are left out.
struct TSpecialEvent {
    // The upper-cased element name, compared against UpperName() of the tree's children.
    std::string_view Upper;
    // The text key of the event's caption.
    const char* Key;
};
// Only this table's lookup decides which events show. The output follows the tree's order, not
// this table's.
constexpr TSpecialEvent kSpecialEvents[] = {
    {"DEVICEON", "EVT_DEVICE_ON"},   {"POWEROFF", "EVT_POWER_OFF"},   {"POWERON", "EVT_POWER_ON"},
    {"DEVICEOFF", "EVT_DEVICE_OFF"}, {"LOWCREDIT", "EVT_LOW_CREDIT"}, {"LOWBATTERY", "EVT_LOW_BATTERY"},
};

// The device keeps the reserved-input count in a byte; 2^31 numbered events
// are already far more than any tree holds.
constexpr std::int64_t kMaxVdig = 32;

// Opens a top-level table inside a blockquote; TableEnd closes both and adds a blank line.
void TableStart(TReportLines& lines) { AppendLines(lines, {"<blockquote>", "  <table border=\"0\">"}); }
void TableEnd(TReportLines& lines) { AppendLines(lines, {"  </table>", "</blockquote>", ""}); }
// Opens the nested table of one entry (user, input, output or numbered event); EntryEnd closes it
// without a blank line.
void EntryStart(TReportLines& lines) { AppendLines(lines, {"  <blockquote>", "  <table border=\"0\">"}); }
void EntryEnd(TReportLines& lines) { AppendLines(lines, {"  </table>", "  </blockquote>"}); }

// The integer of an attribute: `absent` when the element has none; a value
// that is no integer fails the report.
std::int64_t IntegerAttribute(const VOrvXmlNode& node, std::string_view name, std::int64_t absent) {
    // An absent attribute returns `absent` without parsing. Only a present attribute that does not
    // parse throws.
    if (node.FindAttribute(name).kind == XmlAttributeLocation::Absent) return absent;
    const std::optional<std::int64_t> value = ReportInteger(node.GetAttributeStr(name));
    if (!value) throw EQvError("attribute " + std::string(name) + " of " + node.Name() + " is no integer");
    return *value;
}

// The integer of the text of the element at `path`; a missing element or
// one that holds no integer fails the report.
std::int64_t IntegerText(VOrvXmlNode& root, std::string_view path) {
    // The element's text is read as an integer; the error names the path.
    VOrvXmlNode* node = root.GetNode(path);
    const std::optional<std::int64_t> value = ReportInteger(node ? node->GetText() : std::string());
    if (!value) throw EQvError(std::string(path) + " is no integer");
    return *value;
}

}  // namespace

// The ID fields are pairs: 0x02, 0xD3 and 0xA0 for the version 2 device, Minor across 0x00..0xFF,
// Major only 2.
const TReportSpec kReportA0D302v2 = {.ClassName = "TReport_A0D302_02_00",
                                     .IdLow = {0x02, 0x02},
                                     .IdMid = {0xD3, 0xD3},
                                     .IdHigh = {0xA0, 0xA0},
                                     .Minor = {0x00, 0xFF},
                                     .Major = {0x02, 0x02},
                                     .General = {},
                                     .Events = {},
                                     .Lists = {}};

// The same class on the QVA7: its error page names the QVA7's numbers.
const TReportSpec kReportA2D380 = {.ClassName = "TReport_A0D302_02_00",
                                   .IdLow = {0x80, 0x80},
                                   .IdMid = {0xD3, 0xD3},
                                   .IdHigh = {0xA2, 0xA2},
                                   .Minor = {0x00, 0xFF},
                                   .Major = {0x02, 0x02},
                                   .General = {},
                                   .Events = {},
                                   .Lists = {}};

// The report class is the same for both specs; only the spec passed in differs.
std::unique_ptr<ISettingsReport> MakeReportA0D302v2(VOrvLanguage& language, const TReportSpec& spec) {
    return std::make_unique<TReport_A0D302_02_00>(language, spec);
}

TReport_A0D302_02_00::TReport_A0D302_02_00(VOrvLanguage& language, const TReportSpec& spec)
    : TCommunicatorReport(language, spec) {}

// The general, special-event and user sections are written before VDigInCfg is read. When it
// fails, the exception leaves those lines written.
void TReport_A0D302_02_00::WriteSections(VOrvXmlNode& root, TReportLines& lines) {
    WriteGeneral(root, lines);
    WriteSpecialEvents(root, lines);
    WriteUserList(root, lines);
    // The reserved-input count, as the device had it.
    const std::int64_t vdig = IntegerText(root, "configuration/General/VDigInCfg");
    WriteInputs(root, lines, vdig);
    WriteOutputs(root, lines);
    WriteNumberedEvents(root, lines, vdig);
    WriteAdvanced(root, lines);
}

// Joins the "x-name" of each USER child with "; ", and uses EmptyMarker for a name that trims to
// nothing. Null or USER-less input gives the greyed "_NO_ITEMS". For example, names "A" and " "
// give "A; " followed by the marker.
std::string TReport_A0D302_02_00::Users(VOrvXmlNode* node) const {
    std::string text;
    bool first = true;
    for (size_t i = 0; node && i < node->ChildCount(); ++i) {
        VOrvXmlNode& child = *node->Child(static_cast<ptrdiff_t>(i));
        if (child.UpperName() != "USER") continue;
        if (!first) text += "; ";
        first = false;
        const std::string name = GetAttrText(&child, "x-name");
        text += TrimReportText(name).empty() ? EmptyMarker() : name;
    }
    return first ? GreyText(Text("_NO_ITEMS")) : text;
}

// Writes one row for an SMS (its "Text") or a DTMF call (its "Tones"), followed by the users it
// goes to. It returns false for any other element, so callers can tell whether an action was
// written.
bool TReport_A0D302_02_00::WriteAction(TReportLines& lines, VOrvXmlNode& action, int indent, bool on) const {
    const std::string name = action.UpperName();
    const bool sms = name == "SMS";
    if (!sms && name != "DTMF") return false;
    const std::string value =
        "\"" + GetNodeText(&action, sms ? "Text" : "Tones") + "\" " + Text("DIN_FOR") + " " + Users(&action);
    WriteRow(lines, sms ? "DIN_ACTION_SMS" : "DIN_ACTION_VOICE", value, indent, on);
    return true;
}

// A greyed "no actions" cell spanning two columns, active or not by `on`.
void TReport_A0D302_02_00::WriteNoActions(TReportLines& lines, int indent, bool on) const {
    WriteCells(lines, indent, {NameCell(GreyText(Text("NEV_NO_ACTIONS")), on, 2)});
}

// PIN goes through SecretText from its raw text, and a missing PIN passes an empty view.
void TReport_A0D302_02_00::WriteGeneral(VOrvXmlNode& root, TReportLines& lines) const {
    WriteSectionCaption(lines, "CAPTION_GENERAL");
    TableStart(lines);
    WriteRow(lines, "GEN_NAME", GetNodeText(&root, "configuration/General/StationName"));
    WriteRow(lines, "GEN_USE_NAME", BoolText(GetNodeText(&root, "configuration/General/UseStationName")));
    VOrvXmlNode* pin = root.GetNode("configuration/General/PIN");
    WriteRow(lines, "GEN_PIN", SecretText(pin ? pin->GetRawText() : std::string_view()));
    WriteRow(lines, "GEN_USERS_NOTIFY", Users(root.GetNode("configuration/UserLists/UsersNotify")));
    WriteRow(lines, "GEN_USERS_CAN_CONFIG", Users(root.GetNode("configuration/UserLists/UsersCanConfig")));
    TableEnd(lines);
}

// Each known event gets an enabled row and its actions one level deeper. Unknown children are
// skipped, and a tree with no known event gets a single "_NO_ITEMS" row.
void TReport_A0D302_02_00::WriteSpecialEvents(VOrvXmlNode& root, TReportLines& lines) const {
    WriteSectionCaption(lines, "CAPTION_EVENTS");
    TableStart(lines);
    VOrvXmlNode* events = root.GetNode("configuration/SpecialEvents");
    bool written = false;
    for (size_t i = 0; events && i < events->ChildCount(); ++i) {
        VOrvXmlNode& event = *events->Child(static_cast<ptrdiff_t>(i));
        const std::string upper = event.UpperName();
        const auto known = std::find_if(std::begin(kSpecialEvents), std::end(kSpecialEvents),
                                        [&upper](const TSpecialEvent& e) { return e.Upper == upper; });
        if (known == std::end(kSpecialEvents)) continue;
        written = true;
        const bool on = IsTrueText(event.GetAttributeStr("Enabled"));
        WriteCells(lines, 0,
                   {NameCell(Text(known->Key) + ": "), NameCell(Text("DIN_ENABLED") + ":"), ValueCell(YesNoText(on))});
        bool any = false;
        for (size_t k = 0; k < event.ChildCount(); ++k) {
            // WriteAction stays on the left of ||, so every action is written even after one has
            // succeeded.
            any = WriteAction(lines, *event.Child(static_cast<ptrdiff_t>(k)), 1, on) || any;
        }
        if (!any) WriteNoActions(lines, 1, on);
    }
    if (!written) WriteCells(lines, 0, {NameCell(Text("_NO_ITEMS") + ":")});
    TableEnd(lines);
}

// Each USER child becomes an entry. A list whose children are all other elements writes no entries
// and no "_NO_ITEMS" line either.
void TReport_A0D302_02_00::WriteUserList(VOrvXmlNode& root, TReportLines& lines) const {
    WriteSectionCaption(lines, "CAPTION_USER_LIST");
    VOrvXmlNode* users = root.GetNode("configuration/UserList");
    if (users && users->ChildCount() > 0) {
        for (size_t i = 0; i < users->ChildCount(); ++i) {
            VOrvXmlNode& user = *users->Child(static_cast<ptrdiff_t>(i));
            if (user.UpperName() != "USER") continue;
            // A user without a number is no user of the device's list.
            if (user.FindAttribute("id").kind == XmlAttributeLocation::Absent) throw EQvError("a user without id");
            // The id is known to be present here, so -1 is never used; a non-integer id still
            // throws.
            const std::int64_t id = IntegerAttribute(user, "id", -1);
            EntryStart(lines);
            // The stored id is 0-based and the entry shows it 1-based, so id 0 shows as "1".
            WriteGroupFirstRow(lines, std::to_string(id + 1), "USER_NAME", GetAttrText(&user, "name"));
            WriteRow(lines, "USER_PHONE", GetAttrText(&user, "phone"), 1);
            WriteRow(lines, "USER_PREFIX", GetAttrText(&user, "prefix"), 2);
            WriteRow(lines, "USER_CODE", SecretText(user.GetAttributeStr("code")), 2);
            EntryEnd(lines);
            AppendLines(lines, {"  ", ""});
        }
    } else {
        WriteNoItems(lines);
    }
    lines.emplace_back();
}

// Writes the low-to-high or high-to-low part of an input: its delay, then either the reserved
// marker or the enabled row and the actions under "ActionsLH" or "ActionsHL". A missing actions
// element counts as disabled.
void TReport_A0D302_02_00::WriteInputPart(VOrvXmlNode& input, TReportLines& lines, bool lowToHigh,
                                          bool reserved) const {
    VOrvXmlNode* actions = input.GetNode(lowToHigh ? "ActionsLH" : "ActionsHL");
    const bool on = actions && IsTrueText(actions->GetAttributeStr("Enabled"));
    // The delay of the low-to-high part keeps the active look.
    const bool delayActive = lowToHigh || on;
    WriteCells(lines, 2,
               {NameCell(Text(lowToHigh ? "DIN_LH" : "DIN_HL") + ":"), NameCell(Text("DIN_DELAY") + ":", delayActive),
                ValueCell(GetNodeText(&input, lowToHigh ? "TransitionTimeLH" : "TransitionTimeHL"), delayActive)});
    // A reserved part lists no actions, only the greyed marker, which stays active-looking when
    // enabled.
    if (reserved) {
        WriteCells(lines, 3, {NameCell(GreyText(Text("DIN_RESERVED")), on, 2)});
        return;
    }
    WriteCells(lines, 3, {NameCell(Text("DIN_ENABLED") + ":"), ValueCell(YesNoText(on))});
    bool any = false;
    for (size_t k = 0; actions && k < actions->ChildCount(); ++k) {
        any = WriteAction(lines, *actions->Child(static_cast<ptrdiff_t>(k)), 3, on) || any;
    }
    if (!any) WriteNoActions(lines, 3, on);
}

// Each DIGITALINPUT child becomes an entry with its texts, flags and both transition parts; other
// children are skipped.
void TReport_A0D302_02_00::WriteInputs(VOrvXmlNode& root, TReportLines& lines, std::int64_t vdig) const {
    WriteSectionCaption(lines, "CAPTION_DIN");
    VOrvXmlNode* inputs = root.GetNode("configuration/DigitalInputs");
    if (inputs && inputs->ChildCount() > 0) {
        for (size_t i = 0; i < inputs->ChildCount(); ++i) {
            VOrvXmlNode& input = *inputs->Child(static_cast<ptrdiff_t>(i));
            if (input.UpperName() != "DIGITALINPUT") continue;
            // The 1-based number comes from the "name" attribute; an absent name gives -1.
            const std::int64_t number = IntegerAttribute(input, "name", -1);
            // The inputs that number the numbered events have no actions.
            const bool reserved = vdig > 0 && number <= vdig;
            EntryStart(lines);
            WriteGroupFirstRow(lines, &input, "DIN_NAME", GetNodeText(&input, "Name"), 2);
            WriteRow(lines, "DIN_STATE_L", GetNodeText(&input, "StateL"), 1, true, 2);
            WriteRow(lines, "DIN_STATE_H", GetNodeText(&input, "StateH"), 2, true, 2);
            WriteRow(lines, "DIN_SHOW_IN_STATE", BoolText(GetNodeText(&input, "InStateMessage")), 2, true, 2);
            WriteRow(lines, "DIN_NEGATE", BoolText(GetNodeText(&input, "Negate")), 2, true, 2);
            WriteInputPart(input, lines, true, reserved);
            WriteInputPart(input, lines, false, reserved);
            EntryEnd(lines);
            AppendLines(lines, {"", "  "});
        }
    } else {
        WriteNoItems(lines);
    }
    lines.emplace_back();
}

// Each DIGITALOUTPUT child becomes an entry of seven rows; other children are skipped.
void TReport_A0D302_02_00::WriteOutputs(VOrvXmlNode& root, TReportLines& lines) const {
    WriteSectionCaption(lines, "CAPTION_DOUT");
    VOrvXmlNode* outputs = root.GetNode("configuration/DigitalOutputs");
    if (outputs && outputs->ChildCount() > 0) {
        for (size_t i = 0; i < outputs->ChildCount(); ++i) {
            VOrvXmlNode& output = *outputs->Child(static_cast<ptrdiff_t>(i));
            if (output.UpperName() != "DIGITALOUTPUT") continue;
            EntryStart(lines);
            WriteGroupFirstRow(lines, &output, "DOUT_NAME", GetNodeText(&output, "Name"));
            WriteRow(lines, "DOUT_STATE_L", GetNodeText(&output, "StateL"), 1);
            WriteRow(lines, "DOUT_STATE_H", GetNodeText(&output, "StateH"), 2);
            WriteRow(lines, "DOUT_PULSE", GetNodeText(&output, "Impulse"), 2);
            WriteRow(lines, "DOUT_NEGATE", BoolText(GetNodeText(&output, "Negate")), 2);
            WriteRow(lines, "DOUT_SHOW_IN_STATE", BoolText(GetNodeText(&output, "InStateMessage")), 2);
            WriteRow(lines, "DOUT_PULSE_LENGTH", GetNodeText(&output, "ImpulseDuration"), 2);
            EntryEnd(lines);
            AppendLines(lines, {"  ", ""});
        }
    } else {
        WriteNoItems(lines);
    }
    lines.emplace_back();
}

// The count row shows vdig and 2^(vdig-1) events. Events whose id exceeds that count are left out.
void TReport_A0D302_02_00::WriteNumberedEvents(VOrvXmlNode& root, TReportLines& lines, std::int64_t vdig) const {
    WriteSectionCaption(lines, "CAPTION_NUMBERED_EVENTS");
    // The tree holds whatever byte the device had: the count stays in 64 bits.
    const std::int64_t count = vdig >= 2 ? std::int64_t{1} << (std::min(vdig, kMaxVdig) - 1) : 0;
    TableStart(lines);
    WriteRow(lines, "NEV_COUNT", FormatMsg(Text("NEV_COUNT_VALUE"), {vdig, count}));
    TableEnd(lines);
    VOrvXmlNode* events = root.GetNode("configuration/NumberedEvents");
    if (events && events->ChildCount() > 0) {
        for (size_t i = 0; i < events->ChildCount(); ++i) {
            VOrvXmlNode& event = *events->Child(static_cast<ptrdiff_t>(i));
            if (event.UpperName() != "EVENT") continue;
            // An event without an id is read as -1 and stays listed.
            if (IntegerAttribute(event, "id", -1) > count) continue;
            EntryStart(lines);
            const bool on = IsTrueText(event.GetAttributeStr("Enabled"));
            WriteGroupFirstRow(lines, GetAttrText(&event, "id"), "NEV_ENABLED", YesNoText(on));
            // The first row below the group's row has one "&nbsp;" cell, the
            // later ones two.
            int rows = 0;
            for (size_t k = 0; k < event.ChildCount(); ++k) {
                if (WriteAction(lines, *event.Child(static_cast<ptrdiff_t>(k)), rows > 0 ? 2 : 1, on)) ++rows;
            }
            if (rows == 0) WriteNoActions(lines, 1, on);
            EntryEnd(lines);
            AppendLines(lines, {"  ", ""});
        }
    } else {
        WriteNoItems(lines);
    }
    lines.emplace_back();
}

// A count of 0 or less shows as infinity; a missing or non-integer element throws.
std::string TReport_A0D302_02_00::Attempts(VOrvXmlNode& root, std::string_view path) const {
    const std::int64_t attempts = IntegerText(root, path);
    return attempts <= 0 ? Text("ADV_INFINITY") : std::to_string(attempts);
}

void TReport_A0D302_02_00::WriteAdvanced(VOrvXmlNode& root, TReportLines& lines) const {
    WriteSectionCaption(lines, "CAPTION_ADVANCED");
    TableStart(lines);
    WriteRow(lines, "ADV_ATTEMP_SMS", Attempts(root, "configuration/General/SMSSendAttempts"));
    WriteRow(lines, "ADV_ATTEMP_VOICE", Attempts(root, "configuration/General/DTMFCallAttempts"));

    // The modem strings: the lines of the element's own text, then its
    // "CMD" children.
    std::vector<std::string> inits;
    // Without a "ModemInits" element, the list stays empty and the row shows "_NO_ITEMS".
    if (VOrvXmlNode* modem = root.GetNode("configuration/General/ModemInits")) {
        // The text is trimmed, so an all-blank text yields no lines at all.
        const std::string text(TrimReportText(ReportPageText(modem->GetRawText())));
        // Splits on '\n' and drops a '\r' left at a line's end. For example, "AT\r\nATZ" gives
        // "AT" and "ATZ", and empty lines inside are kept.
        for (size_t from = 0; !text.empty() && from <= text.size();) {
            size_t to = text.find('\n', from);
            if (to == std::string::npos) to = text.size();
            std::string line = text.substr(from, to - from);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            inits.push_back(std::move(line));
            from = to + 1;
        }
        for (size_t i = 0; i < modem->ChildCount(); ++i) {
            VOrvXmlNode& child = *modem->Child(static_cast<ptrdiff_t>(i));
            // CMD children follow the text lines, each as its own string.
            if (child.UpperName() == "CMD") inits.push_back(ReportPageText(child.GetRawText()));
        }
    }
    if (inits.empty()) {
        WriteCells(lines, 0, {NameCell(Text("ADV_INIT_STRINGS") + ":<sup>&nbsp;</sup>"), ValueCell(Text("_NO_ITEMS"))});
    } else {
        // The first string shares the caption's row; each further one gets its own row, one cell
        // in.
        WriteCells(lines, 0, {NameCell(Text("ADV_INIT_STRINGS") + ":<sub>&nbsp;</sub>"), ValueCell(inits.front())});
        for (size_t i = 1; i < inits.size(); ++i) WriteCells(lines, 1, {ValueCell(inits[i])});
    }

    // SCA is written as plain text from its node, after the init strings.
    WriteRow(lines, "ADV_SCA", GetNodeText(&root, "configuration/General/SCA"));
    TableEnd(lines);
}

}  // namespace qv
