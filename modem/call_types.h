// The states, finish reasons and types of the calls of a GSM modem, numbered
// as the modem component reports them to its users.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

enum VOrvModem_CallState : std::uint8_t {
    vsmcsFinished = 0,  // ended; FinishReason tells why
    vsmcsFreed = 1,     // the call object is gone (reported once, as it leaves)
    vsmcsIdle = 2,      // not dialled, or waiting for the modem
    vsmcsDialing = 3,
    vsmcsAlerting = 4,
    vsmcsActive = 5,  // connected
    vsmcsHeld = 6,
    vsmcsIncoming = 7,
    vsmcsWaiting = 8,
    vsmcsBusy = 9,
};

enum VOrvModem_CallFinishReason : std::uint8_t {
    vsmcfNone = 0,
    vsmcfHangup = 1,
    vsmcfAbort = 2,  // ended before it was dialled
    vsmcfLost = 3,
    vsmcfBUSY = 4,
    vsmcfNOCARRIER = 5,
};

enum VOrvModem_CallType : std::uint8_t {
    vsmctUnknown = 0,
    vsmctVoice = 1,
    vsmctData = 2,
    vsmctFax = 3,
};

// "Active", "Dialing", ...; "?" for a value that is none.
std::string CallStateName(int State);
// "vsmcfAbort", ...; "?" for a value that is none.
std::string CallFinishReasonName(int Reason);

// Whether Number may follow "D" in a dial command: dial digits and
// modifiers of V.250 only (digits, "*", "#", "+", ",", "A" to "D", "P",
// "T", "W", "!", either case), beginning with one after which a modem's
// "CONNECT" is recognised (not "W" or "!"). Anything else could end the
// command early (";" makes a voice call that runs further commands, a CR
// starts a line of its own).
bool IsDialString(std::string_view Number);
// The characters a dial string may begin with, and the dial tracker watches
// for after "D".
inline constexpr std::string_view kDialArmingChars = "0123456789*#+,ABCDabcdPTpt";

// A number with its type of address in the one form numbers are compared in:
// parsed and written again, so that "\"4\",129" and "4", or "++12" and
// "+12", are one number. A text that does not parse stays as it is.
std::string PhoneInOneForm(std::string_view Number);

}  // namespace qv
