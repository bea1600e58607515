// The system's locale data, reached by the numeric language identifiers that
// language files carry (bits 0-9 the primary language, bits 10-15 the
// sublanguage: 0x0405 Czech, 0x0407 German, 0x0809 English (United Kingdom)).
// The data comes from the C library's locales; items the C library does not
// know (code pages, a few fixed conventions) come from a table of our own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

// Codes of the locale items, numbered as the language files' LOCALE_ keys
// expect them.
enum LocaleItem : int {
    LOCALE_ILANGUAGE = 0x01,
    LOCALE_SLANGUAGE = 0x02,
    LOCALE_SABBREVLANGNAME = 0x03,
    LOCALE_SNATIVELANGNAME = 0x04,
    LOCALE_ICOUNTRY = 0x05,
    LOCALE_SCOUNTRY = 0x06,
    LOCALE_SABBREVCTRYNAME = 0x07,
    LOCALE_SNATIVECTRYNAME = 0x08,
    LOCALE_IDEFAULTLANGUAGE = 0x09,
    LOCALE_IDEFAULTCOUNTRY = 0x0A,
    LOCALE_IDEFAULTCODEPAGE = 0x0B,
    LOCALE_SLIST = 0x0C,
    LOCALE_IMEASURE = 0x0D,
    LOCALE_SDECIMAL = 0x0E,
    LOCALE_STHOUSAND = 0x0F,
    LOCALE_SGROUPING = 0x10,
    LOCALE_IDIGITS = 0x11,
    LOCALE_ILZERO = 0x12,
    LOCALE_SNATIVEDIGITS = 0x13,
    LOCALE_SCURRENCY = 0x14,
    LOCALE_SINTLSYMBOL = 0x15,
    LOCALE_SMONDECIMALSEP = 0x16,
    LOCALE_SMONTHOUSANDSEP = 0x17,
    LOCALE_SMONGROUPING = 0x18,
    LOCALE_ICURRDIGITS = 0x19,
    LOCALE_IINTLCURRDIGITS = 0x1A,
    LOCALE_ICURRENCY = 0x1B,
    LOCALE_INEGCURR = 0x1C,
    LOCALE_SDATE = 0x1D,
    LOCALE_STIME = 0x1E,
    LOCALE_SSHORTDATE = 0x1F,
    LOCALE_SLONGDATE = 0x20,
    LOCALE_IDATE = 0x21,
    LOCALE_ILDATE = 0x22,
    LOCALE_ITIME = 0x23,
    LOCALE_ICENTURY = 0x24,
    LOCALE_ITLZERO = 0x25,
    LOCALE_IDAYLZERO = 0x26,
    LOCALE_IMONLZERO = 0x27,
    LOCALE_S1159 = 0x28,
    LOCALE_S2359 = 0x29,
    LOCALE_SDAYNAME1 = 0x2A,  // Monday; ...7 is Sunday
    LOCALE_SABBREVDAYNAME1 = 0x31,
    LOCALE_SMONTHNAME1 = 0x38,
    LOCALE_SABBREVMONTHNAME1 = 0x44,
    LOCALE_SPOSITIVESIGN = 0x50,
    LOCALE_SNEGATIVESIGN = 0x51,
    LOCALE_IPOSSIGNPOSN = 0x52,
    LOCALE_INEGSIGNPOSN = 0x53,
    LOCALE_IPOSSYMPRECEDES = 0x54,
    LOCALE_IPOSSEPBYSPACE = 0x55,
    LOCALE_INEGSYMPRECEDES = 0x56,
    LOCALE_INEGSEPBYSPACE = 0x57,
    LOCALE_FONTSIGNATURE = 0x58,
    LOCALE_SISO639LANGNAME = 0x59,
    LOCALE_SISO3166CTRYNAME = 0x5A,
    LOCALE_SENGLANGUAGE = 0x1001,
    LOCALE_SENGCOUNTRY = 0x1002,
    LOCALE_STIMEFORMAT = 0x1003,
    LOCALE_IDEFAULTANSICODEPAGE = 0x1004,
    LOCALE_ITIMEMARKPOSN = 0x1005,
    LOCALE_SYEARMONTH = 0x1006,
    LOCALE_SENGCURRNAME = 0x1007,
    LOCALE_SNATIVECURRNAME = 0x1008,
    LOCALE_ICALENDARTYPE = 0x1009,
    LOCALE_IPAPERSIZE = 0x100A,
    LOCALE_IOPTIONALCALENDAR = 0x100B,
    LOCALE_IFIRSTDAYOFWEEK = 0x100C,
    LOCALE_IFIRSTWEEKOFYEAR = 0x100D,
    LOCALE_SMONTHNAME13 = 0x100E,
    LOCALE_SABBREVMONTHNAME13 = 0x100F,
    LOCALE_INEGNUMBER = 0x1010,
    LOCALE_IDEFAULTMACCODEPAGE = 0x1011,
    LOCALE_IDEFAULTEBCDICCODEPAGE = 0x1012,
    LOCALE_SSORTNAME = 0x1013,
    LOCALE_IDIGITSUBSTITUTION = 0x1014,
};

// The language identifier of a POSIX locale name such as "cs_CZ.UTF-8" or
// "de_AT@euro"; a name with a known language but an unknown territory gives
// the language's main variant; -1 for "C", "POSIX", empty and unknown names.
int32_t LanguageIdOfLocaleName(std::string_view name);

// The user's default language, as the locale variables say it: the first
// non-empty of LC_ALL, LC_MESSAGES and LANG names the locale of messages.
// The C or POSIX locale, or none, is English. Otherwise LANGUAGE, a list
// of languages by preference ("de_AT:de:en"), names the language first, as
// it does for every program translated by gettext: its first entry of a
// built-in language wins. A locale of a built-in language (Czech, German,
// English) in any territory counts as the built-in variant (de_AT is
// 0x0407, en_US 0x0809); another is mapped by LanguageIdOfLocaleName, -1
// when unknown.
int32_t UserDefaultLanguageId();

// The system's text of a locale item for a language identifier, in UTF-8.
// An identifier without a sublanguage stands for the language's main
// variant. Empty when the system has no such data (unknown identifier or
// item, or the C library lacks the locale).
std::string SystemLocaleInfo(int32_t languageId, int item);

}  // namespace qv
