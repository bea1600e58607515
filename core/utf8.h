// Conversions between wide texts (UTF-16 code units) and UTF-8 byte strings.
// The decoder is lenient: it never fails, whatever bytes it is given, because
// it reads files that other programs and older versions have written.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qv {

// Encodes every code unit on its own (1 to 3 bytes); a surrogate pair becomes
// one 4-byte sequence, a lone surrogate is encoded as it stands.
std::string WideToUtf8(std::u16string_view text);

// Decodes leniently: a sequence is emitted when the next lead or ASCII byte
// starts or the text ends; a decoded 0 is dropped; a continuation byte without
// a lead adds its low 6 bits; characters above the BMP become a surrogate pair
// and longer garbage keeps its low 16 bits.
std::u16string Utf8ToWide(std::string_view bytes);

// The length (1 to 4) of the well-formed UTF-8 sequence at bytes[at], 0 when
// none starts there (a stray or missing continuation byte, an overlong form,
// a surrogate, a character beyond U+10FFFF); `code` gets its character.
std::size_t Utf8SequenceAt(std::string_view bytes, std::size_t at, char32_t& code);

// Whether the text is well-formed UTF-8 throughout.
bool IsWellFormedUtf8(std::string_view bytes);

}  // namespace qv
