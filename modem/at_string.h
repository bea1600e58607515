// String parameters of AT commands with the escapes of V.250 5.4.2.2: a text
// goes out in double quotes with a quote as \22, a backslash as \5C and every
// byte outside 20h-7Eh as \hh, so that nothing a user or a phone wrote can
// end the string or the command line; answers are read back the same way.
#pragma once

#include <string>
#include <string_view>

namespace qv {

// Text in double quotes, escaped.
std::string EscapeAtString(std::string_view Text);
// The escapes of a string read back ("\hh" with two hexadecimal digits); any
// other backslash stays.
std::string UnescapeAtString(std::string_view Text);

}  // namespace qv
