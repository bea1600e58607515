/*
 * Finds where received and sent data can be cut into lines, and where a command list can be cut
 * into commands. The line functions return the number of bytes to take from the front, with 0
 * meaning "wait for more". IsOwnAnswer tells whether an answer line starts with the name of the
 * extended command at the head of the list.
 */
#include "modem/line_cut.h"

#include "core/ascii.h"

namespace qv {

namespace {

// NUL and every byte with its high bit set count as bad in a received line.
bool IsBadLineByte(unsigned char c) { return c == 0 || c >= 0x80; }

bool IsNameEnd(char c) { return c == '=' || c == '?' || c == ';' || c == ' ' || c == '"'; }

// The bounds check comes first, so a "+" near the end of the buffer is never read past it.
bool ThreePlusAt(std::string_view b, std::size_t i) {
    return i + 2 < b.size() && b[i] == '+' && b[i + 1] == '+' && b[i + 2] == '+';
}

}  // namespace

// A lone "\r" is taken alone. A bad byte ends the cut just after it, and Bad is set only when it
// is the first byte. For example, "OK\0" gives 3 with Bad false, while "\0OK" gives 1 with Bad
// true. A CRLF ends a line even inside quotes. With no end found the result is 0, unless the
// buffer is longer than kLongestLine, when the whole buffer is taken.
std::size_t CutReceivedLine(std::string_view Buffer, bool& Bad) {
    Bad = false;
    const std::size_t n = Buffer.size();
    if (n == 1 && Buffer[0] == '\r') return 1;
    // "+++" in a quoted string (a phonebook text, a number) is text.
    bool quoted = false;
    for (std::size_t i = 0; i < n; ++i) {
        if (IsBadLineByte(static_cast<unsigned char>(Buffer[i]))) {
            Bad = i == 0;
            return i + 1;
        }
        if (i + 1 < n && Buffer[i] == '\r' && Buffer[i + 1] == '\n') return i + 2;
        if (Buffer[i] == '"') quoted = !quoted;
        if (!quoted && ThreePlusAt(Buffer, i)) return i + 3;
    }
    return n > kLongestLine ? n : 0;
}

// Sent data ends at a "\r" alone, or just after any high byte, with nothing reported as bad.
std::size_t CutSentLine(std::string_view Buffer) {
    const std::size_t n = Buffer.size();
    if (n == 1 && Buffer[0] == '\r') return 1;
    bool quoted = false;
    for (std::size_t i = 0; i < n; ++i) {
        if (Buffer[i] == '\r' || static_cast<unsigned char>(Buffer[i]) >= 0x80) return i + 1;
        if (Buffer[i] == '"') quoted = !quoted;
        if (!quoted && ThreePlusAt(Buffer, i)) return i + 3;
    }
    return n > kLongestLine ? n : 0;
}

void CutCommandSeparators(std::string& Commands) {
    // Removes leading blanks and ";"; a list made only of them becomes empty.
    const auto from = Commands.find_first_not_of(" ;");
    Commands.erase(0, from == std::string::npos ? Commands.size() : from);
}

// Blanks and ";" inside quotes or parentheses do not end the command. For example, +CPBW=1,"A
// B";+CMGL is cut through "A B" and leaves ;+CMGL. An unclosed quote or group takes everything.
void CutFirstCommand(std::string& Commands) {
    std::size_t i = 0;
    bool quoted = false;
    bool grouped = false;
    for (; i < Commands.size(); ++i) {
        const char c = Commands[i];
        if (quoted) {
            quoted = c != '"';
        } else if (grouped) {
            grouped = c != ')';
        } else if (c == '"') {
            quoted = true;
        } else if (c == '(') {
            grouped = true;
        } else if (c == ' ' || c == ';') {
            break;
        }
    }
    // Always at least one character, so that a caller's loop ends.
    Commands.erase(0, i == 0 && !Commands.empty() ? 1 : i);
}

// The name runs up to the first "=", "?", ";", blank or quote. The line must repeat the name in
// any case and follow it directly with ":". For example, "+CSQ;" and "+csq: 20,99" give true,
// while a letter-led name such as "D5" gives false.
bool IsOwnAnswer(std::string_view Commands, std::string_view Line) {
    std::size_t n = 0;
    while (n < Commands.size() && !IsNameEnd(Commands[n])) ++n;
    // An extended name: a prefix character that no basic command begins with
    // ("+" in V.250, others for vendors' commands), then at least one more.
    const char prefix = Commands.empty() ? '\0' : Commands[0];
    const bool letter = AsciiUpper(prefix) >= 'A' && AsciiUpper(prefix) <= 'Z';
    const bool extended = n >= 2 && !letter && !IsDigit(prefix) && prefix != '&';
    if (!extended || Line.size() <= n || Line[n] != ':') return false;
    for (std::size_t i = 0; i < n; ++i)
        if (AsciiUpper(Line[i]) != AsciiUpper(Commands[i])) return false;
    return true;
}

}  // namespace qv
