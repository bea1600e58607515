// The two single-byte code pages of QV Init. Texts inside the system are
// Windows-1250 bytes (device memory, language data); Windows-1252 is the code
// page of the western language records.
#pragma once

#include <string>
#include <string_view>

namespace qv {

enum class CodePage : unsigned { Cp1250 = 1250, Cp1252 = 1252 };

// The Unicode character of a byte. The few bytes that have no character in
// the code page give the C1 control character of the same value, so every
// byte survives a round trip.
char32_t ByteToUnicode(CodePage cp, unsigned char byte);

// False for the bytes that have no character in the code page.
bool IsDefinedByte(CodePage cp, unsigned char byte);

// The byte of a Unicode character, or -1 when the code page has none.
int UnicodeToByte(CodePage cp, char32_t ch);

// Simple case folding of the Latin letters the two code pages hold: one
// fixed mapping, independent of the process locale.
char32_t FoldLatinCase(char32_t c);

std::u32string DecodeCodePage(CodePage cp, std::string_view bytes);

// Characters the code page lacks become `replacement`.
std::string EncodeCodePage(CodePage cp, std::u32string_view text, char replacement = '?');

}  // namespace qv
