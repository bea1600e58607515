// The modem component's built-in texts: the hints of its handlers and the
// lost-modem question, in the section of the GSM component, and the texts of
// the SMS list's view (section "OrvSMSList"), for the three built-in
// languages. The Czech texts are the defaults of the lookups.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/language_data.h"

namespace qv {

struct TModemBuiltInText {
    std::uint16_t Language;  // 0x0405 Czech, 0x0407 German, 0x0409 English
    std::string_view Section;
    std::string_view Key;
    std::string_view Text;  // UTF-8
};

inline constexpr std::uint16_t kModemTextsCzech = 0x0405;
inline constexpr std::uint16_t kModemTextsGerman = 0x0407;
inline constexpr std::uint16_t kModemTextsEnglish = 0x0409;

// Every text, language by language.
std::span<const TModemBuiltInText> ModemBuiltInTexts();

// The default of Key (its Czech text) in Windows-1250; empty for a key the
// table does not have.
std::string ModemTextDefault(std::string_view Key);

// Every text as the program's built-in languages take them.
TBuiltInTexts ModemTexts();

}  // namespace qv
