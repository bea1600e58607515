/*
 * Writes and reads back AT command string parameters, with quotes, backslashes and bytes outside
 * printable ASCII carried as a backslash and two hex digits. UnescapeAtString reads back the \hh
 * form that EscapeAtString writes.
 */
#include "modem/at_string.h"

#include <cstdint>

#include "core/hex_text.h"

namespace qv {

std::string EscapeAtString(std::string_view Text) {
    std::string out = "\"";
    for (const char c : Text) {
        const auto byte = static_cast<std::uint8_t>(c);
        // For example, the text a"b goes out as "a\22b", including the surrounding quotes.
        if (c == '"' || c == '\\' || byte < 0x20 || byte > 0x7E) {
            out += '\\';
            out += BinToHex(&byte, 1);
        } else {
            out += c;
        }
    }
    return out + '"';
}

std::string UnescapeAtString(std::string_view Text) {
    std::string out;
    for (std::size_t i = 0; i < Text.size(); ++i) {
        // A backslash is decoded only when two more characters follow and both are hex digits. For
        // example, "\4G" stays as three characters, while "\41" becomes 'A'.
        const int high = i + 2 < Text.size() && Text[i] == '\\' ? HexDigitValue(Text[i + 1], -1) : -1;
        const int low = high >= 0 ? HexDigitValue(Text[i + 2], -1) : -1;
        if (low < 0) {
            out += Text[i];
            continue;
        }
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

}  // namespace qv
