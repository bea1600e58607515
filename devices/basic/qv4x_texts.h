// The built-in texts of the 07/08-D3-02 module in Czech, German and English:
// its frame (one main-window section per identification it serves), the
// hints of its row check boxes and its temperature scale, and its report's
// section.
#pragma once

#include "core/language_data.h"

namespace qv {

TBuiltInTexts QV4XTexts();

}  // namespace qv
