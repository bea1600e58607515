#include "devices/analogue/report_19d382.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>

#include "core/ascii.h"
#include "core/language.h"
#include "core/error.h"
#include "core/xml_tree.h"
#include "devices/analogue/radoz3_module.h"

namespace qv {
namespace {

using GR = TGeneralRow;

constexpr TGeneralRow kR3ReportGeneral[] = {
    {"GEN_NAME", "InitStrings/StationName", GR::Text},
    {"GEN_PIN", "InitStrings/PIN", GR::Secret},
    {"GEN_SCA", "InitStrings/SCA", GR::Text},
    {"GEN_SEND_STATE_TO_T0", "SendStateToT0", GR::YesNo},
    {"GEN_SEND_NOT_AUTH_TO_T0", "SendNotAuthToT0", GR::YesNo},
    {"GEN_POWER_SAVE_MODE", "PowerSaveMode", GR::YesNo},
    {"GEN_AUTH_BY_PIN", "AuthenticationByPIN", GR::YesNo},
    {"GEN_VALIDITY_PERIOD", "ValidityPeriod", GR::Text},
};

const TListSection kR3ReportPhoneBook[] = {{"CAPTION_PHONEBOOK", &kR3PhoneRows, TListSection::NamedChildren}};

// The error page's ranges: identification 82 D3 19, versions 1.10 and on.
constexpr TReportSpec R3ReportSpec(const char* className, std::span<const TListSection> lists) {
    return {.ClassName = className,
            .IdLow = {0x82, 0x82},
            .IdMid = {0xD3, 0xD3},
            .IdHigh = {0x19, 0x19},
            .Minor = {0x0A, 0xFF},
            .Major = {0x01, 0x01},
            .General = kR3ReportGeneral,
            .Events = {},
            .Lists = lists};
}

const TReportSpec kR3Report1 = R3ReportSpec("TReport_19D382_01_10", kR3ReportPhoneBook);
const TReportSpec kR3Report3 = R3ReportSpec("TReport_19D382_02_00", {});

// A whole number of an attribute, blanks around it allowed; none for a
// missing attribute (its text is empty).
std::optional<std::int64_t> ReadWhole(const VOrvXmlNode& node, std::string_view name) {
    return ReportInteger(node.GetAttributeStr(name));
}

// The channel number of an element whose "name" is not a number, or is one
// beyond kMaxChannel either way: no event follows from it, and the bound
// keeps the event code's arithmetic within 64 bits.
constexpr std::int64_t kNoChannel = -65535;
constexpr std::int64_t kMaxChannel = 65535;

// A user's number on the page: its global id plus 1; "?" for none or for a
// number beyond int.
std::string UserNumberText(std::optional<std::int64_t> id) {
    if (!id || *id < std::int64_t{std::numeric_limits<int>::min()} - 1 || *id >= std::numeric_limits<int>::max()) {
        return "?";
    }
    return std::to_string(*id + 1);
}

}  // namespace

// A row of a channel's block.
struct TR3BlockRow {
    enum TKind : std::uint8_t {
        Text,        // the element's text
        YesNo,       // the element as yes or no; the flag of the rows after it
        TextIfFlag,  // the text, greyed unless the last flag is yes
        Seconds,     // the text followed by " s"
        Secret,      // eight asterisks for a value, the empty marker for none
        Users,       // 3.x: the users of the channel's event, greyed as the text above
    };
    const char* Key;
    const char* Element;
    TKind Kind;
    // Users: the event's offset from the channel's first code.
    int Event = 0;
    // An element read when `Element` is missing (the word-level inputs').
    const char* Fallback = nullptr;
};

struct TR3ReportSection {
    const char* Caption;
    const char* Path;
    std::span<const TR3BlockRow> Rows;
    // Only children of this name (upper case) are blocks; none: every child.
    const char* Named = nullptr;
    // The no-items block unless the list has more than one child.
    bool TwoOrMore = false;
    // The group cell shows the attribute "globalid" plus 1 (the users);
    // otherwise the attribute "name".
    bool ById = false;
    // The event code of a channel's first user row: EventBase + (n - 1) x
    // EventStep, n its "name" read as a number.
    int EventBase = 0;
    int EventStep = 0;
};

namespace {

using BR = TR3BlockRow;

// The rows in the order they print.
constexpr TR3BlockRow kR3InputReportRows[] = {
    {"DIN_NAME", "Name", BR::Text},
    {"DIN_STATE_L", "StateL", BR::Text},
    {"DIN_STATE_H", "StateH", BR::Text},
    {"DIN_SEND_LH", "SendOnTransitionLH", BR::YesNo},
    {"DIN_TEXT_LH", "TextOnTransitionLH", BR::TextIfFlag},
    {"EV_USERS", "", BR::Users, 0},
    {"DIN_SEND_HL", "SendOnTransitionHL", BR::YesNo},
    {"DIN_TEXT_HL", "TextOnTransitionHL", BR::TextIfFlag},
    {"EV_USERS", "", BR::Users, 1},
    {"DIN_NEGATE", "Negate", BR::YesNo},
    {"DIN_SHOW_IN_STATE", "InStateMessage", BR::YesNo},
};
constexpr TR3BlockRow kR3OutputReportRows[] = {
    {"DOUT_NAME", "Name", BR::Text},
    {"DOUT_STATE_L", "StateL", BR::Text},
    {"DOUT_STATE_H", "StateH", BR::Text},
    {"DOUT_IMPULSE", "Impulse", BR::Text},
    {"DOUT_PULSE_LENGTH", "PulseLength", BR::Seconds},
    {"DOUT_NEGATE", "Negate", BR::YesNo},
    {"DOUT_SHOW_IN_STATE", "InStateMessage", BR::YesNo},
};
// An analogue input's events from its first code: L->M, M->H, H->M, M->L.
constexpr TR3BlockRow kR3AnalogueReportRows[] = {
    {"AIN_NAME", "Name", BR::Text},
    {"AIN_STATE_L", "StateL", BR::Text},
    {"AIN_STATE_M", "StateM", BR::Text},
    {"AIN_STATE_H", "StateH", BR::Text},
    {"AIN_LEVEL_CL1", "Level1", BR::Text},
    {"AIN_HYST_CL1", "Hyst1", BR::Text},
    {"AIN_LEVEL_CL2", "Level2", BR::Text},
    {"AIN_HYST_CL2", "Hyst2", BR::Text},
    {"AIN_SEND_LM", "SendOnTransitionLM", BR::YesNo},
    {"AIN_TEXT_LM", "TextOnTransitionLM", BR::TextIfFlag},
    {"EV_USERS", "", BR::Users, 0},
    {"AIN_SEND_ML", "SendOnTransitionML", BR::YesNo},
    {"AIN_TEXT_ML", "TextOnTransitionML", BR::TextIfFlag},
    {"EV_USERS", "", BR::Users, 3},
    {"AIN_SEND_MH", "SendOnTransitionMH", BR::YesNo},
    {"AIN_TEXT_MH", "TextOnTransitionMH", BR::TextIfFlag},
    {"EV_USERS", "", BR::Users, 1},
    {"AIN_SEND_HM", "SendOnTransitionHM", BR::YesNo},
    {"AIN_TEXT_HM", "TextOnTransitionHM", BR::TextIfFlag},
    {"EV_USERS", "", BR::Users, 2},
    {"AIN_NEGATE", "Negate", BR::YesNo},
    // The word-level inputs of 2.x keep the two flags under names of their own.
    {"AIN_SHOW_IN_STATE_VALUE", "InStateMessage", BR::YesNo, 0, "ValueInState"},
    {"AIN_SHOW_IN_STATE_STATE", "InStateMessageState", BR::YesNo, 0, "MentionInState"},
};
constexpr TR3BlockRow kR3CounterReportRows[] = {
    {"CNT_NAME", "Name", BR::Text},
    {"CNT_SHOW_IN_STATE", "InStateMessage", BR::YesNo},
};
constexpr TR3BlockRow kR3UserReportRows[] = {
    {"US_NAME", "name", BR::Text},
    {"US_PHONE", "phone", BR::Text},
    {"US_PREFIX", "prefix", BR::Text},
    {"US_CODE", "code", BR::Secret},
};

const TR3ReportSection kR3ChannelSections[] = {
    {"CAPTION_DIN", "configuration/DigitalInputs", kR3InputReportRows, nullptr, false, false, 0, 2},
    {"CAPTION_DOUT", "configuration/DigitalOutputs", kR3OutputReportRows, "DIGITALOUTPUT", true},
    {"CAPTION_AIN", "configuration/AnalogInputs", kR3AnalogueReportRows, nullptr, false, false, R3AinEventCode(0, 0),
     R3AinEventCode(1, 0) - R3AinEventCode(0, 0)},
    {"CAPTION_CNT", "configuration/Counters", kR3CounterReportRows},
};
// Every user prints, one as well as many.
const TR3ReportSection kR3UserSection = {"CAPTION_USERS", "configuration/globaluserlist", kR3UserReportRows, "USER",
                                         false, true};

}  // namespace

TReport_19D382_01_10::TReport_19D382_01_10(VOrvLanguage& language)
    : TReport_19D382_01_10(language, kR3Report1, false) {}

TReport_19D382_01_10::TReport_19D382_01_10(VOrvLanguage& language, const TReportSpec& spec, bool users)
    : TCommunicatorReport(language, spec), users_(users) {}

void TReport_19D382_01_10::WriteSections(VOrvXmlNode& root, TReportLines& lines) {
    if (users_) PrepareUsers(root);
    WriteGeneral(root, lines);
    WriteEvents19(root, lines);
    for (const TR3ReportSection& section : kR3ChannelSections) WriteChannels(root, lines, section);
    if (users_) {
        WriteChannels(root, lines, kR3UserSection);
    } else {
        for (const TListSection& section : Spec().Lists) WriteList(root, lines, section);
    }
}

void TReport_19D382_01_10::WriteUserRow(TReportLines& lines, bool active, int indent, int code) const {
    WriteCells(lines, indent,
               {NameCell("&nbsp;&nbsp;" + Text("EV_USERS") + ":", active), ValueCell(EventUsersText(code), active)});
}

void TReport_19D382_01_10::WriteEvents19(VOrvXmlNode& root, TReportLines& lines) const {
    WriteSectionCaption(lines, "CAPTION_EVENTS");
    AppendLines(lines, {"<blockquote>", "  <table border=\"0\">"});
    VOrvXmlNode* general = root.GetNode("configuration/General");
    VOrvXmlNode* inits = root.GetNode("configuration/General/InitStrings");
    const int indent = users_ ? 0 : 1;
    // The builder gives the power messages the codes 130 and 131, the
    // switch messages 132 and 133: each text row shows its own users.
    struct TText {
        const char* Key;
        const char* Element;
        int Code;
    };
    struct TGroup {
        const char* FlagKey;
        const char* Flag;
        TText Texts[2];
    };
    const TGroup groups[] = {
        {"EV_SEND_DEVICE_SWITCH",
         "SendSwitchReport",
         {{"EV_TEXT_DEVICE_ON", "MsgOnSwitchOn", kR3PowerUpCode + 2},
          {"EV_TEXT_DEVICE_OFF", "MsgOnSwitchOff", kR3PowerUpCode + 3}}},
        {"EV_SEND_DEVICE_POWER",
         "SendPowerReport",
         {{"EV_TEXT_MAIN_POWER_ON", "MsgOnPowerUp", kR3PowerUpCode},
          {"EV_TEXT_MAIN_POWER_OFF", "MsgOnPowerDown", kR3PowerUpCode + 1}}},
    };
    for (const TGroup& g : groups) {
        VOrvXmlNode* flag = general ? general->GetNode(g.Flag) : nullptr;
        const bool on = flag && IsTrueText(flag->GetRawText());
        WriteRow(lines, g.FlagKey, YesNoText(on), indent);
        for (const TText& t : g.Texts) {
            WriteRow(lines, t.Key, GetNodeText(inits, t.Element), indent, on);
            if (users_) WriteUserRow(lines, on, 0, t.Code);
        }
    }
    AppendLines(lines, {"  </table>", "</blockquote>", ""});
}

void TReport_19D382_01_10::WriteChannels(VOrvXmlNode& root, TReportLines& lines,
                                         const TR3ReportSection& section) const {
    WriteSectionCaption(lines, section.Caption);
    VOrvXmlNode& list = Required(root, section.Path);
    // A list whose blocks are only the children of one name (the outputs,
    // the users) names it; the other lists print every child.
    int count = 0;
    for (size_t i = 0; i < list.ChildCount(); ++i) {
        if (!section.Named || list.Child(static_cast<ptrdiff_t>(i))->UpperName() == section.Named) ++count;
    }
    if ((section.Named && section.TwoOrMore ? static_cast<int>(list.ChildCount()) < 2 : count == 0)) {
        WriteNoItems(lines);
        lines.emplace_back();
        return;
    }
    for (size_t i = 0; i < list.ChildCount(); ++i) {
        VOrvXmlNode* channel = list.Child(static_cast<ptrdiff_t>(i));
        if (section.Named && channel->UpperName() != section.Named) continue;
        const std::optional<std::int64_t> key = ReadWhole(*channel, section.ById ? "globalid" : "name");
        const std::int64_t n = key && *key >= -kMaxChannel && *key <= kMaxChannel ? *key : kNoChannel;
        AppendLines(lines, {"  <blockquote>", "  <table border=\"0\">"});
        int printed = 0;
        bool flag = false;  // the last yes/no printed
        for (const TR3BlockRow& row : section.Rows) {
            if (row.Kind == TR3BlockRow::Users) {
                if (!users_) continue;
                const std::int64_t code = section.EventBase + (n - 1) * section.EventStep + row.Event;
                WriteUserRow(lines, flag, 2, code < 0 || code > 255 ? -1 : static_cast<int>(code));
                ++printed;
                continue;
            }
            const char* element = row.Element;
            if (row.Fallback && !channel->GetNode(element)) element = row.Fallback;
            std::string value = GetNodeText(channel, element);
            bool active = true;
            switch (row.Kind) {
                case TR3BlockRow::YesNo:
                    flag = IsTrueText(value);
                    value = YesNoText(flag);
                    break;
                case TR3BlockRow::TextIfFlag:
                    active = flag;
                    break;
                case TR3BlockRow::Seconds:
                    value += " s";
                    break;
                case TR3BlockRow::Secret: {
                    VOrvXmlNode* secret = channel->GetNode(element);
                    value = SecretText(secret ? secret->GetRawText() : std::string_view());
                    break;
                }
                default:
                    break;
            }
            if (printed > 0) {
                WriteRow(lines, row.Key, value, printed == 1 ? 1 : 2, active);
            } else if (section.ById) {
                // Users are numbered from 1.
                WriteGroupFirstRow(lines, UserNumberText(key), row.Key, value);
            } else {
                WriteGroupFirstRow(lines, channel, row.Key, value);
            }
            ++printed;
        }
        AppendLines(lines, {"  </table>", "  </blockquote>", "  ", ""});
    }
    lines.emplace_back();
}

void TReport_19D382_01_10::PrepareUsers(VOrvXmlNode& root) {
    noItems_ = Language().GetText(SectionName(), "_NO_ITEMS", "_NO_ITEMS");
    events_.clear();
    globalUsers_.clear();
    if (VOrvXmlNode* events = root.GetNode("configuration/Events")) {
        for (size_t i = 0; i < events->ChildCount(); ++i) {
            VOrvXmlNode* event = events->Child(static_cast<ptrdiff_t>(i));
            if (event->UpperName() != "EVENT") continue;
            const std::optional<std::int64_t> id = ReadWhole(*event, "id");
            if (id && *id >= 0 && *id <= 255) events_.emplace(static_cast<int>(*id), event);
        }
    }
    if (VOrvXmlNode* users = root.GetNode("configuration/globaluserlist")) {
        for (size_t i = 0; i < users->ChildCount(); ++i) {
            VOrvXmlNode* user = users->Child(static_cast<ptrdiff_t>(i));
            if (user->UpperName() != "USER") continue;
            const std::optional<std::int64_t> id = ReadWhole(*user, "globalid");
            if (id && *id >= 0 && *id <= 255) globalUsers_.emplace(static_cast<int>(*id), user);
        }
    }
}

std::string TReport_19D382_01_10::UserNameText(int id) const {
    const auto found = globalUsers_.find(id);
    if (found == globalUsers_.end()) return "?";
    for (const char* element : {"name", "phone"}) {
        VOrvXmlNode* text = found->second->GetNode(element);
        if (text && !text->GetRawText().empty()) return GetNodeText(found->second, element);
    }
    return "?";
}

std::string TReport_19D382_01_10::EventUsersText(int code) const {
    if (code < 0 || code > 255) return "?";
    std::string names;
    const auto event = events_.find(code);
    VOrvXmlNode* list = event != events_.end() ? event->second->GetNode("userlist") : nullptr;
    for (size_t i = 0; list && i < list->ChildCount(); ++i) {
        VOrvXmlNode* user = list->Child(static_cast<ptrdiff_t>(i));
        if (user->UpperName() != "USER") continue;
        const std::optional<std::int64_t> id = ReadWhole(*user, "globalID");
        if (!id) continue;
        if (*id < 0 || *id > 255) throw EQvError("user id out of range in event " + std::to_string(code));
        if (!names.empty()) names += ", ";
        names += UserNameText(static_cast<int>(*id));
    }
    return names.empty() ? noItems_ : names;
}

TReport_19D382_02_00::TReport_19D382_02_00(VOrvLanguage& language)
    : TReport_19D382_01_10(language, kR3Report3, true) {}

std::string TReport_19D382_02_00::EventUsers(VOrvXmlNode& root, int code) {
    PrepareUsers(root);
    return EventUsersText(code);
}

std::string TReport_19D382_02_00::UserName(VOrvXmlNode& root, int id) {
    PrepareUsers(root);
    return UserNameText(id);
}

}  // namespace qv
