// The built-in texts of the 07/08-D3-02 module in Czech, German and English:
// its frame (one main-window section per identification it serves), the
// hints of its row check boxes and its temperature scale, and its report's
// section.
#pragma once

#include <string>

namespace qv {

// A part's pieces of language text (UTF-8): "[Section]" lines, then
// key="text" lines.
struct TQV4XTexts {
    std::string Name;
    std::string Czech;
    std::string German;
    std::string English;
};

TQV4XTexts QV4XTexts();

}  // namespace qv
