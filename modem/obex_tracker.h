// The OBEX tracker of the GSM modem component: the mode switcher that moves
// the link into the OBEX mode (DataMode 3) when the phone answers "CONNECT"
// to "AT*EOBEX", and back into command mode once the phone has answered the
// OBEX DISCONNECT with Success.
//
// It watches the characters sent for "AT*EOBEX" up to its CR, then looks for
// "CONNECT", "OK", "ERROR" or "NO CARRIER" and their line end anywhere in
// what comes back (a character that breaks a word is looked at again as the
// start of one). In the OBEX mode it counts the bytes of each request sent by
// its length field; after a DISCONNECT it reads the response: Success, once
// its last byte is in, means command mode again, anything else is skipped by
// its length and the wait for the next request goes on.
//
// It switches at the CR that ends "CONNECT": the dial tracker, earlier in the
// list, takes every result line in command mode and would switch to a call's
// data mode at its LF.
//
// Its recognisers are tables of rows as in modem/mode_switchers.h: a row
// applies to a range of states and a set of characters; received letters are
// taken in upper case outside the OBEX mode.
#pragma once

#include <cstdint>
#include <span>

#include "modem/mode_switchers.h"

namespace qv {

// What a row does besides moving the state.
enum class TObexTrackAction : std::uint8_t {
    None,
    ObexMode,     // the DataMode record becomes 3
    LengthHigh,   // the high byte of a packet's length
    LengthLow,    // its low byte: the bytes still to come are counted
    CountDown,    // one byte of the packet fewer to come
};

struct TObexTrackRow {
    std::int32_t low, high;  // the states the row applies to
    TSwitchChars chars;
    std::int32_t next;  // kSwitchSame: stays; kObexAgainAs9: 9, the character again
    TObexTrackAction action = TObexTrackAction::None;
    // LengthLow and CountDown: the state when no byte is left to come;
    // kObexCommandMode: command mode again.
    std::int32_t whenDone = 0;
};

inline constexpr std::int32_t kObexAgainAs9 = -3;
inline constexpr std::int32_t kObexCommandMode = -4;

// The tables (exposed for the tests).
extern const std::span<const TObexTrackRow> kObexSendRows;
extern const std::span<const TObexTrackRow> kObexRecvRows;

class VOrvModemModeSwitcher_ATEOBEX : public VOrvDECTModemModeSwitcher {
public:
    enum : std::int32_t {
        kIdle = 0,
        kArmed = 9,      // "AT*EOBEX" and its CR sent: the result awaited
        kRequests = 50,  // OBEX mode: the start of the next request
        kDisconnectAnswer = 60,
    };
    static constexpr const char* kOrigin = "ATEOBEX.recvChar";

    // Base, and no packet under way.
    void Reset(std::uint32_t TheTime) override;
    void recvChar(VOrvDECTModemPerif_RecordDataMode& DataMode, std::uint8_t Character,
                  std::uint32_t TheTime) override;
    void SendChar(VOrvDECTModemPerif_RecordDataMode& DataMode, std::uint8_t Character,
                  std::uint32_t TheTime) override;
    // It never holds the engine back.
    bool IsIdle() const override { return true; }

    std::uint32_t LastSentTime() const { return lastSent_; }
    // Bytes of the current packet still to come.
    int ToCome() const { return toCome_; }

private:
    void Run(std::span<const TObexTrackRow> Rows, VOrvDECTModemPerif_RecordDataMode& DataMode,
             std::uint8_t Character);

    std::uint32_t lastSent_ = 0;
    int toCome_ = 0;
};

}  // namespace qv
