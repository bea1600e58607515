// Helpers of the language tests: a component loaded the way the main window
// loads it, with a chosen user locale and chosen language-file folders.
#pragma once

#include <array>
#include <cstdlib>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/codepage.h"
#include "core/language.h"
#include "core/language_data.h"
#include "core/utf8.h"
#include "tests/test_util.h"

namespace qv::test {

inline const std::string kLngData = std::string(QV_TEST_DATA_DIR) + "/lng/";

// Sets the locale variables for the life of the object: LC_ALL alone, or
// each of LC_ALL, LC_MESSAGES, LANG and LANGUAGE as given (nullptr: unset).
class ScopedUserLocale {
public:
    explicit ScopedUserLocale(const char* lcAll) : ScopedUserLocale(lcAll, nullptr, nullptr, nullptr) {}
    ScopedUserLocale(const char* lcAll, const char* lcMessages, const char* lang, const char* language) {
        const std::pair<const char*, const char*> values[] = {
            {"LC_ALL", lcAll}, {"LC_MESSAGES", lcMessages}, {"LANG", lang}, {"LANGUAGE", language}};
        for (const auto& [var, value] : values) {
            const char* old = std::getenv(var);
            saved_[var] = old ? std::optional<std::string>(old) : std::nullopt;
            if (value) {
                ::setenv(var, value, 1);
            } else {
                ::unsetenv(var);
            }
        }
    }
    ~ScopedUserLocale() {
        for (const auto& [var, value] : saved_) {
            if (value) {
                ::setenv(var.c_str(), value->c_str(), 1);
            } else {
                ::unsetenv(var.c_str());
            }
        }
    }
    ScopedUserLocale(const ScopedUserLocale&) = delete;
    ScopedUserLocale& operator=(const ScopedUserLocale&) = delete;

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

// Text overrides held in memory: key path -> value name -> text.
class FakeOverrideStore : public TTextOverrideStore {
public:
    std::map<std::string, std::map<std::string, std::string>> keys;

    bool ReadText(const std::string& path, const std::string& name, std::string& value) const override {
        const auto key = keys.find(path);
        if (key == keys.end()) return false;
        const auto v = key->second.find(name);
        if (v == key->second.end()) return false;
        value = v->second;
        return true;
    }
};

// Texts of the test tables are written in UTF-8 and compared in the code page
// of their language.
inline std::string Utf8ToCp(CodePage cp, std::string_view utf8) {
    const std::u16string wide = Utf8ToWide(utf8);
    return EncodeCodePage(cp, std::u32string(wide.begin(), wide.end()));
}

inline std::string CpToUtf8(CodePage cp, std::string_view bytes) {
    const std::u32string chars = DecodeCodePage(cp, bytes);
    return WideToUtf8(std::u16string(chars.begin(), chars.end()));  // both code pages stay in the BMP
}

struct LanguageSetUp {
    const char* userLocale = "cs_CZ.UTF-8";
    std::string cfgDirectory;  // empty: an empty folder
    std::string dataDirectory;
    std::vector<std::string> runtimeDirs;
    std::shared_ptr<const TTextOverrideStore> store;
    // Pieces of language text added to the built-in Czech, German and
    // English ones (UTF-8), as a part of the program adds its own.
    std::vector<std::array<std::string, 3>> parts;

    LanguageSetUp& Locale(const char* name) { userLocale = name; return *this; }
    LanguageSetUp& Cfg(std::string folder) { cfgDirectory = std::move(folder); return *this; }
    LanguageSetUp& Data(std::string folder) { dataDirectory = std::move(folder); return *this; }
    LanguageSetUp& Runtime(std::vector<std::string> folders) { runtimeDirs = std::move(folders); return *this; }
    LanguageSetUp& Store(std::shared_ptr<const TTextOverrideStore> s) { store = std::move(s); return *this; }
    LanguageSetUp& Part(std::array<std::string, 3> texts) { parts.push_back(std::move(texts)); return *this; }
};

// The main window's component, loaded.
class LoadedLanguage {
public:
    explicit LoadedLanguage(const LanguageSetUp& setUp = LanguageSetUp()) {
        ScopedUserLocale locale(setUp.userLocale);
        language_ = std::make_unique<VOrvLanguage>();
        SetUpMainLanguage(*language_);
        constexpr CodePage kPages[] = {CodePage::Cp1250, CodePage::Cp1252, CodePage::Cp1252};
        for (const auto& part : setUp.parts) {
            for (size_t i = 0; i < language_->StartupLanguages.size() && i < part.size(); ++i) {
                language_->StartupLanguages[i] += "\n" + Utf8ToCp(kPages[i], part[i]);
            }
        }
        language_->SetDataDirectory(setUp.dataDirectory);
        language_->SetCfgDirectory(setUp.cfgDirectory.empty() ? empty_.path().string() : setUp.cfgDirectory);
        language_->SetRuntimeDirs(setUp.runtimeDirs);
        language_->SetOverrideStore(setUp.store);
        language_->Loaded();
    }
    VOrvLanguage* operator->() { return language_.get(); }
    VOrvLanguage& operator*() { return *language_; }

private:
    TempDir empty_;
    std::unique_ptr<VOrvLanguage> language_;
};

}  // namespace qv::test
