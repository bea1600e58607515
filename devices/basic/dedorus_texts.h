// The built-in texts of the DEDORU terminals' module in Czech, German and
// English: the frame's captions and hints (the main window's section with
// each device's suffix), the event texts and their hints, the report's own
// keys and the items of the data-call mode.
#pragma once

#include "core/language_data.h"

namespace qv {

TBuiltInTexts DedorusTexts();

}  // namespace qv
