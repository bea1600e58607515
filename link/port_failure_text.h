// The last failure of a port in the user's language.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/text_source.h"
#include "link/comm_port.h"

namespace qv {

// The language's text of a key of section "Texts", or the built-in one.
using TTextsLookup = std::function<std::string(std::string_view key, std::string_view builtIn)>;

// Why `port` last failed, in the language of `texts` (Windows-1250): the
// failures a user can mend (a name that is no port, no permission, a port
// in use, not there, not serial, lost) in their words with the port's path,
// an open the system refused otherwise with the errno value's name; the
// others (the line settings) in the port's words. Empty when the port has
// not failed.
std::string PortFailureText(const TVRQComm32& port, const TTextsLookup& texts);
std::string PortFailureText(const TVRQComm32& port, const ITextSource& texts);

}  // namespace qv
