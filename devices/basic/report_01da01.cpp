/*
 * Writes the 01-DA-0x settings report. The constructor sets the identification and firmware ranges
 * that are accepted. WriteSections then emits, in order: general settings, five event messages,
 * inputs, outputs and the phone book.
 */
#include "devices/basic/report_01da01.h"

#include <string>

#include "core/xml_tree.h"

namespace qv {
namespace {

// True only for an optional sign followed by one or more zeros: "0" and "-00" give true; "", "+"
// and "10" give false.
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

TReport_01DA01_01_10::TReport_01DA01_01_10(VOrvLanguage& language) : TCommunicatorReport(language, "TReport_01DA01_01_10") {
    // Low byte 01 to 03 covers 01-DA-01, -02 and -03, for majors 1 and 2 with any minor.
    IdLowMin = 0x01, IdLowMax = 0x03;
    IdMidMin = 0xDA, IdMidMax = 0xDA;
    IdHighMin = 0x01, IdHighMax = 0x01;
    MinorMin = 0x00, MinorMax = 0xFF;
    MajorMin = 0x01, MajorMax = 0x02;
}

void TReport_01DA01_01_10::WriteSections(VOrvXmlNode& root, TReportLines& lines) {
    WriteGeneral(root, lines);
    WriteEvents(root, lines,
                {{"EV_SEND_DEVICE_ON", "SendDeviceOn", "EV_TEXT_DEVICE_ON", "TextDeviceOn"},
                 {"EV_SEND_DEVICE_OFF", "SendDeviceOff", "EV_TEXT_DEVICE_OFF", "TextDeviceOff"},
                 {"EV_SEND_MAIN_POWER_ON", "SendMainPowerOn", "EV_TEXT_MAIN_POWER_ON", "TextMainPowerOn"},
                 {"EV_SEND_MAIN_POWER_OFF", "SendMainPowerOff", "EV_TEXT_MAIN_POWER_OFF", "TextMainPowerOff"},
                 {"EV_SEND_NOT_AUTHORIZED", "SendNotAuthorized", "EV_TEXT_NOT_AUTHORIZED", "TextNotAuthorized"}});
    WriteInputs(root, lines);
    WriteOutputs(root, lines, true);
    WritePhonebook(root, lines);
}

void TReport_01DA01_01_10::WriteGeneral(VOrvXmlNode& root, TReportLines& lines) const {
    BeginGeneral(root, lines);
    WriteRow(lines, "GEN_POWER_SAVE_MODE", GeneralFlag(root, "PowerSaveMode"));
    WriteRow(lines, "GEN_AUTH_BY_PIN", GeneralFlag(root, "AuthenticationByPIN"));
    std::string attempts(TrimReportText(GetNodeText(&root, "configuration/General/SmsSendAttempts")));
    // Zero attempts is shown as infinite: a trimmed "0" prints as "0 (= " plus the GEN_INFINITY
    // text and ")".
    if (IsZero(attempts)) attempts += " (= " + Text("GEN_INFINITY") + ")";
    WriteRow(lines, "GEN_SMS_SEND_ATTEMPS", attempts);
    EndGeneral(lines);
}

}  // namespace qv
