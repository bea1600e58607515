// The built-in texts of the 30-D3-82 module in Czech, German and English:
// the frame's captions and hints (the main window's section with the
// device's suffix) and the hints of the analogue rows' check boxes.
#pragma once

#include "core/language_data.h"

namespace qv {

TBuiltInTexts DedoruTexts();

}  // namespace qv
