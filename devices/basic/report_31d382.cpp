/*
 * Writes the settings reports of the 31-D3-82 and 32-D3-82 devices. Firmware 1 uses
 * TReport_31D382_01_10, with seven general rows and the first phone-book layout. Majors 2 and 3
 * use TReport_31D382_02_00 or its 32 subclass, whose spec is picked by the major and which adds a
 * send-events section. Each event lists the phone slots flagged for it, named through the phone
 * book, with a description from a language section derived from the class name.
 */
#include "devices/basic/report_31d382.h"

#include <span>
#include <string>

#include "core/codepage.h"
#include "core/language.h"
#include "core/xml_tree.h"
#include "devices/basic/dedorus_module.h"

namespace qv {
namespace {

using K = TGeneralRow;

// Firmware 3 and later add the last two rows: the data-call mode and the
// access point.
constexpr TGeneralRow kDedReportGeneralGprs[] = {
    {"GEN_NAME", "InitStrings/StationName", K::Text},
    {"GEN_PIN", "InitStrings/PIN", K::Secret},
    {"GEN_LANG", "InitStrings/QVLanguage", K::DeviceLanguage},
    {"GEN_SEND_STATE_TO_T0", "SendStateToT0", K::YesNo},
    {"GEN_AUTH_BY_PIN", "AuthenticationByPIN", K::YesNo},
    {"GEN_VALIDITY_PERIOD", "ValidityPeriod", K::Text},
    {"GEN_DATA_ENABLE", "DataCallsEnable", K::YesNo},
    {"GEN_GPRSMODE", "GprsEnable", K::Choice, "GprsEnable"},
    {"GEN_GPRSAPN", "InitStrings/GprsApn", K::Text},
};
// The seven rows without GPRS end at DataCallsEnable, so one table serves both row sets.
constexpr std::span<const TGeneralRow> kDedReportGeneral = std::span(kDedReportGeneralGprs).first(7);

// Firmware 1 and later firmware each have their own phone-book row spec.
const TListSection kDedPhoneBookV1[] = {{"CAPTION_PHONEBOOK", &kDedorusPhonesV1, TListSection::NamedChildren}};
const TListSection kDedPhoneBook[] = {{"CAPTION_PHONEBOOK", &kDedorusPhonesV2, TListSection::NamedChildren}};

// The error page's ranges: identification 82 D3 31 (also for 32-D3-82).
const TReportSpec kDedReportV1 = {.ClassName = "TReport_31D382_01_10",
                                  .IdLow = {0x82, 0x82},
                                  .IdMid = {0xD3, 0xD3},
                                  .IdHigh = {0x31, 0x31},
                                  .Minor = {0x0A, 0xFF},
                                  .Major = {0x01, 0x01},
                                  .General = kDedReportGeneral,
                                  .Events = {},
                                  .Lists = kDedPhoneBookV1};

// Specs for majors 2 and 3 with any minor; only the class name and the general rows vary, so the
// 31 and 32 specs share one identification range.
constexpr TReportSpec DedReport2(const char* className, std::span<const TGeneralRow> general) {
    return {.ClassName = className,
            .IdLow = {0x82, 0x82},
            .IdMid = {0xD3, 0xD3},
            .IdHigh = {0x31, 0x31},
            .Minor = {0x00, 0xFF},
            .Major = {0x02, 0x03},
            .General = general,
            .Events = {},
            .Lists = kDedPhoneBook};
}

const TReportSpec kDedReport31 = DedReport2("TReport_31D382_02_00", kDedReportGeneral);
const TReportSpec kDedReport31Gprs = DedReport2("TReport_31D382_02_00", kDedReportGeneralGprs);
const TReportSpec kDedReport32 = DedReport2("TReport_32D382_02_00", kDedReportGeneral);
const TReportSpec kDedReport32Gprs = DedReport2("TReport_32D382_02_00", kDedReportGeneralGprs);

// An attribute as the system's text, unescaped (for a language key).
std::string DedAttributeText(const VOrvXmlNode& node, std::string_view name) {
    // Each UTF-16 unit is widened to one code point and encoded in code page 1250, so the result
    // can be compared with narrow keys such as "T2".
    const std::u16string wide = node.GetAttribute(name);
    return EncodeCodePage(CodePage::Cp1250, std::u32string(wide.begin(), wide.end()));
}

}  // namespace

// Firmware 1 from minor 10 up: general rows and the first phone-book layout, with no events.
TReport_31D382_01_10::TReport_31D382_01_10(VOrvLanguage& language) : TCommunicatorReport(language, kDedReportV1) {}

void TReport_31D382_01_10::WriteSections(VOrvXmlNode& root, TReportLines& lines) {
    WriteGeneral(root, lines);
    for (const TListSection& section : Spec().Lists) WriteList(root, lines, section);
}

TReport_31D382_02_00::TReport_31D382_02_00(VOrvLanguage& language, std::uint8_t major)
    : TReport_31D382_02_00(language, major, major > 2 ? kDedReport31Gprs : kDedReport31) {}

TReport_31D382_02_00::TReport_31D382_02_00(VOrvLanguage& language, std::uint8_t major, const TReportSpec& spec)
    : TCommunicatorReport(language, spec), Major(major) {}

TReport_32D382_02_00::TReport_32D382_02_00(VOrvLanguage& language, std::uint8_t major)
    : TReport_31D382_02_00(language, major, major > 2 ? kDedReport32Gprs : kDedReport32) {}

void TReport_31D382_02_00::WriteSections(VOrvXmlNode& root, TReportLines& lines) {
    WriteGeneral(root, lines);
    for (const TListSection& section : Spec().Lists) WriteList(root, lines, section);
    WriteSendEvents(root, lines);
}

std::string TReport_31D382_02_00::EventSection() const {
    // "TReport_31D382_02_00": the part between the first two "_".
    const std::string& name = ClassName();
    // "TReport_31D382_02_00" gives "SendEvents.31D382" and the 32 class gives "SendEvents.32D382";
    // a name with fewer than two "_" gives plain "SendEvents".
    const size_t first = name.find('_');
    const size_t second = first == std::string::npos ? std::string::npos : name.find('_', first + 1);
    if (second == std::string::npos) return "SendEvents";
    return "SendEvents." + name.substr(first + 1, second - first - 1);
}

std::string TReport_31D382_02_00::PhoneNumberText(VOrvXmlNode& root, int n) const {
    std::string result = "?";
    const std::string name = "T" + std::to_string(n);
    if (VOrvXmlNode* phones = root.GetNode("configuration/PhoneNumbers")) {
        for (size_t i = 0; i < phones->ChildCount(); ++i) {
            VOrvXmlNode* user = phones->Child(static_cast<ptrdiff_t>(i));
            // Users are matched by element name regardless of case and by the name attribute
            // "T<n>". If several match, the last one holding a Phone element wins; with no match
            // the result stays "?".
            if (user->UpperName() != "USER" || DedAttributeText(*user, "name") != name) continue;
            if (user->GetNode("Phone")) {
                const std::string text = GetNodeText(user, "Phone");
                result = text == EmptyMarker() ? std::string() : text;
            }
        }
    }
    // A blank number falls back to the slot name: user "T2" with an empty Phone prints "T2".
    return TrimReportText(result).empty() ? name : result;
}

void TReport_31D382_02_00::WriteSendEvents(VOrvXmlNode& root, TReportLines& lines) const {
    WriteSectionCaption(lines, "CAPTION_EVENTS");
    VOrvXmlNode& events = Required(root, "configuration/SendEvents");
    // Events are listed only when there is more than one child; otherwise the no-items line is
    // written.
    if (events.ChildCount() > 1) {
        const std::string section = EventSection();
        for (size_t i = 0; i < events.ChildCount(); ++i) {
            VOrvXmlNode* event = events.Child(static_cast<ptrdiff_t>(i));
            if (event->UpperName() != "SENDEVENT") continue;
            // A missing visible attribute defaults to "none", so only events that set it to
            // another value are printed.
            const std::u16string visible = event->GetAttribute("visible", u"none");
            if (visible == u"none") continue;
            std::string code = GetAttrText(event, "code");
            if (code == EmptyMarker()) code = "?";
            const std::string description =
                Language().GetText(section, "SendEvent" + DedAttributeText(*event, "code"), "?");
            AppendLines(lines, {"  <blockquote>", "  <table border=\"0\">", "    <tr>"});
            lines.push_back("      <td class=\"param_group\" rowspan=\"2\">" + code + "</td>");
            lines.emplace_back("      <td>&nbsp;</td>");
            lines.push_back("      <td class=\"param_name\">" + Text("EVT_TEXT") + ":</td>");
            lines.push_back("      <td class=\"param_value\">" + description + "</td>");
            lines.emplace_back("    </tr>");
            int listed = 0;
            for (int n = 1; n <= kDedorusPhones; ++n) {
                if (!IsTrueText(GetNodeText(event, "T" + std::to_string(n)))) continue;
                lines.emplace_back("    <tr>");
                // The code cell spans two rows, the caption row and the first phone row, so the
                // first phone row needs one spacer cell and each later row two.
                for (int cell = 0; cell < (listed == 0 ? 1 : 2); ++cell) lines.emplace_back("      <td>&nbsp;</td>");
                lines.push_back("      <td class=\"param_name\">" + PhoneNumberText(root, n) + ":</td>");
                lines.push_back("      <td class=\"param_value\">" + Texts[0] + "</td>");
                lines.emplace_back("    </tr>");
                ++listed;
            }
            // An event flagged for no phone slot gets a no-items cell spanning three columns.
            if (listed == 0) {
                AppendLines(lines, {"    <tr>", "      <td>&nbsp;</td>"});
                lines.push_back("      <td class=\"no_value\" colspan=\"3\">" + Text("_NO_ITEMS") + "</td>");
                lines.emplace_back("    </tr>");
            }
            AppendLines(lines, {"  </table>", "  </blockquote>", "  ", ""});
        }
    } else {
        WriteNoItems(lines);
    }
    lines.emplace_back();
}

}  // namespace qv
