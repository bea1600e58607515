#include "modem/obex_tracker.h"

#include "modem/modem_records.h"

namespace qv {

namespace {

using ObexAct = TObexTrackAction;
constexpr std::int32_t kObexSame = kSwitchSame;
constexpr std::int32_t kObexAgain = kObexAgainAs9;
constexpr std::int32_t kObexCommand = kObexCommandMode;
constexpr TSwitchChars kObexAny = kAnyChar;
constexpr std::string_view kObexCR = "\r";
constexpr std::string_view kObexLF = "\n";

// Sending, in command mode and in the OBEX mode. 1 "A", 2 "AT", 3 to 8 the
// letters of "*EOBEX", 9 its CR (armed); 50 the next request, 51 to 53 a
// DISCONNECT, 54 to 56 any other request.
constexpr TObexTrackRow kSend[] = {
    {0, 0, {"Aa"}, 1},
    {0, 0, kObexAny, 0},
    {1, 1, {"Tt"}, 2},
    {1, 1, {"Aa"}, 1},
    {2, 2, {"*"}, 3},
    {3, 3, {"Ee"}, 4},
    {4, 4, {"Oo"}, 5},
    {5, 5, {"Bb"}, 6},
    {6, 6, {"Ee"}, 7},
    {7, 7, {"Xx"}, 8},
    {2, 8, {" ;"}, 2},
    {3, 8, {"*"}, 3},
    {2, 8, {"Aa"}, 1},
    {8, 8, {kObexCR}, 9},
    {8, 8, kObexAny, 8},
    {1, 7, kObexAny, 0},

    {50, 50, {"\x81"}, 51},
    {50, 50, kObexAny, 54},
    {51, 51, kObexAny, 52, ObexAct::LengthHigh},
    {54, 54, kObexAny, 55, ObexAct::LengthHigh},
    {52, 52, kObexAny, 53, ObexAct::LengthLow, 60},
    {55, 55, kObexAny, 56, ObexAct::LengthLow, 50},
    {53, 53, kObexAny, kObexSame, ObexAct::CountDown, 60},
    {56, 56, kObexAny, kObexSame, ObexAct::CountDown, 50},
};

// Receiving, in command and data mode and in the OBEX mode. From 9 on the
// words "CONNECT" (10 to 16), "OK" (18 to 20), "ERROR" (21 to 26) and
// "NO CARRIER" (27 to 37), each with its line end; a character that breaks
// a word may begin another one. 60 the DISCONNECT's response: 61 to 63
// Success, 64 to 66 any other.
constexpr TObexTrackRow kRecv[] = {
    {9, 9, {"C"}, 10},
    {9, 9, {"O"}, 18},
    {9, 9, {"E"}, 21},
    {9, 9, {"N"}, 27},
    {9, 9, kObexAny, kObexSame},

    {10, 10, {"O"}, 11},
    {11, 11, {"N"}, 12},
    {11, 11, {"K"}, 19},
    {12, 12, {"N"}, 13},
    {12, 12, {"O"}, 28},
    {13, 13, {"E"}, 14},
    {13, 13, {"O"}, 28},
    {14, 14, {"C"}, 15},
    {14, 14, {"R"}, 22},
    {15, 15, {"T"}, 16},
    {16, 16, {kObexCR}, 50, ObexAct::ObexMode},

    {18, 18, {"K"}, 19},
    {19, 19, {kObexCR}, 20},
    {20, 20, {kObexLF}, 0},

    {21, 21, {"R"}, 22},
    {22, 22, {"R"}, 23},
    {23, 23, {"O"}, 24},
    {24, 24, {"R"}, 25},
    {25, 25, {kObexCR}, 26},
    {26, 26, {kObexLF}, 0},

    {27, 27, {"O"}, 28},
    {28, 28, {" "}, 29},
    {28, 28, {"K"}, 19},
    {29, 29, {"C"}, 30},
    {29, 29, kObexAny, kObexSame},
    {30, 30, {"A"}, 31},
    {30, 30, {"O"}, 11},
    {31, 31, {"R"}, 32},
    {32, 32, {"R"}, 33},
    {33, 33, {"I"}, 34},
    {34, 34, {"E"}, 35},
    {35, 35, {"R"}, 36},
    {36, 36, {kObexCR}, 37},
    {36, 36, {"R"}, 23},
    {37, 37, {kObexLF}, 0},

    {10, 37, kObexAny, kObexAgain},

    {60, 60, {"\xA0"}, 61},
    {60, 60, kObexAny, 64},
    {61, 61, kObexAny, 62, ObexAct::LengthHigh},
    {64, 64, kObexAny, 65, ObexAct::LengthHigh},
    {62, 62, kObexAny, 63, ObexAct::LengthLow, kObexCommand},
    {65, 65, kObexAny, 66, ObexAct::LengthLow, 50},
    {63, 63, kObexAny, kObexSame, ObexAct::CountDown, kObexCommand},
    {66, 66, kObexAny, kObexSame, ObexAct::CountDown, 50},
};

}  // namespace

const std::span<const TObexTrackRow> kObexSendRows{kSend};
const std::span<const TObexTrackRow> kObexRecvRows{kRecv};

void VOrvModemModeSwitcher_ATEOBEX::Reset(std::uint32_t TheTime) {
    VOrvDECTModemModeSwitcher::Reset(TheTime);
    toCome_ = 0;
}

void VOrvModemModeSwitcher_ATEOBEX::Run(std::span<const TObexTrackRow> Rows,
                                        VOrvDECTModemPerif_RecordDataMode& DataMode, std::uint8_t Character) {
    const TObexTrackRow* row = FindSwitchRow(Rows, State, Character);
    if (row && row->next == kObexAgain) {
        State = kArmed;
        row = FindSwitchRow(Rows, State, Character);
    }
    if (!row) return;
    auto done = [&](std::int32_t whenDone) {
        if (whenDone != kObexCommand) {
            State = whenDone;
            return;
        }
        SetDataMode(DataMode, 0, kOrigin);
        State = kIdle;
    };
    switch (row->action) {
    case ObexAct::ObexMode:
        // The change of the mode resets every switcher; the requests follow.
        SetDataMode(DataMode, 3, kOrigin);
        State = row->next;
        return;
    case ObexAct::LengthHigh:
        toCome_ = Character * 256;
        State = row->next;
        return;
    case ObexAct::LengthLow: {
        const int length = toCome_ + Character;
        // A length below 3 has no bytes to come.
        toCome_ = length > 3 ? length - 3 : 0;
        if (toCome_ == 0)
            done(row->whenDone);
        else
            State = row->next;
        return;
    }
    case ObexAct::CountDown:
        if (--toCome_ <= 0) {
            toCome_ = 0;
            done(row->whenDone);
        }
        return;
    case ObexAct::None:
        if (row->next != kObexSame) State = row->next;
        return;
    }
}

void VOrvModemModeSwitcher_ATEOBEX::SendChar(VOrvDECTModemPerif_RecordDataMode& DataMode, std::uint8_t Character,
                                             std::uint32_t TheTime) {
    const std::int32_t mode = DataMode.GetValue();
    if (DataMode.IsKnown() && mode != 0 && mode != 3) return;
    lastSent_ = TheTime;
    Run(kObexSendRows, DataMode, Character);
}

void VOrvModemModeSwitcher_ATEOBEX::recvChar(VOrvDECTModemPerif_RecordDataMode& DataMode, std::uint8_t Character,
                                             std::uint32_t) {
    const std::int32_t mode = DataMode.GetValue();
    if (DataMode.IsKnown() && mode != 0 && mode != 1 && mode != 3) return;
    // The bytes of the OBEX mode are binary.
    if (State < kRequests && Character >= 'a' && Character <= 'z') Character = static_cast<std::uint8_t>(Character - 32);
    Run(kObexRecvRows, DataMode, Character);
}

}  // namespace qv
