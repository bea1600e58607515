// The built-in texts of the QV6 version 1 module: its frame's section
// (the main window's with the device's identification as suffix). Its hints
// and report rows use the program's shared "EEPROM" and "TReport" texts.
#pragma once

#include "core/language_data.h"

namespace qv {

TBuiltInTexts QV6V1Texts();

}  // namespace qv
