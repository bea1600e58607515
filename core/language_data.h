// The built-in language texts of QV Init: Czech, German and English, and the
// shared records of texts common to all languages (identifier 0) and to all
// variants of Czech (5), English (9) and German (7).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class VOrvLanguage;

// The sections one part of the program (its windows, a device library)
// adds to the three built-in languages: a piece of language text each, in
// UTF-8 as the sources are written; an empty piece adds nothing. A part
// names itself, so that adding its texts again replaces them.
struct TBuiltInTexts {
    std::string Name;
    std::string Czech;
    std::string German;
    std::string English;
};
using TBuiltInTextList = std::vector<TBuiltInTexts>;

// The same keys in each of the sections named: "[section]" and Keys for
// each, for windows or devices that share their texts.
std::string SectionsWithKeys(std::initializer_list<std::string_view> Sections, std::string_view Keys);

// Adds Texts to List, or replaces the part of the same name.
void AddBuiltInTexts(TBuiltInTextList& List, TBuiltInTexts Texts);

// The three languages in the order Czech, German, English, each a complete
// language text in its code page (Windows-1250 for Czech, Windows-1252 for
// German and English): the core's own sections, then those of the parts.
std::vector<std::string> BuiltInLanguageTexts(const TBuiltInTextList& Parts = {});

// The four shared records in the order 0x0000, 0x0005, 0x0009, 0x0007.
std::vector<std::string> BuiltInAnyLanguageTexts();

// Gives the main window's language component what its form stores: the
// built-in texts (the core's and those of the parts), the stored version,
// the components that translation leaves out and the forms suffix. Loaded()
// builds the records afterwards.
void SetUpMainLanguage(VOrvLanguage& language, const TBuiltInTextList& Parts = {});

// Adds the sections of parts registered after SetUpMainLanguage to the
// built-in texts that Loaded() has not built yet.
void AddStartupTexts(VOrvLanguage& language, const TBuiltInTextList& Parts);

// Parts of the built-in texts, in UTF-8: the [General] LOCALE_ lines of a
// built-in language, and its flag as hexadecimal text (empty for others).
std::string_view BuiltInLocaleItems(int32_t languageId);
std::string_view BuiltInFlag(int32_t languageId);

}  // namespace qv
