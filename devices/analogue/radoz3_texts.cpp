/*
 * Holds this module's built-in texts in three languages as INI-style raw strings, each an [EEPROM]
 * section of captions and hints in which %1 is a placeholder. Radoz3Texts copies all three into
 * one TBuiltInTexts under the module's name.
 */
#include "devices/analogue/radoz3_texts.h"

#include <string>
#include <string_view>

namespace qv {
namespace {

// The lng delimiter lets the values keep their double quotes unescaped.
constexpr std::string_view kR3Czech = R"lng([EEPROM]
HintDigInLHevent="Uživatelé pro přechod L->H digitálního vstupu %1"
HintDigInHLevent="Uživatelé pro přechod H->L digitálního vstupu %1"
MsgOnPowerUp="Zpráva o zapnutí napájení"
MsgOnPowerDown="Zpráva o vypnutí napájení"
MsgOnSwitchOn="Zpráva o zapnutí zařízení"
MsgOnSwitchOff="Zpráva o vypnutí zařízení"
)lng";

constexpr std::string_view kR3German = R"lng([EEPROM]
HintDigInLHevent="Benutzer für den Übergang L->H des Digitaleingangs %1"
HintDigInHLevent="Benutzer für den Übergang H->L des Digitaleingangs %1"
MsgOnPowerUp="Nachricht beim Einschalten der Versorgung"
MsgOnPowerDown="Nachricht beim Ausfall der Versorgung"
MsgOnSwitchOn="Nachricht beim Einschalten des Geräts"
MsgOnSwitchOff="Nachricht beim Ausschalten des Geräts"
)lng";

constexpr std::string_view kR3English = R"lng([EEPROM]
HintDigInLHevent="Users for the transition L->H of digital input %1"
HintDigInHLevent="Users for the transition H->L of digital input %1"
MsgOnPowerUp="Message on power up"
MsgOnPowerDown="Message on power down"
MsgOnSwitchOn="Message on switching on"
MsgOnSwitchOff="Message on switching off"
)lng";

}  // namespace

// Each call builds fresh owning copies of the three constant views.
TBuiltInTexts Radoz3Texts() {
    return {.Name = "devices-analogue-radoz3",
            .Czech = std::string(kR3Czech),
            .German = std::string(kR3German),
            .English = std::string(kR3English)};
}

}  // namespace qv
