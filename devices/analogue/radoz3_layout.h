// The configuration memory of the analogue-input unit 19-D3-82 ("RADOZ3"),
// firmware 1.x (analogue levels as bytes) and 2.x (as words, low byte
// first); the version-1 maps of its relatives lay out 1.x with 8 outputs:
//
//   0  21 group pointers, low byte first, the options' pointer (always 64),
//      2 reserved bytes, the layout mark (130 for 1.x, 140 for 2.x), 37 and
//      the checksum of bytes 0-47
//  49  13 reserved bytes
//  62  used length, high byte first              (the 64-byte head ends here)
//  64  "eeOptions": 64 reserved bytes, option bytes A and B, the validity
//      period, 19 bit bytes (phones, inputs 1-8 and 9-16, outputs, counter,
//      analogue inputs), the analogue levels and hystereses (all level 1,
//      all level 2, all hysteresis 1, all hysteresis 2), the analogue
//      invert byte, one pulse length an output; then 60 reserved bytes
//      the 21 groups of zero-terminated texts: inputs, outputs, analogue
//      inputs, the counter, "eeInits" (with a fixed 0 and the PC's clock
//      text) and the phone numbers as semi-octet digit text
#pragma once

#include <cstdint>

#include "devices/kit/pointer_layout.h"

namespace qv {

// The level format of firmware 1.x (bytes) and 2.x (words).
enum class TR3Variant : std::uint8_t { Bytes = 1, Words = 2 };

// Addresses of the option bytes every layout shares.
enum TR3Option : int {
    // Bit 1 "not authorised" also to T1, 2 the state message also to T1,
    // 3 switching, 4 power, 5 off on a flat battery, 6 suppress leading
    // zeros; bits 0 and 7 always 0.
    r3OptionsA = 128,
    r3OptionsB = 129,       // bit 7 commands with the PIN (3.x: 1 power save, 3 outputs off in it)
    r3ValidityPeriod = 130,
    r3AcceptCommands = 131, // bit i: phone T(i + 1) (1.x, 2.x)
    r3SendEvents = 132,
    r3DinInState = 133,     // two bytes each: inputs 1-8, then 9-16 (kept as read)
    r3DinLH = 135,
    r3DinHL = 137,
    r3DinNegate = 139,
    r3DoutInState = 141,    // bit i: output i + 1
    r3DoutNegate = 142,
    r3CntInState = 143,     // bit 0: the counter
    r3AinInState = 144,     // bit i: analogue input i + 1
    r3AinValueInState = 145,
    r3AinML = 146,
    r3AinLM = 147,
    r3AinHM = 148,
    r3AinMH = 149,
    r3AinLevel1 = 150,      // eight levels, then the other arrays (R3Address)
};

// The arrays whose place depends on the level format.
enum class TR3Array : std::uint8_t { Level1, Level2, Hyst1, Hyst2, Invert, Pulse };
// The address of an array (level arrays: of input 0; Pulse: of output 0).
constexpr int R3Address(TR3Variant v, TR3Array a) {
    const int size = v == TR3Variant::Words ? 2 : 1;
    const int level = static_cast<int>(a);
    return a <= TR3Array::Hyst2 ? r3AinLevel1 + level * 8 * size
                                : r3AinLevel1 + 32 * size + (a == TR3Array::Invert ? 0 : 1);
}

// The groups, in the order of their pointers.
enum TR3Group : int {
    r3DinNames,
    r3DinStatesH,
    r3DinStatesL,
    r3DinStatesX,
    r3DinMsgsLH,
    r3DinMsgsHL,
    r3DoutNames,
    r3DoutStatesH,
    r3DoutStatesL,
    r3DoutImps,
    r3AinNames,
    r3AinStatesL,
    r3AinStatesM,
    r3AinStatesH,
    r3AinMsgsML,
    r3AinMsgsLM,
    r3AinMsgsHM,
    r3AinMsgsMH,
    r3CntNames,
    r3Inits,
    r3TelNumbers,
};

// Items of "eeInits", in memory order (the fixed 0 has no text).
enum TR3Init : int {
    r3StationName,
    r3Pin,
    r3Sca,
    r3InitZero,
    r3MsgPowerUp,
    r3MsgPowerDown,
    r3MsgSwitchOn,
    r3MsgSwitchOff,
    r3Clock,  // 1.x and 2.x only
};

inline constexpr int kR3Inputs = 8;
inline constexpr int kR3Outputs = 4;
inline constexpr int kR3OutputsQva37 = 8;
inline constexpr int kR3AnaInputs = 8;
inline constexpr int kR3Counters = 1;
inline constexpr int kR3Phones = 8;
inline constexpr int kR3HeadLength = 64;
inline constexpr std::uint8_t kR3DefaultValidityPeriod = 169;  // 3 days
inline constexpr std::uint8_t kR3MarkBytes = 130;
inline constexpr std::uint8_t kR3MarkWords = 140;
inline constexpr std::uint8_t kR3Fixed = 37;
// Bits of byte A and B the firmware keeps at 0.
inline constexpr std::uint8_t kR3OptionsAZero = 0x81;
inline constexpr std::uint8_t kR3OptionsBZero = 0x7F;
// 3.x and the customer variant keep bits 1 and 3 of byte B.
inline constexpr std::uint8_t kR3OptionsBZeroV3 = 0x75;

// 1.x with four outputs, 2.x with four, and the 1.x layout with the eight
// outputs of the version-1 maps.
extern const TPointerTableSpec kR3LayoutV1;
extern const TPointerTableSpec kR3LayoutV2;
extern const TPointerTableSpec kR3LayoutV1Out8;

}  // namespace qv
