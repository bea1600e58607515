// The sections of the program's windows (main window, options, about, progress, message, monitoring and port search windows) in the built-in languages.
#pragma once

#include "core/language_data.h"

namespace qv {

TBuiltInTexts AppGuiTexts();

}  // namespace qv
