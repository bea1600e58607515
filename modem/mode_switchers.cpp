/*
 * Holds the state tables of the "+++" and AT trackers and the code that runs them. SendChar and
 * recvChar pass each character through RunChar. There the first row covering the state and the
 * character picks the next state and an action, and Act applies that action to the time stamp, the
 * data-mode handler or the DataMode record. poll_Timer runs the timer table against the time since
 * the stamp, firing at most one row per poll. The "+++" tracker acts only while the mode is
 * unknown or data, and traces its state changes. The AT tracker restarts whenever an 'A' is sent
 * while it is idle.
 */
#include "modem/mode_switchers.h"

#include <iterator>

#include "core/ticks.h"
#include "modem/data_mode.h"
#include "modem/dect_modem.h"

namespace qv {

namespace {

using A = TSwitchAction;
using W = TSwitchWait;
constexpr std::int32_t kFirst = 0;
constexpr std::int32_t kSame = kSwitchSame;
constexpr std::int32_t kAgain = kSwitchAgainAs4;
constexpr std::int32_t kLast = kSwitchLast;
constexpr TSwitchChars kAny = kAnyChar;
constexpr std::string_view kCR = "\r";
constexpr std::string_view kLF = "\n";

// "+++" tracker, sending; only while the mode is unknown or data.
constexpr TSwitchCharRow kPlus3Send[] = {
    {1, 1, {"+"}, 2, A::Stamp},
    {52, 52, {"+"}, 2, A::Stamp},
    {2, 2, {"+"}, 3},
    {3, 3, {"+"}, 4, A::StampHandler3To4},
    {0, 0, {"+"}, kSame},
    {50, 50, {"+"}, kSame},
    {40, kLast, {"+"}, 0},
    {kFirst, kLast, {"+"}, 4},
    {kFirst, kLast, {"\x1b"}, 40, A::StampHandler6To7},
    {kFirst, 3, kAny, 0},
    {4, 39, kAny, 4},
    {40, 49, kAny, 40},
    {50, kLast, kAny, 50},
};

// "+++" tracker, receiving; only while the mode is unknown or data.
constexpr TSwitchCharRow kPlus3Recv[] = {
    {4, 4, {"0"}, 7},
    {4, 4, {"4"}, 10},
    {4, 4, {"E"}, 30},
    {4, 4, {"O"}, 5},
    {4, 4, {"Xx"}, 8},
    {4, 4, kAny, kSame},
    {5, 5, {"K"}, 6},
    {6, 6, {kCR}, 11},
    {7, 7, {kCR}, 11},
    {7, 7, {"0"}, 9},
    {8, 8, {"0"}, 9},
    {9, 9, {kCR}, 11},
    {9, 9, {"04"}, 10},
    {10, 10, {kCR}, 11},
    {11, 11, {kLF}, kSame, A::CommandMode},
    {11, 11, kAny, kSame},
    {30, 30, {"R"}, 31},
    {31, 31, {"R"}, 32},
    {32, 32, {"O"}, 33},
    {33, 33, {"R"}, 10},
    {40, 40, kAny, 0, A::Handler7To8},
    {5, 49, kAny, kAgain},
};

// "+++" tracker, timer: the first row whose time has passed.
constexpr TSwitchTimerRow kPlus3Timer[] = {
    {0, 0, W::AfterBoot, 0, 1},  // the guard silence before an escape
    {1, 3, W::AfterPlus3, 0, 1},  // an unfinished escape is forgotten
    {4, 39, W::AfterPlus3, 0, 1, A::Handler1Or4To5},  // no answer
    {40, 49, W::Fixed, 300, 0, A::Handler7To8},
    {50, 50, W::Fixed, 500, 52},
};

// AT tracker, sending; always.
constexpr TSwitchCharRow kATSend[] = {
    {1, 1, {"Tt"}, 2},
    {1, 1, kAny, 0},
    {2, 2, {kCR}, 4, A::HandlerTo10},
    {2, 2, {"Aa"}, 13},
    {2, 2, kAny, 3},
    {3, 3, {kCR}, 4},
    {13, 13, {kCR}, 4},
    {13, 13, {"Aa"}, 13},
    {13, 13, {"Tt"}, 2},
    {13, 13, kAny, 3},
};

// AT tracker, receiving.
constexpr TSwitchCharRow kATRecv[] = {
    {4, 4, {"+"}, 30},
    {4, 4, {"0"}, 7},
    {4, 4, {"E"}, 20},
    {4, 4, {"O"}, 5},
    {4, 4, {"Xx"}, 8},
    {4, 4, kAny, kSame},
    {5, 5, {"K"}, 10},
    {6, 6, {kCR}, 11},
    {7, 7, {kCR}, 11},
    {7, 7, {"0"}, 9},
    {8, 8, {"0"}, 9},
    {9, 9, {kCR}, 11},
    {9, 9, {"0"}, 10},
    {10, 10, {kCR}, 11},
    {11, 11, {kLF}, 12, A::CommandMode},
    {20, 20, {"R"}, 21},
    {21, 21, {"R"}, 22},
    {22, 22, {"O"}, 23},
    {23, 23, {"R"}, 6},
    {30, 30, {"C"}, 31},
    {31, 31, {"M"}, 32},
    {32, 32, {"ES"}, 33},
    {33, 33, {" "}, 34},
    {34, 34, {"E"}, 35},
    {35, 35, {"R"}, 36},
    {36, 36, {"R"}, 37},
    {37, 37, {"O"}, 38},
    {38, 38, {"R"}, 39},
    {39, 39, {":"}, 40},
    {40, 40, {kCR}, 11},
    {40, 40, kAny, kSame},
    {5, 11, kAny, kAgain},
    {20, 23, kAny, kAgain},
    {30, 39, kAny, kAgain},
};

// AT tracker, timer.
constexpr TSwitchTimerRow kATTimer[] = {
    {12, 12, W::AfterResponse, 0, 0},
    {50, 50, W::AfterCommand, 0, kSame},
    {1, kLast, W::AfterCommand, 0, 50, A::LostAfterProbe},
};

// Maps a row's wait kind to milliseconds; the return after the switch only serves an out-of-range
// value.
std::uint32_t SwitchWaitMs(const TSwitchTimerRow& row, const VOrvDECTModemTimeouts& t) {
    switch (row.wait) {
    case W::AfterBoot: return t.AfterBoot;
    case W::AfterPlus3: return t.AfterPlus3;
    case W::AfterResponse: return t.AfterResponse;
    case W::AfterCommand: return t.GetAfterCommand();
    case W::Fixed: return row.fixedMs;
    }
    return row.fixedMs;
}

bool IsLetterA(std::uint8_t c) { return c == 'A' || c == 'a'; }

// The data mode that lets the "+++" tracker work: unknown or data.
bool EscapeMayMatter(const VOrvDECTModemPerif_RecordDataMode& mode) {
    // Value 1 is the data mode, as the table comments state.
    return !mode.IsKnown() || mode.GetValue() == 1;
}

}  // namespace

// Spans over the private arrays, so the tests can inspect the rows.
const std::span<const TSwitchCharRow> kPlus3SendRows{kPlus3Send};
const std::span<const TSwitchCharRow> kPlus3RecvRows{kPlus3Recv};
const std::span<const TSwitchTimerRow> kPlus3TimerRows{kPlus3Timer};
const std::span<const TSwitchCharRow> kATSendRows{kATSend};
const std::span<const TSwitchCharRow> kATRecvRows{kATRecv};
const std::span<const TSwitchTimerRow> kATTimerRows{kATTimer};

// ------------------------------------------------------------- both trackers

bool VOrvDECTModemModeSwitcher_Tracker::RunChar(std::span<const TSwitchCharRow> Rows,
                                                VOrvDECTModemPerif_RecordDataMode& DataMode, std::uint8_t Character,
                                                std::uint32_t TheTime, std::string_view Origin) {
    // A kSwitchAgainAs4 result in state 4 itself ends the call without action, so the retry cannot
    // loop.
    const TSwitchCharRow* row = FindSwitchRow(Rows, State, Character);
    if (!row) return false;
    if (row->next == kSwitchAgainAs4) {
        SetState(4);
        row = FindSwitchRow(Rows, 4, Character);
        if (!row || row->next == kSwitchAgainAs4) return true;
    }
    // The action runs before the state changes, so Act still sees the old state.
    Act(row->action, DataMode, TheTime, Origin);
    if (row->next != kSwitchSame) SetState(row->next);
    return true;
}

void VOrvDECTModemModeSwitcher_Tracker::RunTimer(std::span<const TSwitchTimerRow> Rows,
                                                 VOrvDECTModemPerif_RecordDataMode& DataMode, std::uint32_t TheTime,
                                                 const VOrvDECTModemTimeouts& Timeouts) {
    for (const auto& row : Rows) {
        if (State < row.low || State > row.high) continue;
        // A row whose range covers State but whose wait has not passed is skipped. A later row
        // with another wait may then fire instead.
        if (!TicksElapsed(timeStamp_, SwitchWaitMs(row, Timeouts), TheTime)) continue;
        Act(row.action, DataMode, TheTime, {});
        if (row.next != kSwitchSame) SetState(row.next);
        return;
    }
}

void VOrvDECTModemModeSwitcher_Tracker::Act(TSwitchAction Action, VOrvDECTModemPerif_RecordDataMode& DataMode,
                                            std::uint32_t TheTime, std::string_view Origin) {
    using S = TDataModeState;
    // A move applies only when a handler exists and is in the from state; otherwise the action has
    // no effect on the handler.
    auto move = [this](S from, S to) {
        if (handler_ && handler_->State() == from) handler_->EnterState(to);
    };
    switch (Action) {
    case A::None:
        break;
    case A::Stamp:
        timeStamp_ = TheTime;
        break;
    case A::StampHandler3To4:
        timeStamp_ = TheTime;
        move(S::EscapeDue, S::EscapeSent);
        break;
    case A::StampHandler6To7:
        timeStamp_ = TheTime;
        move(S::NulEscDue, S::NulEscSent);
        break;
    case A::Handler7To8:
        move(S::NulEscSent, S::ProbeDue);
        break;
    // Either waiting state leads to EscapeUnanswered; at most one move matches.
    case A::Handler1Or4To5:
        move(S::SwitcherBusy, S::EscapeUnanswered);
        move(S::EscapeSent, S::EscapeUnanswered);
        break;
    case A::HandlerTo10:
        if (handler_) handler_->EnterState(S::ProbeSent);
        break;
    case A::CommandMode:
        SetDataMode(DataMode, 0, std::string(Origin));
        break;
    case A::DialConnected:
    case A::DialEnded:
    case A::SmsPromptSeen:
        break;
    case A::LostAfterProbe:
        // The mode becomes unknown only if the link is not in data mode and the handler is still
        // busy with this switcher.
        if (DataMode.GetValue() != 1 && handler_ && handler_->State() == S::SwitcherBusy) {
            DataMode.SetValue(VOrvRecordIRO::kUnknown);
            handler_->EnterState(S::NextConfig);
        }
        break;
    }
}

// ------------------------------------------------------------ "+++" tracker

void VOrvDECTModemModeSwitcher_Plus3OKrn::Reset(std::uint32_t TheTime) {
    // SetState(0) traces a change, and the stamp restarts the guard silence from TheTime.
    SetState(0);
    timeStamp_ = TheTime;
}

void VOrvDECTModemModeSwitcher_Plus3OKrn::SetState(std::int32_t Value) {
    // Repeating the same state is neither stored nor traced.
    if (Value == State) return;
    const std::int32_t old = State;
    State = Value;
    if (Engine())
        Engine()->FireError(VOrvDECTModemError::Trace,
                            "Plus3OKrn.ExprPointer " + std::to_string(old) + " -> " + std::to_string(Value));
}

void VOrvDECTModemModeSwitcher_Plus3OKrn::SendChar(VOrvDECTModemPerif_RecordDataMode& DataMode,
                                                  std::uint8_t Character, std::uint32_t TheTime) {
    if (EscapeMayMatter(DataMode)) RunChar(kPlus3SendRows, DataMode, Character, TheTime, "Plus3OKrn.SendChar");
    // In 0 and 50, every character sent restarts the stamp, so the guard silence counts from the
    // last character.
    if (State == 0 || State == 50) timeStamp_ = TheTime;
}

void VOrvDECTModemModeSwitcher_Plus3OKrn::recvChar(VOrvDECTModemPerif_RecordDataMode& DataMode,
                                                  std::uint8_t Character, std::uint32_t TheTime) {
    if (EscapeMayMatter(DataMode)) RunChar(kPlus3RecvRows, DataMode, Character, TheTime, "Plus3OKrn.recvChar");
}

void VOrvDECTModemModeSwitcher_Plus3OKrn::poll_Timer(VOrvDECTModemPerif_RecordDataMode& DataMode,
                                                    std::uint32_t TheTime, const VOrvDECTModemTimeouts& Timeouts) {
    RunTimer(kPlus3TimerRows, DataMode, TheTime, Timeouts);
}

// ---------------------------------------------------------------- AT tracker

void VOrvDECTModemModeSwitcher_UATXrOKrn::SendChar(VOrvDECTModemPerif_RecordDataMode& DataMode,
                                                  std::uint8_t Character, std::uint32_t TheTime) {
    // Both directions stamp the time, so the AfterCommand waits count from the last character
    // seen.
    timeStamp_ = TheTime;
    RunChar(kATSendRows, DataMode, Character, TheTime, "UATXrOKrn.SendChar");
    // This runs after RunChar, so an 'A' in state 1 first drops to 0 by the any-character row and
    // then restarts here at 1.
    if ((State == 0 || State == 12 || State == 50) && IsLetterA(Character)) SetState(1);
}

void VOrvDECTModemModeSwitcher_UATXrOKrn::recvChar(VOrvDECTModemPerif_RecordDataMode& DataMode,
                                                  std::uint8_t Character, std::uint32_t TheTime) {
    // In data mode (or OBEX) the characters are data until a command goes out.
    const std::int32_t mode = DataMode.GetValue();
    // Before a command line is complete (state below 4) in a known mode other than 0 or 2,
    // received characters are ignored and leave the stamp unchanged.
    if (DataMode.IsKnown() && mode != 0 && mode != 2 && State < 4) return;
    timeStamp_ = TheTime;
    RunChar(kATRecvRows, DataMode, Character, TheTime, "UATXrOKrn.recvChar");
}

void VOrvDECTModemModeSwitcher_UATXrOKrn::poll_Timer(VOrvDECTModemPerif_RecordDataMode& DataMode,
                                                    std::uint32_t TheTime, const VOrvDECTModemTimeouts& Timeouts) {
    RunTimer(kATTimerRows, DataMode, TheTime, Timeouts);
}

}  // namespace qv
