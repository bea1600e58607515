// The question whether to save a changed configuration, asked at closing
// and before a load. The main window asks it; an unattended run knows it by
// its text and answers No.
#pragma once

#include <string>

#include "core/text_source.h"

namespace qv {

// The question in the language of `texts` (Windows-1250): to save into
// `file`, the configuration's own file as the user reads its path, or, with
// `file` empty, into a file still to be chosen. The path stands in the
// sentence where the language puts it, with the question mark right after
// the sentence's last word.
std::string SaveQuestionText(const ITextSource& texts, const std::string& file);

// Whether `text` is that question, with or without a file.
bool IsSaveQuestion(const std::string& text, const ITextSource& texts);

}  // namespace qv
