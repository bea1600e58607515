// How the modem engine cuts its traffic into lines and its command lists
// into commands. Pure functions over the buffered bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

// Longer than this without an end, a line is delivered as it is.
inline constexpr std::size_t kLongestLine = 400;

// The next received line at the front of Buffer: its length, 0 for none yet.
// A line ends with CR LF, with the third of three '+' outside double quotes
// (the escape; inside a quoted string they are text), or with a NUL or a
// byte with its top bit set (which stays in the line). A lone CR alone in the
// buffer is a piece of its own; a CR not followed by LF does not end a line.
// Bad is set for a NUL or top-bit byte at the very front, which goes alone.
std::size_t CutReceivedLine(std::string_view Buffer, bool& Bad);

// The next sent line: up to a CR or a top-bit byte, or the third of three
// '+' outside double quotes; 0 for none yet.
std::size_t CutSentLine(std::string_view Buffer);

// Removes the blanks and semicolons that separate commands from the front.
void CutCommandSeparators(std::string& Commands);

// Removes the first command of a command list (without "AT"): up to a blank
// or semicolon, quoted strings and parenthesised groups kept whole. The
// separator after it stays.
void CutFirstCommand(std::string& Commands);

// Whether Line is the information text of the first command of Commands: an
// extended command ("+CPMS?", "*EOBEX") answers with its name and a colon
// ("+CPMS: ..."), compared without regard to case. Basic commands ("D", "E0")
// and extended ones answering without their name ("+GMI") never match.
bool IsOwnAnswer(std::string_view Commands, std::string_view Line);

}  // namespace qv
