// The settings report of a full QV6 firmware 2.x configuration: 20 users,
// 60 action lists with actions (inputs, numbered events, special events),
// eight reserved inputs, generated in Czech from the configuration's XML
// tree.
#include <sstream>
#include <string>
#include <vector>

#include "bench_report.h"
#include "core/language.h"
#include "core/language_data.h"
#include "core/xml_tree.h"
#include "devices/qv6/qv6v2_texts.h"
#include "devices/qv6/report_a0d302_v2.h"

namespace {

// Element escapes nothing, so any text passed in must already be XML-escaped, as Actions does with
// its &lt; and &gt;.
std::string Element(const std::string& name, const std::string& text) {
    return "<" + name + ">" + text + "</" + name + ">";
}

// This builds a self-closing reference to user `id`, with the user's name in the x-name attribute.
std::string UserRef(int id) {
    return "<User id=\"" + std::to_string(id) + "\" x-name=\"Uživatel " + std::to_string(id) + "\"/>";
}

// An action list with two actions for three users each.
std::string Actions(int list) {
    // The SMS goes to users list to list+2 and the DTMF to users list+3 to list+5, all modulo 20.
    // For example, list 18 gives SMS users 18, 19 and 0 and DTMF users 1, 2 and 3.
    std::string xml = "<SMS>" + Element("Text", "Zpráva &lt;" + std::to_string(list) + "&gt;");
    for (int u = 0; u < 3; ++u) xml += UserRef((list + u) % 20);
    xml += "</SMS><DTMF>" + Element("Tones", "123*#");
    for (int u = 3; u < 6; ++u) xml += UserRef((list + u) % 20);
    return xml + "</DTMF>";
}

// The whole document is built as one string, which TimeReport then loads from a stream.
std::string FilledConfiguration() {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<EEPROMmap><information><Device>A0-D3-02</Device>"
        "<DeviceName>QV6</DeviceName><Version>2.0</Version><EepromSize>2048</EepromSize></information>"
        "<configuration><General>" +
        Element("PIN", "1234") + "<ModemInits><cmd>AT+CSQ</cmd><cmd>AT&amp;F</cmd></ModemInits>" +
        Element("StationName", "Sklad") + Element("UseStationName", "True") + Element("SMSSendAttempts", "0") +
        Element("DTMFCallAttempts", "5") + Element("VDigInCfg", "8") + Element("SCA", "+420602909909") +
        "</General><UserLists><UsersNotify>";
    // Users 0 to 4 are notified, and only user 0 may configure.
    for (int u = 0; u < 5; ++u) xml += UserRef(u);
    xml += "</UsersNotify><UsersCanConfig>" + UserRef(0) + "</UsersCanConfig></UserLists><UserList>";
    // Each phone number ends in 10 + u, so the 20 numbers end in 10 to 29 and all have the same
    // length.
    for (int u = 0; u < 20; ++u) {
        xml += "<User id=\"" + std::to_string(u) + "\" name=\"Uživatel " + std::to_string(u) +
               "\" phone=\"+4206021234" + std::to_string(10 + u) +
               "\" prefix=\"\" code=\"4852\">"
               "<rights group=\"0\">FF,01</rights></User>";
    }
    // This counts the action lists handed out so far. Each digital input takes two lists (LH and
    // HL), so the eight inputs use lists 0 to 15.
    int lists = 0;
    xml += "</UserList><DigitalInputs>";
    for (int i = 1; i <= 8; ++i) {
        xml += "<DigitalInput name=\"" + std::to_string(i) + "\">" + Element("Name", "Vstup" + std::to_string(i)) +
               Element("StateL", "klid") + Element("StateH", "poplach") + Element("InStateMessage", "True") +
               Element("Negate", "False") + Element("TransitionTimeLH", "0:00:01") +
               Element("TransitionTimeHL", "0:00:01") + "<ActionsLH Enabled=\"1\">" + Actions(lists) +
               "</ActionsLH><ActionsHL Enabled=\"0\">" + Actions(lists + 1) + "</ActionsHL></DigitalInput>";
        lists += 2;
    }
    xml += "</DigitalInputs><DigitalOutputs>";
    // The outputs carry no actions, so they use no lists.
    for (int i = 1; i <= 8; ++i) {
        xml += "<DigitalOutput name=\"" + std::to_string(i) + "\">" + Element("Name", "Rele" + std::to_string(i)) +
               Element("StateL", "VYP") + Element("StateH", "ZAP") + Element("Impulse", "PULS") +
               Element("InStateMessage", "False") + Element("Negate", "True") + Element("ImpulseDuration", "1,5") +
               "</DigitalOutput>";
    }
    xml += "</DigitalOutputs><NumberedEvents>";
    // Only events 1 to 38 get an action list (lists 16 to 53). The other 90 events are enabled but
    // empty.
    for (int i = 1; i <= 128; ++i) {
        xml +=
            "<Event id=\"" + std::to_string(i) + "\" Enabled=\"1\">" + (i <= 38 ? Actions(lists++) : "") + "</Event>";
    }
    xml += "</NumberedEvents><SpecialEvents>";
    // The six special events take lists 54 to 59.
    for (const char* event : {"PowerOn", "PowerOff", "DeviceOn", "DeviceOff", "LowCredit", "LowBattery"}) {
        xml += std::string("<") + event + " Enabled=\"1\">" + Actions(lists++) + "</" + event + ">";
    }
    return xml + "</SpecialEvents></configuration></EEPROMmap>\n";
}

}  // namespace

// The QV6 v2 texts are added before Loaded and before the report is made. TimeReport's result
// becomes the exit status, which is 1 when the XML does not load or a report fails.
int main() {
    qv::VOrvLanguage language;
    qv::SetUpMainLanguage(language);
    qv::AddStartupTexts(language, {qv::Qv6v2Texts()});
    language.Loaded();
    qv::TReport_A0D302_02_00 report(language, qv::kReportA0D302v2);
    return qv::bench::TimeReport("report_qv6v2_ms", report, FilledConfiguration());
}
