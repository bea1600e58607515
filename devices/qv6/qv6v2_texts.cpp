/*
 * Supplies the built-in texts of the "qv6v2" module in Czech, German and English. Each language is
 * one INI-style "[EEPROM]" section of key="text" lines. They hold the station-name check's caption
 * and the hints of the mention and negate checks of PWR WATCH, BOX PWR and BATT. They also hold
 * the titles of the input-transition and numbered-event action lists and of the nine special
 * events.
 */
#include "devices/qv6/qv6v2_texts.h"

#include <string>

namespace qv {

// Builds the whole TBuiltInTexts by value with designated initialisers, so each call returns its
// own copy. All three languages list the same twenty keys in the same order. A key added to one
// language needs adding to the other two to keep them matching.
TBuiltInTexts Qv6v2Texts() {
    // The raw literals delimited by "lng" keep the quotes and diacritics unescaped. Because each
    // closing )lng" sits on its own line, every text ends with a newline. In the transition and
    // numbered-event titles, "%1" marks where a number goes.
    return {.Name = "qv6v2",
            .Czech = R"lng([EEPROM]
CheckStationName="Uvádět ve zprávách jméno stanice"
HintPWRWATCHMentS="Uvádět stav vstupu PWR WATCH ve zprávě o stavu"
HintPWRWATCHCpl="Negovat vstup PWR WATCH"
HintBOXPWRMentS="Uvádět stav vstupu BOX PWR ve zprávě o stavu"
HintBOXPWRCpl="Negovat vstup BOX PWR"
HintBATTMentS="Uvádět stav vstupu BATT ve zprávě o stavu"
HintBATTCpl="Negovat vstup BATT"
HintDigInLHactions="Přechod L->H digitálního vstupu %1"
HintDigInHLactions="Přechod H->L digitálního vstupu %1"
HintVDigInActions="Číslovaná událost %1"
HintSpecialActionsPowerLH="Obnovení napájení"
HintSpecialActionsPowerHL="Výpadek napájení"
HintSpecialActionsSwitchLH="Zapnutí zařízení"
HintSpecialActionsSwitchHL="Vypnutí zařízení"
HintSpecialActionsLowCredit="Nízký kredit"
HintSpecialActionsBatteryLH="Obnovení baterie"
HintSpecialActionsLowBattery="Vybití baterie"
HintSpecialActionsBoxpwrLH="Obnovení napájení z BOXu"
HintSpecialActionsBoxpwrHL="Výpadek napájení z BOXu"
)lng",
            .German = R"lng([EEPROM]
CheckStationName="Stationsname in den Nachrichten angeben"
HintPWRWATCHMentS="Zustand des Eingangs PWR WATCH in der Zustandsnachricht angeben"
HintPWRWATCHCpl="Eingang PWR WATCH negieren"
HintBOXPWRMentS="Zustand des Eingangs BOX PWR in der Zustandsnachricht angeben"
HintBOXPWRCpl="Eingang BOX PWR negieren"
HintBATTMentS="Zustand des Eingangs BATT in der Zustandsnachricht angeben"
HintBATTCpl="Eingang BATT negieren"
HintDigInLHactions="Übergang L->H des Digitaleingangs %1"
HintDigInHLactions="Übergang H->L des Digitaleingangs %1"
HintVDigInActions="Nummeriertes Ereignis %1"
HintSpecialActionsPowerLH="Stromversorgung wiederhergestellt"
HintSpecialActionsPowerHL="Stromausfall"
HintSpecialActionsSwitchLH="Gerät eingeschaltet"
HintSpecialActionsSwitchHL="Gerät ausgeschaltet"
HintSpecialActionsLowCredit="Niedriges Guthaben"
HintSpecialActionsBatteryLH="Batterie wieder in Ordnung"
HintSpecialActionsLowBattery="Batterie entladen"
HintSpecialActionsBoxpwrLH="Stromversorgung aus der BOX wiederhergestellt"
HintSpecialActionsBoxpwrHL="Stromausfall der BOX"
)lng",
            .English = R"lng([EEPROM]
CheckStationName="Put the station name into messages"
HintPWRWATCHMentS="Report the state of input PWR WATCH in the status message"
HintPWRWATCHCpl="Negate input PWR WATCH"
HintBOXPWRMentS="Report the state of input BOX PWR in the status message"
HintBOXPWRCpl="Negate input BOX PWR"
HintBATTMentS="Report the state of input BATT in the status message"
HintBATTCpl="Negate input BATT"
HintDigInLHactions="Digital input %1 going L->H"
HintDigInHLactions="Digital input %1 going H->L"
HintVDigInActions="Numbered event %1"
HintSpecialActionsPowerLH="Power restored"
HintSpecialActionsPowerHL="Power failure"
HintSpecialActionsSwitchLH="Device switched on"
HintSpecialActionsSwitchHL="Device switched off"
HintSpecialActionsLowCredit="Low credit"
HintSpecialActionsBatteryLH="Battery restored"
HintSpecialActionsLowBattery="Battery low"
HintSpecialActionsBoxpwrLH="BOX power restored"
HintSpecialActionsBoxpwrHL="BOX power failure"
)lng"};
}

}  // namespace qv
