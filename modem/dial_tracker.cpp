#include "modem/dial_tracker.h"

#include "core/ticks.h"
#include "modem/call_types.h"
#include "modem/modem_records.h"

namespace qv {

namespace {

using DialAction = TSwitchAction;
constexpr std::int32_t kDialSame = kSwitchSame;
constexpr TSwitchChars kDialAny = kAnyChar;
constexpr std::string_view kDialCR = "\r";
constexpr std::string_view kDialLF = "\n";
// Half a second after the last command character a data stream is watched.
constexpr std::uint32_t kQuietMs = 500;
constexpr const char* kOrigin = "ATXCONNECT.recvChar";

// Sending, in command mode. 10 "ATA" sent, 20 "ATD" sent, 21 its number.
constexpr TSwitchCharRow kSend[] = {
    {0, 1, {"Aa"}, 2},   {0, 1, kDialAny, 0},

    {2, 2, {"Tt"}, 3},   {2, 2, {"Aa"}, 2},        {2, 2, kDialAny, 0},

    {3, 3, {"Aa"}, 10},  {3, 3, {"Dd"}, 20},       {3, 3, {kDialCR}, 0},  {3, 3, {" ;"}, 3}, {3, 3, kDialAny, 4},

    {4, 4, {kDialCR}, 0},    {4, 4, {" ;"}, 3},        {4, 4, kDialAny, 4},

    {10, 10, {kDialCR}, 30}, {10, 10, kDialAny, 4},

    {20, 20, {kDialArmingChars}, 21}, {20, 20, kDialAny, 4},

    {21, 21, {kDialCR}, 30}, {21, 21, kDialAny, 21},
};

// Receiving. A character no row takes leads to state 31.
constexpr TSwitchCharRow kRecv[] = {
    // Data mode (or a stream not watched): lines.
    {1, 1, {kDialCR}, 70},
    {1, 1, kDialAny, kDialSame},
    {70, 70, {kDialLF}, 71},
    {71, 71, {"N"}, 72},
    // Command mode: the start of a result line.
    {30, 30, {"C"}, 40},
    {30, 30, {"E"}, 50},
    {30, 30, {"+"}, 60},
    {30, 30, {"B"}, 100},
    {30, 30, {"N"}, 72},
    {32, 32, {kDialCR}, 33},
    {32, 32, kDialAny, kDialSame},
    {33, 33, {kDialLF}, 30},
    // "CONNECT", anything, CR LF.
    {40, 40, {"O"}, 41},
    {41, 41, {"N"}, 42},
    {42, 42, {"N"}, 43},
    {43, 43, {"E"}, 44},
    {44, 44, {"C"}, 45},
    {45, 45, {"T"}, 46},
    {46, 46, {kDialCR}, 47},
    {46, 46, kDialAny, kDialSame},
    {47, 47, {kDialLF}, kDialSame, DialAction::DialConnected},
    {47, 47, {kDialCR}, kDialSame},
    // "ERROR" and "+CME ERROR": the watch ends.
    {50, 50, {"R"}, 51},
    {51, 51, {"R"}, 52},
    {52, 52, {"O"}, 53},
    {53, 53, {"R"}, 54},
    {54, 54, {kDialCR}, 55},
    {54, 54, kDialAny, kDialSame},
    {55, 55, {kDialLF}, 0},
    {60, 60, {"C"}, 61},
    {61, 61, {"M"}, 62},
    {62, 62, {"E"}, 63},
    {63, 63, {" "}, 64},
    {64, 64, {"E"}, 50},
    // "NO CARRIER", "NO DIALTONE", "NO ANSWER", "BUSY".
    {72, 72, {"O"}, 73},
    {73, 73, {" "}, 74},
    {74, 74, {"C"}, 75},
    {74, 74, {"D"}, 83},
    {74, 74, {"A"}, 90},
    {75, 75, {"A"}, 76},
    {76, 76, {"R"}, 77},
    {77, 77, {"R"}, 78},
    {78, 78, {"I"}, 79},
    {79, 79, {"E"}, 80},
    {80, 80, {"R"}, 81},
    {83, 83, {"I"}, 84},
    {84, 84, {"A"}, 85},
    {85, 85, {"L"}, 86},
    {86, 86, {"T"}, 87},
    {87, 87, {"O"}, 88},
    {88, 88, {"N"}, 89},
    {89, 89, {"E"}, 81},
    {90, 90, {"N"}, 91},
    {91, 91, {"S"}, 92},
    {92, 92, {"W"}, 93},
    {93, 93, {"E"}, 94},
    {94, 94, {"R"}, 81},
    {100, 100, {"U"}, 101},
    {101, 101, {"S"}, 102},
    {102, 102, {"Y"}, 81},
    {81, 81, {kDialCR}, 82},
    {82, 82, {kDialLF}, kDialSame, DialAction::DialEnded},
};

bool InDataMode(const VOrvDECTModemPerif_RecordDataMode& mode) { return mode.IsKnown() && mode.GetValue() != 0; }

}  // namespace

const std::span<const TSwitchCharRow> kDialSendRows{kSend};
const std::span<const TSwitchCharRow> kDialRecvRows{kRecv};

void VOrvModemModeSwitcher_ATXCONNECT::SendChar(VOrvDECTModemPerif_RecordDataMode& DataMode,
                                               std::uint8_t Character, std::uint32_t TheTime) {
    // The call's own data is no command.
    if (InDataMode(DataMode)) return;
    // Anything sent while a result is awaited begins anew.
    if (State >= kArmed) State = kIdle;
    if (const TSwitchCharRow* row = FindSwitchRow(kDialSendRows, State, Character)) State = row->next;
    lastSend_ = TheTime;
}

void VOrvModemModeSwitcher_ATXCONNECT::recvChar(VOrvDECTModemPerif_RecordDataMode& DataMode,
                                               std::uint8_t Character, std::uint32_t) {
    const bool data = InDataMode(DataMode);
    if (data && State >= 2 && State <= 69) return;
    const TSwitchCharRow* row = FindSwitchRow(kDialRecvRows, State, Character);
    if (!row) {
        // A line that is no watched result: wait for the start of the next.
        const bool cr = Character == '\r';
        State = data ? (cr ? kDataLineEnd : kWatching) : (cr ? 33 : 32);
        return;
    }
    switch (row->action) {
    case DialAction::DialConnected:
        SetDataMode(DataMode, 1, kOrigin);
        break;
    case DialAction::DialEnded:
        if (data || !DataMode.IsKnown()) {
            SetDataMode(DataMode, 0, kOrigin);
        } else if (DataMode.OnChange) {
            // Already in command mode: its listeners hear of it again.
            DataMode.OnChange(&DataMode, 0);
        }
        break;
    default:
        break;
    }
    if (row->next != kDialSame) State = row->next;
}

void VOrvModemModeSwitcher_ATXCONNECT::poll_Timer(VOrvDECTModemPerif_RecordDataMode&, std::uint32_t TheTime,
                                                 const VOrvDECTModemTimeouts&) {
    if (State == kIdle && TicksElapsed(lastSend_, kQuietMs, TheTime)) State = kWatching;
}

}  // namespace qv
