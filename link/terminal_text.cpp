/*
 * Turns chunks of link traffic and messages into coloured output runs. Each of the 15 line types
 * in a fixed table gives a prefix, a writing mode and two colours. AddData either continues the
 * open line of the same type or starts a new line, with an optional counter and time header.
 * TTerminalText keeps the open line's type, one counter per type and the tick of the last traffic
 * output between calls; EndLine and Clear reset the open line. TermLinesToTrim and TermBytesToSend
 * are standalone helpers for trimming the output and for building the bytes of a send line.
 */
#include "link/terminal_text.h"

#include "core/diagnostics.h"
#include "core/hex_text.h"
#include "core/value_text.h"

#include <algorithm>
#include <cstdio>

namespace qv {

namespace {

constexpr TColor kBlack = RGBColor(0, 0, 0);
constexpr TColor kBlue = RGBColor(0, 0, 255);
constexpr TColor kRed = RGBColor(255, 0, 0);
constexpr TColor kPurple = RGBColor(128, 0, 128);
constexpr TColor kGreen = RGBColor(0, 128, 0);
constexpr TColor kNavy = RGBColor(0, 0, 128);
constexpr TColor kDarkBrown = RGBColor(80, 40, 32);
constexpr TColor kBrown = RGBColor(128, 80, 32);

// Indexed by line type, so the order matters. AddData treats types 0 to 5 as traffic, with even
// types as received and odd ones as sent, and entry 14 is kTermNoLine.
constexpr TTermLineType kLineTypes[kTermLineTypeCount] = {
    {"+ ", TTermMode::Text, kBlack, kBlue},            // 0 received bytes
    {" - ", TTermMode::Text, kBlack, kBlue},           // 1 sent bytes
    {"+ #", TTermMode::Hex, kBlue, kBlack},            // 2 received bytes as hex
    {" - #", TTermMode::Hex, kBlue, kBlack},           // 3 sent bytes as hex
    {"+ ", TTermMode::Text, kBlue, kBlack},            // 4 received, highlighted
    {" - ", TTermMode::Text, kBlue, kBlack},           // 5 text the user sent
    {"E ", TTermMode::Raw, kPurple, kPurple},          // 6 debug texts
    {"E ", TTermMode::Raw, kRed, kRed},                // 7
    {"E ", TTermMode::Raw, kGreen, kGreen},            // 8 status lines
    {"E ", TTermMode::Raw, kNavy, kNavy},              // 9
    {"+ ", TTermMode::Text, kDarkBrown, kBrown},       // 10
    {" - ", TTermMode::Text, kDarkBrown, kBrown},      // 11
    {"+ #", TTermMode::Hex, kDarkBrown, kBlack},       // 12
    {" - #", TTermMode::Hex, kDarkBrown, kBlack},      // 13
    {"? ", TTermMode::Text, kRed, kRed},               // 14
};

}  // namespace

// An out-of-range type falls back to kTermNoLine's entry, so the caller still gets a valid
// reference.
const TTermLineType& TermLineType(int type) {
    if (type < 0 || type >= kTermLineTypeCount) {
        DebugAlert("TermLineType(): no such line type");
        type = kTermNoLine;
    }
    return kLineTypes[type];
}

void TTermOutput::Add(std::string_view text, TColor color) {
    if (text.empty()) return;
    // A new run starts only when the colour changes, so pieces of the same colour merge. For
    // example, "ab" then "c" in black give one run "abc".
    if (Runs.empty() || Runs.back().Color != color) Runs.push_back({{}, color});
    Runs.back().Text += text;
    // Length counts bytes, so each '\n' counts as one character.
    Length += static_cast<int>(text.size());
}

std::string TTermOutput::PlainText() const {
    std::string text;
    for (const auto& run : Runs) text += run.Text;
    return text;
}

std::uint32_t TTerminalText::LineCounter(int type) const {
    // Unlike TermLineType, an out-of-range type reads as 0 without an alert.
    return type >= 0 && type < kTermLineTypeCount ? counters_[static_cast<std::size_t>(type)] : 0;
}

TTermOutput TTerminalText::AddData(std::string_view data, int type, int lastLineLength,
                                   std::uint32_t now, TDateTime timeOfDay) {
    TTermOutput out;
    if (data.empty()) return out;
    if (type < 0 || type >= kTermLineTypeCount) {
        DebugAlert("TTerminalText::AddData(): no such line type");
        type = kTermNoLine;
    }
    const TTermLineType& lt = kLineTypes[type];
    const auto add = [&out](std::string_view text, TColor color) { out.Add(text, color); };
    const auto addChar = [&out](char c, TColor color) { out.Add(std::string_view(&c, 1), color); };

    int column = 0;
    // Same type as the open line: no header is written, and the column continues from the caller's
    // last line length, with a negative length read as 0.
    if (type == open_) {
        column = std::max(lastLineLength, 0);
    } else {
        auto& counter = counters_[static_cast<std::size_t>(type)];
        // Counters wrap after 999999. The first line of a type shows 1, because the counter is
        // raised before use.
        counter = (counter + 1) % 1000000;
        std::string header;
        const bool counts = ShowOptions & votsoShowLineCounts;
        const bool times = ShowOptions & votsoShowTimes;
        if (counts) {
            char digits[16];
            // %4u pads to at least four columns. For example, counter 7 gives "   7: ", or "   7 @
            // " followed by the time and ": " when times are shown.
            std::snprintf(digits, sizeof digits, "%4u", static_cast<unsigned>(counter));
            header = digits;
            header += times ? " @ " + TimeToHmsStr(3, false, timeOfDay) + ": " : ": ";
        } else if (times) {
            header = TimeToHmsStr(3, false, timeOfDay) + ": ";
        }
        // A different type first closes the open line. With no line open nothing is emitted, so
        // the very first output has no leading line end.
        if (open_ != kTermNoLine) addChar('\n', lt.TextColor);
        header += lt.Prefix;
        add(header, lt.TextColor);
        // The column includes the header, so wrapping applies to the whole line.
        column = static_cast<int>(header.size());
    }

    for (std::size_t i = 0; i < data.size(); ++i) {
        // The wrap is checked before each byte and only once the column exceeds the limit. A line
        // can therefore run up to five characters past MaxCharsPerLine; for example, an escape
        // started at column 500 ends at 505.
        if (column > MaxCharsPerLine) {
            addChar('\n', lt.TextColor);
            column = 0;
        }
        const auto byte = static_cast<unsigned char>(data[i]);
        switch (lt.Mode) {
        case TTermMode::Text:
            // Bytes 32 to 127 are shown as themselves. Any other byte becomes an escape in the
            // escape colour; for example, 0x0D gives "<#0D>" and moves the column by 5.
            if (byte >= 32 && byte <= 127) {
                addChar(static_cast<char>(byte), lt.TextColor);
                column += 1;
            } else {
                const char escape[] = {'<', '#', HexDigitChar(byte >> 4), HexDigitChar(byte & 15), '>'};
                add(std::string_view(escape, sizeof escape), lt.EscapeColor);
                column += 5;
            }
            break;
        case TTermMode::Hex: {
            const char hex[] = {' ', HexDigitChar(byte >> 4), HexDigitChar(byte & 15)};
            add(std::string_view(hex, sizeof hex), lt.TextColor);
            column += 3;
            break;
        }
        case TTermMode::Raw:
            if (byte == '\r' || byte == '\n') {
                // CR LF yields one line end, and a lone CR or LF yields one too. A CR that is the
                // last byte of data is not joined with an LF that starts the next call's data.
                if (byte == '\r' && i + 1 < data.size() && data[i + 1] == '\n') ++i;
                addChar('\n', lt.TextColor);
                column = 0;
            } else {
                addChar(static_cast<char>(byte), lt.TextColor);
                column += 1;
            }
            break;
        }
    }

    // The type stays open until EndLine, Clear or output of another type, so the next AddData of
    // this type continues this line.
    open_ = type;
    // Only traffic types 0 to 5 carry timing. The tick difference is unsigned, so it stays right
    // across a wrap of the tick counter.
    if (type <= 5) {
        out.Timing = type % 2 == 0 ? TTermTiming::Receive : TTermTiming::Send;
        out.TimingMs = now - lastOutput_;
        lastOutput_ = now;
    }
    return out;
}

bool TTerminalText::EndLine() {
    // Calling it a second time returns false, so the caller adds only one line end.
    if (open_ == kTermNoLine) return false;
    open_ = kTermNoLine;
    return true;
}

void TTerminalText::Clear() {
    open_ = kTermNoLine;
    counters_.fill(0);
}

int TermLinesToTrim(int lineCount, int length, int adding, int maxLines, int maxChars,
                    const std::function<int(int line)>& lineStart) {
    // Computed in long long, so length plus adding cannot overflow int.
    const long long excess = static_cast<long long>(length) + adding - maxChars;
    if (lineCount <= maxLines && excess <= 0) return 0;
    // Keeps at most maxLines less a tenth. For example, with 1200 lines and maxLines 1000, 900 are
    // kept, so at least 300 go. Deleting the first count lines frees lineStart(count) characters,
    // so more lines go while that is still below the excess.
    int count = std::max(0, lineCount - (maxLines - maxLines / 10));
    while (count < lineCount && lineStart(count) < excess) ++count;
    return count;
}

std::string TermBytesToSend(std::string_view hexLine, bool withEnd, TTermLineEnd end) {
    // The hex line is decoded first; the end byte is appended after decoding.
    std::string bytes = HexTextToBin(hexLine);
    if (withEnd) {
        switch (end) {
        case TTermLineEnd::Enter: bytes += '\r'; break;
        case TTermLineEnd::CtrlZ: bytes += '\x1A'; break;
        case TTermLineEnd::Esc: bytes += '\x1B'; break;
        }
    }
    return bytes;
}

}  // namespace qv
