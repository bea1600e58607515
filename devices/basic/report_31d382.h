// The settings reports of the DEDORU terminals: the general settings, the
// phone book and, from firmware 2, the send events, each listed with the
// phones it goes to. Firmware 1 has its own report; 32-D3-82 differs from
// 31-D3-82 only by its class name, which picks its language sections.
#pragma once

#include <cstdint>
#include <string>

#include "devices/kit/communicator_report.h"

namespace qv {

class TReport_31D382_01_10 : public TCommunicatorReport {
public:
    explicit TReport_31D382_01_10(VOrvLanguage& language);

protected:
    void WriteSections(VOrvXmlNode& root, TReportLines& lines) override;
};

class TReport_31D382_02_00 : public TCommunicatorReport {
public:
    TReport_31D382_02_00(VOrvLanguage& language, std::uint8_t major);

    // The number of phone `n` (1 .. 8) as an event row names it: the last
    // "User" of "configuration/PhoneNumbers" named "T" + n gives its
    // "Phone" (escaped); "T" + n when that is empty, "?" without one.
    std::string PhoneNumberText(VOrvXmlNode& root, int n) const;

    const std::uint8_t Major;

protected:
    TReport_31D382_02_00(VOrvLanguage& language, std::uint8_t major, const TReportSpec& spec);
    void WriteSections(VOrvXmlNode& root, TReportLines& lines) override;

private:
    void WriteSendEvents(VOrvXmlNode& root, TReportLines& lines) const;
    // The language section of the event descriptions: "SendEvents" and the
    // device part of the class name ("SendEvents.31D382").
    std::string EventSection() const;
};

class TReport_32D382_02_00 : public TReport_31D382_02_00 {
public:
    TReport_32D382_02_00(VOrvLanguage& language, std::uint8_t major);
};

}  // namespace qv
