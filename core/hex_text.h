// Hexadecimal digits and byte strings, the quoted form in which language texts
// keep their values, and trimming. Texts and byte strings are std::string
// (Windows-1250 bytes).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qv {

// 0-9 for '0'-'9', 10-15 for 'A'-'F' and 'a'-'f', `Default` for anything else.
int HexDigitValue(char c, int Default);

// '0'-'9' and 'A'-'F' for 0-15, '?' for any other value.
char HexDigitChar(int value);

// Two upper-case digits per byte, high nibble first.
std::string BinToHex(const void* bytes, std::size_t count);
inline std::string BinToHex(std::string_view bytes) { return BinToHex(bytes.data(), bytes.size()); }

// Each byte as two upper-case digits followed by a blank: "41 42 " for "AB".
std::string BinToHexSpaced(std::string_view bytes);

// One byte per pair of digits (an odd last character is ignored). A pair that
// is not two hexadecimal digits gives the byte 0 and sets `error`; the pairs
// after it are still converted.
std::string HexToBinEx(std::string_view text, bool& error);
std::string HexToBin(std::string_view text);

// The bytes of the terminal's hexadecimal input: digit pairs become bytes, a
// lone digit its own value, other printable characters themselves; blanks and
// control characters are dropped. "41 42 x" gives 41 42 78.
std::string HexTextToBin(std::string_view text);

// The quoted form: printable runs inside double quotes (a quote doubled),
// CR and LF as "#13" and "#10" between them. Other control characters become
// "#" and their code with `escapeControls`, and are dropped without it.
std::string QuoteStringEx(std::string_view text, bool escapeControls);
std::string QuoteString(std::string_view text);

// Reads the quoted form back. Text before the first quote is taken literally;
// whatever follows the quoted pieces and codes (a comment) is ignored.
std::string UnquoteString(std::string_view quoted);

// The text without the characters 0-32 at both ends.
std::string TrimControls(std::string_view text);

}  // namespace qv
