// The language component as the libraries without windows ask it for texts.
#pragma once

#include <string>
#include <vector>

#include "core/language.h"
#include "core/text_source.h"

namespace qv {

// Each request goes straight to the language component, which is held by reference and must
// outlive this object.
class TLanguageTexts final : public ITextSource {
public:
    explicit TLanguageTexts(const VOrvLanguage& language) : language_(language) {}

    std::string Text(const std::string& section, const std::string& key, const std::string& def) const override {
        return language_.GetText(section, key, def);
    }
    std::string SuffixedText(const std::string& section, const std::string& key,
                             const std::string& def) const override {
        return language_.GetTextSuffixed(section, key, def);
    }
    std::vector<std::string> TextInEveryLanguage(const std::string& section, const std::string& key,
                                                 const std::string& def) const override {
        // The current language's text comes first. Each other record with a non-negative
        // LanguageId then adds its own lookup. With three such records, one of them current, the
        // result holds three texts.
        std::vector<std::string> texts{language_.GetText(section, key, def)};
        for (const auto& record : language_.Languages()) {
            if (record.get() != language_.CurrentRecord() && record->LanguageId >= 0)
                texts.push_back(language_.Lookup(section, key, def, -1, record->LanguageId));
        }
        return texts;
    }

private:
    const VOrvLanguage& language_;
};

}  // namespace qv
