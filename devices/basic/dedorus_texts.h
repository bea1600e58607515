// The built-in texts of the DEDORU terminals' module in Czech, German and
// English: the frame's captions and hints (the main window's section with
// each device's suffix), the event texts and their hints, the report's own
// keys and the items of the data-call mode.
#pragma once

#include <string>

namespace qv {

// A piece of language text a language, in UTF-8 ("[Section]" lines, then
// key="text" lines); the part's name says whose texts they are.
struct TDedorusTexts {
    std::string Name;
    std::string Czech;
    std::string German;
    std::string English;
};

TDedorusTexts DedorusTexts();

}  // namespace qv
