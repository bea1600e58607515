/*
 * Reads a locale's dialling prefix and its case-blind collation through glibc's locale_t
 * functions. The prefix lookup opens and frees a locale for each call, while a collator keeps its
 * locale for its whole lifetime.
 */
#include "app/locale_text.h"

#include <langinfo.h>
#include <wchar.h>
#include <wctype.h>

#include "core/codepage.h"

namespace qv {
namespace {

std::wstring UpperWide(std::string_view cp1250, locale_t locale) {
    const std::u32string text = DecodeCodePage(CodePage::Cp1250, cp1250);
    std::wstring out;
    out.reserve(text.size());
    for (const char32_t c : text) out.push_back(static_cast<wchar_t>(towupper_l(static_cast<wint_t>(c), locale)));
    return out;
}

}  // namespace

std::string IntlPrefixOfLocale(const char* localeName) {
    std::string code;
    // A locale that cannot be opened, or that gives an empty prefix, leaves code empty, so the
    // fallback below applies.
    if (locale_t locale = newlocale(LC_TELEPHONE_MASK, localeName, static_cast<locale_t>(nullptr))) {
        if (const char* prefix = nl_langinfo_l(_NL_TELEPHONE_INT_PREFIX, locale)) code = prefix;
        freelocale(locale);
    }
    if (code.empty()) code = "420";
    return "+" + code;
}

std::string DefaultIntlPrefix() { return IntlPrefixOfLocale(""); }

TLocaleCollator::TLocaleCollator(const char* localeName) {
    constexpr int kMask = LC_COLLATE_MASK | LC_CTYPE_MASK;
    locale_ = newlocale(kMask, localeName, static_cast<locale_t>(nullptr));
    // An unknown name falls back to C.UTF-8 and then to plain C.
    if (!locale_) locale_ = newlocale(kMask, "C.UTF-8", static_cast<locale_t>(nullptr));
    if (!locale_) locale_ = newlocale(kMask, "C", static_cast<locale_t>(nullptr));
}

TLocaleCollator::~TLocaleCollator() {
    if (locale_) freelocale(locale_);
}

int TLocaleCollator::Compare(std::string_view a, std::string_view b) const {
    // Both texts are decoded from Windows-1250 and upper-cased by the locale's rules before
    // collating, so "abc" and "ABC" compare as 0.
    const std::wstring wa = UpperWide(a, locale_);
    const std::wstring wb = UpperWide(b, locale_);
    return wcscoll_l(wa.c_str(), wb.c_str(), locale_);
}

}  // namespace qv
