/*
 * Converts between UTF-16 code units and UTF-8 bytes, and checks UTF-8 for well-formedness. The
 * encoder works one unit at a time and joins only a high surrogate directly followed by a low one.
 * The decoder builds up bits in `pending`, which Emit flushes when a lead byte or ASCII byte
 * arrives or the input ends. Utf8SequenceAt is the strict reader, and IsWellFormedUtf8 walks the
 * text with it.
 */
#include "core/utf8.h"

#include <cstdint>

namespace qv {

namespace {

bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Splits a value in 0x10000..0x10FFFF into a pair: 0x1F600 minus 0x10000 is 0xF600, giving 0xD83D
// and 0xDE00. Any other value keeps its low 16 bits.
void Emit(std::u16string& out, uint32_t value) {
    if (value >= 0x10000 && value <= 0x10FFFF) {
        value -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (value >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (value & 0x3FF)));
    } else {
        out.push_back(static_cast<char16_t>(value & 0xFFFF));
    }
}

}  // namespace

std::string WideToUtf8(std::u16string_view text) {
    std::string out;
    // Three bytes per unit is the worst case, because a surrogate pair takes four bytes for two
    // units.
    out.reserve(text.size() * 3);
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t u = text[i];
        if (u < 0x80) {
            out.push_back(static_cast<char>(u));
        } else if (u < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (u >> 6)));
            out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
        } else if (IsHighSurrogate(u) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            const uint32_t c = 0x10000 + ((uint32_t{u} - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
            ++i;
        } else {
            out.push_back(static_cast<char>(0xE0 | (u >> 12)));
            out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
        }
    }
    return out;
}

std::u16string Utf8ToWide(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());  // never more units than bytes
    uint32_t pending = 0;
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x80) {
            // A pending value of 0 is never emitted, so a sequence that decodes to 0 is dropped.
            if (pending != 0) Emit(out, pending);
            pending = 0;
            out.push_back(b);
        } else if (b >= 0xC0) {
            if (pending != 0) Emit(out, pending);
            if (b < 0xE0) pending = b & 0x1F;
            else if (b < 0xF0) pending = b & 0x0F;
            else if (b < 0xF8) pending = b & 0x07;
            else if (b < 0xFC) pending = b & 0x03;
            else if (b < 0xFE) pending = b & 0x01;
            else pending = 0;
        } else {
            // After an ASCII byte `pending` is 0, so a stray continuation byte contributes only
            // its low 6 bits.
            pending = (pending << 6) | (b & 0x3F);
        }
    }
    if (pending != 0) Emit(out, pending);
    return out;
}

std::size_t Utf8SequenceAt(std::string_view bytes, std::size_t at, char32_t& code) {
    // `at` must be below bytes.size(), because the lead byte is read without a check.
    const auto b = static_cast<unsigned char>(bytes[at]);
    // 0xC0 and 0xC1 can only start overlong forms, and leads above 0xF4 would exceed U+10FFFF.
    const std::size_t n = b < 0x80 ? 1 : (b >= 0xC2 && b <= 0xDF) ? 2 : (b >= 0xE0 && b <= 0xEF) ? 3
                                     : (b >= 0xF0 && b <= 0xF4)   ? 4
                                                                  : 0;
    if (n == 0 || at + n > bytes.size()) return 0;
    char32_t c = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
    for (std::size_t k = 1; k < n; ++k) {
        const auto t = static_cast<unsigned char>(bytes[at + k]);
        if ((t & 0xC0) != 0x80) return 0;
        c = (c << 6) | (t & 0x3F);
    }
    // The smallest code that needs each length, so E0 80 80 decodes to 0, which is below 0x800,
    // and is rejected as overlong.
    constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kLeast[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    code = c;
    return n;
}

bool IsWellFormedUtf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        char32_t c = 0;
        const std::size_t n = Utf8SequenceAt(bytes, i, c);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

}  // namespace qv
