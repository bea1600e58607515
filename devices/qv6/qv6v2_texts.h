// The built-in texts of the QV6 version 2 module: its hints and captions in
// section "EEPROM", in Czech, German and English.
#pragma once

#include "core/language_data.h"

namespace qv {

TBuiltInTexts Qv6v2Texts();

}  // namespace qv
