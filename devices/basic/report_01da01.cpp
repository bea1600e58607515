#include "devices/basic/report_01da01.h"

#include <string>

#include "core/error.h"
#include "core/xml_tree.h"

namespace qv {
namespace {

// A section element the report cannot do without; its absence gives the
// error page.
VOrvXmlNode& Required(VOrvXmlNode& root, std::string_view path) {
    VOrvXmlNode* node = root.GetNode(path);
    if (!node) throw EQvError("missing " + std::string(path));
    return *node;
}

bool IsZero(std::string_view text) {
    if (text.empty()) return false;
    size_t i = text[0] == '+' || text[0] == '-' ? 1 : 0;
    if (i == text.size()) return false;
    for (; i < text.size(); ++i) {
        if (text[i] != '0') return false;
    }
    return true;
}

}  // namespace

TReport_01DA01_01_10::TReport_01DA01_01_10(VOrvLanguage& language) : TReport(language, "TReport_01DA01_01_10") {
    IdLowMin = 0x01, IdLowMax = 0x03;
    IdMidMin = 0xDA, IdMidMax = 0xDA;
    IdHighMin = 0x01, IdHighMax = 0x01;
    MinorMin = 0x00, MinorMax = 0xFF;
    MajorMin = 0x01, MajorMax = 0x02;
}

void TReport_01DA01_01_10::WriteSections(VOrvXmlNode& root, TReportLines& lines) {
    WriteGeneral(root, lines);
    WriteEvents(root, lines);
    WriteInputs(root, lines);
    WriteOutputs(root, lines);
    WritePhonebook(root, lines);
}

void TReport_01DA01_01_10::WriteGeneral(VOrvXmlNode& root, TReportLines& lines) const {
    WriteSectionCaption(lines, "CAPTION_GENERAL");
    AppendLines(lines, {"<blockquote>", "  <table border=\"0\">"});
    const std::string g = "configuration/General/";
    WriteRow(lines, "GEN_NAME", GetNodeText(&root, g + "InitStrings/StationName"));
    VOrvXmlNode* pin = root.GetNode(g + "InitStrings/PIN");
    WriteRow(lines, "GEN_PIN", pin && !pin->GetRawText().empty() ? "********" : EmptyMarker());
    WriteRow(lines, "GEN_SCA", GetNodeText(&root, g + "InitStrings/SCA"));
    WriteRow(lines, "GEN_SEND_STATE_TO_T0", BoolText(GetNodeText(&root, g + "SendStateToT0")));
    WriteRow(lines, "GEN_SEND_NOT_AUTH_TO_T0", BoolText(GetNodeText(&root, g + "SendNotAuthToT0")));
    WriteRow(lines, "GEN_POWER_SAVE_MODE", BoolText(GetNodeText(&root, g + "PowerSaveMode")));
    WriteRow(lines, "GEN_AUTH_BY_PIN", BoolText(GetNodeText(&root, g + "AuthenticationByPIN")));
    std::string attempts(TrimReportText(GetNodeText(&root, g + "SmsSendAttempts")));
    if (IsZero(attempts)) attempts += " (= " + Text("GEN_INFINITY") + ")";
    WriteRow(lines, "GEN_SMS_SEND_ATTEMPS", attempts);
    AppendLines(lines, {"  </table>", "</blockquote>", ""});
}

void TReport_01DA01_01_10::WriteEvents(VOrvXmlNode& root, TReportLines& lines) const {
    static constexpr std::string_view kPairs[5][4] = {
        {"EV_SEND_DEVICE_ON", "SendDeviceOn", "EV_TEXT_DEVICE_ON", "TextDeviceOn"},
        {"EV_SEND_DEVICE_OFF", "SendDeviceOff", "EV_TEXT_DEVICE_OFF", "TextDeviceOff"},
        {"EV_SEND_MAIN_POWER_ON", "SendMainPowerOn", "EV_TEXT_MAIN_POWER_ON", "TextMainPowerOn"},
        {"EV_SEND_MAIN_POWER_OFF", "SendMainPowerOff", "EV_TEXT_MAIN_POWER_OFF", "TextMainPowerOff"},
        {"EV_SEND_NOT_AUTHORIZED", "SendNotAuthorized", "EV_TEXT_NOT_AUTHORIZED", "TextNotAuthorized"},
    };
    WriteSectionCaption(lines, "CAPTION_EVENTS");
    AppendLines(lines, {"<blockquote>", "  <table border=\"0\">"});
    VOrvXmlNode* inits = root.GetNode("configuration/General/InitStrings");
    for (const auto& p : kPairs) {
        WriteConditionalPair(lines, p[0], GetNodeText(inits, p[1]), p[2], GetNodeText(inits, p[3]), 1);
    }
    AppendLines(lines, {"  </table>", "</blockquote>", ""});
}

void TReport_01DA01_01_10::WriteInputs(VOrvXmlNode& root, TReportLines& lines) const {
    WriteSectionCaption(lines, "CAPTION_DIN");
    VOrvXmlNode& inputs = Required(root, "configuration/DigitalInputs");
    if (inputs.ChildCount() == 0) WriteNoItems(lines);
    for (size_t i = 0; i < inputs.ChildCount(); ++i) {
        VOrvXmlNode* in = inputs.Child(static_cast<ptrdiff_t>(i));
        AppendLines(lines, {"  <blockquote>", "  <table border=\"0\">"});
        WriteGroupFirstRow(lines, in, "DIN_NAME", GetNodeText(in, "Name"));
        WriteRow(lines, "DIN_STATE_L", GetNodeText(in, "StateL"), 1);
        WriteRow(lines, "DIN_STATE_H", GetNodeText(in, "StateH"), 2);
        const std::string lh = GetNodeText(in, "SendOnTransitionLH");
        WriteRow(lines, "DIN_SEND_LH", BoolText(lh), 2);
        WriteRow(lines, "DIN_TEXT_LH", GetNodeText(in, "TextOnTransitionLH"), 2, IsTrueText(lh));
        const std::string hl = GetNodeText(in, "SendOnTransitionHL");
        WriteRow(lines, "DIN_SEND_HL", BoolText(hl), 2);
        WriteRow(lines, "DIN_TEXT_HL", GetNodeText(in, "TextOnTransitionHL"), 2, IsTrueText(hl));
        WriteRow(lines, "DIN_NEGATE", BoolText(GetNodeText(in, "Negate")), 2);
        WriteRow(lines, "DIN_SHOW_IN_STATE", BoolText(GetNodeText(in, "InStateMessage")), 2);
        AppendLines(lines, {"  </table>", "  </blockquote>", "", "  "});
    }
    lines.emplace_back();
}

void TReport_01DA01_01_10::WriteOutputs(VOrvXmlNode& root, TReportLines& lines) const {
    WriteSectionCaption(lines, "CAPTION_DOUT");
    VOrvXmlNode& outputs = Required(root, "configuration/DigitalOutputs");
    if (outputs.ChildCount() > 1) {
        Required(outputs, "PulseLength");
        AppendLines(lines, {"  <blockquote>", "  <table border=\"0\">", "    <tr>"});
        lines.push_back("      <td class=\"param_name\">" + Text("DOUT_PULSE_LENGTH") + ":</td>");
        lines.push_back("      <td class=\"param_value\">" + GetNodeText(&outputs, "PulseLength") + " s</td>");
        AppendLines(lines, {"    </tr>", "  </table>", "  </blockquote>", "  ", "  "});
        for (size_t i = 0; i < outputs.ChildCount(); ++i) {
            VOrvXmlNode* out = outputs.Child(static_cast<ptrdiff_t>(i));
            if (out->UpperName() != "DIGITALOUTPUT") continue;
            AppendLines(lines, {"  <blockquote>", "  <table border=\"0\">"});
            WriteGroupFirstRow(lines, out, "DOUT_NAME", GetNodeText(out, "Name"));
            WriteRow(lines, "DOUT_STATE_L", GetNodeText(out, "StateL"), 1);
            WriteRow(lines, "DOUT_STATE_H", GetNodeText(out, "StateH"), 2);
            WriteRow(lines, "DOUT_IMPULSE", GetNodeText(out, "Impulse"), 2);
            WriteRow(lines, "DOUT_NEGATE", BoolText(GetNodeText(out, "Negate")), 2);
            WriteRow(lines, "DOUT_SHOW_IN_STATE", BoolText(GetNodeText(out, "InStateMessage")), 2);
            AppendLines(lines, {"  </table>", "  </blockquote>", "  ", ""});
        }
    } else {
        WriteNoItems(lines);
    }
    lines.emplace_back();
}

void TReport_01DA01_01_10::WritePhonebook(VOrvXmlNode& root, TReportLines& lines) const {
    WriteSectionCaption(lines, "CAPTION_PHONEBOOK");
    VOrvXmlNode& phones = Required(root, "configuration/Phones");
    if (phones.ChildCount() > 1) {
        for (size_t i = 0; i < phones.ChildCount(); ++i) {
            VOrvXmlNode* phone = phones.Child(static_cast<ptrdiff_t>(i));
            if (phone->UpperName() != "PHONE") continue;
            AppendLines(lines, {"  <blockquote>", "  <table border=\"0\">"});
            WriteGroupFirstRow(lines, phone, "PB_NUMBER", GetNodeText(phone, "Phone"));
            WriteRow(lines, "PB_ACCEPT", BoolText(GetNodeText(phone, "AcceptSMSFrom")), 1);
            WriteRow(lines, "PB_SEND_EVENTS", BoolText(GetNodeText(phone, "SendEventsTo")), 2);
            AppendLines(lines, {"  </table>", "  </blockquote>", "  ", ""});
        }
    } else {
        WriteNoItems(lines);
    }
    lines.emplace_back();
}

}  // namespace qv
