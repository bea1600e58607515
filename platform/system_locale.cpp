/*
 * Answers locale questions for a small fixed set of languages, each named by a numeric id.
 * LanguageIdOfLocaleName and UserDefaultLanguageId turn locale names and the environment into ids,
 * and FindEntry turns an id back into a table entry. SystemLocaleInfo answers code pages from that
 * entry; for other items it opens the entry's UTF-8 locale once through a process-wide cache and
 * hands it to LocaleData. LocaleData translates C library values, such as strftime patterns,
 * grouping bytes and currency positions, into the text forms of the language files. An unknown id,
 * an unopened locale or an unhandled item gives an empty text.
 */
#include "platform/system_locale.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace qv {
namespace {

// The languages we can name, with the code pages the C library cannot tell.
struct LanguageEntry {
    // The low 10 bits name the language and the bits above them its variant; FindEntry and
    // BuiltInVariant rely on that split.
    int32_t id;
    const char* posix;  // language_TERRITORY
    int ansi;           // code page of 8-bit texts
    int oem;            // code page of console texts
    int mac;            // code page of Macintosh texts
};

// The first entry of a language is its main variant.
constexpr LanguageEntry kLanguages[] = {
    {0x0405, "cs_CZ", 1250, 852, 10029}, {0x041B, "sk_SK", 1250, 852, 10029},
    {0x0407, "de_DE", 1252, 850, 10000}, {0x0C07, "de_AT", 1252, 850, 10000},
    {0x0807, "de_CH", 1252, 850, 10000}, {0x1007, "de_LU", 1252, 850, 10000},
    {0x1407, "de_LI", 1252, 850, 10000}, {0x0409, "en_US", 1252, 437, 10000},
    {0x0809, "en_GB", 1252, 850, 10000}, {0x0C09, "en_AU", 1252, 850, 10000},
    {0x1009, "en_CA", 1252, 850, 10000}, {0x1409, "en_NZ", 1252, 850, 10000},
    {0x1809, "en_IE", 1252, 850, 10000}, {0x1C09, "en_ZA", 1252, 437, 10000},
    {0x0415, "pl_PL", 1250, 852, 10029}, {0x040E, "hu_HU", 1250, 852, 10029},
    {0x0424, "sl_SI", 1250, 852, 10029}, {0x041A, "hr_HR", 1250, 852, 10082},
    {0x0418, "ro_RO", 1250, 852, 10029}, {0x040C, "fr_FR", 1252, 850, 10000},
    {0x080C, "fr_BE", 1252, 850, 10000}, {0x0C0C, "fr_CA", 1252, 850, 10000},
    {0x100C, "fr_CH", 1252, 850, 10000}, {0x0410, "it_IT", 1252, 850, 10000},
    {0x0810, "it_CH", 1252, 850, 10000}, {0x0C0A, "es_ES", 1252, 850, 10000},
    {0x0413, "nl_NL", 1252, 850, 10000}, {0x0813, "nl_BE", 1252, 850, 10000},
    {0x0816, "pt_PT", 1252, 850, 10000}, {0x0416, "pt_BR", 1252, 850, 10000},
    {0x041D, "sv_SE", 1252, 850, 10000}, {0x0406, "da_DK", 1252, 850, 10000},
    {0x0414, "nb_NO", 1252, 850, 10000}, {0x040B, "fi_FI", 1252, 850, 10000},
    {0x0419, "ru_RU", 1251, 866, 10007}, {0x0422, "uk_UA", 1251, 866, 10017},
    {0x0402, "bg_BG", 1251, 866, 10007}, {0x0408, "el_GR", 1253, 737, 10006},
    {0x041F, "tr_TR", 1254, 857, 10081}, {0x0425, "et_EE", 1257, 775, 10029},
    {0x0426, "lv_LV", 1257, 775, 10029}, {0x0427, "lt_LT", 1257, 775, 10029},
    {0x040D, "he_IL", 1255, 862, 10005}, {0x0401, "ar_SA", 1256, 720, 10004},
    {0x042A, "vi_VN", 1258, 1258, 10000}, {0x041E, "th_TH", 874, 874, 10021},
    {0x0411, "ja_JP", 932, 932, 10001},  {0x0412, "ko_KR", 949, 949, 10003},
    {0x0804, "zh_CN", 936, 936, 10008},  {0x0404, "zh_TW", 950, 950, 10002},
};

// An id whose bits above the low 10 are zero asks for the language alone and gets its first table
// entry, so 0x0007 gives the de_DE entry. Any other id must match an entry exactly, so 0x0C07
// gives de_AT and an id missing from the table gives null. Ids outside 1 to 0xFFFF give null.
const LanguageEntry* FindEntry(int32_t id) {
    if (id <= 0 || id > 0xFFFF) return nullptr;
    const int32_t primary = id & 0x3FF;
    const bool mainVariant = (id >> 10) == 0;
    for (const LanguageEntry& e : kLanguages) {
        if (mainVariant ? (e.id & 0x3FF) == primary : e.id == id) return &e;
    }
    return nullptr;
}

// The text before the first underscore, or all of it when there is none: "pt_BR" gives "pt", and
// "pt" stays "pt".
std::string_view LanguagePart(std::string_view posix) { return posix.substr(0, posix.find('_')); }

// The variants of the languages the program carries texts for: a user whose
// locale is of one of them, in whatever territory, speaks that one.
constexpr int32_t kEnglish = 0x0809;
constexpr int32_t kBuiltInLanguages[] = {0x0405, 0x0407, kEnglish};

// Any id of the same language, whatever its variant, maps to the listed built-in one: 0x0C07 gives
// 0x0407 and 0x1009 gives kEnglish. -1, the answer for an unknown name, stays -1, as does any
// other language.
int32_t BuiltInVariant(int32_t id) {
    for (const int32_t builtIn : kBuiltInLanguages)
        if (id != -1 && (id & 0x3FF) == (builtIn & 0x3FF)) return builtIn;
    return -1;
}

// No locale, or the C library's own: the program's texts untranslated,
// which is English.
bool IsCLocale(std::string_view name) {
    // The codeset and modifier are cut off first, so "C.UTF-8" and "POSIX@x" both count, as does
    // an empty name.
    name = name.substr(0, name.find_first_of(".@"));
    return name.empty() || name == "C" || name == "POSIX";
}

// Locales opened so far, kept for the life of the process; null when the
// C library lacks the locale.
class OpenedLocales {
public:
    // Runs when the process ends, as the static in OpenLocale is destroyed; null entries are
    // skipped since nothing was opened for them.
    ~OpenedLocales() {
        for (auto& [id, loc] : opened_) {
            if (loc) ::freelocale(loc);
        }
    }

    // Under the mutex, so concurrent callers neither open the same locale twice nor race on the
    // map.
    locale_t Get(const LanguageEntry& e) {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = opened_.find(e.id);
        if (it != opened_.end()) return it->second;
        locale_t loc = nullptr;
        // Both spellings of the UTF-8 codeset are tried, since installed locales may carry either;
        // the first that opens wins.
        for (const char* suffix : {".UTF-8", ".utf8"}) {
            const std::string name = std::string(e.posix) + suffix;
            loc = ::newlocale(LC_ALL_MASK, name.c_str(), nullptr);
            if (loc) break;
        }
        // A null result is cached too, so a locale the C library lacks is asked for only once; the
        // map owns each opened locale until destruction.
        opened_.emplace(e.id, loc);
        return loc;
    }

private:
    std::mutex mutex_;
    std::map<int32_t, locale_t> opened_;
};

// The cache is created on first use and shared by every caller in the process.
locale_t OpenLocale(const LanguageEntry& e) {
    static OpenedLocales opened;
    return opened.Get(e);
}

// A null answer becomes an empty text, so callers never hold a null pointer.
std::string Info(locale_t loc, nl_item item) {
    const char* s = ::nl_langinfo_l(item, loc);
    return s ? std::string(s) : std::string();
}

// Items of the C library that hold one small number in their first byte.
int InfoByte(locale_t loc, nl_item item) {
    const char* s = ::nl_langinfo_l(item, loc);
    // The byte is read as signed, and a null answer gives -1, which the currency and week items
    // treat as unset or out of range.
    return s ? static_cast<signed char>(s[0]) : -1;
}

// Items of the C library that hold a number in place of a text pointer.
unsigned InfoWord(locale_t loc, nl_item item) {
    // The pointer's own value is the number; nothing is read through it.
    return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(::nl_langinfo_l(item, loc)));
}

// The narrow no-break spaces of digit grouping have no 8-bit form: they are
// given as the ordinary no-break space.
std::string Separator(std::string s) {
    // Each of the three spaces is replaced everywhere it occurs before the next one is looked for.
    for (std::string_view thin : {"\u202F", "\u2009", "\u2007"}) {
        for (size_t pos; (pos = s.find(thin)) != std::string::npos;) s.replace(pos, thin.size(), "\u00A0");
    }
    return s;
}

// "3;3" (the last group repeats) becomes "3;0" (a trailing 0 marks the repeat).
std::string Grouping(const std::string& bytes) {
    // The input holds raw group sizes, one per byte, not digits: bytes 3, 2, 2 end as groups 3 and
    // 2 and the text "3;2;0".
    std::vector<int> groups;
    for (char c : bytes) {
        // A zero or negative byte ends the list, as does CHAR_MAX, which the C standard uses for
        // no further grouping.
        if (c <= 0 || c == CHAR_MAX) break;
        groups.push_back(c);
    }
    // No grouping at all is written as "0".
    if (groups.empty()) return "0";
    while (groups.size() > 1 && groups[groups.size() - 1] == groups[groups.size() - 2]) groups.pop_back();
    std::string out;
    for (int g : groups) out += std::to_string(g) + ";";
    return out + "0";
}

// A date or time pattern of the C library ("%-d.%-m.%Y") in the letter form
// of the language files ("d.M.yyyy"). With untilTime, the pattern ends before
// its first time field and loses the separators in front of it.
std::string Pattern(std::string_view fmt, bool untilTime = false) {
    std::string out;
    bool stopped = false;
    for (size_t i = 0; i < fmt.size() && !stopped; ++i) {
        const char c = fmt[i];
        // Letters outside a conversion are literal text and are quoted one by one, so "%Hh%M"
        // gives "HH'h'mm"; other characters pass through unchanged.
        if (c != '%') {
            if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
                out += '\'';
                out += c;
                out += '\'';
            } else {
                out += c;
            }
            continue;
        }
        bool noPad = false;
        // Flags and the E and O modifiers are skipped; only '-' matters, dropping the leading zero
        // for d, m, H and I.
        while (i + 1 < fmt.size() && (fmt[i + 1] == '-' || fmt[i + 1] == '_' || fmt[i + 1] == '0' ||
                                      fmt[i + 1] == '^' || fmt[i + 1] == '#' || fmt[i + 1] == 'E' ||
                                      fmt[i + 1] == 'O')) {
            if (fmt[i + 1] == '-') noPad = true;
            ++i;
        }
        // A '%' at the very end of the pattern, with or without flags, ends the output.
        if (++i >= fmt.size()) break;
        const char conv = fmt[i];
        // These conversions start the time part; %c and %X count too, since they include a time.
        const bool timeField = std::string_view("HkIlMSTRrpPZzXc").find(conv) != std::string_view::npos;
        if (untilTime && timeField) {
            stopped = true;
            break;
        }
        switch (conv) {
            case 'd': out += noPad ? "d" : "dd"; break;
            case 'e': out += "d"; break;
            case 'm': out += noPad ? "M" : "MM"; break;
            case 'y': out += "yy"; break;
            case 'Y': out += "yyyy"; break;
            case 'a': out += "ddd"; break;
            case 'A': out += "dddd"; break;
            case 'b': case 'h': out += "MMM"; break;
            case 'B': out += "MMMM"; break;
            case 'D': out += "MM/dd/yy"; break;
            case 'F': out += "yyyy-MM-dd"; break;
            case 'H': out += noPad ? "H" : "HH"; break;
            case 'k': out += "H"; break;
            case 'I': out += noPad ? "h" : "hh"; break;
            case 'l': out += "h"; break;
            case 'M': out += "mm"; break;
            case 'S': out += "ss"; break;
            case 'T': out += "HH:mm:ss"; break;
            case 'R': out += "HH:mm"; break;
            case 'p': case 'P': out += "tt"; break;
            case '%': out += '%'; break;
            default: break;  // time zones, week numbers and the like have no letter form
        }
    }
    // Separators left in front of the cut are trimmed: "%a %d %b %Y %r %Z" stops at %r and gives
    // "ddd dd MMM yyyy" once the space before %r is removed.
    if (untilTime) {
        for (;;) {
            // Spaces, commas and the two-byte UTF-8 no-break space come off the end in any mix
            // until another character ends the text.
            if (!out.empty() && (out.back() == ' ' || out.back() == ',')) {
                out.pop_back();
            } else if (out.size() >= 2 && out.compare(out.size() - 2, 2, "\u00A0") == 0) {
                out.resize(out.size() - 2);
            } else {
                break;
            }
        }
    }
    return out;
}

// The first character of a pattern that is no field letter and no quote.
std::string FirstSeparator(const std::string& pattern) {
    // Field letters and quotes are skipped, so "dd.MM.yyyy" gives "." and "MM/dd/yy" gives "/"; a
    // pattern of only letters gives an empty text.
    for (char c : pattern) {
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '\'')) return std::string(1, c);
    }
    return std::string();
}

// 0 month-day-year, 1 day-month-year, 2 year-month-day.
std::string DateOrder(const std::string& pattern) {
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        // Quoted literal text is jumped over, and an unclosed quote ends the scan; the first
        // month, year or day field found decides the order.
        if (c == '\'') {
            i = pattern.find('\'', i + 1);
            if (i == std::string::npos) break;
            continue;
        }
        if (c == 'M') return "0";
        if (c == 'y') return "2";
        if (c == 'd') {
            // A run of one or two d is the day itself; a longer run is a day name and is stepped
            // over whole, so "dddd, d MMMM" answers 1 at the single d.
            size_t run = pattern.find_first_not_of('d', i) - i;
            if (run <= 2) return "1";
            i += run - 1;  // a day name, not the day
        }
    }
    // A pattern with no recognised field counts as day-month-year.
    return "1";
}

// True when some run of the letter has exactly that length: in "d.M.yyyy", y has a run of 4 but d
// has none of 2.
bool HasRun(const std::string& pattern, char letter, size_t length) {
    for (size_t i = 0; i < pattern.size();) {
        if (pattern[i] != letter) {
            ++i;
            continue;
        }
        const size_t end = std::min(pattern.find_first_not_of(letter, i), pattern.size());
        if (end - i == length) return true;
        i = end;
    }
    return false;
}

// Position of the currency symbol: 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $".
std::string CurrencyFormat(int precedes, int sep) {
    // Values of 0 or below, including the -1 of a missing item, count as no: precedes 0 and sep 1
    // give "3".
    return std::to_string(precedes > 0 ? (sep > 0 ? 2 : 0) : (sep > 0 ? 3 : 1));
}

// Negative currency format 0-15 of the language files from the C library's
// symbol position, space and sign position.
std::string NegativeCurrencyFormat(int precedes, int sep, int signPos) {
    static const int kTable[2][2][5] = {
        // sign position: parentheses, before all, after all, before symbol, after symbol
        {{4, 5, 7, 6, 7}, {15, 8, 10, 13, 10}},  // symbol after the number
        {{0, 1, 3, 1, 2}, {14, 9, 11, 9, 12}},   // symbol before the number
    };
    // A sign position outside 0 to 4, such as the -1 of a missing item, is taken as before all.
    if (signPos < 0 || signPos > 4) signPos = 1;
    // A symbol after the number, with a space, and the sign before all read kTable[0][1][1], which
    // is 8.
    return std::to_string(kTable[precedes > 0 ? 1 : 0][sep > 0 ? 1 : 0][signPos]);
}

// The low 16 bits as four lowercase hex digits, zero-padded: 0x0405 gives "0405"; higher bits are
// dropped.
std::string Hex4(int32_t id) {
    static const char kDigits[] = "0123456789abcdef";
    std::string s(4, '0');
    for (int i = 3; i >= 0; --i, id >>= 4) s[static_cast<size_t>(i)] = kDigits[id & 15];
    return s;
}

std::string LocaleData(locale_t loc, int item) {
    // DAY_1 of the C library is Sunday, so offset k reads DAY_1 + (k + 1) % 7: offset 0 reads
    // DAY_2, Monday, and offset 6 wraps to DAY_1.
    if (item >= LOCALE_SDAYNAME1 && item < LOCALE_SDAYNAME1 + 7) {
        return Info(loc, static_cast<nl_item>(DAY_1 + (item - LOCALE_SDAYNAME1 + 1) % 7));
    }
    if (item >= LOCALE_SABBREVDAYNAME1 && item < LOCALE_SABBREVDAYNAME1 + 7) {
        return Info(loc, static_cast<nl_item>(ABDAY_1 + (item - LOCALE_SABBREVDAYNAME1 + 1) % 7));
    }
    if (item >= LOCALE_SMONTHNAME1 && item < LOCALE_SMONTHNAME1 + 12) {
        // Months need no shift: offset 0 reads MON_1.
        return Info(loc, static_cast<nl_item>(MON_1 + item - LOCALE_SMONTHNAME1));
    }
    if (item >= LOCALE_SABBREVMONTHNAME1 && item < LOCALE_SABBREVMONTHNAME1 + 12) {
        return Info(loc, static_cast<nl_item>(ABMON_1 + item - LOCALE_SABBREVMONTHNAME1));
    }
    // Both patterns are built for every remaining item, whether it needs them or not; shortDate is
    // already in letter form.
    const std::string shortDate = Pattern(Info(loc, D_FMT));
    const std::string timeFmt = Info(loc, T_FMT);
    switch (item) {
        case LOCALE_SLANGUAGE:
            // Built from the identification category: the language, then the territory in
            // parentheses.
            return Info(loc, _NL_IDENTIFICATION_LANGUAGE) + " (" + Info(loc, _NL_IDENTIFICATION_TERRITORY) + ")";
        case LOCALE_SABBREVLANGNAME: {
            std::string s = Info(loc, _NL_ADDRESS_LANG_TERM);
            // ASCII lowercase letters are made uppercase; other bytes stay.
            for (char& c : s) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
            return s;
        }
        case LOCALE_SNATIVELANGNAME: return Info(loc, _NL_ADDRESS_LANG_NAME);
        case LOCALE_ICOUNTRY:
        case LOCALE_IDEFAULTCOUNTRY: return Info(loc, _NL_TELEPHONE_INT_PREFIX);
        case LOCALE_SCOUNTRY:
        case LOCALE_SENGCOUNTRY: return Info(loc, _NL_IDENTIFICATION_TERRITORY);
        case LOCALE_SABBREVCTRYNAME: return Info(loc, _NL_ADDRESS_COUNTRY_AB3);
        case LOCALE_SNATIVECTRYNAME: return Info(loc, _NL_ADDRESS_COUNTRY_NAME);
        // The list separator is chosen so it never equals the decimal sign: ";" when the decimal
        // is "," and "," otherwise.
        case LOCALE_SLIST: return Info(loc, RADIXCHAR) == "," ? ";" : ",";
        case LOCALE_IMEASURE: return InfoByte(loc, _NL_MEASUREMENT_MEASUREMENT) == 2 ? "1" : "0";
        case LOCALE_SDECIMAL: return Info(loc, RADIXCHAR);
        case LOCALE_STHOUSAND: return Separator(Info(loc, THOUSEP));
        case LOCALE_SGROUPING: return Grouping(Info(loc, GROUPING));
        case LOCALE_IDIGITS:
        // The same fraction digits answer both the number item and the currency item.
        case LOCALE_ICURRDIGITS: return std::to_string(InfoByte(loc, FRAC_DIGITS));
        case LOCALE_ILZERO: return "1";
        case LOCALE_SNATIVEDIGITS: return "0123456789";
        case LOCALE_SCURRENCY: return Info(loc, CURRENCY_SYMBOL);
        case LOCALE_SINTLSYMBOL: {
            // The C standard's international symbol ends in a separator character, which is
            // removed: "EUR " gives "EUR".
            std::string s = Info(loc, INT_CURR_SYMBOL);
            while (!s.empty() && s.back() == ' ') s.pop_back();
            return s;
        }
        case LOCALE_SMONDECIMALSEP: return Info(loc, MON_DECIMAL_POINT);
        case LOCALE_SMONTHOUSANDSEP: return Separator(Info(loc, MON_THOUSANDS_SEP));
        case LOCALE_SMONGROUPING: return Grouping(Info(loc, MON_GROUPING));
        case LOCALE_IINTLCURRDIGITS: return std::to_string(InfoByte(loc, INT_FRAC_DIGITS));
        case LOCALE_ICURRENCY:
            return CurrencyFormat(InfoByte(loc, P_CS_PRECEDES), InfoByte(loc, P_SEP_BY_SPACE));
        case LOCALE_INEGCURR:
            return NegativeCurrencyFormat(InfoByte(loc, N_CS_PRECEDES), InfoByte(loc, N_SEP_BY_SPACE),
                                          InfoByte(loc, N_SIGN_POSN));
        case LOCALE_SDATE: return FirstSeparator(shortDate);
        case LOCALE_STIME: return FirstSeparator(Pattern(timeFmt));
        case LOCALE_SSHORTDATE: return shortDate;
        // The long date is taken from the combined date-and-time pattern, cut before its first
        // time field.
        case LOCALE_SLONGDATE: return Pattern(Info(loc, D_T_FMT), true);
        case LOCALE_IDATE: return DateOrder(shortDate);
        // The order comes from that same cut pattern.
        case LOCALE_ILDATE: return DateOrder(Pattern(Info(loc, D_T_FMT), true));
        case LOCALE_ITIME: {
            const std::string t = Pattern(timeFmt);
            // A 24-hour field anywhere in the time pattern means 24-hour time.
            return t.find('H') != std::string::npos ? "1" : "0";
        }
        case LOCALE_ICENTURY: return HasRun(shortDate, 'y', 4) ? "1" : "0";
        case LOCALE_ITLZERO: {
            const std::string t = Pattern(timeFmt);
            // A leading zero counts when either hour field is two letters long.
            return HasRun(t, 'H', 2) || HasRun(t, 'h', 2) ? "1" : "0";
        }
        case LOCALE_IDAYLZERO: return HasRun(shortDate, 'd', 2) ? "1" : "0";
        case LOCALE_IMONLZERO: return HasRun(shortDate, 'M', 2) ? "1" : "0";
        case LOCALE_S1159: return Info(loc, AM_STR);
        case LOCALE_S2359: return Info(loc, PM_STR);
        case LOCALE_SPOSITIVESIGN: return Info(loc, POSITIVE_SIGN);
        case LOCALE_SNEGATIVESIGN: return Info(loc, NEGATIVE_SIGN);
        case LOCALE_IPOSSIGNPOSN: return std::to_string(InfoByte(loc, P_SIGN_POSN));
        case LOCALE_INEGSIGNPOSN: return std::to_string(InfoByte(loc, N_SIGN_POSN));
        case LOCALE_IPOSSYMPRECEDES: return std::to_string(InfoByte(loc, P_CS_PRECEDES));
        case LOCALE_IPOSSEPBYSPACE: return std::to_string(InfoByte(loc, P_SEP_BY_SPACE));
        case LOCALE_INEGSYMPRECEDES: return std::to_string(InfoByte(loc, N_CS_PRECEDES));
        case LOCALE_INEGSEPBYSPACE: return std::to_string(InfoByte(loc, N_SEP_BY_SPACE));
        case LOCALE_SISO639LANGNAME: return Info(loc, _NL_ADDRESS_LANG_AB);
        case LOCALE_SISO3166CTRYNAME: return Info(loc, _NL_ADDRESS_COUNTRY_AB2);
        case LOCALE_SENGLANGUAGE: return Info(loc, _NL_IDENTIFICATION_LANGUAGE);
        case LOCALE_STIMEFORMAT: return Pattern(timeFmt);
        case LOCALE_ITIMEMARKPOSN: {
            const std::string t = Pattern(Info(loc, T_FMT_AMPM));
            const size_t mark = t.find("tt");
            const size_t hour = t.find_first_of("hH");
            // 1 only when both a mark and an hour field are found and the mark comes first: "%p
            // %I:%M" gives "tt hh:mm" and so "1".
            return mark != std::string::npos && hour != std::string::npos && mark < hour ? "1" : "0";
        }
        case LOCALE_SYEARMONTH: return "MMMM yyyy";
        case LOCALE_ICALENDARTYPE: return "1";
        case LOCALE_IPAPERSIZE: return InfoWord(loc, _NL_PAPER_WIDTH) == 216 ? "1" : "9";
        case LOCALE_IFIRSTDAYOFWEEK: {
            const int first = InfoByte(loc, _NL_TIME_FIRST_WEEKDAY);  // 1 Sunday, 2 Monday
            // (first + 5) % 7 turns 2 into 0 and 1 into 6, counting from Monday as 0; anything
            // outside 1 to 7 gives 0.
            return std::to_string(first >= 1 && first <= 7 ? (first + 5) % 7 : 0);
        }
        case LOCALE_IFIRSTWEEKOFYEAR: {
            const int minDays = InfoByte(loc, _NL_TIME_WEEK_1STWEEK);
            return minDays == 4 ? "2" : minDays == 7 ? "1" : "0";
        }
        case LOCALE_INEGNUMBER: return "1";
        case LOCALE_IDIGITSUBSTITUTION: return "1";
        // Items this mapping does not know give an empty text, like an unknown language.
        default: return std::string();
    }
}

}  // namespace

// An exact language_TERRITORY match wins; otherwise the language alone picks its first table
// entry, so "de_BE.UTF-8" becomes "de_BE", finds no exact entry and returns the de_DE id. Unknown
// names and C locales give -1.
int32_t LanguageIdOfLocaleName(std::string_view name) {
    if (IsCLocale(name)) return -1;
    name = name.substr(0, name.find_first_of(".@"));
    for (const LanguageEntry& e : kLanguages) {
        if (name == e.posix) return e.id;
    }
    const std::string_view language = LanguagePart(name);
    for (const LanguageEntry& e : kLanguages) {
        if (language == LanguagePart(e.posix)) return e.id;  // the main variant comes first
    }
    return -1;
}

int32_t UserDefaultLanguageId() {
    std::string_view locale;
    // The first variable that is set and non-empty decides; with none set the locale is empty,
    // which counts as the C locale.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(var);
        if (value && *value) {
            locale = value;
            break;
        }
    }
    if (IsCLocale(locale)) return kEnglish;
    // As gettext reads it: ignored in the C locale, else ahead of the locale.
    if (const char* preferred = std::getenv("LANGUAGE")) {
        // Each colon-separated name is tried in turn and the first that maps to a built-in
        // language wins: with "fr:de" the French name is passed over and 0x0407 is returned. Empty
        // components map to -1 and are skipped.
        for (std::string_view list = preferred; !list.empty();) {
            const size_t colon = list.find(':');
            const int32_t builtIn = BuiltInVariant(LanguageIdOfLocaleName(list.substr(0, colon)));
            if (builtIn != -1) return builtIn;
            list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
        }
    }
    const int32_t id = LanguageIdOfLocaleName(locale);
    const int32_t builtIn = BuiltInVariant(id);
    // Without a built-in match the locale's own id is returned, which can be any table id or -1.
    return builtIn != -1 ? builtIn : id;
}

std::string SystemLocaleInfo(int32_t languageId, int item) {
    // An id of the language alone resolves to its first entry, so the language items answer with
    // that entry's full id: 0x0007 gives "0407".
    const LanguageEntry* e = FindEntry(languageId);
    if (!e) return std::string();
    switch (item) {
        case LOCALE_ILANGUAGE:
        case LOCALE_IDEFAULTLANGUAGE: return Hex4(e->id);
        // Code pages come from the table alone, with no locale opened.
        case LOCALE_IDEFAULTANSICODEPAGE: return std::to_string(e->ansi);
        case LOCALE_IDEFAULTCODEPAGE: return std::to_string(e->oem);
        case LOCALE_IDEFAULTMACCODEPAGE: return std::to_string(e->mac);
        default: break;
    }
    locale_t loc = OpenLocale(*e);
    // For a language whose locale the C library lacks, every remaining item is an empty text.
    if (!loc) return std::string();
    return LocaleData(loc, item);
}

}  // namespace qv
