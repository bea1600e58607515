/*
 * Implements the core helpers: first-character cutting, a byte buffer that WriteStreamedByte grows
 * through EnsureCapacity and ReadStreamedByte reads back, greedy word wrapping measured by an
 * ITextMeasure, and the choice of one Ethernet hardware address among the adapters ReadNetAdapters
 * reports.
 */
#include "core/helpers.h"

#include <algorithm>

#include "core/error.h"
#include "core/hex_text.h"

namespace qv {

namespace {

bool IsWordBreak(char c) { return c == ' ' || c == '\r' || c == '\n'; }

}  // namespace

char CutFirstChar(std::string& Text, bool Cut) {
    if (Text.empty()) return '!';
    const char c = Text.front();
    if (Cut) Text.erase(0, 1);
    return c;
}

void EnsureCapacity(std::string& Buffer, std::size_t Needed) {
    const std::size_t length = Buffer.size();
    // Growing by a tenth plus 9 keeps repeated one-byte writes from resizing each time: a 100-byte
    // buffer needing 101 grows to 119.
    if (length < Needed) Buffer.resize(std::max(Needed, length + length / 10 + 9));
}

void WriteStreamedByte(std::size_t& Pos, std::string& Buffer, std::uint8_t Byte) {
    // Pos is the count of bytes written so far; the buffer may be longer than Pos, the tail being
    // spare room.
    ++Pos;
    EnsureCapacity(Buffer, Pos);
    Buffer[Pos - 1] = static_cast<char>(Byte);
}

std::uint8_t ReadStreamedByte(std::size_t& Pos, std::string_view Buffer) {
    if (Pos >= Buffer.size()) throw EQvError("ReadStreamedByte: reading after end of stream");
    return static_cast<std::uint8_t>(Buffer[Pos++]);
}

std::vector<std::string> WrapTextToWidth(std::string_view Text, const ITextMeasure& Canvas, int Width) {
    // Starts with one empty line for the first word; runs of breaks only separate words, so words
    // on a line are joined by a single space, and empty text gives no lines at all.
    std::vector<std::string> lines(1);
    const auto fits = [&](const std::string& s) { return Canvas.TextWidth(s) <= Width; };
    std::size_t pos = 0;
    while (pos < Text.size()) {
        if (IsWordBreak(Text[pos])) {
            ++pos;
            continue;
        }
        std::size_t end = pos;
        while (end < Text.size() && !IsWordBreak(Text[end])) ++end;
        const std::string_view word = Text.substr(pos, end - pos);
        pos = end;

        for (;;) {
            std::string& last = lines.back();
            std::string candidate = last.empty() ? std::string(word) : last + " " + std::string(word);
            if (fits(candidate)) {
                last = std::move(candidate);
                break;
            }
            // A word that does not fit after others moves to a fresh line; only a word that fails
            // on an empty line is split.
            if (!last.empty()) {
                lines.emplace_back();
                continue;  // try the word on a line of its own
            }
            // Too wide for any line: character by character.
            for (std::size_t i = 0; i < word.size();) {
                std::string& line = lines.back();
                if (fits(line + word[i])) {
                    line += word[i++];
                } else if (!line.empty()) {
                    lines.emplace_back();
                } else {
                    // A single character wider than Width still takes a line by itself, so the
                    // loop always advances.
                    line = word[i++];
                    lines.emplace_back();
                }
            }
            break;
        }
    }
    // The split can leave a trailing empty line, which is removed here.
    if (lines.back().empty()) lines.pop_back();
    return lines;
}

std::string GetAdapterAddress(const std::filesystem::path& ClassNetDir) {
    constexpr int kEthernet = 1;  // ARPHRD_ETHER
    std::string result;
    for (const NetAdapter& a : ReadNetAdapters(ClassNetDir)) {
        // Only Ethernet entries with at least 6 address bytes count; the DEST marker and all-zero
        // addresses are skipped below.
        if (a.Type != kEthernet || a.Address.size() < 6) continue;
        const std::uint8_t* b = a.Address.data();
        const bool dest = a.Address.size() >= 5 && b[0] == 'D' && b[1] == 'E' && b[2] == 'S' &&
                          b[3] == 'T' && b[4] == 0;
        if (dest || std::all_of(b, b + 6, [](std::uint8_t x) { return x == 0; })) continue;
        const std::string text = BinToHex(b, 6);
        // A later adapter replaces the first unless its address begins with
        // 000272 or 00FF.
        if (result.empty() || (text.rfind("000272", 0) != 0 && text.rfind("00FF", 0) != 0))
            result = text;
    }
    return result;
}

}  // namespace qv
