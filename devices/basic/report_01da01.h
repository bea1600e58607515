// The settings report of the 01-DA-0x communicators (01-DA-01, -02, -03):
// general settings, event messages, inputs, outputs and the phone book.
#pragma once

#include "devices/basic/communicator_report.h"

namespace qv {

class TReport_01DA01_01_10 : public TCommunicatorReport {
public:
    explicit TReport_01DA01_01_10(VOrvLanguage& language);

    bool Matches(VOrvXmlNode&) override { return true; }

protected:
    void WriteSections(VOrvXmlNode& root, TReportLines& lines) override;

private:
    void WriteGeneral(VOrvXmlNode& root, TReportLines& lines) const;
};

}  // namespace qv
