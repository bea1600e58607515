// The program's language component with the built-in texts the DEDORU
// module adds (its frame, events, report keys), loaded in Czech, and the
// text source the settings read it through.
#pragma once

#include <memory>

#include "app/language_texts.h"
#include "core/codepage.h"
#include "core/language.h"
#include "core/language_data.h"
#include "devices/basic/dedorus_texts.h"
#include "tests/core/language_test_util.h"
#include "tests/test_util.h"

namespace qv::test {

class DedorusLanguage {
public:
    DedorusLanguage() {
        ScopedUserLocale locale("cs_CZ.UTF-8");
        SetUpMainLanguage(language_);
        const TDedorusTexts texts = DedorusTexts();
        const std::pair<CodePage, const std::string*> pieces[] = {
            {CodePage::Cp1250, &texts.Czech}, {CodePage::Cp1252, &texts.German}, {CodePage::Cp1252, &texts.English}};
        for (size_t i = 0; i < language_.StartupLanguages.size() && i < std::size(pieces); ++i) {
            language_.StartupLanguages[i] += "\n" + Utf8ToCp(pieces[i].first, *pieces[i].second);
        }
        language_.SetCfgDirectory(empty_.path().string());
        language_.Loaded();
        language_.SetLanguageByName(Utf8ToCp(CodePage::Cp1250, "Česky"));
    }
    VOrvLanguage* operator->() { return &language_; }
    VOrvLanguage& operator*() { return language_; }
    const ITextSource& Texts() const { return texts_; }

private:
    TempDir empty_;
    VOrvLanguage language_;
    TLanguageTexts texts_{language_};
};

}  // namespace qv::test
