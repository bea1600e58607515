// The language the program speaks as a user meets it: a first start takes
// the language of the desktop's locale.
#include <gtest/gtest.h>

#include <QMenu>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include "core/gui/qt_text.h"
#include "core/language.h"
#include "tests/core/gui/qt_app.h"
#include "tests/program/program_harness.h"

QV_QT_APP("screen_1024x740.json");

namespace qv {
namespace {

using test::ProgramHarness;

// The locale variables as given for the life of the object (nullptr:
// unset), as they were afterwards.
class ScopedLocaleVariables {
public:
    ScopedLocaleVariables(const char* lcAll, const char* lcMessages, const char* lang, const char* language) {
        const std::pair<const char*, const char*> values[] = {
            {"LC_ALL", lcAll}, {"LC_MESSAGES", lcMessages}, {"LANG", lang}, {"LANGUAGE", language}};
        for (const auto& [name, value] : values) {
            const char* old = std::getenv(name);
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
            if (value) {
                ::setenv(name, value, 1);
            } else {
                ::unsetenv(name);
            }
        }
    }
    ~ScopedLocaleVariables() {
        for (const auto& [name, value] : saved_) {
            if (value) {
                ::setenv(name.c_str(), value->c_str(), 1);
            } else {
                ::unsetenv(name.c_str());
            }
        }
    }
    ScopedLocaleVariables(const ScopedLocaleVariables&) = delete;
    ScopedLocaleVariables& operator=(const ScopedLocaleVariables&) = delete;

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

constexpr const char* kCzech = "\xC8" "esky";

// A first start (no language stored) under each locale: a locale of one of
// the three languages in any country is that language; the C locale, or
// none, is English; LANGUAGE names the language first, as gettext reads it.
TEST(StartLanguage, AFirstStartSpeaksTheLanguageOfTheDesktopsLocale) {
    struct Case {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        const char* language;
        const char* started;  // the language's name, Windows-1250
    };
    const Case cases[] = {
        {nullptr, nullptr, nullptr, nullptr, "English"},
        {nullptr, nullptr, "C.UTF-8", nullptr, "English"},
        {nullptr, nullptr, "POSIX", nullptr, "English"},
        {nullptr, nullptr, "en_US.UTF-8", nullptr, "English"},
        {nullptr, nullptr, "en_GB.UTF-8", nullptr, "English"},
        {nullptr, nullptr, "de_AT.UTF-8", nullptr, "Deutsch"},
        {nullptr, nullptr, "de_DE.UTF-8", nullptr, "Deutsch"},
        {nullptr, nullptr, "cs_CZ.UTF-8", nullptr, kCzech},
        // No language of ours: the first of the list.
        {nullptr, nullptr, "sk_SK.UTF-8", nullptr, "Deutsch"},
        // LC_ALL before LC_MESSAGES before LANG; an empty one does not count.
        {nullptr, "cs_CZ.UTF-8", "de_DE.UTF-8", nullptr, kCzech},
        {"en_US.UTF-8", "cs_CZ.UTF-8", "de_DE.UTF-8", nullptr, "English"},
        {"C", nullptr, "de_DE.UTF-8", nullptr, "English"},
        {"", "", "cs_CZ.UTF-8", nullptr, kCzech},
        // LANGUAGE first, its first language of ours; not in the C locale.
        {nullptr, nullptr, "en_US.UTF-8", "de_AT:en", "Deutsch"},
        {nullptr, nullptr, "cs_CZ.UTF-8", "fr:sk:en_US", "English"},
        {nullptr, nullptr, "de_DE.UTF-8", "fr", "Deutsch"},
        {nullptr, nullptr, "C.UTF-8", "cs", "English"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("LC_ALL=") + (c.lcAll ? c.lcAll : "-") + " LC_MESSAGES=" +
                     (c.lcMessages ? c.lcMessages : "-") + " LANG=" + (c.lang ? c.lang : "-") +
                     " LANGUAGE=" + (c.language ? c.language : "-"));
        const ScopedLocaleVariables locale(c.lcAll, c.lcMessages, c.lang, c.language);
        ProgramHarness program;
        ASSERT_TRUE(program.Start());
        const LanguageRecord* current = program.Language().CurrentRecord();
        ASSERT_NE(current, nullptr);
        EXPECT_EQ(current->Name, c.started);
        // And the windows speak it.
        const std::map<std::string, std::string> menu = {{kCzech, "&Soubor"}, {"Deutsch", "&Datei"},
                                                         {"English", "&File"}};
        auto* file = program.Main().findChild<QMenu*>("MenuFile");
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(FromQString(file->title()), menu.at(c.started));
    }
}

}  // namespace
}  // namespace qv
