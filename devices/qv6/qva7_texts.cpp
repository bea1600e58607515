#include "devices/qv6/qva7_texts.h"

namespace qv {

TBuiltInTexts Qva7Texts() {
    return {.Name = "qva7",
            .Czech = R"lng([EEPROM]
HintDigInStartup="Po zapnutí zařízení zjistit změny stavu vstupu %1 proti poslední známé hodnotě"
HintPWRWATCHStartup="Po zapnutí zařízení zjistit změny stavu vstupu PWR proti poslední známé hodnotě"
HintAnaInAction80="Přechod L0->L1 analogového vstupu %1"
HintAnaInAction81="Přechod L1->L0 analogového vstupu %1"
HintAnaInAction82="Přechod L1->L2 analogového vstupu %1"
HintAnaInAction83="Přechod L2->L1 analogového vstupu %1"
HintAnaInAction84="Přechod L2->L3 analogového vstupu %1"
HintAnaInAction85="Přechod L3->L2 analogového vstupu %1"
)lng",
            .German = R"lng([EEPROM]
HintDigInStartup="Nach dem Einschalten Zustandsänderungen des Eingangs %1 gegenüber dem letzten bekannten Wert erkennen"
HintPWRWATCHStartup="Nach dem Einschalten Zustandsänderungen des Eingangs PWR gegenüber dem letzten bekannten Wert erkennen"
HintAnaInAction80="Übergang L0->L1 des Analogeingangs %1"
HintAnaInAction81="Übergang L1->L0 des Analogeingangs %1"
HintAnaInAction82="Übergang L1->L2 des Analogeingangs %1"
HintAnaInAction83="Übergang L2->L1 des Analogeingangs %1"
HintAnaInAction84="Übergang L2->L3 des Analogeingangs %1"
HintAnaInAction85="Übergang L3->L2 des Analogeingangs %1"
)lng",
            .English = R"lng([EEPROM]
HintDigInStartup="After power-on, detect changes of input %1 against its last known state"
HintPWRWATCHStartup="After power-on, detect changes of input PWR against its last known state"
HintAnaInAction80="Analogue input %1 going L0->L1"
HintAnaInAction81="Analogue input %1 going L1->L0"
HintAnaInAction82="Analogue input %1 going L1->L2"
HintAnaInAction83="Analogue input %1 going L2->L1"
HintAnaInAction84="Analogue input %1 going L2->L3"
HintAnaInAction85="Analogue input %1 going L3->L2"
)lng"};
}

}  // namespace qv
