// The SMS prompt tracker: a send or store command line, its echo and the
// prompt switch to PDU entry; the PDU's end, the reply line or the time limit
// switch back. The tracker is the GSM component's own, so that a change of
// the mode resets it as the component does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modem/gsm_modem.h"
#include "modem/sms_prompt_tracker.h"
#include "tests/modem/modem_rig.h"

namespace qv {
namespace {

using Rig = test::ModemRig<VOrvModem>;
using T = VOrvModemModeSwitcher_ATCMXS;

// A fresh fixture is built for every row and case, so no state carries over between them. Members
// are initialised in declaration order: rig, then mode, then tracker. That order matters because
// both mode and Find() need the modem that rig holds.
struct Bench {
    Rig rig;
    VOrvDECTModemPerif_RecordDataMode& mode = rig.modem->DataMode();
    T& tracker = Find();

    // The starting data mode is set before the test feeds any character. The default 0 is the mode
    // in which the send rows apply.
    explicit Bench(std::int32_t dataMode = 0) {
        mode.SetValue(dataMode);
        // The error list is cleared after the mode is set, so Traces reports only what the test's
        // own characters and timer polls record.
        rig.errors.clear();
    }
    // Returns the first switcher whose dynamic type is the tracker. It throws rather than
    // returning null, so a missing tracker fails the test at construction instead of crashing
    // later.
    T& Find() {
        for (const auto& s : rig.modem->Switchers())
            if (auto* t = dynamic_cast<T*>(s.get())) return *t;
        throw std::runtime_error("no prompt tracker");
    }
    // Every character of one call carries the same time t. LastSentTime therefore ends up equal to
    // t, which the send rows check using 500 rather than the default 1000.
    void Send(const std::string& chars, std::uint32_t t = 1000) {
        // Each char is cast to an unsigned byte, so values above 0x7F reach the tracker unchanged.
        for (const char c : chars) tracker.SendChar(mode, static_cast<std::uint8_t>(c), t);
    }
    void Receive(const std::string& chars) {
        // Received characters always carry time 1000. The timer test counts its two seconds from
        // the sent time instead.
        for (const char c : chars) tracker.recvChar(mode, static_cast<std::uint8_t>(c), 1000);
    }
    std::vector<std::string> Traces() const {
        std::vector<std::string> out;
        // rfind with position 0 is a prefix test: only Trace entries that begin with "DataMode "
        // count.
        for (const auto& [kind, t] : rig.errors)
            if (kind == VOrvDECTModemError::Trace && t.rfind("DataMode ", 0) == 0) out.push_back(t);
        return out;
    }
};

// The tracker must sit at index 3 of the switcher list. The ASSERT keeps s[3] from being read past
// the end of a shorter list.
TEST(SmsPromptTracker, ComesAfterTheDialTracker) {
    Rig rig;
    const auto& s = rig.modem->Switchers();
    ASSERT_GE(s.size(), 4u);
    EXPECT_NE(dynamic_cast<T*>(s[3].get()), nullptr);
}

// The rows of the sending table, one character of each.
TEST(SmsPromptTracker, SendingRows) {
    // Each row sets the state directly, sends one character and names the state that should
    // follow.
    struct Row {
        std::int32_t state;
        char c;
        std::int32_t next;
    };
    // An 'x' stands for any character the state has no row for. Two trace examples: "CMGW" and
    // "CMSS" both reach state 7, by 5 'G' 45 'W' 7 and by 5 'S' 6 'S' 7. After the digits, '\r'
    // from state 9 reaches 10, where the reply is awaited.
    std::vector<Row> rows = {
        {0, 'A', 1},  {0, 'a', 1},  {0, 'x', 0},  {1, 'T', 2},  {1, 't', 2},  {1, 'A', 1},  {1, 'x', 0},
        {2, '+', 3},  {2, ' ', 2},  {2, ';', 2},  {2, 'a', 1},  {2, 'x', 0},  {3, 'C', 4},  {3, 'c', 4},
        {3, ' ', 2},  {3, '+', 3},  {3, 'A', 1},  {3, 'x', 0},  {4, 'M', 5},  {4, 'm', 5},  {5, 'S', 6},
        {5, 's', 6},  {5, 'G', 45}, {5, 'g', 45}, {6, 'S', 7},  {45, 'S', 7}, {45, 's', 7}, {45, 'W', 7},
        {45, 'w', 7}, {7, '=', 8},  {8, '0', 9},  {8, '9', 9},  {9, '5', 9},  {9, '\r', 10}, {47, '\r', 0},
        {47, ' ', 2}, {47, ';', 2}, {47, '+', 3}, {47, 'A', 47}, {47, 'x', 47},
        // Any other state: "A" starts a new line, anything else is idle.
        {10, 'A', 1}, {10, 'x', 0}, {22, 'a', 1}, {29, 'A', 1}, {29, '\r', 0}, {25, 'x', 0},
    };
    // The defaults of the command states.
    for (const std::int32_t s : {4, 5, 6, 45, 7, 8, 9}) {
        // The same five defaults are added to each command state. A blank or ';' goes to 2 and '+'
        // to 3, so a chained command is still recognised. 'a' restarts at 1. Any other character
        // goes to 47, which only '\r' leaves for 0.
        rows.push_back({s, ' ', 2});
        rows.push_back({s, ';', 2});
        rows.push_back({s, '+', 3});
        rows.push_back({s, 'a', 1});
        rows.push_back({s, 'x', 47});
    }
    for (const Row& r : rows) {
        Bench b;
        b.tracker.State = r.state;
        // The time 500 differs from the Bench default, so the LastSentTime check below shows that
        // this send recorded its own time.
        b.Send(std::string(1, r.c), 500);
        EXPECT_EQ(b.tracker.State, r.next) << "state " << r.state << " char " << int(r.c);
        EXPECT_EQ(b.tracker.LastSentTime(), 500u);
        // Sending alone never moves the data mode; only received characters and the timer do in
        // these rows.
        EXPECT_EQ(b.mode.GetValue(), 0);
    }
}

TEST(SmsPromptTracker, ReceivingRows) {
    struct Row {
        std::int32_t state;
        char c;
        std::int32_t next;
    };
    // The receive rows pick up at state 10, after the sent '\r'. Echoed "AT+CMGS=7\r\r\n> " runs
    // 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22 and then 23 at '>'. With no echo, "\r\n"
    // stays in 10 and '>' jumps straight to 23. From 24 a '+' starts a reply line, read through 25
    // to 31 and ending in 29.
    const std::vector<Row> rows = {
        {10, 'A', 11}, {10, '+', 25}, {10, '>', 23}, {10, 'x', 10},  {11, 'T', 12}, {11, 'A', 11}, {11, 'x', 10},
        {12, '+', 13}, {12, 'A', 11}, {12, 'x', 10}, {13, 'C', 14},  {13, 'A', 11}, {13, 'x', 0},  {14, 'M', 15},
        {14, 'A', 11}, {14, 'x', 0},  {15, 'S', 16}, {15, 'G', 46},  {15, 'A', 11}, {15, 'x', 0},  {46, 'W', 17},
        {46, 'S', 17}, {46, 'A', 11}, {46, 'x', 0},  {16, 'S', 17},  {16, 'A', 11}, {16, 'x', 10}, {17, '=', 18},
        {17, 'A', 11}, {17, 'x', 10}, {18, '7', 19}, {18, 'A', 11},  {18, 'x', 10}, {19, '7', 19}, {19, '\r', 20},
        {19, 'A', 11}, {19, 'x', 10}, {20, '\r', 21}, {20, 'A', 11}, {20, 'x', 10}, {21, '\n', 22}, {21, 'A', 11},
        {21, 'x', 10}, {22, '>', 23}, {22, 'A', 11}, {22, 'x', 10},  {23, 'A', 11}, {23, 'x', 10},  {24, '+', 25},
        {24, 'x', 24}, {25, 'C', 26}, {25, '+', 25}, {25, 'x', 29},  {26, 'M', 27}, {26, '+', 25}, {26, 'x', 29},
        {27, 'G', 28}, {27, 'S', 31}, {27, '+', 25}, {27, 'x', 24},  {28, 'W', 29}, {28, '+', 25}, {28, 'x', 29},
        {29, '+', 25}, {29, 'x', 29}, {31, 'S', 29}, {31, '+', 25},  {31, 'x', 29},
        // Lower case is taken as upper case.
        {10, 'a', 11}, {13, 'c', 14}, {46, 'w', 17},
        // Every other state stays.
        {0, 'A', 0},   {1, '+', 1},   {9, '>', 9},   {47, 'A', 47},
    };
    // In every row the mode stays 0. Only the two steps checked after the loop change it.
    for (const Row& r : rows) {
        Bench b;
        b.tracker.State = r.state;
        b.Receive(std::string(1, r.c));
        EXPECT_EQ(b.tracker.State, r.next) << "state " << r.state << " char " << int(r.c);
        EXPECT_EQ(b.mode.GetValue(), 0);
    }
    // The prompt's blank: PDU entry, kept in state 24 after the reset.
    Bench b;
    // From 23 only the blank that follows '>' switches to PDU entry. The row {24, 'x', 24} keeps
    // it there whatever the PDU holds.
    b.tracker.State = 23;
    b.Receive(" ");
    EXPECT_EQ(b.mode.GetValue(), 2);
    EXPECT_EQ(b.tracker.State, T::kPduEntry);
    // The ":" of a reply line: command mode, the state stays.
    Bench c(2);
    c.tracker.State = 29;
    c.Receive(":");
    EXPECT_EQ(c.mode.GetValue(), 0);
}

// Each case sends a command line, receives the modem's answer, sends the PDU and compares the
// recorded mode changes. Either the Ctrl-Z or the ESC sent at the end of a PDU gives the "2 -> 0"
// trace.
TEST(SmsPromptTracker, ASendAtThePromptAndBack) {
    struct Case {
        const char* name;
        std::string sent, received, pdu;
        std::vector<std::string> traces;
    };
    // For "AT+CMGW=30;+CSQ\r" the ';' in state 9 goes to 2, "+CSQ" ends in 47 and '\r' goes to 0.
    // The prompt therefore arrives in state 0, which the receive rows leave unchanged, and no
    // switch is made. In the error-line case the mode never leaves 0, so nothing is traced.
    const std::vector<Case> cases = {
        {"echo and prompt, PDU and Ctrl-Z", "AT+CMGS=23\r", "AT+CMGS=23\r\r\n> ", "0011\x1a",
         {"DataMode 0 -> 2: ATCMxS.recvChar", "DataMode 2 -> 0: ATCMxS.sentChar"}},
        {"no echo", "at+cmgw=30\r", "\r\n> ", "00\x1b",
         {"DataMode 0 -> 2: ATCMxS.recvChar", "DataMode 2 -> 0: ATCMxS.sentChar"}},
        {"send from storage", "AT+CMSS=3\r", "AT+CMSS=3\r\r\n> ", "",
         {"DataMode 0 -> 2: ATCMxS.recvChar"}},
        {"after another command", "AT+CSQ;+CMGS=23\r", "\r\n> ", "", {"DataMode 0 -> 2: ATCMxS.recvChar"}},
        {"no prompt: an error line", "AT+CMGS=23\r", "AT+CMGS=23\r\r\n+CMS ERROR: 500\r\n", "", {}},
        {"the store command with another after it", "AT+CMGW=30;+CSQ\r", "\r\n> ", "", {}},
    };
    // SCOPED_TRACE names the failing case in every expectation inside the loop body.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bench b;
        b.Send(c.sent);
        b.Receive(c.received);
        b.Send(c.pdu);
        EXPECT_EQ(b.Traces(), c.traces);
    }
}

TEST(SmsPromptTracker, TheReplyLineOrAnEchoedEndLeavesPDUEntry) {
    // Three ways out of PDU entry: a "+CMGS:" reply, a "+CMS ERROR:" reply, or the modem echoing
    // the Ctrl-Z.
    for (const std::string reply : {"\r\n+CMGS: 12\r\n", "\r\n+CMS ERROR: 304\r\n", "\x1a"}) {
        Bench b;
        b.Send("AT+CMGS=23\r");
        b.Receive("\r\n> ");
        ASSERT_EQ(b.mode.GetValue(), 2);
        // Under the send rows' idle default these digits would take state 24 to 0. The state
        // staying at kPduEntry shows those rows are not applied while the PDU is entered.
        b.Send("0011");
        EXPECT_EQ(b.tracker.State, T::kPduEntry) << "the PDU's characters leave the state";
        // "+CMGS:" runs 25, 26, 27, 28, then 'S' to 29 and ':' back to command mode. "+CMS ERROR:"
        // goes from 27 to 31 on 'S', to 29 on the blank, and stays in 29 up to the ':'.
        b.Receive(reply);
        EXPECT_EQ(b.mode.GetValue(), 0) << reply;
    }
}

// A "+CMS ERROR:" line in place of the prompt ends in the reply-colon state. That state counts as
// idle, and a new 'A' sent from it starts a fresh command at state 1.
TEST(SmsPromptTracker, AnErrorInsteadOfThePromptLeavesItReadyForTheNext) {
    Bench b;
    b.Send("AT+CMGS=23\r");
    b.Receive("\r\n+CMS ERROR: 500\r\n");
    EXPECT_EQ(b.tracker.State, T::kReplyColon) << "command mode unchanged, no reset";
    EXPECT_TRUE(b.tracker.IsIdle());
    b.Send("A");
    EXPECT_EQ(b.tracker.State, 1);
    b.Send("T+CMGS=23\r");
    b.Receive("\r\n> ");
    EXPECT_EQ(b.mode.GetValue(), 2);
}

// A plain "\r\nERROR\r\n" never meets a '+' or '>', so it leaves the state waiting like no answer
// or a bare echo does. Only the timer ends that wait.
TEST(SmsPromptTracker, ThePromptIsAwaitedForTwoSeconds) {
    for (const std::string received : {"", "\r\nERROR\r\n", "AT+CMGS=23\r\r\n"}) {
        // The trace below shows this starting mode as -100, and the tracker still handles the
        // sequence from it.
        Bench b(VOrvRecordIRO::kUnknown);
        b.Send("AT+CMGS=23\r", 1000);
        b.Receive(received);
        EXPECT_FALSE(b.tracker.IsIdle()) << received;
        const VOrvDECTModemTimeouts& timeouts = b.rig.modem->Timeouts();
        // The last character went out at 1000, so at 3000 exactly 2000 ms have passed. That is not
        // yet over the limit; 3001 is.
        b.tracker.poll_Timer(b.mode, 3000, timeouts);
        EXPECT_FALSE(b.tracker.IsIdle()) << "2000 ms have not passed";
        b.tracker.poll_Timer(b.mode, 3001, timeouts);
        EXPECT_EQ(b.Traces(), std::vector<std::string>{"DataMode -100 -> 0: ATCMxS.poll_Timer"}) << received;
        EXPECT_TRUE(b.tracker.IsIdle()) << "a plain ERROR must not keep it waiting";
    }
}

// In data modes 1 and 3 the tracker ignores both directions. The send leaves state 0, and even a
// forced state 23 with a blank and Ctrl-Z received leaves the mode as it was.
TEST(SmsPromptTracker, OtherDataModesAreNotItsBusiness) {
    for (const std::int32_t other : {1, 3}) {
        Bench b(other);
        b.Send("AT+CMGS=23\r");
        EXPECT_EQ(b.tracker.State, 0);
        b.tracker.State = 23;
        b.Receive(" \x1a");
        EXPECT_EQ(b.mode.GetValue(), other);
    }
}

}  // namespace
}  // namespace qv
