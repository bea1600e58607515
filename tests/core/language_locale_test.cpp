// The LOCALE_ items built into the three languages are the system's locale
// data (package locales-all) for cs_CZ, de_DE and en_GB.
#include <sstream>

#include <gtest/gtest.h>

#include "platform/system_locale.h"
#include "tests/core/language_test_util.h"

namespace qv {
namespace {

// Pairs each built-in language identifier with the system locale whose data it must equal, and
// with the code page of its stored texts, so values can be converted to UTF-8 before comparing.
struct BuiltIn {
    int32_t id;
    const char* locale;
    CodePage cp;
};
constexpr BuiltIn kBuiltIn[] = {
    {0x0405, "cs_CZ.UTF-8", CodePage::Cp1250},
    {0x0407, "de_DE.UTF-8", CodePage::Cp1252},
    {0x0809, "en_GB.UTF-8", CodePage::Cp1252},
};

// Every item code probed: 1 through 0x5A and 0x1001 through 0x1014. The caller skips codes the
// language does not carry.
std::vector<int> AllItems() {
    std::vector<int> items;
    for (int code = 1; code <= 0x5A; ++code) items.push_back(code);
    for (int code = 0x1001; code <= 0x1014; ++code) items.push_back(code);
    return items;
}

// The language's own [General] value, without falling back to other records.
bool BuiltInItem(VOrvLanguage& language, int32_t id, int item, std::string& value) {
    // A default that no stored value is expected to equal, so a fallback to the default is
    // recognisable. The index -1 asks for no numbered variant, and the id picks the language
    // without switching to it.
    const std::string absent = "\x7F" "absent";
    value = language.Lookup("General", LocaleTypeName(item), absent, -1, id);
    return value != absent;
}

TEST(LanguageLocale, BuiltInItemsAreTheSystemsData) {
    test::LoadedLanguage language;
    for (const BuiltIn& b : kBuiltIn) {
        int count = 0;
        for (int item : AllItems()) {
            ASSERT_FALSE(LocaleTypeName(item).empty()) << item;
            std::string value;
            if (!BuiltInItem(*language, b.id, item, value)) continue;
            // These two items are still compared with the system but left out of the count. Each
            // language must carry at least 100 of the other items.
            if (item != LOCALE_SNATIVELANGNAME && item != LOCALE_IDEFAULTANSICODEPAGE) ++count;
            const std::string system = SystemLocaleInfo(b.id, item);
            EXPECT_EQ(test::CpToUtf8(b.cp, value), system) << b.locale << " " << LocaleTypeName(item);
        }
        EXPECT_GE(count, 100) << b.locale;
    }
}

// The plain items, checked against the locale program rather than our mapping.
TEST(LanguageLocale, NamesAndSeparatorsMatchTheLocaleProgram) {
    test::LoadedLanguage language;
    auto item = [&](int32_t id, int code) {
        std::string value;
        EXPECT_TRUE(BuiltInItem(*language, id, code, value)) << LocaleTypeName(code);
        return value;
    };
    for (const BuiltIn& b : kBuiltIn) {
        int status = -1;
        // Asks the system's locale program for eight keywords in one run. It prints one line per
        // keyword, in order, with multi-value fields such as day names separated by ";", so
        // fields[0] to fields[7] follow the keyword order.
        const std::string out = test::RunTool(std::string("LC_ALL=") + b.locale +
                                                  " locale day abday mon abmon decimal_point currency_symbol "
                                                  "int_curr_symbol lang_name",
                                              &status);
        ASSERT_EQ(status, 0) << b.locale;
        std::istringstream lines(out);
        std::vector<std::string> fields;
        for (std::string line; std::getline(lines, line);) fields.push_back(line);
        ASSERT_EQ(fields.size(), 8u) << out;
        auto split = [](const std::string& s) {
            std::vector<std::string> parts;
            std::istringstream in(s);
            for (std::string part; std::getline(in, part, ';');) parts.push_back(part);
            return parts;
        };
        const auto days = split(fields[0]), abdays = split(fields[1]);
        const auto months = split(fields[2]), abmonths = split(fields[3]);
        ASSERT_EQ(days.size(), 7u);
        ASSERT_EQ(months.size(), 12u);
        auto utf8 = [&](int code) { return test::CpToUtf8(b.cp, item(b.id, code)); };
        for (int d = 0; d < 7; ++d) {  // the locale program starts with Sunday, the items with Monday
            // Index mapping worked out: the program's day 0 is Sunday, and (0 + 6) % 7 = 6 picks
            // the seventh item. Day 1, Monday, gives (1 + 6) % 7 = 0, the first item.
            EXPECT_EQ(utf8(LOCALE_SDAYNAME1 + (d + 6) % 7), days[static_cast<size_t>(d)]) << b.locale;
            EXPECT_EQ(utf8(LOCALE_SABBREVDAYNAME1 + (d + 6) % 7), abdays[static_cast<size_t>(d)]) << b.locale;
        }
        for (int m = 0; m < 12; ++m) {
            EXPECT_EQ(utf8(LOCALE_SMONTHNAME1 + m), months[static_cast<size_t>(m)]) << b.locale;
            EXPECT_EQ(utf8(LOCALE_SABBREVMONTHNAME1 + m), abmonths[static_cast<size_t>(m)]) << b.locale;
        }
        EXPECT_EQ(utf8(LOCALE_SDECIMAL), fields[4]);
        EXPECT_EQ(utf8(LOCALE_SCURRENCY), fields[5]);
        // The program prints the international currency symbol with a trailing blank that the
        // stored item lacks.
        EXPECT_EQ(utf8(LOCALE_SINTLSYMBOL) + " ", fields[6]);
        EXPECT_EQ(utf8(LOCALE_SNATIVELANGNAME), fields[7]);
    }
}

TEST(SystemLocale, UserLanguageFromTheLocaleVariables) {
    const struct {
        const char* name;
        int32_t id;
    } names[] = {
        {"cs_CZ.UTF-8", 0x0405}, {"cs_CZ", 0x0405},     {"cs", 0x0405},       {"de_AT@euro", 0x0C07},
        {"de_BE.UTF-8", 0x0407}, {"en_GB.utf8", 0x0809}, {"en_US.UTF-8", 0x0409}, {"C", -1},
        {"POSIX", -1},           {"C.UTF-8", -1},        {"", -1},             {"xx_YY", -1},
    };
    for (const auto& n : names) EXPECT_EQ(LanguageIdOfLocaleName(n.name), n.id) << n.name;

    {
        // Inside this block the precedence is checked: LC_MESSAGES beats LANG, a set LC_ALL beats
        // both, and an empty LC_ALL counts as unset.
        test::ScopedUserLocale none(nullptr);
        ::setenv("LANG", "de_DE.UTF-8", 1);
        ::setenv("LC_MESSAGES", "cs_CZ.UTF-8", 1);
        EXPECT_EQ(UserDefaultLanguageId(), 0x0405);
        ::setenv("LC_ALL", "en_GB.UTF-8", 1);
        EXPECT_EQ(UserDefaultLanguageId(), 0x0809);
        ::setenv("LC_ALL", "", 1);
        ::unsetenv("LC_MESSAGES");
        EXPECT_EQ(UserDefaultLanguageId(), 0x0407);
    }
    EXPECT_EQ(SystemLocaleInfo(0x0436, LOCALE_SDAYNAME1), "");
    // An identifier without a country resolves to the variant the system data names as the main
    // one, which here gives the Czech code page.
    EXPECT_EQ(SystemLocaleInfo(0x0005, LOCALE_IDEFAULTANSICODEPAGE), "1250");  // the main variant
    EXPECT_EQ(SystemLocaleInfo(0x0405, LOCALE_SDAYNAME1 + 6), "Neděle");
}

}  // namespace
}  // namespace qv
