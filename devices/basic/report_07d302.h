// The settings report of the 07/08-D3-02 alarm communicators (the report
// class TReport_07D302_07_00, language section "TReport.07D302.07.00"):
// the general settings, the inputs with their phone numbers, the outputs,
// the bypass and quiet windows, the credit test and the temperature check.
//
// A configuration without the elements a section needs (the phone list of
// every input, the pulse length beside outputs, the start and stop of every
// window) gives the error page. The 30-D3-82 terminal unit keeps its inputs'
// messages and its outputs in the same elements but has no fax, display or
// phone-book settings, no pulse length, windows, credit test or temperature
// check: its report (the same class and language section) prints what it has.
#pragma once

#include <cstdint>
#include <memory>

#include "devices/kit/communicator_report.h"

namespace qv {

class TReport_07D302_07_00 : public TCommunicatorReport {
public:
    enum TDevice : std::uint8_t { AlarmCommunicator, TerminalUnit };

    TReport_07D302_07_00(VOrvLanguage& language, const TReportSpec& spec, TDevice device = AlarmCommunicator);

protected:
    void WriteSections(VOrvXmlNode& root, TReportLines& lines) override;

private:
    void WriteInputs(VOrvXmlNode& root, TReportLines& lines) const;
    void WriteBypass(VOrvXmlNode& root, TReportLines& lines) const;
    void WriteCredit(VOrvXmlNode& root, TReportLines& lines) const;
    void WriteTemperature(VOrvXmlNode& root, TReportLines& lines) const;
    // A window time ("1 0:30:00") with its day of the week named.
    std::string WindowTime(VOrvXmlNode& node) const;

    TDevice device_;
};

// The ranges, general rows and output list of the report.
extern const TReportSpec kReport07D302;

// The report, for a module specification's report maker.
std::unique_ptr<ISettingsReport> MakeReport07D302(VOrvLanguage& language, const TReportSpec& spec);
// The same report of a 30-D3-82 configuration.
std::unique_ptr<ISettingsReport> MakeReport30D382(VOrvLanguage& language, const TReportSpec& spec);

}  // namespace qv
