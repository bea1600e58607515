// The dial tracker of the GSM modem component: the mode switcher that moves
// the link into data mode when a dialled (or answered) call connects, and
// back when it ends. It watches the characters sent for a dial command ("AT",
// "D" and a dial character, up to CR) or an answer command ("ATA"), then
// reads the result lines that come back letter by letter: "CONNECT" sets the
// data mode 1; "BUSY", "NO CARRIER", "NO DIALTONE" and "NO ANSWER" set it
// back to 0 (in command mode they announce command mode again); "ERROR" and
// "+CME ERROR" end the watch. In data mode it looks only for those four at
// the start of a line, once half a second has passed since the last
// character sent in command mode.
//
// Its recognisers are tables of rows (modem/mode_switchers.h): a row applies
// to a range of states and a set of characters.
#pragma once

#include <cstdint>
#include <span>

#include "modem/mode_switchers.h"

namespace qv {

// The tables (exposed for the tests).
extern const std::span<const TSwitchCharRow> kDialSendRows;
extern const std::span<const TSwitchCharRow> kDialRecvRows;

class VOrvModemModeSwitcher_ATXCONNECT : public VOrvDECTModemModeSwitcher {
public:
    // The states that have a meaning of their own.
    enum : std::int32_t {
        kIdle = 0,
        kWatching = 1,      // data, or a stream not watched: waiting for CR
        kArmed = 30,        // at the start of a result line
        kUnwatched = 31,    // a line that is no watched result (resolved at once)
        kConnected = 47,    // "CONNECT" and its CR seen
        kDataLineEnd = 70,  // data mode: after CR
        kEnded = 82,        // a result that ends the call, and its CR
    };

    void recvChar(VOrvDECTModemPerif_RecordDataMode& DataMode, std::uint8_t Character,
                  std::uint32_t TheTime) override;
    void SendChar(VOrvDECTModemPerif_RecordDataMode& DataMode, std::uint8_t Character,
                  std::uint32_t TheTime) override;
    void poll_Timer(VOrvDECTModemPerif_RecordDataMode& DataMode, std::uint32_t TheTime,
                    const VOrvDECTModemTimeouts& Timeouts) override;
    // It never holds the engine back.
    bool IsIdle() const override { return true; }

    std::uint32_t LastSendTime() const { return lastSend_; }

private:
    std::uint32_t lastSend_ = 0;
};

}  // namespace qv
