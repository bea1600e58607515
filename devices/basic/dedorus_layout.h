// The configuration memory of the DEDORU terminals (31-D3-82 "DEDORU Simple"
// and 32-D3-82 "DEDORU RHV"). The firmware generations share one layout:
//
//   0  the group pointers, low byte first ("eeDoutNames" .. "eeTelNumbers",
//      "eeSendEvents" from generation 2, then "eeOptions" at 64), the fixed
//      byte 17 and the generation's mark (05, 25, E6), the checksum
//      reserved bytes up to 61
//  62  used length, high byte first             (the 64-byte head ends here)
//  64  79 option bytes ("eeOptions"; 64 .. 127 reserved)
// 143  the text groups: output names, state-H, state-L and impulse texts,
//      the station name, PIN, device language and (generation 3) access
//      point name, eight numbers as hexadecimal digit text
//      generation 2 and 3: one byte a send-event code 0x00 .. 0x84
//
// Generation 1 is firmware 1.x, generation 2 firmware 2.x, generation 3
// firmware 3.x and any later one.
#pragma once

#include <cstdint>

#include "devices/kit/pointer_layout.h"

namespace qv {

// Addresses of the option bytes that hold a value.
enum TDedorusOption : int {
    dedOptions1 = 128,       // bit 0 GPRS (generation 3), bit 2 state message also to T1, bit 7 data calls
    dedOptions2 = 129,       // bit 7 commands begin with the PIN
    dedValidityPeriod = 130,
    dedAcceptCommands = 131,  // bit i: commands from T(i + 1)
    dedSendEvents = 132,      // bit i: events to T(i + 1); edited in generation 1 only
    dedDoutInState = 133,     // bit i: output i + 1 in the state message
    dedDoutNegate = 134,      // bit i: output i + 1 negated
    dedPulseLength = 135,     // .. 142: pulse length of output 1 .. 8, tenths of a second
};

// The groups, in the order of their pointers.
enum TDedorusGroup : int {
    dedDoutNames,
    dedDoutStatesH,
    dedDoutStatesL,
    dedDoutImps,
    dedInits,
    dedTelNumbers,
    dedSendEventBytes,  // generation 2 and 3; its records are the module's
};

// Texts of "eeInits", in memory order (the access point from generation 3).
enum TDedorusInit : int { dedStationName, dedPin, dedLanguage, dedGprsApn };

inline constexpr int kDedorusOutputs = 8;
inline constexpr int kDedorusPhones = 8;
inline constexpr std::uint8_t kDedorusDefaultValidityPeriod = 169;  // 3 days
// Bits of the first two option bytes the firmware does not know: written as 0.
inline constexpr std::uint8_t kDedorusOptions1Unknown = 0x7B;
inline constexpr std::uint8_t kDedorusOptions1UnknownGprs = 0x7A;
inline constexpr std::uint8_t kDedorusOptions2Unknown = 0x7F;

// The layout generation of a firmware major version (1, 2, or 3 for 3 and
// above).
int DedorusGeneration(int major);

extern const TPointerTableSpec kDedorusLayoutV1;
extern const TPointerTableSpec kDedorusLayoutV2;
extern const TPointerTableSpec kDedorusLayoutV3;
const TPointerTableSpec& DedorusLayout(int generation);

}  // namespace qv
