#include "modem/sms_prompt_tracker.h"

#include "core/ticks.h"
#include "modem/modem_records.h"

namespace qv {

namespace {

using PromptAction = TSwitchAction;
constexpr std::int32_t kPromptSame = kSwitchSame;
constexpr TSwitchChars kPromptAny = kAnyChar;
constexpr std::string_view kPromptDigits = "0123456789";
constexpr std::string_view kPromptEnd = "\x1a\x1b";  // Ctrl-Z, ESC
constexpr const char* kOriginRecv = "ATCMxS.recvChar";
constexpr const char* kOriginSent = "ATCMxS.sentChar";
constexpr const char* kOriginTimer = "ATCMxS.poll_Timer";

// Sending. "Defaults" of the command states: a blank or ";" starts the next
// command (2), "+" an extended one (3), "A" a new line (1), anything else is
// another command (47).
#define QV_PROMPT_DEFAULTS(low, high) \
    {low, high, {" ;"}, 2}, {low, high, {"+"}, 3}, {low, high, {"Aa"}, 1}, { low, high, kPromptAny, 47 }

constexpr TSwitchCharRow kSend[] = {
    {0, 0, {"Aa"}, 1},
    {0, 0, kPromptAny, 0},
    {1, 1, {"Tt"}, 2},
    {1, 1, {"Aa"}, 1},
    {1, 1, kPromptAny, 0},
    {2, 2, {"+"}, 3},
    {2, 2, {" ;"}, 2},
    {2, 2, {"Aa"}, 1},
    {2, 2, kPromptAny, 0},
    {3, 3, {"Cc"}, 4},
    {3, 3, {" ;"}, 2},
    {3, 3, {"+"}, 3},
    {3, 3, {"Aa"}, 1},
    {3, 3, kPromptAny, 0},
    {4, 4, {"Mm"}, 5},
    {5, 5, {"Ss"}, 6},
    {5, 5, {"Gg"}, 45},
    {6, 6, {"Ss"}, 7},
    {45, 45, {"SsWw"}, 7},
    {7, 7, {"="}, 8},
    {8, 8, {kPromptDigits}, 9},
    {9, 9, {kPromptDigits}, 9},
    {9, 9, {"\r"}, 10},
    QV_PROMPT_DEFAULTS(4, 9),
    QV_PROMPT_DEFAULTS(45, 45),
    {47, 47, {"\r"}, 0},
    {47, 47, {" ;"}, 2},
    {47, 47, {"+"}, 3},
    {47, 47, kPromptAny, 47},
    // PDU entry: its characters leave the state; the end (while the link is
    // in PDU entry) is command mode again.
    {24, 24, {kPromptEnd}, kPromptSame, PromptAction::CommandMode},
    {24, 24, kPromptAny, kPromptSame},
    {10, 44, {"Aa"}, 1},
    {10, 44, kPromptAny, 0},
    {46, 46, {"Aa"}, 1},
    {46, 46, kPromptAny, 0},
};

#undef QV_PROMPT_DEFAULTS

// Receiving (letters in upper case). A state without a row stays.
constexpr TSwitchCharRow kRecv[] = {
    {10, 10, {"A"}, 11},
    {10, 10, {"+"}, 25},
    {10, 10, {">"}, 23},
    {10, 10, kPromptAny, 10},
    // The echo of the command.
    {11, 11, {"T"}, 12},
    {12, 12, {"+"}, 13},
    {13, 13, {"C"}, 14},
    {14, 14, {"M"}, 15},
    {15, 15, {"S"}, 16},
    {15, 15, {"G"}, 46},
    {46, 46, {"WS"}, 17},
    {16, 16, {"S"}, 17},
    {17, 17, {"="}, 18},
    {18, 18, {kPromptDigits}, 19},
    {19, 19, {kPromptDigits}, 19},
    {19, 19, {"\r"}, 20},
    {20, 20, {"\r"}, 21},
    {21, 21, {"\n"}, 22},
    {22, 22, {">"}, 23},
    {23, 23, {" "}, 24, PromptAction::SmsPromptSeen},
    {11, 23, {"A"}, 11},
    {46, 46, {"A"}, 11},
    {13, 15, kPromptAny, 0},
    {46, 46, kPromptAny, 0},
    {11, 23, kPromptAny, 10},
    // PDU entry, and the reply line that ends it.
    {24, 24, {"+"}, 25},
    {24, 24, kPromptAny, 24},
    {25, 25, {"C"}, 26},
    {26, 26, {"M"}, 27},
    {27, 27, {"G"}, 28},
    {27, 27, {"S"}, 31},
    {28, 28, {"W"}, 29},
    {29, 29, {":"}, kPromptSame, PromptAction::CommandMode},
    {31, 31, {"S"}, 29},
    {25, 31, {"+"}, 25},
    {27, 27, kPromptAny, 24},
    {25, 31, kPromptAny, 29},
};

char PromptUpper(std::uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : static_cast<char>(c); }

// The mode belongs to another switcher (data, OBEX).
bool OtherMode(const VOrvDECTModemPerif_RecordDataMode& mode) {
    return mode.IsKnown() && mode.GetValue() != 0 && mode.GetValue() != 2;
}

bool PduEntry(const VOrvDECTModemPerif_RecordDataMode& mode) { return mode.IsKnown() && mode.GetValue() == 2; }

}  // namespace

const std::span<const TSwitchCharRow> kSmsPromptSendRows{kSend};
const std::span<const TSwitchCharRow> kSmsPromptRecvRows{kRecv};

void VOrvModemModeSwitcher_ATCMXS::SendChar(VOrvDECTModemPerif_RecordDataMode& DataMode, std::uint8_t Character,
                                           std::uint32_t TheTime) {
    if (OtherMode(DataMode)) return;
    lastSent_ = TheTime;
    const TSwitchCharRow* row = FindSwitchRow(kSmsPromptSendRows, State, Character);
    if (!row) return;
    if (row->action == PromptAction::CommandMode) {
        if (PduEntry(DataMode)) SetDataMode(DataMode, 0, kOriginSent);
        return;
    }
    if (row->next != kPromptSame) State = row->next;
}

void VOrvModemModeSwitcher_ATCMXS::recvChar(VOrvDECTModemPerif_RecordDataMode& DataMode, std::uint8_t Character,
                                           std::uint32_t) {
    if (OtherMode(DataMode)) return;
    if (PduEntry(DataMode) && (Character == 26 || Character == 27)) {
        SetDataMode(DataMode, 0, kOriginRecv);
        return;
    }
    const TSwitchCharRow* row = FindSwitchRow(kSmsPromptRecvRows, State, static_cast<std::uint8_t>(PromptUpper(Character)));
    if (!row) return;
    switch (row->action) {
    case PromptAction::SmsPromptSeen:
        // The mode first: its change resets every switcher, and PDU entry
        // then keeps this state.
        SetDataMode(DataMode, 2, kOriginRecv);
        State = row->next;
        return;
    case PromptAction::CommandMode:
        SetDataMode(DataMode, 0, kOriginRecv);
        return;
    default:
        break;
    }
    if (row->next != kPromptSame) State = row->next;
}

void VOrvModemModeSwitcher_ATCMXS::poll_Timer(VOrvDECTModemPerif_RecordDataMode& DataMode, std::uint32_t TheTime,
                                             const VOrvDECTModemTimeouts&) {
    if (State != kCommandSent && State != kPromptLF) return;
    if (!TicksElapsed(lastSent_, kPromptWaitMs, TheTime)) return;
    SetDataMode(DataMode, 0, kOriginTimer);
    // No prompt is coming: idle again, or the data-mode handler would wait
    // on this tracker for ever.
    State = kIdle;
}

}  // namespace qv
