/*
 * Assembles the module's built-in texts in Czech, German and English. For each language,
 * FrameSections takes the device list, the frame texts shared with the other unit frames and this
 * frame's own keys. Its result is then followed by that language's [EEPROM] section of
 * analogue-row hints. The six language strings are raw literals in key="value" form, one entry per
 * line, and are read only here.
 */
#include "devices/basic/dedoru_texts.h"

#include <string>
#include <string_view>

#include "devices/basic/unit_texts.h"

namespace qv {
namespace {

// The frame's own keys follow the ones it shares with the 19-D3-82 frame.
constexpr std::string_view kD30FrameDevices[] = {"30D382"};

// Czech frame captions. The German and English strings carry the same nineteen keys in the same
// order, so a key added here needs its counterpart in both. RLabelAInLM and RLabelAInMH share the
// up wording, and RLabelAInML and RLabelAInHM share the down wording.
constexpr std::string_view kD30FrameCzech = R"lng(GroupDevice="Zařízení"
LabelStationName="Jméno stanice:"
EditPIN_Hint="PIN"
RLabelAInLM="Nahoru"
RLabelAInML="Dolů"
RLabelAInMH="Nahoru"
RLabelAInHM="Dolů"
LabelPowerUp="Obnovení napájení:"
LabelPowerDown="Výpadku napájení:"
LabelSwitchOn="Zapnutí:"
LabelSwitchOff="Vypnutí:"
CheckSwitchReport="zapnutí/vypnutí zařízení"
CheckPowerReport="změně napájení (pouze BOX verze)"
GroupMsgOther="Ostatní"
CheckSendAlwaysToT0="Zprávu odesílat vždy i na T1"
CheckOffOnLowBat="Vypnout zařízení při vybití baterie"
CheckEnableDataCalls="Povolit datová volání"
CheckPINAuth="Vyžadovat autentifikaci PINem"
CheckPINAuth_Hint="Příkazové zprávy musejí začínat PINem"
)lng";
// Hints for the analogue rows' check boxes, under their own [EEPROM] header, with %1 left in the
// text as a placeholder. Like the frame strings, the literal ends with a newline after its last
// entry.
constexpr std::string_view kD30OtherCzech = R"lng([EEPROM]
HintAnaInMentV="Uvádět hodnotu analog. vstupu %1 ve zprávě o stavu"
HintAnaInMentS="Uvádět stav analog. vstupu %1 ve zprávě o stavu"
HintAnaInCpl="Prohodit stavy L a H analog. vstupu %1"
HintAnaInLM="Oznámit přechod nízká->střední analog. vstupu %1"
HintAnaInML="Oznámit přechod střední->nízká analog. vstupu %1"
HintAnaInMH="Oznámit přechod střední->vysoká analog. vstupu %1"
HintAnaInHM="Oznámit přechod vysoká->střední analog. vstupu %1"
)lng";

// German frame captions, with the same keys as the Czech set.
constexpr std::string_view kD30FrameGerman = R"lng(GroupDevice="Gerät"
LabelStationName="Stationsname:"
EditPIN_Hint="PIN"
RLabelAInLM="Aufwärts"
RLabelAInML="Abwärts"
RLabelAInMH="Aufwärts"
RLabelAInHM="Abwärts"
LabelPowerUp="Wiederkehr der Versorgung:"
LabelPowerDown="Ausfall der Versorgung:"
LabelSwitchOn="Einschalten:"
LabelSwitchOff="Ausschalten:"
CheckSwitchReport="Ein-/Ausschalten des Geräts"
CheckPowerReport="Versorgungswechsel (nur BOX-Version)"
GroupMsgOther="Sonstiges"
CheckSendAlwaysToT0="Nachricht immer auch an T1 senden"
CheckOffOnLowBat="Gerät bei leerem Akku ausschalten"
CheckEnableDataCalls="Datenanrufe zulassen"
CheckPINAuth="Authentifizierung mit PIN verlangen"
CheckPINAuth_Hint="Befehlsnachrichten müssen mit der PIN beginnen"
)lng";
// German analogue-row hints, with the same seven keys as the Czech set.
constexpr std::string_view kD30OtherGerman = R"lng([EEPROM]
HintAnaInMentV="Wert des Analogeingangs %1 in der Zustandsnachricht angeben"
HintAnaInMentS="Zustand des Analogeingangs %1 in der Zustandsnachricht angeben"
HintAnaInCpl="Zustände L und H des Analogeingangs %1 vertauschen"
HintAnaInLM="Übergang niedrig->mittel des Analogeingangs %1 melden"
HintAnaInML="Übergang mittel->niedrig des Analogeingangs %1 melden"
HintAnaInMH="Übergang mittel->hoch des Analogeingangs %1 melden"
HintAnaInHM="Übergang hoch->mittel des Analogeingangs %1 melden"
)lng";

// English frame captions, with the same keys.
constexpr std::string_view kD30FrameEnglish = R"lng(GroupDevice="Device"
LabelStationName="Station name:"
EditPIN_Hint="PIN"
RLabelAInLM="Up"
RLabelAInML="Down"
RLabelAInMH="Up"
RLabelAInHM="Down"
LabelPowerUp="Power restored:"
LabelPowerDown="Power failure:"
LabelSwitchOn="Switching on:"
LabelSwitchOff="Switching off:"
CheckSwitchReport="switching the device on or off"
CheckPowerReport="a power change (BOX version only)"
GroupMsgOther="Other"
CheckSendAlwaysToT0="Always send the message to T1 too"
CheckOffOnLowBat="Switch off when the battery runs flat"
CheckEnableDataCalls="Allow data calls"
CheckPINAuth="Require PIN authentication"
CheckPINAuth_Hint="Command messages must begin with the PIN"
)lng";
// English analogue-row hints, with the same seven keys.
constexpr std::string_view kD30OtherEnglish = R"lng([EEPROM]
HintAnaInMentV="Mention the value of analogue input %1 in the state message"
HintAnaInMentS="Mention the state of analogue input %1 in the state message"
HintAnaInCpl="Swap the states L and H of analogue input %1"
HintAnaInLM="Report the transition low->medium of analogue input %1"
HintAnaInML="Report the transition medium->low of analogue input %1"
HintAnaInMH="Report the transition medium->high of analogue input %1"
HintAnaInHM="Report the transition high->medium of analogue input %1"
)lng";

}  // namespace

// Returns one text set named "devices-basic-dedoru". Every language is built by the same
// expression, so the three results differ only in which strings go in.
TBuiltInTexts DedoruTexts() {
    // The shared unit texts are fetched once and reused for all three languages.
    const TCommunicatorFrameTexts shared = UnitFrameTexts();
    // Each [EEPROM] string_view is turned into a std::string so that operator+ joins it to the
    // frame sections.
    return {.Name = "devices-basic-dedoru",
            .Czech = FrameSections(kD30FrameDevices, shared.Czech, kD30FrameCzech) + std::string(kD30OtherCzech),
            .German = FrameSections(kD30FrameDevices, shared.German, kD30FrameGerman) + std::string(kD30OtherGerman),
            .English =
                FrameSections(kD30FrameDevices, shared.English, kD30FrameEnglish) + std::string(kD30OtherEnglish)};
}

}  // namespace qv
