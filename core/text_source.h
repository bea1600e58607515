// Texts of the current language as the libraries without windows ask for
// them. The application answers from its language component; tests answer
// with the defaults they are given.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qv {

class ITextSource {
public:
    virtual ~ITextSource() = default;

    // The text of `key` in `section`, in Windows-1250; `def` when no
    // language holds it.
    virtual std::string Text(const std::string& section, const std::string& key, const std::string& def) const = 0;
    // The same through the plugged device's suffixed sections ("EEPROM.08D302"
    // falling back to "EEPROM").
    virtual std::string SuffixedText(const std::string& section, const std::string& key,
                                     const std::string& def) const = 0;
    // The text of `key` in `section` in each language there is, the
    // current one first, `def` where a language holds none: what a file
    // saved in another language may say.
    virtual std::vector<std::string> TextInEveryLanguage(const std::string& section, const std::string& key,
                                                         const std::string& def) const = 0;
};

// Built-in texts are written in UTF-8 in the sources; the system's texts are
// Windows-1250.
std::string BuiltInText(std::u32string_view text);
// UTF-8 text (a file name, a system message) as the program's texts hold
// it (Windows-1250).
std::string TextFromUtf8(std::string_view utf8);

}  // namespace qv
