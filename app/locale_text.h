// What the controller takes from the user's locale: the international
// dialling prefix of the country and the order of texts in menus.
#pragma once

#include <string>
#include <string_view>

#include <locale.h>

namespace qv {

// "+" and the country calling code of a locale's telephone data
// (LC_TELEPHONE; the empty name: the user's locale as the environment sets
// it); "+420" when the locale gives none.
std::string IntlPrefixOfLocale(const char* localeName);
std::string DefaultIntlPrefix();

// Compares Windows-1250 texts without regard to case in the collation order
// of a locale (the empty name: the user's), as "sort -f" orders lines.
class TLocaleCollator {
public:
    explicit TLocaleCollator(const char* localeName = "");
    ~TLocaleCollator();
    TLocaleCollator(const TLocaleCollator&) = delete;
    TLocaleCollator& operator=(const TLocaleCollator&) = delete;

    // Negative, 0 or positive.
    int Compare(std::string_view a, std::string_view b) const;

private:
    locale_t locale_ = nullptr;
};

}  // namespace qv
