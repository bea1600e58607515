// The built-in texts of the QV6 windows in Czech, German and English: one
// section a window, named after it, as pieces of language text in UTF-8.
#pragma once

#include "core/language_data.h"

namespace qv {

class TModuleFactories;

TBuiltInTexts QV6WindowTexts();
// The action list window, the choosers and the action editors.
TBuiltInTexts QV6ActionWindowTexts();
// The multi-level analogue input window.
TBuiltInTexts QV6AnaIn7WindowTexts();

// Adds the windows' texts to the built-in languages of a program that has
// the windows.
void RegisterQv6Windows(TModuleFactories& factories);

}  // namespace qv
