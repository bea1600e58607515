// The two mode switchers, row by row: each case puts a tracker into a state,
// feeds it one character (or lets a time pass) and checks the state it
// reaches, what it did to the data-mode handler and to the DataMode record.
// Whole answers then go through them as the modem sends them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "modem/data_mode.h"
#include "modem/mode_switchers.h"
#include "tests/modem/modem_rig.h"

namespace qv {
namespace {

using test::ModemRig;
using S = TDataModeState;
// DataMode value for a mode not yet known; 0 is command mode and 1 data mode in these rows, and
// the trace test shows it as -100 before it turns 0.
constexpr int kUnknown = -100;

enum class Tracker { Plus3, AT };
enum class Dir { Send, Recv };

// A tracker of its own (no engine: no traces), reporting to the engine's
// data-mode handler, on the engine's DataMode record.
struct TrackerBench {
    ModemRig<> rig;
    // Reads rig.modem during member initialization, so rig must stay declared before handler and
    // mode.
    VOrvDECTModemPerif_DataMode& handler = *rig.modem->FindHandler<VOrvDECTModemPerif_DataMode>();
    VOrvDECTModemPerif_RecordDataMode& mode = rig.modem->DataMode();
    // Owned by the bench; the constructor picks the class from the Tracker value.
    std::unique_ptr<VOrvDECTModemModeSwitcher_Tracker> tracker;

    TrackerBench(Tracker which, int dataMode, int state, S handlerState) {
        if (which == Tracker::Plus3)
            tracker = std::make_unique<VOrvDECTModemModeSwitcher_Plus3OKrn>(&handler);
        else
            tracker = std::make_unique<VOrvDECTModemModeSwitcher_UATXrOKrn>(&handler);
        mode.SetValue(dataMode);
        handler.EnterState(handlerState);
        // Reset at time 0 sets the stamp that TimerCase::wait counts from. State is assigned after
        // it, so Reset cannot undo the case's start state.
        tracker->Reset(0);
        tracker->State = state;
    }
    // Every character is fed with the same time stamp, 1 ms by default, so no timer can fire while
    // a row's characters go through.
    void Feed(Dir dir, const std::string& chars, std::uint32_t t = 1) {
        for (const char c : chars) {
            if (dir == Dir::Send)
                tracker->SendChar(mode, static_cast<std::uint8_t>(c), t);
            else
                tracker->recvChar(mode, static_cast<std::uint8_t>(c), t);
        }
    }
};

struct CharCase {
    Tracker tracker;
    Dir dir;
    int mode;  // the DataMode value
    int from;
    std::string chars;
    int to;
    S handlerFrom = S::Idle;
    S handlerTo = S::Idle;
    // The sentinel 1000 means "DataMode unchanged", so no row can expect the mode to become 1000
    // itself.
    int modeAfter = 1000;  // 1000: the mode stays
};

// Builds a trace label such as "+++ send -100 3 '+'" so that a failing row can be found in the
// output.
std::string Name(const CharCase& c) {
    return std::string(c.tracker == Tracker::Plus3 ? "+++" : "AT") + (c.dir == Dir::Send ? " send " : " recv ") +
           std::to_string(c.mode) + " " + std::to_string(c.from) + " '" + c.chars + "'";
}

// Each row gets a fresh bench, so no state, handler state or mode carries over from the row
// before.
void RunCharCases(const std::vector<CharCase>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(Name(c));
        TrackerBench b(c.tracker, c.mode, c.from, c.handlerFrom);
        b.Feed(c.dir, c.chars);
        EXPECT_EQ(b.tracker->State, c.to);
        EXPECT_EQ(b.handler.State(), c.handlerTo);
        EXPECT_EQ(b.mode.GetValue(), c.modeAfter == 1000 ? c.mode : c.modeAfter);
    }
}

// One-letter aliases keep each row on one line; kEsc is the ESC character.
const Tracker P = Tracker::Plus3;
const Tracker A = Tracker::AT;
const Dir Tx = Dir::Send;
const Dir Rx = Dir::Recv;
const std::string kEsc = "\x1b";

// Plus signs count the states up from 1 to 4, and the third one turns a handler in EscapeDue into
// EscapeSent. An ESC from 7 or 50 goes to 40 and turns NulEscDue into NulEscSent. In state 0 or 50
// a '+' changes nothing, while 40 and 51 fall back to 0.
TEST(ModeSwitcherRows, Plus3Sending) {
    RunCharCases({
        {P, Tx, kUnknown, 1, "+", 2},
        {P, Tx, kUnknown, 52, "+", 2},
        {P, Tx, kUnknown, 2, "+", 3},
        {P, Tx, kUnknown, 3, "+", 4, S::EscapeDue, S::EscapeSent},
        {P, Tx, 1, 3, "+", 4, S::Idle, S::Idle},  // the handler moves only from 3
        {P, Tx, kUnknown, 0, "+", 0},
        {P, Tx, kUnknown, 50, "+", 50},
        {P, Tx, kUnknown, 40, "+", 0},
        {P, Tx, kUnknown, 51, "+", 0},
        {P, Tx, kUnknown, 10, "+", 4},
        {P, Tx, kUnknown, 4, "+", 4},
        {P, Tx, kUnknown, 7, kEsc, 40, S::NulEscDue, S::NulEscSent},
        {P, Tx, 1, 50, kEsc, 40},
        {P, Tx, kUnknown, 3, "a", 0},
        {P, Tx, kUnknown, 20, "a", 4},
        {P, Tx, kUnknown, 45, "a", 40},
        {P, Tx, kUnknown, 50, "a", 50},
        {P, Tx, kUnknown, 60, "a", 50},
        {P, Tx, 1, 1, "+++", 4},
        // In command mode an escape is nothing.
        {P, Tx, 0, 1, "+++", 1},
        {P, Tx, 0, 1, kEsc, 1},
    });
}

// From 4 the first character of an answer picks a path: "OK" walks 4, 5, 6, and "ERROR" walks 30
// to 33 and then 10. The CR then goes to 11, and the LF there sets DataMode to 0. In state 40 any
// character turns NulEscSent into ProbeDue but leaves EscapeSent alone.
TEST(ModeSwitcherRows, Plus3Receiving) {
    RunCharCases({
        {P, Rx, kUnknown, 4, "0", 7},
        {P, Rx, kUnknown, 4, "4", 10},
        {P, Rx, kUnknown, 4, "E", 30},
        {P, Rx, kUnknown, 4, "O", 5},
        {P, Rx, kUnknown, 4, "X", 8},
        {P, Rx, kUnknown, 4, "x", 8},
        {P, Rx, kUnknown, 4, "z", 4},
        {P, Rx, kUnknown, 5, "K", 6},
        {P, Rx, kUnknown, 5, "E", 30},  // "4*": examined again in state 4
        {P, Rx, kUnknown, 6, "\r", 11},
        {P, Rx, kUnknown, 6, "O", 5},
        {P, Rx, kUnknown, 7, "\r", 11},
        {P, Rx, kUnknown, 7, "0", 9},
        {P, Rx, kUnknown, 7, "q", 4},
        {P, Rx, kUnknown, 8, "0", 9},
        {P, Rx, kUnknown, 8, "X", 8},
        {P, Rx, kUnknown, 9, "\r", 11},
        {P, Rx, kUnknown, 9, "0", 10},
        {P, Rx, kUnknown, 9, "4", 10},
        {P, Rx, kUnknown, 9, "E", 30},
        {P, Rx, kUnknown, 10, "\r", 11},
        {P, Rx, kUnknown, 10, "0", 7},
        {P, Rx, kUnknown, 11, "\n", 11, S::Idle, S::Idle, 0},  // the engine's own trackers are reset
        {P, Rx, 1, 11, "\n", 11, S::Idle, S::Idle, 0},
        {P, Rx, kUnknown, 11, "a", 11},
        {P, Rx, kUnknown, 30, "R", 31},
        {P, Rx, kUnknown, 31, "R", 32},
        {P, Rx, kUnknown, 32, "O", 33},
        {P, Rx, kUnknown, 33, "R", 10},
        {P, Rx, kUnknown, 30, "X", 8},
        {P, Rx, kUnknown, 33, "O", 5},
        {P, Rx, kUnknown, 40, "a", 0, S::NulEscSent, S::ProbeDue},
        {P, Rx, kUnknown, 40, "a", 0, S::EscapeSent, S::EscapeSent},
        {P, Rx, kUnknown, 20, "0", 7},
        {P, Rx, kUnknown, 49, "O", 5},
        {P, Rx, kUnknown, 2, "O", 2},
        {P, Rx, kUnknown, 55, "O", 55},
        // Only while the mode is unknown or data.
        {P, Rx, 0, 4, "O", 4},
        {P, Rx, 2, 4, "O", 4},
    });
}

// "AT" walks 0, 1, 2 and a CR reaches 4, but only a CR straight after "AT" (state 2) moves the
// handler to ProbeSent. After more command text (states 3 or 13) the CR reaches 4 with the handler
// untouched. "ATAT\r" goes 1, 2, 13, 2, 4 and so still counts as a probe.
TEST(ModeSwitcherRows, ATSending) {
    RunCharCases({
        {A, Tx, 0, 1, "T", 2},
        {A, Tx, 0, 1, "t", 2},
        {A, Tx, 0, 1, "x", 0},
        {A, Tx, 0, 1, "A", 1},  // back to 0, and the "A" starts again
        {A, Tx, 0, 2, "\r", 4, S::SwitcherBusy, S::ProbeSent},
        {A, Tx, 1, 2, "\r", 4, S::Idle, S::ProbeSent},
        {A, Tx, 0, 2, "a", 13},
        {A, Tx, 0, 2, "+", 3},
        {A, Tx, 0, 3, "\r", 4},
        {A, Tx, 0, 3, "x", 3},
        {A, Tx, 0, 13, "\r", 4},
        {A, Tx, 0, 13, "A", 13},
        {A, Tx, 0, 13, "t", 2},
        {A, Tx, 0, 13, "Z", 3},
        {A, Tx, 0, 0, "A", 1},
        {A, Tx, 0, 12, "a", 1},
        {A, Tx, 1, 50, "A", 1},
        {A, Tx, 0, 0, "T", 0},
        {A, Tx, 0, 4, "A", 4},
        {A, Tx, kUnknown, 0, "AT+CSQ\r", 4},
        {A, Tx, 0, 0, "ATAT\r", 4, S::Idle, S::ProbeSent},
    });
}

// Unlike the +++ tracker, "OK" jumps from 5 straight to 10, and an LF in 11 leads to 12 as it sets
// DataMode to 0. "+CME ERROR:" and "+CMS ERROR:" walk 30 to 40, with a space taken in 33. After
// that, everything up to the CR is skipped in 40.
TEST(ModeSwitcherRows, ATReceiving) {
    RunCharCases({
        {A, Rx, 0, 4, "+", 30},
        {A, Rx, 0, 4, "0", 7},
        {A, Rx, 0, 4, "E", 20},
        {A, Rx, 0, 4, "O", 5},
        {A, Rx, 0, 4, "x", 8},
        {A, Rx, 0, 4, "q", 4},
        {A, Rx, 0, 5, "K", 10},
        {A, Rx, 0, 5, "E", 20},  // "4*"
        {A, Rx, 0, 6, "\r", 11},
        {A, Rx, 0, 6, "q", 4},
        {A, Rx, 0, 7, "\r", 11},
        {A, Rx, 0, 7, "0", 9},
        {A, Rx, 0, 8, "0", 9},
        {A, Rx, 0, 8, "+", 30},
        {A, Rx, 0, 9, "\r", 11},
        {A, Rx, 0, 9, "0", 10},
        {A, Rx, 0, 9, "4", 4},
        {A, Rx, 0, 10, "\r", 11},
        {A, Rx, kUnknown, 11, "\n", 12, S::Idle, S::Idle, 0},
        {A, Rx, 0, 11, "x", 8},
        {A, Rx, 0, 20, "R", 21},
        {A, Rx, 0, 21, "R", 22},
        {A, Rx, 0, 22, "O", 23},
        {A, Rx, 0, 23, "R", 6},
        {A, Rx, 0, 21, "E", 20},
        {A, Rx, 0, 30, "C", 31},
        {A, Rx, 0, 31, "M", 32},
        {A, Rx, 0, 32, "E", 33},
        {A, Rx, 0, 32, "S", 33},
        {A, Rx, 0, 33, " ", 34},
        {A, Rx, 0, 34, "E", 35},
        {A, Rx, 0, 35, "R", 36},
        {A, Rx, 0, 36, "R", 37},
        {A, Rx, 0, 37, "O", 38},
        {A, Rx, 0, 38, "R", 39},
        {A, Rx, 0, 39, ":", 40},
        {A, Rx, 0, 39, "O", 5},
        {A, Rx, 0, 40, "\r", 11},
        {A, Rx, 0, 40, "z", 40},
        {A, Rx, 0, 12, "O", 12},
        {A, Rx, 0, 25, "O", 25},
        // In data mode the characters are data until a command went out.
        {A, Rx, 1, 2, "O", 2},
        {A, Rx, 1, 0, "OK\r\n", 0},
        {A, Rx, 1, 4, "O", 5},
        {A, Rx, 2, 0, "O", 0},
    });
}

// The answers that prove command mode, each as the modem sends it.
TEST(ModeSwitcherRows, WholeAnswersProveCommandMode) {
    struct Case {
        Tracker tracker;
        std::string answer;
        bool proves;
    };
    const std::vector<Case> cases = {
        {P, "OK\r\n", true},         {P, "ERROR\r\n", true},  {P, "0\r\n", true},       {P, "00\r\n", true},
        {P, "000\r\n", true},        {P, "004\r\n", true},    {P, "4\r\n", true},       {P, "X0\r\n", true},
        {P, "X00\r\n", true},        {P, "X04\r\n", true},    {P, "+CSQ: 1\r\n", false}, {P, "OK\r", false},
        {P, "NO CARRIER\r\n", false}, {A, "OK\r\n", true},     {A, "ERROR\r\n", true},   {A, "0\r\n", true},
        {A, "00\r\n", true},         {A, "000\r\n", true},    {A, "X0\r\n", true},      {A, "X00\r\n", true},
        {A, "+CME ERROR: 10\r\n", true}, {A, "+CMS ERROR: 500\r\n", true}, {A, "4\r\n", false},
        {A, "BUSY\r\n", false},      {A, "+CSQ: 20,99\r\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tracker == P ? "+++ " : "AT ") + c.answer);
        TrackerBench b(c.tracker, kUnknown, 0, S::Idle);
        // What went out before: an escape after the guard silence, or a command.
        if (c.tracker == P) {
            b.tracker->State = 1;
            b.Feed(Tx, "+++");
        } else {
            b.Feed(Tx, "AT\r");
        }
        b.Feed(Rx, c.answer);
        // Only the LF that follows a CR sets the mode, so "OK\r" alone proves nothing. A bare "4"
        // proves command mode only to the +++ tracker.
        EXPECT_EQ(b.mode.GetValue(), c.proves ? 0 : kUnknown);
    }
}

struct TimerCase {
    Tracker tracker;
    int mode;
    int from;
    // A poll at exactly wait must leave everything as it was, and one at wait + 1 must make the
    // move, so each row pins the bound from both sides.
    std::uint32_t wait;  // the state holds up to this many ms after the stamp
    int to;
    S handlerFrom = S::Idle;
    S handlerTo = S::Idle;
    int modeAfter = 1000;
};

TEST(ModeSwitcherRows, Timers) {
    VOrvDECTModemTimeouts t;  // AfterBoot 2000, AfterPlus3 1500, AfterResponse 100, AfterCommand 500
    const std::vector<TimerCase> cases = {
        {P, kUnknown, 0, 2000, 1},
        {P, kUnknown, 2, 1500, 1},
        {P, kUnknown, 4, 1500, 1, S::SwitcherBusy, S::EscapeUnanswered},
        {P, kUnknown, 20, 1500, 1, S::EscapeSent, S::EscapeUnanswered},
        {P, kUnknown, 4, 1500, 1, S::Idle, S::Idle},
        {P, 1, 45, 300, 0, S::NulEscSent, S::ProbeDue},
        {P, 1, 50, 500, 52},
        {A, 0, 12, 100, 0},
        {A, 0, 50, 500, 50},
        // An unanswered command: not in data mode, with the handler waiting,
        // the mode is lost and the next port configuration is tried.
        {A, 0, 4, 500, 50, S::SwitcherBusy, S::NextConfig, kUnknown},
        {A, kUnknown, 13, 500, 50, S::SwitcherBusy, S::NextConfig, kUnknown},
        {A, 1, 4, 500, 50, S::SwitcherBusy, S::SwitcherBusy},
        {A, 0, 4, 500, 50, S::Idle, S::Idle},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tracker == P ? "+++ " : "AT ") + std::to_string(c.from));
        TrackerBench b(c.tracker, c.mode, c.from, c.handlerFrom);
        b.tracker->poll_Timer(b.mode, c.wait, t);
        EXPECT_EQ(b.tracker->State, c.from);
        EXPECT_EQ(b.handler.State(), c.handlerFrom);
        b.tracker->poll_Timer(b.mode, c.wait + 1, t);
        EXPECT_EQ(b.tracker->State, c.to);
        EXPECT_EQ(b.handler.State(), c.handlerTo);
        EXPECT_EQ(b.mode.GetValue(), c.modeAfter == 1000 ? c.mode : c.modeAfter);
    }
    // An idle AT tracker waits for nothing.
    TrackerBench idle(A, 0, 0, S::Idle);
    idle.tracker->poll_Timer(idle.mode, 100000, t);
    EXPECT_EQ(idle.tracker->State, 0);
}

TEST(ModeSwitcherRows, IdleStates) {
    auto idleStates = [](Tracker which) {
        TrackerBench b(which, 0, 0, S::Idle);
        std::string idle;
        for (int s = 0; s <= 53; ++s) {
            b.tracker->State = s;
            if (b.tracker->IsIdle()) idle += std::to_string(s) + " ";
        }
        return idle;
    };
    // The +++ tracker is busy only in states 2 to 4, while the AT tracker is idle only in 0 and
    // 50.
    std::string plus3 = "0 1 ";
    for (int s = 5; s <= 53; ++s) plus3 += std::to_string(s) + " ";
    EXPECT_EQ(idleStates(P), plus3);
    EXPECT_EQ(idleStates(A), "0 50 ");
}

TEST(ModeSwitcherRows, ThePlus3TrackerTracesItsStatesAndTheModeItSets) {
    ModemRig<> rig;
    // The engine's first switcher is the +++ one, and unlike a bench tracker it traces. The errors
    // are cleared first so that only this feed's traces remain.
    auto& plus3 = *rig.modem->Switchers()[0];
    rig.errors.clear();
    plus3.State = 4;
    for (const char c : std::string("OK\r\n")) plus3.recvChar(rig.modem->DataMode(), static_cast<std::uint8_t>(c), 5);
    std::vector<std::string> traces;
    for (const auto& [kind, text] : rig.errors) {
        EXPECT_EQ(kind, VOrvDECTModemError::Trace);
        traces.push_back(text);
    }
    // Each move is traced as "ExprPointer from -> to", and the mode change is traced between
    // reaching 11 and returning to 0.
    EXPECT_EQ(traces, (std::vector<std::string>{"Plus3OKrn.ExprPointer 4 -> 5", "Plus3OKrn.ExprPointer 5 -> 6",
                                                "Plus3OKrn.ExprPointer 6 -> 11", "DataMode -100 -> 0: Plus3OKrn.recvChar",
                                                "Plus3OKrn.ExprPointer 11 -> 0"}));
}

}  // namespace
}  // namespace qv
