// Escaping of XML character data. Escaped text is a byte string in which '&',
// '<', '>', the double quote and the bytes 0 to 31 are written as references;
// every byte string without the byte 0 comes back unchanged from
// XmlUnescape(XmlEscape(bytes)). None of these functions fails: malformed
// references are decoded by fixed rules.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

// '&' -> "&amp;", '<' -> "&lt;", '>' -> "&gt;", '"' -> "&quot;", bytes 0 to 31
// -> "&#" + three decimal digits + ";" (a carriage return is "&#013;").
std::string XmlEscape(std::string_view bytes);

// The next decoded byte after `pos`, 0 at the end of the text (or at a decoded
// character 0, which ends the text). `pos` counts the bytes consumed; `state`
// carries an unfinished character between calls and is 0 at the start.
//  - "&amp;", "&lt;", "&gt;", "&quot;" in any letter case give their character;
//    a named reference that breaks off swallows up to the next ';' and gives '?'.
//  - "&#65;" and "&#x41;" give 'A'; a numeric reference cut short by another
//    byte gives the value read so far; values from 128 up give their UTF-8
//    sequence, values beyond Unicode '?'.
//  - '&' before any other byte stays as it is ("AT&T", "&nbsp;").
//  - A text that ends inside a reference gives one '?'.
char XmlUnescapeNext(std::string_view bytes, size_t& pos, uint32_t& state);

std::string XmlUnescape(std::string_view bytes);

// XmlEscape(WideToUtf8(text)).
std::string WideToEscapedUtf8(std::u16string_view text);

// Utf8ToWide(XmlUnescape(bytes)).
std::u16string EscapedUtf8ToWide(std::string_view bytes);

}  // namespace qv
