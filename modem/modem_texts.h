// The modem component's built-in texts: the hints of its handlers and the
// lost-modem question, in the section of the GSM component, for the three
// built-in languages. The Czech texts are the defaults of the lookups.
#pragma once

#include <string>
#include <string_view>

#include "core/language_data.h"

namespace qv {

// The component's section in each built-in language.
TBuiltInTexts ModemBuiltInTexts();

// The default of Key (its Czech text) in Windows-1250; empty for a key the
// texts do not have.
std::string ModemTextDefault(std::string_view Key);

}  // namespace qv
