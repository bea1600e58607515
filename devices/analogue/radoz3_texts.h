// The built-in texts of the 19-D3-82 module in Czech, German and English:
// the frame's captions and hints (the main window's section with the
// device's suffix) and the captions of the 3.x user selections.
#pragma once

#include "core/language_data.h"

namespace qv {

TBuiltInTexts Radoz3Texts();

}  // namespace qv
