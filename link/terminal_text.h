// The terminal's text without the window: what each line type looks like,
// how a piece of output is rendered into coloured runs with its line header
// and wrapped at the line width, how much of a full output is cut away, and
// which bytes the send lines send. The window (link/gui/terminal.h) only
// inserts, deletes and colours what this decides.
#pragma once

#include "core/color.h"
#include "platform/wall_clock.h"  // TDateTime

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// How the bytes of a line type are written.
enum class TTermMode : std::uint8_t {
    Text,  // bytes 32 to 127 as themselves, every other byte as "<#XX>"
    Hex,   // each byte as a blank and two hex digits
    Raw,   // every byte as it is; CR LF, CR and LF end the output line
};

struct TTermLineType {
    std::string_view Prefix;
    TTermMode Mode;
    TColor TextColor;
    TColor EscapeColor;  // of the "<#XX>" escapes of text mode
};

inline constexpr int kTermLineTypeCount = 15;
// The line type that stands for "no line open": output of this type never
// opens a line of its own.
inline constexpr int kTermNoLine = 14;

// The line type with that number (0 to 14); any other number is a
// programming error and gives type 14 after a developer alert.
const TTermLineType& TermLineType(int type);

// What the header of a new output line shows.
enum TTermShowOption : unsigned {
    votsoShowLineCounts = 1,
    votsoShowTimes = 2,
};
using TTermShowOptions = unsigned;

// A stretch of output in one colour. Texts are Windows-1250 bytes; '\n'
// stands for the end of an output line (the window's line break, CR LF in
// the log file).
struct TTermRun {
    std::string Text;
    TColor Color = 0;
    friend bool operator==(const TTermRun&, const TTermRun&) = default;
};

// Which timing field a piece of output updates.
enum class TTermTiming : std::uint8_t { None, Receive, Send };

// One piece of output, ready to be inserted at the end of the output.
struct TTermOutput {
    std::vector<TTermRun> Runs;
    int Length = 0;  // characters of all runs, a line end counted as one
    TTermTiming Timing = TTermTiming::None;
    std::uint32_t TimingMs = 0;  // ms since the previous output of types 0 to 5

    // Appends text in a colour, joined to the last run when it has that colour.
    void Add(std::string_view text, TColor color);
    std::string PlainText() const;  // all runs joined
};

// The state of the output's lines: the open line, the line counters and the
// time of the last traffic output.
class TTerminalText {
public:
    TTermShowOptions ShowOptions = 0;
    int MaxCharsPerLine = 500;

    // The output of `data` as line type `type`. `lastLineLength` is the
    // length of the output's last line (where a continued line goes on),
    // `now` the tick and `timeOfDay` the local time shown in the header. An
    // empty `data` gives nothing and changes nothing.
    TTermOutput AddData(std::string_view data, int type, int lastLineLength, std::uint32_t now,
                        TDateTime timeOfDay);
    // Ends the open line; true when one was open (the caller then adds a
    // line end to the output).
    bool EndLine();
    // The output was emptied: no line open, every counter 0.
    void Clear();

    int OpenLineType() const { return open_; }
    std::uint32_t LineCounter(int type) const;
    // The tick of the last output of types 0 to 5.
    void SetLastOutputTime(std::uint32_t tick) { lastOutput_ = tick; }

private:
    int open_ = kTermNoLine;
    std::array<std::uint32_t, kTermLineTypeCount> counters_{};
    std::uint32_t lastOutput_ = 0;
};

// How many lines at the start of an output of `lineCount` lines and `length`
// characters are deleted before `adding` more characters come, so that it
// keeps within `maxLines` and `maxChars`: none while it does; else all but
// the newest `maxLines` less a tenth (so trims are rare), and more while the
// lines left would still exceed `maxChars`. `lineStart(i)` gives the
// position at which line i begins.
int TermLinesToTrim(int lineCount, int length, int adding, int maxLines, int maxChars,
                    const std::function<int(int line)>& lineStart);

// The key that was typed to send the line, which decides its last byte.
enum class TTermLineEnd : std::uint8_t { Enter, CtrlZ, Esc };

// The bytes the send lines send: the decoded hex line (the text line is its
// mirror), followed by CR, Ctrl+Z or Esc for `end`, or by nothing when sent
// directly (`withEnd` false).
std::string TermBytesToSend(std::string_view hexLine, bool withEnd, TTermLineEnd end);

}  // namespace qv
