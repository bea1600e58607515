// The program's language component with the built-in texts the DEDORU
// module adds (its frame, events, report keys), loaded in Czech, and the
// text source the settings read it through.
#pragma once

#include "app/language_texts.h"
#include "core/language.h"
#include "tests/core/language_test_util.h"
#include "tests/devices/basic/dedorus_fixtures.h"

namespace qv::test {

class DedorusLanguage {
public:
    DedorusLanguage() { language_->SetLanguageByName(Utf8ToCp(CodePage::Cp1250, "Česky")); }
    VOrvLanguage* operator->() { return &*language_; }
    VOrvLanguage& operator*() { return *language_; }
    const ITextSource& Texts() const { return texts_; }

private:
    LoadedLanguage language_{LanguageSetUp().Part(DedorusTextPieces())};
    TLanguageTexts texts_{*language_};
};

}  // namespace qv::test
