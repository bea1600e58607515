/*
 * Exercises VOrvLanguage end to end through test::LoadedLanguage, which loads the built-in
 * languages plus whatever folders, locale and override store a LanguageSetUp names. Lookups fall
 * back from the current language's record through the shared records for its primary language and
 * for all languages, and store overrides come first. Configuration-folder files override built-in
 * texts, while further folders only fill gaps. Switching rereads files, fires the changing and
 * changed callbacks and refills the global format settings. Texts are bytes in each language's
 * code page, so expectations are written in UTF-8 and converted.
 */
#include "core/language.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "core/format_settings.h"
#include "tests/core/language_test_util.h"

namespace qv {
namespace {

using test::CpToUtf8;
using test::kLngData;
using test::LanguageSetUp;
using test::LoadedLanguage;
using test::Utf8ToCp;

// Only the Czech identifier is given the Central European code page. Every other language this
// file switches to is treated as Western, which fits the built-in German and English.
CodePage CodePageOf(const VOrvLanguage& language) {
    return language.LanguageId() == 0x0405 ? CodePage::Cp1250 : CodePage::Cp1252;
}

std::vector<std::string> Names(const VOrvLanguage& language) {
    std::vector<std::string> names;
    // Every name is decoded as Cp1250, which suffices because the names compared here are ASCII or
    // Czech and Slovak.
    for (const auto& r : language.Languages()) names.push_back(CpToUtf8(CodePage::Cp1250, r->Name));
    return names;
}

TEST(Language, BuiltInTextsFallBackThroughTheSharedRecords) {
    // Held for the whole test because every switch below rewrites the global format settings.
    ScopedFormatSettings guard;
    const struct {
        const char* language;
        const char* section;
        const char* key;
        int index;
        const char* def;
        const char* expected;  // UTF-8
    } cases[] = {
        {"Česky", "Texts", "ConfigLong", -1, "x", "Nastavení se nevejde do paměti zařízení!"},
        {"Česky", "Texts", "NoSuchKey", -1, "Výchozí", "Výchozí"},
        {"Česky", "Texts", "NoSuchKey", -1, "a\x01" "b\r\n", "ab\r\n"},  // the default in its stored form
        {"Česky", "", "Key", -1, "x", "Key"},
        {"Česky", "Texts", "", -1, "x", "x"},
        // A sentence with the device name in its default keeps the default in Czech.
        {"Česky", "Texts", "DeviceNotSupported", -1, "Bylo nalezeno zařízení (QV6), které není podporováno.",
         "Bylo nalezeno zařízení (QV6), které není podporováno."},
        {"Česky", "Texts", "ReallyDeleteUsers", 3, "", "Skutečně chcete smazat tři vybrané uživatele?"},
        {"Česky", "Common", "Yes", -1, "", "Ano"},                        // from Czech (0x0005)
        {"Česky", "Common", "DayOfWeekCombo_Count", -1, "", "7"},         // from all languages
        {"Česky", "Common", "DayOfWeekCombo_0", -1, "", "Pondělí"},       // a reference
        {"Česky", "FormMain", "ComboBypassStartDow1_3", -1, "", "Čtvrtek"},  // a pattern key
        {"Česky", "FormMain.19D382", "ComboBypassStopDow2_6", -1, "", "Neděle"},
        {"Česky", "FormMain", "ComboBypassStartDow1_Hint", -1, "", "Den v týdnu"},
        {"Česky", "FormMain", "ComboBypassStartDow1_Count", -1, "", "7"},
        {"Česky", "General", "TimeUnitNames", -1, "", "tRMDhms"},
        {"English", "Texts", "QVuni_DeviceDead", -1, "",
         "The device stopped responding. Please check the cables and power supply."},
        {"English", "Texts", "QVuni_BadAuthent", -1, "Czech default", "The password for the connection is wrong"},
        {"Deutsch", "Texts", "QVuni_NoAttach", -1, "", "Das Gerät antwortet nicht auf den Befehl Attach"},
        {"English", "Texts", "ReallyDeleteUsers", 3, "none", "none"},
        {"English", "Common", "DayOfWeekCombo_Hint", -1, "", "Day of the week"},  // English (0x0009)
        {"English", "Common", "DayOfWeekCombo_Count", -1, "", "7"},                // all languages
        {"English", "Common.Shortcuts", "Skip", -1, "", "&Skip"},
        {"English", "FormMain", "ComboBypassStartDow1_3", -1, "", "Thursday"},
        {"Deutsch", "Common", "DayOfWeekCombo_3", -1, "", "Donnerstag"},
        {"Deutsch", "Common", "Apply", -1, "", "Übernehmen"},
        {"Deutsch", "Common", "OK", -1, "", "OK"},  // not German: from all languages
        {"Deutsch", "General", "TimeUnitNames", -1, "", "WJMTSms"},
        {"Deutsch", "General", "GSMCountryCode", -1, "", "262"},
    };
    // One loaded instance serves every case. Each case switches by name first, so the code page is
    // taken from the language that is current at lookup time.
    LoadedLanguage language;
    for (const auto& c : cases) {
        language->SetLanguageByName(Utf8ToCp(CodePage::Cp1250, c.language));
        const CodePage cp = CodePageOf(*language);
        // Lookup takes the section, key, default (in the language's code page) and an index, with
        // -1 meaning none. With index 3 the Czech case finds a numbered variant, while English has
        // none and returns the default.
        EXPECT_EQ(language->Lookup(c.section, c.key, Utf8ToCp(cp, c.def), c.index), Utf8ToCp(cp, c.expected))
            << c.language << " [" << c.section << "] " << c.key << " " << c.index;
    }
    language->SetLanguageByName("English");
    // Text looks in Texts. A missing key gives the key itself, and an empty key gives an empty
    // string.
    EXPECT_EQ(language->Text("NoSuchKey"), "NoSuchKey");
    EXPECT_EQ(language->Text(""), "");
    EXPECT_EQ(language->Text("CommPortOK"), "Connected");
}

TEST(Language, OrderFollowsTheUsersLanguage) {
    const struct {
        const char* locale;
        std::vector<std::string> order;
    } cases[] = {
        {"cs_CZ.UTF-8", {"Česky", "Deutsch", "English"}},
        {"de_AT.UTF-8", {"Deutsch", "English", "Česky"}},  // German of any country is German
        {"en_GB.UTF-8", {"English", "Deutsch", "Česky"}},
        {"en_US.UTF-8", {"English", "Deutsch", "Česky"}},
        {"de_DE.UTF-8", {"Deutsch", "English", "Česky"}},
        {"sk_SK.UTF-8", {"Deutsch", "English", "Česky"}},  // none of ours: the charsets' order
        {"C", {"English", "Deutsch", "Česky"}},            // untranslated: English
    };
    for (const auto& c : cases) {
        // The locale decides the user's language. The expected orders put the user's language
        // first, then the rest grouped by charset, with Western before Central European when the
        // user's language is not among them.
        LoadedLanguage language(LanguageSetUp().Locale(c.locale));
        EXPECT_EQ(Names(*language), c.order) << c.locale;
        // The first language is the one in use after loading.
        EXPECT_EQ(CpToUtf8(CodePage::Cp1250, language->LanguageName()), c.order.front()) << c.locale;
    }
}

TEST(Language, FilesAddLanguagesOnlyFromTheConfigurationFolder) {
    {
        // Given as the configuration folder, the "added" folder contributes Slovak.lng. Its
        // charset matches the Czech user's, which places it second.
        LoadedLanguage language(LanguageSetUp().Cfg(kLngData + "added"));
        // Slovak shares the Czech user's charset and comes before the western languages.
        ASSERT_EQ(Names(*language), (std::vector<std::string>{"Česky", "Slovensky", "Deutsch", "English"}));
        const LanguageRecord& slovak = *language->Languages()[1];
        EXPECT_EQ(slovak.LanguageId, 0x041B);
        EXPECT_EQ(slovak.Charset, 238);
        EXPECT_TRUE(slovak.FromFile);
        EXPECT_EQ(slovak.FileName, "Slovak.lng");
        language->SetLanguageByName("Slovensky");
        EXPECT_EQ(language->Text("ConfigLong"),
                  Utf8ToCp(CodePage::Cp1250, "Nastavenia sa nezmestia do pamäte zariadenia!"));
        // Slovak has no text for these keys and no shared record of its own, so the all-languages
        // record answers Yes. CommPortOK, which only the Czech built-in carries, returns the key
        // itself.
        EXPECT_EQ(language->GetText("Common", "Yes", "x"), "Yes");  // no Slovak shared record: all languages
        EXPECT_EQ(language->Text("CommPortOK"), "CommPortOK");
    }
    // Given only as runtime folders, neither folder adds a language, and the count stays at the
    // three built-in ones.
    for (const std::string& runtime : {kLngData + "added", kLngData + "lf_only"}) {
        LoadedLanguage language(LanguageSetUp().Runtime({runtime}));
        EXPECT_EQ(language->Languages().size(), 3u) << runtime;
    }
    // A file with bare LF line ends has no identifier the pre-read can find.
    LoadedLanguage lf(LanguageSetUp().Cfg(kLngData + "lf_only"));
    EXPECT_EQ(lf->Languages().size(), 3u);

    // The program's data folder adds languages too; the configuration folder wins.
    test::TempDir cfg;
    test::WriteFile(cfg / "mine.lng", "[General]\r\nLanguageId=0x041B\r\n[Texts]\r\nConfigLong=\"moje\"\r\n");
    // Both folders offer 0x041B. The record comes from the configuration folder's mine.lng, as the
    // text and FilePath show.
    LoadedLanguage data(LanguageSetUp().Data(kLngData + "added").Cfg(cfg.path().string()));
    data->SetLanguageByName("Slovensky");
    ASSERT_EQ(data->LanguageId(), 0x041B);
    EXPECT_EQ(data->Text("ConfigLong"), "moje");
    EXPECT_EQ(data->CurrentRecord()->FilePath, (cfg / "mine.lng").string());
}

TEST(Language, TheConfigurationFolderIsRelativeToTheCurrentFolder) {
    const auto saved = std::filesystem::current_path();
    // "." is resolved against the current folder at load time. The folder is restored before any
    // assertion, so a failure cannot leave it changed.
    std::filesystem::current_path(kLngData + "added");
    LoadedLanguage language(LanguageSetUp().Cfg("."));
    std::filesystem::current_path(saved);
    EXPECT_NE(language->FindRecord(0x041B), nullptr);
    EXPECT_EQ(language->FindRecord(0x041B)->FilePath, kLngData + "added/Slovak.lng");
}

TEST(Language, OlderStoredVersionsGainTheNewerTranslationKinds) {
    const unsigned charset = Bit(vol_t_Charset), rich = Bit(vol_tRichEdit) | Bit(vol_t_RichHTML);
    const struct {
        const char* version;
        unsigned gained;
    } cases[] = {
        {"1.25", 0}, {"1.20", 0}, {"1.19", rich}, {"1.10", rich}, {"1.09", charset | rich},
        {"0.99", charset | rich}, {"1", 0}, {"", 0}, {"2.0", 0},
    };
    for (const auto& c : cases) {
        VOrvLanguage language;
        language.Version = c.version;
        language.Translate = Bit(vol_tMemo);
        // Per the cases: below 1.10 both the charset kind and the rich kinds are added, from 1.10
        // to 1.19 only the rich kinds, and 1.20 or later, a bare "1", an empty or a larger version
        // gain nothing. In every case the version becomes 1.25.
        language.UpgradeStoredVersion();
        EXPECT_EQ(language.Translate, Bit(vol_tMemo) | c.gained) << c.version;
        EXPECT_EQ(language.Version, "1.25");
    }
}

TEST(Language, BuiltInLanguagesCarryTheirFlagsAndCharsets) {
    // With an English user only the English record carries IsUserDefault. Each built-in record
    // points at its own flag image, keyed by its identifier in hex.
    LoadedLanguage language(LanguageSetUp().Locale("en_GB.UTF-8"));
    const struct {
        int32_t id;
        const char* fileName;
        uint8_t charset;
        const char* flagKey;
    } cases[] = {
        {0x0405, "Czech.lng", 238, "0405"},
        {0x0407, "German.lng", 0, "0407"},
        {0x0809, "English.lng", 0, "0809"},
    };
    for (const auto& c : cases) {
        const LanguageRecord* r = language->FindRecord(c.id);
        ASSERT_NE(r, nullptr) << c.fileName;
        EXPECT_EQ(r->FileName, c.fileName);
        EXPECT_EQ(r->Charset, c.charset) << c.fileName;
        EXPECT_EQ(r->IsUserDefault, c.id == 0x0809) << c.fileName;
        ASSERT_GE(r->ImageIndex, 0) << c.fileName;
        const auto& image = language->Images()[static_cast<size_t>(r->ImageIndex)];
        EXPECT_EQ(image.Key, c.flagKey);
        EXPECT_EQ(image.Icon.size(), 318u);  // a 16 x 16 icon with 16 colours
    }
    EXPECT_EQ(language->Images().size(), 3u);
    // The built-ins give three language records but four shared records, and a plain load lists no
    // startup languages.
    EXPECT_EQ(language->AnyRecords().size(), 4u);
    EXPECT_TRUE(language->StartupLanguages.empty());
    EXPECT_TRUE(language->StartupAnyLanguages.empty());
}

TEST(Language, ScanTakesOnlyLanguageFilesWithAUsableIdentifier) {
    {
        // A remark after the identifier, the extension .LNGX, a hidden file, no
        // identifier, a primary language that no language has.
        LoadedLanguage language(LanguageSetUp().Cfg(kLngData + "skipped"));
        // Every file in "skipped" is rejected, leaving the built-in counts unchanged.
        EXPECT_EQ(language->Languages().size(), 3u);
        EXPECT_EQ(language->AnyRecords().size(), 4u);
    }
    LoadedLanguage language(LanguageSetUp().Cfg(kLngData + "accepted"));
    ASSERT_EQ(language->Languages().size(), 4u);
    const LanguageRecord* polish = language->FindRecord(0x0415);
    ASSERT_NE(polish, nullptr);
    // Polish comes from a UTF-8 file. Text returns its UTF-8 bytes as stored, while
    // LookupConverted and GetWideText convert to the window code page or to UTF-16.
    EXPECT_TRUE(polish->Utf8);
    EXPECT_EQ(polish->Name, "Polski");
    language->SetLanguageByName("Polski");
    EXPECT_TRUE(language->IsUtf8());
    EXPECT_EQ(language->Text("ConfigLong"), "Ustawienia nie mieszczą się w pamięci urządzenia!");  // UTF-8 bytes
    // Texts for windows pass through the language's code page, defaults too.
    EXPECT_EQ(language->LookupConverted("Texts", "ConfigLong", ""),
              Utf8ToCp(CodePage::Cp1250, "Ustawienia nie mieszczą się w pamięci urządzenia!"));
    EXPECT_EQ(language->LookupConverted("Texts", "Missing", Utf8ToCp(CodePage::Cp1250, "Žluť")),
              Utf8ToCp(CodePage::Cp1250, "Žluť"));
    EXPECT_EQ(language->GetWideText("Texts", "ConfigLong", u""), u"Ustawienia nie mieszczą się w pamięci urządzenia!");
    EXPECT_EQ(language->GetWideText("Texts", "Missing", u"Žluť"), u"Žluť");
    // The file for every variant of Czech overrides the built-in shared text.
    language->SetLanguageByName(Utf8ToCp(CodePage::Cp1250, "Česky"));
    EXPECT_EQ(language->GetText("Common", "Yes", ""), "Jo");
    EXPECT_EQ(language->GetText("Common", "No", ""), "Ne");
}

TEST(Language, ConfigurationFilesOverrideAndFurtherFoldersOnlyComplete) {
    LoadedLanguage language(
        LanguageSetUp().Cfg(kLngData + "czech_config").Runtime({kLngData + "czech_runtime"}));
    ASSERT_EQ(CpToUtf8(CodePage::Cp1250, language->LanguageName()), "Česky");
    EXPECT_EQ(language->CurrentRecord()->FilePath, kLngData + "czech_config/cestina.lng");
    const struct {
        const char* section;
        const char* key;
        const char* expected;  // UTF-8
    } cases[] = {
        {"Texts", "ConfigLong", "Z konfigurační složky"},  // the configuration folder wins
        {"Texts", "OnlyHere", "Jen tady"},                 // a further folder adds what is missing
        {"Texts", "CommPortOK", "Připojeno"},              // built in, untouched
        {"Texts", "Joined", "Dlouhý text"},
        {"Texts", "TwoLines", "první\r\ndruhý"},
        {"Texts", "Code", "AB"},
        {"Texts", "Plain", "Ano ;this is no remark"},
        {"Texts", "Remark", "Ano"},
        {"Texts", "Empty", ""},
        {"Texts", "SelfLoop", "default"},  // a reference loop ends in the default
        {"Texts", "Missing", "default"},   // a reference to nothing gives the default
        {"FormTest", "Item1_2", "exact"},
        {"FormTest", "Item3_0", "nula"},  // pattern, reference, key completed by the "*"
        {"FormTest", "Item3_2", "dva"},
        {"FormTest", "Item3_1", "default"},
        {"FormTest.19D382", "Caption", "Suffixed"},
        {"FormTest_Extra", "Caption", "Underscore"},
        {"FormTest.A0D302", "Caption", "default"},
    };
    for (const auto& c : cases) {
        // Every case reads Czech and shares the default "default", so that result means every
        // source missed or a reference led nowhere.
        EXPECT_EQ(language->GetText(c.section, c.key, "default"), Utf8ToCp(CodePage::Cp1250, c.expected))
            << "[" << c.section << "] " << c.key;
    }
    // Once set, the forms suffix is appended to the section by GetTextSuffixed, which here finds
    // [FormTest.19D382].
    language->SetAllFormsSuffix(".19D382");
    EXPECT_EQ(language->FormsSuffix(), ".19D382");
    EXPECT_EQ(language->GetTextSuffixed("FormTest", "Caption", "default"), "Suffixed");
}

TEST(Language, StoreOverridesComeFirstForTheCurrentLanguage) {
    // Override keys are the language in hex, a backslash and the section. 0405 applies to Czech
    // alone, 0005 to the Czech primary language, and 0000 to every language. 0407 applies only
    // after the switch to German.
    auto store = std::make_shared<test::FakeOverrideStore>();
    store->keys["0405\\Texts"]["ConfigLong"] = "from the store";
    store->keys["0405\\Texts"]["ReallyDeleteUsers_7"] = "seven";
    store->keys["0405\\Texts"]["Quoted"] = "\"as stored\"";
    store->keys["0005\\Common"]["Yes"] = "Jasně";
    store->keys["0000\\FormMain"]["Caption"] = "main window";
    store->keys["0407\\Texts"]["ConfigLong"] = "aus dem Speicher";
    LoadedLanguage language(LanguageSetUp().Cfg(kLngData + "czech_config").Store(store));
    EXPECT_EQ(language->Text("ConfigLong"), "from the store");
    EXPECT_EQ(language->GetIndexedText("Texts", "ReallyDeleteUsers", "", 7), "seven");
    EXPECT_EQ(language->Text("Quoted"), "\"as stored\"");
    EXPECT_EQ(language->GetText("Common", "Yes", ""), Utf8ToCp(CodePage::Cp1250, "Jasně"));  // not decoded
    // The 0000 FormMain entry also answers the suffixed section.
    EXPECT_EQ(language->GetText("FormMain.19D382", "Caption", "x"), "main window");
    EXPECT_EQ(language->GetText("Texts", "CommPortOK", ""), Utf8ToCp(CodePage::Cp1250, "Připojeno"));
    // The sources follow the language switch.
    language->SetLanguageByName("Deutsch");
    EXPECT_EQ(language->Text("ConfigLong"), "aus dem Speicher");
    EXPECT_EQ(language->GetText("Common", "Yes", ""), "Ja");
    // After the switch to German the Czech primary entry no longer applies, so Yes falls back to
    // the built-in "Ja", while the 0000 entry still answers.
    EXPECT_EQ(language->GetText("FormMain", "Caption", "x"), "main window");
}

TEST(Language, OverridesComeFromTheUsersSettingsFile) {
    test::TempDir dir;
    test::WriteFile(dir / "settings.ini",
                    "[0405\\Texts]\nConfigLong=\"Přepsáno\"\n[0009\\Common]\nYes=\"Yep\"\n"
                    "[Software\\ORV s.r.o.\\QV Init\\Options\\General]\nLanguage=\"English\"\n");
    // Overrides are read from a real settings file, and its quoted values come back without their
    // quotes. The language in use at the start is Czech despite the file's Language entry, and
    // [0009\Common] applies once English is current.
    SettingsStore store(SettingsLocation{dir / "settings.ini", {}});
    LoadedLanguage language(LanguageSetUp().Store(std::make_shared<TSettingsStoreOverrides>(store)));
    EXPECT_EQ(language->Text("ConfigLong"), Utf8ToCp(CodePage::Cp1250, "Přepsáno"));
    EXPECT_EQ(language->GetText("Common", "Yes", ""), "Ano");
    language->SetLanguageByName("English");
    EXPECT_EQ(language->GetText("Common", "Yes", ""), "Yep");
    EXPECT_EQ(language->Text("ConfigLong"), "The settings do not fit into the device memory!");
}

TEST(Language, SwitchingByNameRereadsTheLanguageFile) {
    test::TempDir dir;
    std::filesystem::copy_file(kLngData + "czech_config/cestina.lng", dir / "cestina.lng");
    LoadedLanguage language(LanguageSetUp().Cfg(dir.path().string()));
    // Counts calls of both callbacks. Each step resets the counters and expects both to fire once
    // for a real switch and not at all when nothing changes.
    int changing = 0, changed = 0;
    language->OnChangingLanguage = [&](VOrvLanguage*) { ++changing; };
    language->OnChangeLanguage = [&](VOrvLanguage*) { ++changed; };

    test::WriteFile(dir / "cestina.lng", "[General]\r\nLanguageId=0x0405\r\n[Texts]\r\nConfigLong=\"edited\"\r\n");
    // The file was read at load. The edit has no effect until a switch rereads it, which the final
    // Česky step does.
    EXPECT_NE(language->Text("ConfigLong"), "edited");  // read at the next switch

    const struct {
        const char* name;
        const char* current;  // UTF-8
        int events;
    } steps[] = {
        {"english", "English", 1},  // no exact name: without regard to case
        {"English", "English", 0},  // already current
        {"Klingon", "English", 0},  // no such language
        {"ČESKY", "Česky", 1},
    };
    for (const auto& s : steps) {
        changing = changed = 0;
        language->SetLanguageByName(Utf8ToCp(CodePage::Cp1250, s.name));
        EXPECT_EQ(CpToUtf8(CodePage::Cp1250, language->LanguageName()), s.current) << s.name;
        EXPECT_EQ(changing, s.events) << s.name;
        EXPECT_EQ(changed, s.events) << s.name;
    }
    EXPECT_EQ(language->Text("ConfigLong"), "edited");
}

TEST(Language, SwitchingFillsTheFormatSettings) {
    ScopedFormatSettings guard;
    LoadedLanguage language;
    const TFormatSettings& fs = FormatSettings();
    // A plain load starts in Czech, so these are the Czech formats. fs stays bound to the global
    // settings and sees each later switch.
    EXPECT_EQ(fs.DecimalSeparator, ',');
    EXPECT_EQ(fs.ThousandSeparator, '\xA0');
    EXPECT_EQ(fs.DateSeparator, '.');
    EXPECT_EQ(fs.ListSeparator, ';');
    EXPECT_EQ(fs.ShortDateFormat, "d.M.yyyy");
    EXPECT_EQ(fs.LongTimeFormat, "hh:mm:ss");
    EXPECT_EQ(fs.ShortTimeFormat, "hh:mm");
    EXPECT_EQ(fs.LongDayNames[0], Utf8ToCp(CodePage::Cp1250, "Neděle"));
    EXPECT_EQ(fs.ShortDayNames[1], "Po");
    EXPECT_EQ(fs.LongMonthNames[2], Utf8ToCp(CodePage::Cp1250, "března"));
    EXPECT_EQ(fs.CurrencyString, Utf8ToCp(CodePage::Cp1250, "Kč"));
    EXPECT_EQ(fs.CurrencyFormat, 3);
    EXPECT_EQ(fs.NegCurrFormat, 8);
    EXPECT_EQ(fs.CurrencyDecimals, 2);

    language->SetLanguageByName("English");
    EXPECT_EQ(fs.DecimalSeparator, '.');
    EXPECT_EQ(fs.ThousandSeparator, ',');
    EXPECT_EQ(fs.DateSeparator, '/');
    EXPECT_EQ(fs.ShortDateFormat, "dd/MM/yy");
    EXPECT_EQ(fs.LongDayNames[0], "Sunday");
    EXPECT_EQ(fs.CurrencyString, "\xA3");
    EXPECT_EQ(fs.TimeAMString, "am");

    language->SetLanguageByName("Deutsch");
    EXPECT_EQ(fs.ThousandSeparator, '.');
    EXPECT_EQ(fs.LongMonthNames[2], "M\xE4rz");
    EXPECT_EQ(fs.CurrencyString, "\x80");  // the euro sign
}

TEST(Language, FileLanguagesTakeNamesAndCharsetsFromTheSystemOrTheirFile) {
    ScopedFormatSettings guard;
    test::TempDir dir;
    auto file = [&](const char* name, const std::string& general) {
        test::WriteFile(dir / name, "[General]\r\n" + general);
    };
    // Afrikaans: an identifier without system data here.
    file("afrikaans.lng", "LanguageId=0x0436\r\nLOCALE_SDAYNAME7=\"Sondag\"\r\nLOCALE_SDECIMAL=\",\"\r\n"
                          "LOCALE_SSHORTDATE=\"yyyy/MM/dd\"\r\nLOCALE_ITIME=\"1\"\r\nLOCALE_ITLZERO=\"1\"\r\n");
    file("slovak.lng", "LanguageId=0x041B\r\n");
    file("swiss.lng", "LanguageId=0x0807\r\nLanguageName=\"Deutsch\"\r\n");
    file("austrian.lng", "LanguageId=0x0C07\r\nLanguageName=\"Deutsch\"\r\n");
    // Four files in one configuration folder: one whose identifier has no system data, one plain,
    // and two that share the name "Deutsch" with the built-in German.
    LoadedLanguage language(LanguageSetUp().Cfg(dir.path().string()));

    // The user's language, the user's charset, the western charset (equal
    // names by identifier), and last a charset the system cannot tell.
    std::vector<std::pair<std::string, int32_t>> order;
    for (const auto& r : language->Languages()) order.emplace_back(CpToUtf8(CodePage::Cp1250, r->Name), r->LanguageId);
    EXPECT_EQ(order, (std::vector<std::pair<std::string, int32_t>>{{"Česky", 0x0405},
                                                                    {"slovenčina", 0x041B},
                                                                    {"Deutsch", 0x0407},
                                                                    {"Deutsch", 0x0807},
                                                                    {"Deutsch", 0x0C07},
                                                                    {"English", 0x0809},
                                                                    {"Afrikaans", 0x0436}}));
    // A charset the system cannot tell comes out as 1 and sorts last.
    EXPECT_EQ(language->Languages().back()->Charset, 1);

    // A name that several languages have: the last of them.
    language->SetLanguageByName("Deutsch");
    EXPECT_EQ(language->LanguageId(), 0x0C07);

    // Without system data the names and formats come from the file, but the
    // separators only ever from the system.
    language->SetLanguageByName("Afrikaans");
    ASSERT_EQ(language->LanguageId(), 0x0436);
    const TFormatSettings& fs = FormatSettings();
    EXPECT_EQ(fs.LongDayNames[0], "Sondag");
    EXPECT_EQ(fs.LongDayNames[1], "Montag");  // kept from the language before: neither system nor file has it
    EXPECT_EQ(fs.ShortDateFormat, "yyyy/MM/dd");
    EXPECT_EQ(fs.LongTimeFormat, "hh:mm:ss");
    // The file's "," for LOCALE_SDECIMAL is not taken.
    EXPECT_EQ(fs.DecimalSeparator, '.');
}

TEST(Language, DamagedFilesAreSkipped) {
    test::TempDir dir;
    // One line, one byte longer than kMaxLanguageLineLength, makes this Slovak file be dropped.
    test::WriteFile(dir / "long.lng", "[General]\r\nLanguageId=0x041B\r\n[Texts]\r\nX=\"" +
                                          std::string(kMaxLanguageLineLength + 1, 'x') + "\"\r\n");
    std::string garbage = "[General]\r\nLanguageId=0x0415\r\n";
    for (int i = 0; i < 4096; ++i) garbage += static_cast<char>((i * 37) % 256);
    test::WriteFile(dir / "garbage.lng", garbage);
    // Key lines are added until the file exceeds kMaxLanguageFileSize, so this file is dropped.
    std::string large = "[General]\r\nLanguageId=0x0416\r\n[Texts]\r\n";
    while (large.size() <= kMaxLanguageFileSize) large += "Key=\"value\"\r\n";
    test::WriteFile(dir / "large.lng", large);
    LoadedLanguage language(LanguageSetUp().Cfg(dir.path().string()));
    EXPECT_EQ(language->FindRecord(0x041B), nullptr);
    EXPECT_EQ(language->FindRecord(0x0416), nullptr);
    // Lines that mean nothing are kept and never found.
    ASSERT_NE(language->FindRecord(0x0415), nullptr);
    // The junk lines are kept but hold no key, so the lookup returns the default "d".
    EXPECT_EQ(language->Lookup("Texts", "ConfigLong", "d", -1, 0x0415), "d");
}

TEST(Language, CodePageConversionsFollowTheLanguage) {
    LoadedLanguage language;
    EXPECT_EQ(language->AnsiToWide("\x8A"), u"\u0160");  // Š in Central European
    EXPECT_EQ(language->AnsiToWide("\xA3"), u"\u0141");
    language->SetLanguageByName("English");
    EXPECT_EQ(language->AnsiToWide("\x8A"), u"\u0160");  // the same byte is Š in Western too
    EXPECT_EQ(language->AnsiToWide("\xA3"), u"\u00A3");
    EXPECT_EQ(VOrvLanguage::AnsiToWideForLanguage("\xA3", 0x0405), u"\u0141");
    // The emoji takes two UTF-16 units but has no byte in the target code page, and it becomes a
    // single "?".
    EXPECT_EQ(VOrvLanguage::WideToAnsiForLanguage(u"\u00A3\U0001F600", -1), "\xA3?");
    EXPECT_EQ(language->GetWideText("Common", "Yes", u"x"), u"Yes");
    EXPECT_EQ(language->GetWideText("Texts", "NoSuch", u"\u00A3"), u"\u00A3");
}

}  // namespace
}  // namespace qv
