// The SMS prompt tracker of the GSM modem component: the mode switcher that
// lets a short message's PDU through. It watches the characters sent for a
// command line that sends or stores a message ("+CMGS=", "+CMGW=" or
// "+CMSS=" with a number, ended by CR), then the modem's echo of it and the
// prompt (CR, LF, ">" and a blank); at the prompt it switches the link to
// PDU entry (data mode 2), so that the SMS handler's PDU goes out. Ctrl-Z or
// ESC going out or coming back, or the first reply line that begins with
// "+CM" and reaches its ":", switch back to command mode; a prompt that does
// not come within 2000 ms of the last character sent ends the wait too, and
// the tracker is idle again.
//
// Its recognisers are tables of rows (modem/mode_switchers.h): a row
// applies to a range of states and a set of characters; received letters
// are taken in upper case.
#pragma once

#include <cstdint>
#include <span>

#include "modem/mode_switchers.h"

namespace qv {

// The tables (exposed for the tests).
extern const std::span<const TSwitchCharRow> kSmsPromptSendRows;
extern const std::span<const TSwitchCharRow> kSmsPromptRecvRows;

class VOrvModemModeSwitcher_ATCMXS : public VOrvDECTModemModeSwitcher {
public:
    enum : std::int32_t {
        kIdle = 0,
        kCommandSent = 10,  // CR after the digits: the echo or the prompt comes next
        kPromptLF = 22,     // LF received; ">" expected
        kPduEntry = 24,
        kReplyColon = 29,   // a "+CM..." reply line, waiting for its ":"
    };
    // The longest wait for the prompt after the last character sent.
    static constexpr std::uint32_t kPromptWaitMs = 2000;

    void recvChar(VOrvDECTModemPerif_RecordDataMode& DataMode, std::uint8_t Character,
                  std::uint32_t TheTime) override;
    void SendChar(VOrvDECTModemPerif_RecordDataMode& DataMode, std::uint8_t Character,
                  std::uint32_t TheTime) override;
    void poll_Timer(VOrvDECTModemPerif_RecordDataMode& DataMode, std::uint32_t TheTime,
                    const VOrvDECTModemTimeouts& Timeouts) override;
    // Not idle while a prompt is awaited.
    bool IsIdle() const override { return State != kCommandSent && State != kPromptLF; }

    std::uint32_t LastSentTime() const { return lastSent_; }

private:
    std::uint32_t lastSent_ = 0;
};

}  // namespace qv
