#include "core/text_source.h"

#include "core/codepage.h"

namespace qv {

std::string BuiltInText(std::u32string_view text) { return EncodeCodePage(CodePage::Cp1250, text); }

}  // namespace qv
