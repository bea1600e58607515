// The sections the settings reports of the communicators share: event
// pairs, inputs, outputs and the phone book, each from its element of the
// "configuration" tree.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "devices/basic/report.h"

namespace qv {

class TCommunicatorReport : public TReport {
protected:
    using TReport::TReport;

    // A send flag and its text, both below "configuration/General/InitStrings".
    struct TEventPair {
        std::string_view FlagKey, FlagElement, TextKey, TextElement;
    };

    // A section element the report cannot do without: its absence gives the
    // error page.
    static VOrvXmlNode& Required(VOrvXmlNode& root, std::string_view path);
    // Eight asterisks for a PIN, the empty marker for none.
    std::string PinText(VOrvXmlNode& root) const;

    // The general section's caption, its table and its first rows (station
    // name, PIN, service centre, the two flags on messages to T0);
    // EndGeneral closes the table.
    void BeginGeneral(VOrvXmlNode& root, TReportLines& lines) const;
    static void EndGeneral(TReportLines& lines);
    // The yes/no of the element "configuration/General/" + `element`.
    std::string GeneralFlag(VOrvXmlNode& root, std::string_view element) const;

    void WriteEvents(VOrvXmlNode& root, TReportLines& lines, std::initializer_list<TEventPair> pairs) const;
    void WriteInputs(VOrvXmlNode& root, TReportLines& lines) const;
    // With `pulses` the pulse-length block first (then "PulseLength" is
    // required) and each output's pulse command.
    void WriteOutputs(VOrvXmlNode& root, TReportLines& lines, bool pulses) const;
    void WritePhonebook(VOrvXmlNode& root, TReportLines& lines) const;
};

}  // namespace qv
