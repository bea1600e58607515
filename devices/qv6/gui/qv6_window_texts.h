// The built-in texts of the QV6 windows in Czech, German and English: one
// section a window, named after it, as pieces of language text in UTF-8.
#pragma once

#include <string>

namespace qv {

// The shape of a part of the built-in languages (a name and a piece of
// language text per language).
struct TQV6WindowTextsPart {
    std::string Name;
    std::string Czech;
    std::string German;
    std::string English;
};

TQV6WindowTextsPart QV6WindowTexts();

}  // namespace qv
