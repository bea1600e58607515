// The engine's two mode switchers: recognisers that watch every character
// sent and received and find out from the traffic whether the link is in
// command mode. The "+++" tracker follows an escape out of data mode and its
// answer; the AT tracker follows a command line and its final result. Either
// sets the DataMode record to 0 when it sees the proof, tells the data-mode
// handler when an escape or a probe has gone out, and is busy (not idle)
// while it waits, so that the handler starts no new switching step.
//
// Each recogniser is a table of rows written as data: a row applies to a
// range of states and a set of characters (or, for the timers, to a range of
// states once a time has passed since the tracker's time stamp), and names
// the next state and what else happens. The first row that applies wins.
#pragma once

#include <cstdint>
#include <limits>
#include <span>
#include <string_view>

#include "modem/modem_perif.h"

namespace qv {

class VOrvDECTModemPerif_DataMode;

// What a row does besides moving the state.
enum class TSwitchAction : std::uint8_t {
    None,
    Stamp,                // time stamp := the character's time
    StampHandler3To4,     // ... and the data-mode handler in state 3 goes to 4
    StampHandler6To7,     // ... and the data-mode handler in state 6 goes to 7
    Handler7To8,          // the data-mode handler in state 7 goes to 8
    Handler1Or4To5,       // the data-mode handler in state 1 or 4 goes to 5
    HandlerTo10,          // the data-mode handler enters state 10
    CommandMode,          // the DataMode record becomes 0 (the proof was seen)
    LostAfterProbe,       // unanswered: with the link not in data mode and the
                          // handler waiting (state 1), the mode is unknown and
                          // the handler tries the next port configuration
    DialConnected,        // (dial tracker) a call connected: data mode
    DialEnded,            // (dial tracker) a dial or call ended: command mode
    SmsPromptSeen,        // (SMS prompt tracker) the prompt: PDU entry
};

// Next-state values that are no state.
inline constexpr std::int32_t kSwitchSame = -1;       // the state stays
inline constexpr std::int32_t kSwitchAgainAs4 = -2;   // "4*": state 4, and the character again
inline constexpr std::int32_t kSwitchLast = std::numeric_limits<std::int32_t>::max();

// A set of characters: the bytes listed, or any byte.
struct TSwitchChars {
    std::string_view bytes;
    bool any = false;
    constexpr bool Has(std::uint8_t c) const {
        return any || bytes.find(static_cast<char>(c)) != std::string_view::npos;
    }
};
inline constexpr TSwitchChars kAnyChar{{}, true};

struct TSwitchCharRow {
    std::int32_t low, high;  // the states the row applies to
    TSwitchChars chars;
    std::int32_t next;
    TSwitchAction action = TSwitchAction::None;
};

// The wait a timer row takes from the timeouts.
enum class TSwitchWait : std::uint8_t { AfterBoot, AfterPlus3, AfterResponse, AfterCommand, Fixed };

struct TSwitchTimerRow {
    std::int32_t low, high;
    TSwitchWait wait;
    std::uint32_t fixedMs;  // for TSwitchWait::Fixed
    std::int32_t next;
    TSwitchAction action = TSwitchAction::None;
};

// The tables (defined in mode_switchers.cpp, exposed for the tests).
extern const std::span<const TSwitchCharRow> kPlus3SendRows;
extern const std::span<const TSwitchCharRow> kPlus3RecvRows;
extern const std::span<const TSwitchTimerRow> kPlus3TimerRows;
extern const std::span<const TSwitchCharRow> kATSendRows;
extern const std::span<const TSwitchCharRow> kATRecvRows;
extern const std::span<const TSwitchTimerRow> kATTimerRows;

// The first row of Rows for State and Character, or nullptr; for any table
// whose rows have the states low..high and their chars.
template <typename Row>
const Row* FindSwitchRow(std::span<const Row> Rows, std::int32_t State, std::uint8_t Character) {
    for (const Row& row : Rows)
        if (State >= row.low && State <= row.high && row.chars.Has(Character)) return &row;
    return nullptr;
}

// What both trackers share: the time stamp, the data-mode handler they report
// to, and running their tables.
class VOrvDECTModemModeSwitcher_Tracker : public VOrvDECTModemModeSwitcher {
public:
    explicit VOrvDECTModemModeSwitcher_Tracker(VOrvDECTModemPerif_DataMode* Handler) : handler_(Handler) {}

    std::uint32_t TimeStamp() const { return timeStamp_; }

protected:
    // Runs the first row that applies; "4*" runs the rows of state 4 for the
    // same character. False when no row applied.
    bool RunChar(std::span<const TSwitchCharRow> Rows, VOrvDECTModemPerif_RecordDataMode& DataMode,
                 std::uint8_t Character, std::uint32_t TheTime, std::string_view Origin);
    void RunTimer(std::span<const TSwitchTimerRow> Rows, VOrvDECTModemPerif_RecordDataMode& DataMode,
                  std::uint32_t TheTime, const VOrvDECTModemTimeouts& Timeouts);
    void Act(TSwitchAction Action, VOrvDECTModemPerif_RecordDataMode& DataMode, std::uint32_t TheTime,
             std::string_view Origin);
    // Every state change goes through here.
    virtual void SetState(std::int32_t Value) { State = Value; }

    std::uint32_t timeStamp_ = 0;
    VOrvDECTModemPerif_DataMode* handler_;
};

// Follows an escape: "+++" after a guard silence, then the modem's answer
// (OK, ERROR, or the numeric 0, 4 and their X forms); also NUL ESC.
class VOrvDECTModemModeSwitcher_Plus3OKrn : public VOrvDECTModemModeSwitcher_Tracker {
public:
    using VOrvDECTModemModeSwitcher_Tracker::VOrvDECTModemModeSwitcher_Tracker;

    // Base, and the time stamp := TheTime.
    void Reset(std::uint32_t TheTime) override;
    void recvChar(VOrvDECTModemPerif_RecordDataMode& DataMode, std::uint8_t Character,
                  std::uint32_t TheTime) override;
    void SendChar(VOrvDECTModemPerif_RecordDataMode& DataMode, std::uint8_t Character,
                  std::uint32_t TheTime) override;
    void poll_Timer(VOrvDECTModemPerif_RecordDataMode& DataMode, std::uint32_t TheTime,
                    const VOrvDECTModemTimeouts& Timeouts) override;
    // Idle below 2 and above 4: an escape is not under way.
    bool IsIdle() const override { return State < 2 || State > 4; }

protected:
    // Traces every change ("Plus3OKrn.ExprPointer <old> -> <new>").
    void SetState(std::int32_t Value) override;
};

// Follows a command line: "A", "T", anything, CR, then a final result (OK,
// ERROR, 0, 00, 000, X0, X00, or a "+CME ERROR:" or "+CMS ERROR:" line).
class VOrvDECTModemModeSwitcher_UATXrOKrn : public VOrvDECTModemModeSwitcher_Tracker {
public:
    using VOrvDECTModemModeSwitcher_Tracker::VOrvDECTModemModeSwitcher_Tracker;

    void recvChar(VOrvDECTModemPerif_RecordDataMode& DataMode, std::uint8_t Character,
                  std::uint32_t TheTime) override;
    void SendChar(VOrvDECTModemPerif_RecordDataMode& DataMode, std::uint8_t Character,
                  std::uint32_t TheTime) override;
    void poll_Timer(VOrvDECTModemPerif_RecordDataMode& DataMode, std::uint32_t TheTime,
                    const VOrvDECTModemTimeouts& Timeouts) override;
    // Idle in 0 and 50: no command is on its way.
    bool IsIdle() const override { return State == 0 || State == 50; }
};

}  // namespace qv
