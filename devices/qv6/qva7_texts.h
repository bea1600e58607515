// The built-in texts the QVA7 module adds to those of the QV6 version 2
// module: its hints in section "EEPROM", in Czech, German and English.
#pragma once

#include "core/language_data.h"

namespace qv {

TBuiltInTexts Qva7Texts();

}  // namespace qv
