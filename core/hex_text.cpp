/*
 * Converts between bytes and hexadecimal text and between texts and their quoted form.
 * HexDigitValue and HexDigitChar are the single-digit primitives the other converters build on.
 * UnquoteString reads back the form QuoteStringEx writes and stops at the first character that
 * cannot continue it, so trailing text is ignored.
 */
#include "core/hex_text.h"

namespace qv {

int HexDigitValue(char c, int Default) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return Default;
}

char HexDigitChar(int value) {
    if (value < 0 || value > 15) return '?';
    // Indexing the literal digit string maps 0-15 directly; the range check keeps the index inside
    // it.
    return "0123456789ABCDEF"[value];
}

std::string BinToHex(const void* bytes, std::size_t count) {
    const auto* p = static_cast<const unsigned char*>(bytes);
    std::string out;
    out.reserve(2 * count);
    for (std::size_t i = 0; i < count; ++i) {
        // High nibble first: the byte 0xA5 gives "A5".
        out += HexDigitChar(p[i] >> 4);
        out += HexDigitChar(p[i] & 0x0F);
    }
    return out;
}

std::string BinToHexSpaced(std::string_view bytes) {
    std::string out;
    out.reserve(3 * bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        out += HexDigitChar(b >> 4);
        out += HexDigitChar(b & 0x0F);
        out += ' ';
    }
    return out;
}

std::string HexToBinEx(std::string_view text, bool& error) {
    // error is reset first, so it reports only this call's pairs.
    error = false;
    std::string out;
    out.reserve(text.size() / 2);
    // i + 1 < size stops before a lone last character: "414" gives one byte.
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        const int hi = HexDigitValue(text[i], -1);
        const int lo = HexDigitValue(text[i + 1], -1);
        if (hi < 0 || lo < 0) {
            error = true;
            out += '\0';
        } else {
            out += static_cast<char>(hi * 16 + lo);
        }
    }
    return out;
}

std::string HexToBin(std::string_view text) {
    bool error = false;
    return HexToBinEx(text, error);
}

std::string HexTextToBin(std::string_view text) {
    std::string out;
    // pending holds a first digit awaiting its partner, -1 when there is none.
    int pending = -1;
    for (const char c : text) {
        const int digit = HexDigitValue(c, -1);
        if (digit >= 0) {
            if (pending >= 0) {
                out += static_cast<char>(pending * 16 + digit);
                pending = -1;
            } else {
                pending = digit;
            }
            continue;
        }
        // A non-digit ends a digit run, so a lone digit is emitted as its own value: "4 2" gives
        // the bytes 4 and 2, while "412" gives 0x41 then 2.
        if (pending >= 0) {
            out += static_cast<char>(pending);
            pending = -1;
        }
        // Letters a-f and A-F count as digits above, so only other printable characters pass
        // through literally.
        if (static_cast<unsigned char>(c) > ' ') out += c;
    }
    if (pending >= 0) out += static_cast<char>(pending);
    return out;
}

std::string QuoteStringEx(std::string_view text, bool escapeControls) {
    std::string out;
    bool open = false;
    // writeCode closes an open quoted run first, since codes stand between runs.
    const auto writeCode = [&](unsigned char code) {
        if (open) {
            out += '"';
            open = false;
        }
        out += '#';
        out += std::to_string(code);
    };
    // Example: "ab", CR, LF, "cd" gives "ab"#13#10"cd"; empty text gives an empty result with no
    // quotes.
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 32) {
            if (!open) {
                out += '"';
                open = true;
            }
            if (c == '"') out += '"';
            out += c;
        } else if (b == 13 || b == 10 || escapeControls) {
            writeCode(b);
        }
        // Any other control character is dropped.
    }
    if (open) out += '"';
    return out;
}

std::string QuoteString(std::string_view text) { return QuoteStringEx(text, false); }

std::string UnquoteString(std::string_view quoted) {
    // Start is before anything, InPiece inside quotes, AfterQuote just after a quote (either a
    // doubled quote or the end of a piece), Hash after '#', Digit1 and Digit2 after one and two
    // code digits, Stop once the form ends.
    enum class State { Start, InPiece, AfterQuote, Hash, Digit1, Digit2, Stop };
    State state = State::Start;
    int code = 0;
    std::string out;
    // Codes keep only their low byte: "#300" gives the byte 44.
    const auto putCode = [&] { out += static_cast<char>(code & 0xFF); };
    // After a code of one or two digits: another code, a quoted piece, or the end.
    const auto afterCode = [&](char c) {
        putCode();
        if (c == '#') {
            code = 0;
            return State::Hash;
        }
        return c == '"' ? State::InPiece : State::Stop;
    };
    for (const char c : quoted) {
        const int digit = HexDigitValue(c, -1);
        switch (state) {
            case State::Start:
                if (c == '"') {
                    state = State::InPiece;
                } else if (c == '#') {
                    code = 0;
                    state = State::Hash;
                } else {
                    out += c;
                    state = State::InPiece;
                }
                break;
            case State::InPiece:
                if (c == '"')
                    state = State::AfterQuote;
                else
                    out += c;
                break;
            case State::AfterQuote:
                if (c == '"') {
                    out += '"';
                    state = State::InPiece;
                } else if (c == '#') {
                    code = 0;
                    state = State::Hash;
                } else {
                    state = State::Stop;
                }
                break;
            case State::Hash:
                if (digit >= 0) {
                    code = digit;
                    state = State::Digit1;
                } else {
                    state = State::Stop;
                }
                break;
            case State::Digit1:
                if (digit >= 0) {
                    code = code * 10 + digit;
                    state = State::Digit2;
                } else {
                    state = afterCode(c);
                }
                break;
            case State::Digit2:
                if (digit >= 0) {
                    code = code * 10 + digit;
                    // A third digit ends the code at once, so a code has at most three digits.
                    putCode();
                    state = State::Start;
                } else {
                    state = afterCode(c);
                }
                break;
            // Stop is entered on the character that ends the form and returns at the next one; the
            // rest is ignored.
            case State::Stop:
                return out;
        }
    }
    // A code at the very end of the input is still emitted.
    if (state == State::Digit1 || state == State::Digit2) putCode();
    return out;
}

std::string TrimControls(std::string_view text) {
    // Bytes 0-32 count as control here, so blanks trim too, while bytes 128 and above stay.
    const auto isControl = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isControl(text[begin])) ++begin;
    while (end > begin && isControl(text[end - 1])) --end;
    return std::string(text.substr(begin, end - begin));
}

}  // namespace qv
