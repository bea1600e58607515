// The settings report of the 03-D3-02 communicator: the sections of the
// 01-DA-0x report with the rows its smaller configuration has.
#pragma once

#include "devices/basic/communicator_report.h"

namespace qv {

class TReport_03D302_01_06 : public TCommunicatorReport {
public:
    explicit TReport_03D302_01_06(VOrvLanguage& language);

    bool Matches(VOrvXmlNode&) override { return true; }

protected:
    void WriteSections(VOrvXmlNode& root, TReportLines& lines) override;

private:
    void WriteGeneral(VOrvXmlNode& root, TReportLines& lines) const;
};

}  // namespace qv
