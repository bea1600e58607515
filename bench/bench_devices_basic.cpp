// The settings report of a filled 01-DA-0x configuration: every general
// value, the eight inputs, outputs and phones, generated in Czech from the
// configuration's XML tree.
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench_report.h"
#include "core/language.h"
#include "core/language_data.h"
#include "core/xml_tree.h"
#include "devices/basic/qv2_module.h"

namespace {

// Text goes in as given, with no escaping, so callers pass entities already escaped, as the
// station name does.
std::string Element(const std::string& name, const std::string& text) {
    return "<" + name + ">" + text + "</" + name + ">";
}

// Builds one 01-DA-02 EEPROM map of 2048 bytes with every value filled, so each section of the
// report has text.
std::string FilledConfiguration() {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<EEPROMmap><information><Device>01-DA-02</Device>"
        "<DeviceName>QV2 Siemens xC35</DeviceName><Version>2.0</Version><EepromSize>2048</EepromSize>"
        "</information><configuration><General>";
    for (const char* flag : {"SendNotAuthToT0", "SendStateToT0", "AuthenticationByPIN"}) xml += Element(flag, "True");
    xml += Element("ValidityPeriod", "3") + Element("SMSSendAttempts", "0") + "<InitStrings>" +
           Element("StationName", "Sklad &lt;7&gt;") + Element("PIN", "1234") + Element("SCA", "+420602909909");
    // Each of the five events gets a Send flag and a Text, e.g. SendMainPowerOff and
    // TextMainPowerOff.
    for (const char* event : {"NotAuthorized", "MainPowerOff", "MainPowerOn", "DeviceOff", "DeviceOn"}) {
        xml += Element(std::string("Send") + event, "True") + Element(std::string("Text") + event, "Zpráva");
    }
    xml += "</InitStrings>" + Element("PowerSaveMode", "False") + Element("AllPhonesInternational", "True") +
           "</General><DigitalInputs>";
    // Inputs and outputs are numbered 1 to 8 in their name attribute, and their Name text carries
    // the same number, e.g. Vstup3.
    for (int i = 1; i <= 8; ++i) {
        xml += "<DigitalInput name=\"" + std::to_string(i) + "\">" + Element("Name", "Vstup" + std::to_string(i)) +
               Element("StateL", "klid") + Element("StateH", "poplach") + Element("SendOnTransitionLH", "True") +
               Element("TextOnTransitionLH", "otevřeno") + Element("SendOnTransitionHL", "False") +
               Element("TextOnTransitionHL", "zavřeno") + Element("Negate", "False") +
               Element("InStateMessage", "True") + "</DigitalInput>";
    }
    // PulseLength uses a decimal comma and appears once, before the eight outputs.
    xml += "</DigitalInputs><DigitalOutputs>" + Element("PulseLength", "2,5");
    for (int i = 1; i <= 8; ++i) {
        xml += "<DigitalOutput name=\"" + std::to_string(i) + "\">" + Element("Name", "Rele" + std::to_string(i)) +
               Element("StateL", "VYP") + Element("StateH", "ZAP") + Element("Impulse", "PULS") +
               Element("Negate", "True") + Element("InStateMessage", "False") + "</DigitalOutput>";
    }
    xml += "</DigitalOutputs><Phones>";
    // Phones run from T0 to T7 and append the index to the number, so T3 gets +420602123453.
    for (int i = 0; i < 8; ++i) {
        xml += "<Phone name=\"T" + std::to_string(i) + "\">" + Element("Phone", "+42060212345" + std::to_string(i)) +
               Element("AcceptSMSFrom", "True") + Element("SendEventsTo", "False") + Element("Prefix", "QV") +
               "</Phone>";
    }
    // The closing tags end the phones, the configuration and the map, with a trailing newline.
    return xml + "</Phones></configuration></EEPROMmap>\n";
}

}  // namespace

int main() {
    qv::VOrvLanguage language;
    qv::SetUpMainLanguage(language);
    language.Loaded();
    // The report takes its captions from the language, so SetUpMainLanguage and Loaded are done
    // before it is built.
    qv::TCommunicatorReport report(language, qv::kQV2Report);
    // TimeReport's result becomes the exit code.
    return qv::bench::TimeReport("report_01da_ms", report, FilledConfiguration());
}
