// The configuration memory of the 30-D3-82 terminal unit ("DE Doru"),
// firmware 1.0 (a newer device is built with the same layout):
//
//   0  20 pointers, low byte first: the input, output and analogue text
//      groups, "eeInits", "eeTelNumbers", then "eeOptions" (always 64); the
//      fixed bytes 42 A5 and the checksum of bytes 0-41
//  43  19 reserved bytes
//  62  used length, high byte first             (the 64-byte head ends here)
//  64  181 option bytes ("eeOptions"; 64 .. 127 reserved): flags, the
//      inputs' and analogue inputs' bits, the analogue levels and
//      hystereses as words (low byte first), the impulse lengths
// 245  the 19 text groups, each a run of zero-terminated texts; the phone
//      numbers in the inverted semi-octet form
//
// Each group of four input bytes holds input i (0-based) in bit i mod 8 of
// byte i div 8; each pair of analogue bytes holds inputs 1-8 in the first
// byte and input 9 in bit 0 of the second, whose other bits keep what the
// device holds.
#pragma once

#include <cstdint>

#include "devices/kit/pointer_layout.h"

namespace qv {

// Addresses of the option bytes and words.
enum TD30Option : int {
    // Bit 2 the state message also to T1, 3 switching, 4 power, 5 off on a
    // flat battery, 7 data calls.
    d30Options1 = 128,
    d30Options2 = 129,        // bit 7 commands begin with the PIN
    d30ValidityPeriod = 130,
    d30AcceptCommands = 131,  // bit i: commands from T(i + 1)
    d30SendEvents = 132,      // bit i: events to T(i + 1)
    d30DinInState = 133,      // four bytes each: inputs 1-8, 9-16, 17-24, 25-32
    d30DinLH = 137,
    d30DinHL = 141,
    d30DinInvert = 145,
    d30DoutInState = 149,     // bit i: output i + 1
    d30DoutNegate = 150,
    d30AinInState = 151,      // two bytes each: analogue inputs 1-8, 9
    d30AinValueInState = 153,
    d30AinML = 155,
    d30AinLM = 157,
    d30AinHM = 159,
    d30AinMH = 161,
    d30AinLevel1 = 163,       // nine words each: analogue inputs 1 .. 9
    d30AinLevel2 = 181,
    d30AinHyst1 = 199,
    d30AinHyst2 = 217,
    d30AinInvert = 235,       // two bytes
    d30ImpulseLength = 237,   // .. 244: outputs 1 .. 8, tenths of a second
};

// The groups, in the order of their pointers.
enum TD30Group : int {
    d30DinNames,
    d30DinStatesH,
    d30DinStatesL,
    d30DinMsgsLH,
    d30DinMsgsHL,
    d30DoutNames,
    d30DoutStatesH,
    d30DoutStatesL,
    d30DoutImps,
    d30AinNames,
    d30AinStatesL,
    d30AinStatesM,
    d30AinStatesH,
    d30AinMsgsML,
    d30AinMsgsLM,
    d30AinMsgsHM,
    d30AinMsgsMH,
    d30Inits,
    d30TelNumbers,
};

// Texts of "eeInits", in memory order.
enum TD30Init : int {
    d30StationName,
    d30Pin,
    d30Sca,
    d30MsgPowerUp,
    d30MsgPowerDown,
    d30MsgSwitchOn,
    d30MsgSwitchOff,
    d30InitCount,
};

inline constexpr int kD30Inputs = 32;
inline constexpr int kD30Outputs = 8;
inline constexpr int kD30AnaInputs = 9;
inline constexpr int kD30Phones = 8;
inline constexpr int kD30HeadLength = 64;
inline constexpr int kD30EmptyLength = 524;
inline constexpr std::uint8_t kD30DefaultValidityPeriod = 169;  // 3 days
// Bits of the first two option bytes the firmware does not know: written as 0.
inline constexpr std::uint8_t kD30Options1Unknown = 0x43;
inline constexpr std::uint8_t kD30Options2Unknown = 0x7F;

// The byte and bit of a channel in a run of option bytes.
constexpr int D30ByteOf(int first, int channel) { return first + channel / 8; }
constexpr int D30BitOf(int channel) { return channel % 8; }

extern const TPointerTableSpec kD30Layout;

}  // namespace qv
