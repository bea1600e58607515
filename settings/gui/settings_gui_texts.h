// The sections of the list editor windows and the analogue input details
// window in the built-in languages, and messages of the settings model (a
// phone number not stored, a text stored without diacritics).
#pragma once

#include "core/language_data.h"

namespace qv {

TBuiltInTexts SettingsGuiTexts();

}  // namespace qv
