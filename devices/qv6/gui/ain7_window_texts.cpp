// The built-in texts of the analogue input window.
#include "devices/qv6/gui/qv6_window_texts.h"

namespace qv {
namespace {

// Czech built-in text: one FormAnaIn7 section whose keys match the window's control names, plus
// texts such as the caption with %1 and %2 placeholders. ComboAinKind_Count and keys 0 to 4 give
// the five kind captions, and only VSTLinear_0 and VSTLinear_3 exist, the two columns the
// constructor captions.
constexpr const char* kAin7Czech = R"lng(
[FormAnaIn7]
FormAnaIn7="Analogový vstup"
SheetTypPrep="Typ a přepočet"
SheetEvents="Stavy a události"
LabelAinKind="Typ vstupu:"
ComboAinKind_Count="5"
ComboAinKind_0="Napětí 0-10 V"
ComboAinKind_1="Proud 0-20 mA"
ComboAinKind_2="Teplota KTY81-210"
ComboAinKind_3="Teplota Ni 5000"
ComboAinKind_4="Izol. log. vstup"
LabelAInTemplPts="Formát hodnoty:"
LabelAInTemplPost="Jednotka:"
VSTLinear_0="Vstup"
VSTLinear_3="Uživatelské"
SBtnLinearAdd="Přidat bod"
SBtnLinearRem="Odebrat bod"
SBtnLevelAdd="Přidat stav"
SBtnLevelRem="Odebrat stav"
LabelStateName="Jméno stavu:"
LabelLevel="Úroveň:"
LabelHyst="Hystereze:"
LabelDelays="Zpoždění (h:m:s):"
LabelDelayUp="Nahoru:"
LabelDelayDown="Dolů:"
BtnClose="Zavřít"
TextTransition=" ... přechod ... "
TextEmptyName="(prázdné jméno)"
TextNewState="kuku!"
TextCannotRemove="Kéž ti ruka upadne!"
TextCaption="Analogový vstup %1: %2"
TextCaptionNoName="Analogový vstup %1"
)lng";

// German text with the same key set as the Czech one, so every control and message has a German
// entry.
constexpr const char* kAin7German = R"lng(
[FormAnaIn7]
FormAnaIn7="Analogeingang"
SheetTypPrep="Typ und Umrechnung"
SheetEvents="Zustände und Ereignisse"
LabelAinKind="Eingangstyp:"
ComboAinKind_Count="5"
ComboAinKind_0="Spannung 0-10 V"
ComboAinKind_1="Strom 0-20 mA"
ComboAinKind_2="Temperatur KTY81-210"
ComboAinKind_3="Temperatur Ni 5000"
ComboAinKind_4="Isol. Logikeingang"
LabelAInTemplPts="Werteformat:"
LabelAInTemplPost="Einheit:"
VSTLinear_0="Eingang"
VSTLinear_3="Benutzerwert"
SBtnLinearAdd="Punkt hinzufügen"
SBtnLinearRem="Punkt entfernen"
SBtnLevelAdd="Zustand hinzufügen"
SBtnLevelRem="Zustand entfernen"
LabelStateName="Zustandsname:"
LabelLevel="Schwelle:"
LabelHyst="Hysterese:"
LabelDelays="Verzögerung (h:m:s):"
LabelDelayUp="Aufwärts:"
LabelDelayDown="Abwärts:"
BtnClose="Schließen"
TextTransition=" ... Übergang ... "
TextEmptyName="(leerer Name)"
TextNewState="neuer Zustand"
TextCannotRemove="Hier kann nichts mehr entfernt werden."
TextCaption="Analogeingang %1: %2"
TextCaptionNoName="Analogeingang %1"
)lng";

// English text, same keys again; TextTransition keeps its leading and trailing spaces inside the
// quotes.
constexpr const char* kAin7English = R"lng(
[FormAnaIn7]
FormAnaIn7="Analogue input"
SheetTypPrep="Type and scaling"
SheetEvents="States and events"
LabelAinKind="Input type:"
ComboAinKind_Count="5"
ComboAinKind_0="Voltage 0-10 V"
ComboAinKind_1="Current 0-20 mA"
ComboAinKind_2="Temperature KTY81-210"
ComboAinKind_3="Temperature Ni 5000"
ComboAinKind_4="Isol. logic input"
LabelAInTemplPts="Value format:"
LabelAInTemplPost="Unit:"
VSTLinear_0="Input"
VSTLinear_3="User value"
SBtnLinearAdd="Add point"
SBtnLinearRem="Remove point"
SBtnLevelAdd="Add state"
SBtnLevelRem="Remove state"
LabelStateName="State name:"
LabelLevel="Level:"
LabelHyst="Hysteresis:"
LabelDelays="Delay (h:m:s):"
LabelDelayUp="Upward:"
LabelDelayDown="Downward:"
BtnClose="Close"
TextTransition=" ... transition ... "
TextEmptyName="(empty name)"
TextNewState="new state"
TextCannotRemove="Nothing more can be removed here."
TextCaption="Analogue input %1: %2"
TextCaptionNoName="Analogue input %1"
)lng";

}  // namespace

TBuiltInTexts QV6AnaIn7WindowTexts() {
    // Name identifies this text set; each language points at its static literal above, one
    // FormAnaIn7 section each.
    return {.Name = "qv6-ain7-window", .Czech = kAin7Czech, .German = kAin7German, .English = kAin7English};
}

}  // namespace qv
