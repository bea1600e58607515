// The built-in language texts of QV Init: Czech, German and English, and the
// shared records of texts common to all languages (identifier 0) and to all
// variants of Czech (5), English (9) and German (7).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class VOrvLanguage;

// The three languages in the order Czech, German, English, each a complete
// language text in its code page (Windows-1250 for Czech, Windows-1252 for
// German and English).
std::vector<std::string> BuiltInLanguageTexts();

// The four shared records in the order 0x0000, 0x0005, 0x0009, 0x0007.
std::vector<std::string> BuiltInAnyLanguageTexts();

// Gives the main window's language component what its form stores: the
// built-in texts, the stored version, the components that translation leaves
// out and the forms suffix. Loaded() builds the records afterwards.
void SetUpMainLanguage(VOrvLanguage& language);

// Parts of the built-in texts, in UTF-8: the [General] LOCALE_ lines of a
// built-in language, and its flag as hexadecimal text (empty for others).
std::string_view BuiltInLocaleItems(int32_t languageId);
std::string_view BuiltInFlag(int32_t languageId);

}  // namespace qv
