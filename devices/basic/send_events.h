// The send events of the DEDORU terminals (31-D3-82 and its variant
// 32-D3-82): one record a code 0x00 .. 0x84, with the text the frame shows
// when no language has one and whether the device reports the event at all.
// Only reported events get a row in the frame and an entry in the report;
// the others keep their byte in the memory and their element in the file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

enum TEventVisibility : std::uint8_t { evNone, evInformation, evWarning, evError };

struct SendEventRecord {
    std::uint8_t Code;
    // The built-in text (Windows-1250; ASCII in both catalogues).
    std::string Text;
    std::uint8_t Visibility = evNone;
};

inline constexpr int kSendEventCodes = 0x85;

// The catalogue of a device (31-D3-82 unless it is 32-D3-82): 133 records,
// the record of code c at index c.
std::vector<SendEventRecord> SendEventTable(std::uint32_t id);

// How many records of the table a frame shows.
int VisibleSendEvents(const std::vector<SendEventRecord>& table);

// The file's name of a visibility: "none", "information", "warning", "error".
const char* VisibilityName(std::uint8_t visibility);

// A code as two upper-case hexadecimal digits.
std::string SendEventCode(int code);

}  // namespace qv
