// Small helpers of the core library: cutting the first character, byte
// buffers written and read in sequence, word wrapping to a pixel width, and
// the hardware address of the machine's network adapter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net_adapters.h"

namespace qv {

// The first character of Text, '!' when Text is empty; with Cut it is removed.
char CutFirstChar(std::string& Text, bool Cut);

// When Buffer is shorter than Needed, its length becomes the larger of Needed
// and length + length / 10 + 9.
void EnsureCapacity(std::string& Buffer, std::size_t Needed);

// Writes Byte at the 1-based position Pos + 1 and advances Pos, growing
// Buffer as needed; the writer cuts Buffer to Pos at the end.
void WriteStreamedByte(std::size_t& Pos, std::string& Buffer, std::uint8_t Byte);
// The byte at the 0-based position Pos, advancing Pos; throws EQvError
// "ReadStreamedByte: reading after end of stream" at the end of Buffer.
std::uint8_t ReadStreamedByte(std::size_t& Pos, std::string_view Buffer);

// Measures texts in the font of a window's canvas; the window layer supplies
// the real font metrics.
class ITextMeasure {
public:
    virtual ~ITextMeasure() = default;
    virtual int TextWidth(std::string_view Text) const = 0;
};

// The words of Text (runs of characters other than space, CR and LF) laid
// into lines of at most Width pixels; a word wider than a line is split
// between characters, at least one character to a line.
std::vector<std::string> WrapTextToWidth(std::string_view Text, const ITextMeasure& Canvas, int Width);

// The hardware address of the machine's Ethernet adapter as 12 upper-case
// hexadecimal digits, or empty when there is none.
std::string GetAdapterAddress(const std::filesystem::path& ClassNetDir = kSysClassNet);

}  // namespace qv
