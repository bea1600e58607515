// The settings report of the QV6 with firmware 2.x and of the QVA7 (the
// report class TReport_A0D302_02_00, language section
// "TReport.A0D302.02.00"): the general settings with the two user subsets,
// the special events and their action lists, the user list, the digital
// inputs with the action lists of both transitions (or their reservation for
// numbered events), the outputs, the numbered events and the advanced
// settings. It reads only the XML tree; the QVA7's analogue inputs have no
// section.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "devices/kit/communicator_report.h"

namespace qv {

class TReport_A0D302_02_00 : public TCommunicatorReport {
public:
    // `spec` gives the class name and the ranges the error page prints.
    TReport_A0D302_02_00(VOrvLanguage& language, const TReportSpec& spec);

protected:
    void WriteSections(VOrvXmlNode& root, TReportLines& lines) override;

private:
    void WriteGeneral(VOrvXmlNode& root, TReportLines& lines) const;
    void WriteSpecialEvents(VOrvXmlNode& root, TReportLines& lines) const;
    void WriteUserList(VOrvXmlNode& root, TReportLines& lines) const;
    void WriteInputs(VOrvXmlNode& root, TReportLines& lines, std::int64_t vdig) const;
    void WriteInputPart(VOrvXmlNode& input, TReportLines& lines, bool lowToHigh, bool reserved) const;
    void WriteOutputs(VOrvXmlNode& root, TReportLines& lines) const;
    void WriteNumberedEvents(VOrvXmlNode& root, TReportLines& lines, std::int64_t vdig) const;
    void WriteAdvanced(VOrvXmlNode& root, TReportLines& lines) const;

    // The user references below `node`: their names joined by "; ".
    std::string Users(VOrvXmlNode* node) const;
    // The row of an SMS or DTMF action after `indent` "&nbsp;" cells; false
    // (no row) for any other child.
    bool WriteAction(TReportLines& lines, VOrvXmlNode& action, int indent, bool on) const;
    // The row standing for a list without actions.
    void WriteNoActions(TReportLines& lines, int indent, bool on) const;
    // An attempts count: the infinity text for 0 or less.
    std::string Attempts(VOrvXmlNode& root, std::string_view path) const;
};

// The reports of the QV6 version 2 (A0-D3-02, major version 2) and of the
// QVA7 (A2-D3-80, major version 2): one class, the ranges of each device.
extern const TReportSpec kReportA0D302v2;
extern const TReportSpec kReportA2D380;

// The report, for a module specification's report maker.
std::unique_ptr<ISettingsReport> MakeReportA0D302v2(VOrvLanguage& language, const TReportSpec& spec);

}  // namespace qv
