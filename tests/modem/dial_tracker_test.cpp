// The dial tracker: dial and answer lines sent, the result lines that come
// back character by character, and what that does to the DataMode record.
// The tracker is the GSM component's own, so that a change of the mode
// resets it as the component does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modem/dial_tracker.h"
#include "modem/gsm_modem.h"
#include "tests/modem/modem_rig.h"

namespace qv {
namespace {

using Rig = test::ModemRig<VOrvModem>;
using T = VOrvModemModeSwitcher_ATXCONNECT;

struct Bench {
    Rig rig;
    VOrvDECTModemPerif_RecordDataMode& mode = rig.modem->DataMode();
    T& tracker = *dynamic_cast<T*>(rig.modem->Switchers()[2].get());
    std::vector<std::int32_t>& changes = rig.dataModes;

    explicit Bench(std::int32_t dataMode = 0) {
        mode.SetValue(dataMode);
        changes.clear();
        rig.errors.clear();
    }
    void Send(const std::string& chars, std::uint32_t t = 1000) {
        for (const char c : chars) tracker.SendChar(mode, static_cast<std::uint8_t>(c), t);
    }
    void Receive(const std::string& chars) {
        for (const char c : chars) tracker.recvChar(mode, static_cast<std::uint8_t>(c), 1000);
    }
    bool Traced(const std::string& text) const {
        for (const auto& [kind, t] : rig.errors)
            if (kind == VOrvDECTModemError::Trace && t == text) return true;
        return false;
    }
};

TEST(ModemDialTracker, ResultsOfADialOrAnAnswer) {
    struct Case {
        const char* name;
        std::string sent, received;
        std::int32_t mode;                  // the DataMode value after
        std::vector<std::int32_t> changes;  // the change events
        std::int32_t state;
    };
    const std::vector<Case> cases = {
        {"connect with a rate", "ATD123\r", "\r\nCONNECT 9600\r\n", 1, {1}, 0},
        {"connect after the echo", "ATD123\r", "ATD123\r\r\nCONNECT\r\n", 1, {1}, 0},
        {"a dial after another command", "AT+CLCC;D123\r", "\r\n+CLCC: 1\r\n\r\nCONNECT\r\n", 1, {1}, 0},
        {"a tone dial", "atdt*99#\r", "\r\nCONNECT\r\n", 1, {1}, 0},
        {"an answer", "ATA\r", "\r\nCONNECT 9600\r\n", 1, {1}, 0},
        // In command mode the end of a call announces command mode again.
        {"answer, no carrier", "ATA\r", "\r\nNO CARRIER\r\n", 0, {0}, 0},
        {"busy", "ATD123\r", "\r\nBUSY\r\n", 0, {0}, 0},
        {"no dialtone", "ATD123\r", "\r\nNO DIALTONE\r\n", 0, {0}, 0},
        {"no answer", "ATD123\r", "\r\nNO ANSWER\r\n", 0, {0}, 0},
        // OK keeps the watch for the next line; ERROR ends it.
        {"ok", "ATD123\r", "\r\nOK\r\n", 0, {}, T::kArmed},
        {"ok then connect", "ATD123\r", "\r\nOK\r\n\r\nCONNECT\r\n", 1, {1}, 0},
        {"error", "ATD123\r", "\r\nERROR\r\n", 0, {}, 0},
        {"cme error", "ATD123\r", "\r\n+CME ERROR: 30\r\n", 0, {}, 0},
        {"error then connect", "ATD123\r", "\r\nERROR\r\nCONNECT\r\n", 0, {}, T::kArmed},
        // Not a dial: no dial character after "D", or a waiting one first;
        // the tracker then waits for the start of a line.
        {"no dial character", "ATDL123\r", "CONNECT\r\n", 0, {}, T::kArmed},
        {"a wait first", "ATDW123\r", "CONNECT\r\n", 0, {}, T::kArmed},
        {"no dial", "AT+CSQ\r", "CONNECT\r\n", 0, {}, T::kArmed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bench b;
        b.Send(c.sent);
        const bool dial = c.sent.find("ATDL") == std::string::npos && c.sent.find("ATDW") == std::string::npos &&
                          c.sent != "AT+CSQ\r";
        EXPECT_EQ(b.tracker.State == T::kArmed, dial);
        b.Receive(c.received);
        EXPECT_EQ(b.mode.GetValue(), c.mode);
        EXPECT_EQ(b.changes, c.changes);
        EXPECT_EQ(b.tracker.State, c.state);
    }
}

TEST(ModemDialTracker, AConnectTracesTheChangeAsItsOwn) {
    Bench b;
    b.Send("ATD123\r");
    b.Receive("\r\nCONNECT 9600\r\n");
    EXPECT_TRUE(b.Traced("DataMode 0 -> 1: ATXCONNECT.recvChar"));
}

TEST(ModemDialTracker, WhatIsSentWhileArmedStartsAnew) {
    Bench b;
    b.Send("ATD123\r");
    EXPECT_EQ(b.tracker.State, T::kArmed);
    b.Send("X");
    EXPECT_EQ(b.tracker.State, 0);
    b.Receive("CONNECT\r\n");
    EXPECT_EQ(b.mode.GetValue(), 0);
    // Each character sent in command mode is the time the quiet counts from.
    EXPECT_EQ(b.tracker.LastSendTime(), 1000u);
}

TEST(ModemDialTracker, InDataModeOnlyTheEndOfTheCallCounts) {
    Bench b;
    b.Send("ATD123\r");
    b.Receive("\r\nCONNECT 9600\r\n");
    ASSERT_EQ(b.mode.GetValue(), 1);
    // The change of mode started it over; half a second after the last
    // command character it watches the data for lines.
    EXPECT_EQ(b.tracker.State, 0);
    b.tracker.poll_Timer(b.mode, 1499, b.rig.modem->Timeouts());
    EXPECT_EQ(b.tracker.State, 0);
    b.tracker.poll_Timer(b.mode, 1501, b.rig.modem->Timeouts());
    EXPECT_EQ(b.tracker.State, T::kWatching);
    // Data that looks like results, and what is sent, change nothing.
    b.Receive("12\r\nOK\r\nRING\r\nCONNECT\r\nERROR\r\nNO\r\n");
    b.Send("ATH\r");
    EXPECT_EQ(b.mode.GetValue(), 1);
    EXPECT_EQ(b.changes, (std::vector<std::int32_t>{1}));
    b.Receive("xy\r\nNO CARRIER\r\n");
    EXPECT_EQ(b.mode.GetValue(), 0);
    EXPECT_TRUE(b.Traced("DataMode 1 -> 0: ATXCONNECT.recvChar"));
}

TEST(ModemDialTracker, TheTablesCoverEveryWatchedState) {
    // Every state the receive table leads to has rows of its own, and the
    // send table arms only after a CR.
    for (const auto& row : kDialRecvRows) {
        if (row.next < 0 || row.next == 0 || row.next == 31) continue;
        bool found = false;
        for (const auto& other : kDialRecvRows) found = found || (row.next >= other.low && row.next <= other.high);
        EXPECT_TRUE(found) << row.low << " -> " << row.next;
    }
    for (const auto& row : kDialSendRows)
        if (row.next == T::kArmed) EXPECT_EQ(row.chars.bytes, "\r") << row.low;
}

}  // namespace
}  // namespace qv
