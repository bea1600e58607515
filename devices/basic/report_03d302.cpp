/*
 * Writes the 03-D3-02 settings report in the 01-DA-0x section order but with fewer rows: only the
 * not-authorized event, outputs written with the flag false, and general rows for PIN
 * authentication and validity period.
 */
#include "devices/basic/report_03d302.h"

#include <string>

#include "core/xml_tree.h"

namespace qv {

TReport_03D302_01_06::TReport_03D302_01_06(VOrvLanguage& language)
    : TCommunicatorReport(language, "TReport_03D302_01_06") {
    IdLowMin = 0x02, IdLowMax = 0x02;
    IdMidMin = 0xD3, IdMidMax = 0xD3;
    IdHighMin = 0x03, IdHighMax = 0x03;
    // Only major 1 is accepted, from minor 06 up.
    MinorMin = 0x06, MinorMax = 0xFF;
    MajorMin = 0x01, MajorMax = 0x01;
}

void TReport_03D302_01_06::WriteSections(VOrvXmlNode& root, TReportLines& lines) {
    WriteGeneral(root, lines);
    WriteEvents(root, lines,
                {{"EV_SEND_NOT_AUTHORIZED", "SendNotAuthorized", "EV_TEXT_NOT_AUTHORIZED", "TextNotAuthorized"}});
    WriteInputs(root, lines);
    WriteOutputs(root, lines, false);
    WritePhonebook(root, lines);
}

void TReport_03D302_01_06::WriteGeneral(VOrvXmlNode& root, TReportLines& lines) const {
    BeginGeneral(root, lines);
    WriteRow(lines, "GEN_AUTH_BY_PIN", GeneralFlag(root, "AuthenticationByPIN"));
    // The validity period is printed as stored, untrimmed and with no unit.
    WriteRow(lines, "GEN_VALIDITY_PERIOD", GetNodeText(&root, "configuration/General/ValidityPeriod"));
    EndGeneral(lines);
}

}  // namespace qv
