/*
 * Escapes byte strings for XML character data and decodes them again. XmlEscape sizes its output
 * in a first pass and writes it in a second. Decoding is a pull loop: XmlUnescapeNext returns one
 * byte per call and advances pos through the input. It keeps the remaining UTF-8 bytes of a
 * numeric reference in state, so the next calls hand them out before reading more input.
 * XmlUnescape drives that loop until it returns 0, and the wide-string helpers wrap both
 * directions in a UTF-8 conversion.
 */
#include "core/xml_escape.h"

#include "core/diagnostics.h"
#include "core/utf8.h"

namespace qv {

namespace {

// Values are clamped here while digits are read, so a long digit run cannot overflow; anything at
// or above it decodes as '?'.
constexpr uint32_t kTooLarge = 0x110000;  // numeric references saturate here

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

bool IsDigit(char c, bool hex) {
    if (c >= '0' && c <= '9') return true;
    return hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'));
}

// Only called on characters IsDigit accepted; letters a to f in either case map to 10 to 15.
uint32_t DigitValue(char c) {
    if (c >= '0' && c <= '9') return static_cast<uint32_t>(c - '0');
    return static_cast<uint32_t>(Lower(c) - 'a' + 10);
}

// State of a multi-byte character being handed out: bits 24-25 count the
// continuation bytes still due, bits 0-20 hold the code point.
char NextContinuation(uint32_t& state) {
    const uint32_t due = state >> 24;
    const uint32_t cp = state & 0x1FFFFF;
    // Example for U+00E9: NumericCharacter returns 0xC3 and leaves one byte due with the code
    // point; this call yields 0x80 | 0x29 = 0xA9 and clears the state.
    const char out = static_cast<char>(0x80 | ((cp >> (6 * (due - 1))) & 0x3F));
    // A state of 0 means nothing is pending, which is what XmlUnescapeNext tests first.
    state = due > 1 ? ((due - 1) << 24) | cp : 0;
    return out;
}

// The character of a completed numeric reference.
char NumericCharacter(uint32_t value, uint32_t& state) {
    if (value < 0x80) return static_cast<char>(value);
    // Surrogate code points have no UTF-8 form and also give '?'.
    if (value >= kTooLarge || (value >= 0xD800 && value <= 0xDFFF)) return '?';
    if (value < 0x800) {
        state = (1u << 24) | value;
        return static_cast<char>(0xC0 | (value >> 6));
    }
    if (value < 0x10000) {
        state = (2u << 24) | value;
        return static_cast<char>(0xE0 | (value >> 12));
    }
    state = (3u << 24) | value;
    return static_cast<char>(0xF0 | (value >> 18));
}

char EndedInsideReference(std::string_view bytes, size_t& pos) {
    // pos jumps to the end so the following call returns 0 and the text ends after this '?'.
    pos = bytes.size();
    DebugAlert("unfinished XML reference");
    return '?';
}

}  // namespace

std::string XmlEscape(std::string_view bytes) {
    size_t size = 0;
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        // The first pass counts the exact output size: a control byte takes six bytes, as in
        // "&#013;".
        if (b < 32) size += 6;
        else if (b == '&') size += 5;
        else if (b == '<' || b == '>') size += 4;
        else if (b == '"') size += 6;
        else size += 1;
    }
    std::string out;
    out.reserve(size);
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 32) {
            // b is below 32, so b/10 is at most 3 and the three digits are 0, tens and ones.
            out += "&#0";
            out.push_back(static_cast<char>('0' + b / 10));
            out.push_back(static_cast<char>('0' + b % 10));
            out.push_back(';');
        } else if (b == '&') {
            out += "&amp;";
        } else if (b == '<') {
            out += "&lt;";
        } else if (b == '>') {
            out += "&gt;";
        } else if (b == '"') {
            out += "&quot;";
        } else {
            out.push_back(ch);
        }
    }
    return out;
}

char XmlUnescapeNext(std::string_view bytes, size_t& pos, uint32_t& state) {
    // Pending continuation bytes come first, before pos moves on.
    if (state != 0) return NextContinuation(state);
    if (pos >= bytes.size()) return 0;
    const char c = bytes[pos++];
    if (c != '&') return c;
    if (pos >= bytes.size()) return EndedInsideReference(bytes, pos);

    const char first = bytes[pos];
    if (first == '#') {
        ++pos;
        bool hex = false;
        if (pos < bytes.size() && (bytes[pos] == 'x' || bytes[pos] == 'X')) {
            hex = true;
            ++pos;
        }
        uint32_t value = 0;
        while (pos < bytes.size() && IsDigit(bytes[pos], hex)) {
            value = value * (hex ? 16 : 10) + DigitValue(bytes[pos]);
            if (value > kTooLarge) value = kTooLarge;
            ++pos;
        }
        if (pos >= bytes.size()) return EndedInsideReference(bytes, pos);
        if (bytes[pos] == ';') ++pos;  // any other byte is read again as text
        return NumericCharacter(value, state);
    }

    const char* word = nullptr;
    char result = 0;
    // Only the first letter chooses the expected name; the rest is compared without regard to case
    // below.
    switch (Lower(first)) {
    case 'a': word = "amp;"; result = '&'; break;
    case 'l': word = "lt;"; result = '<'; break;
    case 'g': word = "gt;"; result = '>'; break;
    case 'q': word = "quot;"; result = '"'; break;
    default: return '&';  // the byte after '&' is read again as text
    }
    for (const char* w = word; *w; ++w, ++pos) {
        if (pos >= bytes.size()) return EndedInsideReference(bytes, pos);
        // Example: "&lx;" expects "lt;", fails at 'x', skips to after its ';' and gives '?'.
        if (Lower(bytes[pos]) != *w) {
            // An unknown name: swallow it up to and including its ';'.
            const size_t semi = bytes.find(';', pos);
            if (semi == std::string_view::npos) return EndedInsideReference(bytes, pos);
            pos = semi + 1;
            return '?';
        }
    }
    return result;
}

std::string XmlUnescape(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());  // decoding never lengthens the text
    size_t pos = 0;
    uint32_t state = 0;
    while (const char c = XmlUnescapeNext(bytes, pos, state)) out.push_back(c);
    return out;
}

std::string WideToEscapedUtf8(std::u16string_view text) { return XmlEscape(WideToUtf8(text)); }

std::u16string EscapedUtf8ToWide(std::string_view bytes) { return Utf8ToWide(XmlUnescape(bytes)); }

}  // namespace qv
