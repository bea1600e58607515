// Texts as the device stores them: the rules that the user table, the
// user-selection window and the SMS actions share, as pure functions.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qv {

// Every character but "[" and "]" taken through the GSM 7-bit alphabet and
// back (accented letters lose their accents); "?" for a character the
// alphabet lacks.
std::string FoldGsmText(std::string_view text);

// `out` := the first `maxLength` characters of `text`, folded with `fold`;
// `changed` tells whether that differs from what was given (cut, or a
// character folded).
void LimitUserText(std::string_view text, std::size_t maxLength, bool& changed, std::string& out, bool fold);

}  // namespace qv
