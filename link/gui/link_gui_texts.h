// The sections of the terminal window and the port settings dialog in the built-in languages.
#pragma once

#include "core/language_data.h"

namespace qv {

TBuiltInTexts LinkGuiTexts();

}  // namespace qv
