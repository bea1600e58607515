// The language component as the libraries without windows ask it for texts.
#pragma once

#include <string>

#include "core/language.h"
#include "core/text_source.h"

namespace qv {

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

private:
    const VOrvLanguage& language_;
};

}  // namespace qv
