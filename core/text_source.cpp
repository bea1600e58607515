/*
 * Converts built-in texts and UTF-8 texts to Windows-1250 through the code-page encoder.
 */
#include "core/text_source.h"

#include "core/codepage.h"
#include "core/utf8.h"

namespace qv {

std::string BuiltInText(std::u32string_view text) { return EncodeCodePage(CodePage::Cp1250, text); }

std::string TextFromUtf8(std::string_view utf8) {
    const std::u16string wide = Utf8ToWide(utf8);
    std::u32string chars;
    chars.reserve(wide.size());
    // Each UTF-16 unit becomes one code, so a surrogate pair passes as two codes.
    for (const char16_t c : wide) chars.push_back(c);
    return EncodeCodePage(CodePage::Cp1250, chars);
}

}  // namespace qv
