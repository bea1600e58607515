/*
 * Builds the QVA7's built-in texts in Czech, German and English. For each language it joins three
 * parts: the main window section "FormMain.A2D380", the "[EEPROM]" section, and the shared
 * settings-report sections. The main window section holds the QV6 version 2 frame keys followed by
 * the QVA7's own keys. The "[EEPROM]" section holds the output start-up items, the remember and
 * transition hints, and the user-rights captions. The keys here must match those the module uses,
 * such as "DOutTemplStartup" for the start-up combo and "HintAnaInAction80".."85" for the analogue
 * lists' titles.
 */
#include "devices/qv6/qva7_texts.h"

#include <string>
#include <string_view>

#include "devices/qv6/qv6v2_texts.h"

namespace qv {
namespace {

// The frame's own keys beyond those of the QV6 version 2 frame.
constexpr std::string_view kA7FrameCzech = R"lng(SheetAIns="Analogové vstupy"
LabelDinStartup="Pamatovat při vypnutí"
LabelDoutStartup="Po zapnutí"
LabelAinName="Jméno"
LabelAinMentS="Stav"
LabelAinMentV="Hodnota"
LabelAinStartup="Pamatovat"
LabelAinLevels="Úrovně"
VSTUserRights_0="Oprávnění"
VSTUserRights_1="Čtení"
VSTUserRights_2="Změna"
)lng";
// The German frame keys; they must name the same keys as the Czech and English ones.
constexpr std::string_view kA7FrameGerman = R"lng(SheetAIns="Analogeingänge"
LabelDinStartup="Beim Ausschalten merken"
LabelDoutStartup="Beim Start"
LabelAinName="Name"
LabelAinMentS="Zustand"
LabelAinMentV="Wert"
LabelAinStartup="Merken"
LabelAinLevels="Pegel"
VSTUserRights_0="Rechte"
VSTUserRights_1="Lesen"
VSTUserRights_2="Ändern"
)lng";
// Each key block ends with a newline, so anything joined after it starts on a new line.
constexpr std::string_view kA7FrameEnglish = R"lng(SheetAIns="Analogue inputs"
LabelDinStartup="Remember at power-off"
LabelDoutStartup="At power-on"
LabelAinName="Name"
LabelAinMentS="State"
LabelAinMentV="Value"
LabelAinStartup="Remember"
LabelAinLevels="Levels"
VSTUserRights_0="Rights"
VSTUserRights_1="Read"
VSTUserRights_2="Change"
)lng";

// The section of the main window with the device plugged.
std::string A7FrameSection(std::string_view shared, std::string_view own) {
    // The shared keys come first and the QVA7's own follow, inside the one section of the main
    // window with the device plugged.
    return SectionsWithKeys({"FormMain.A2D380"}, std::string(shared) + std::string(own));
}

}  // namespace

// The frame keys come from the QV6 version 2 texts, without their section line. The report
// sections include theirs, so they can be appended as they are.
TBuiltInTexts Qva7Texts() {
    const TQv6v2FrameKeys shared = Qv6v2FrameKeys();
    const TQv6v2FrameKeys report = Qv6v2ReportSections();
    // In each language, "DOutTemplStartup_0".."_2" are indexed like TOutputStartup (StateL 0,
    // StateH 1, Remember 2). "%1" in the hints takes the 1-based input number.
    return {.Name = "qva7",
            .Czech = A7FrameSection(shared.Czech, kA7FrameCzech) + R"lng([EEPROM]
DOutTemplStartup_0="Stav L"
DOutTemplStartup_1="Stav H"
DOutTemplStartup_2="Pamatovat"
HintDigInStartup="Po zapnutí zařízení zjistit změny stavu vstupu %1 proti poslední známé hodnotě"
HintPWRWATCHStartup="Po zapnutí zařízení zjistit změny stavu vstupu PWR proti poslední známé hodnotě"
HintAnaInStartup="Po zapnutí zařízení zjistit změny stavu analogového vstupu %1 proti poslední známé hodnotě"
HintAnaInAction80="Přechod L0->L1 analogového vstupu %1"
HintAnaInAction81="Přechod L1->L0 analogového vstupu %1"
HintAnaInAction82="Přechod L1->L2 analogového vstupu %1"
HintAnaInAction83="Přechod L2->L1 analogového vstupu %1"
HintAnaInAction84="Přechod L2->L3 analogového vstupu %1"
HintAnaInAction85="Přechod L3->L2 analogového vstupu %1"
UserRightsGroup_0="Log. vstupy"
UserRightsGroup_1="Log. výstupy"
UserRightsGroup_2="An. vstupy"
UserRightsGroup_3="Analogové výstupy"
UserRightsGroup_4="Další oprávnění"
UserRightsOther_0="Konfigurace"
UserRightsOther_1="Historie"
UserRightsOther_2="Stav zařízení"
)lng" + std::string(report.Czech),
            .German = A7FrameSection(shared.German, kA7FrameGerman) + R"lng([EEPROM]
DOutTemplStartup_0="Zustand L"
DOutTemplStartup_1="Zustand H"
DOutTemplStartup_2="Merken"
HintDigInStartup="Nach dem Einschalten Zustandsänderungen des Eingangs %1 gegenüber dem letzten bekannten Wert erkennen"
HintPWRWATCHStartup="Nach dem Einschalten Zustandsänderungen des Eingangs PWR gegenüber dem letzten bekannten Wert erkennen"
HintAnaInStartup="Nach dem Einschalten Zustandsänderungen des Analogeingangs %1 gegenüber dem letzten bekannten Wert erkennen"
HintAnaInAction80="Übergang L0->L1 des Analogeingangs %1"
HintAnaInAction81="Übergang L1->L0 des Analogeingangs %1"
HintAnaInAction82="Übergang L1->L2 des Analogeingangs %1"
HintAnaInAction83="Übergang L2->L1 des Analogeingangs %1"
HintAnaInAction84="Übergang L2->L3 des Analogeingangs %1"
HintAnaInAction85="Übergang L3->L2 des Analogeingangs %1"
UserRightsGroup_0="Log. Eingänge"
UserRightsGroup_1="Log. Ausgänge"
UserRightsGroup_2="Analogeingänge"
UserRightsGroup_3="Analogausgänge"
UserRightsGroup_4="Weitere Rechte"
UserRightsOther_0="Konfiguration"
UserRightsOther_1="Verlauf"
UserRightsOther_2="Gerätezustand"
)lng" + std::string(report.German),
            .English = A7FrameSection(shared.English, kA7FrameEnglish) + R"lng([EEPROM]
DOutTemplStartup_0="State L"
DOutTemplStartup_1="State H"
DOutTemplStartup_2="Remember"
HintDigInStartup="After power-on, detect changes of input %1 against its last known state"
HintPWRWATCHStartup="After power-on, detect changes of input PWR against its last known state"
HintAnaInStartup="After power-on, detect changes of analogue input %1 against its last known state"
HintAnaInAction80="Analogue input %1 going L0->L1"
HintAnaInAction81="Analogue input %1 going L1->L0"
HintAnaInAction82="Analogue input %1 going L1->L2"
HintAnaInAction83="Analogue input %1 going L2->L1"
HintAnaInAction84="Analogue input %1 going L2->L3"
HintAnaInAction85="Analogue input %1 going L3->L2"
UserRightsGroup_0="Log. inputs"
UserRightsGroup_1="Log. outputs"
UserRightsGroup_2="Analogue inputs"
UserRightsGroup_3="Analogue outputs"
UserRightsGroup_4="Other rights"
UserRightsOther_0="Configuration"
UserRightsOther_1="History"
UserRightsOther_2="Device state"
)lng" + std::string(report.English)};
}

}  // namespace qv
