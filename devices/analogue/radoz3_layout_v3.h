// The configuration memory of the 19-D3-82 with firmware 3.x: the options of
// 1.x (byte levels, four outputs, each with its own pulse length), texts
// with a length byte, and in place of the phone numbers a global user list
// with a selection of users an event:
//
//   0  26 pointers, low byte first: the input, output, analogue and counter
//      texts, the user records, "caEvents", "eeInits", "eeOptions" (always
//      64), the user-name, -phone, -prefix and -code tables; the layout mark
//      130, 37 and the checksum of bytes 0-53
//  55  7 reserved bytes
//  62  used length, high byte first
//  64  "eeOptions" as 1.x, then 60 reserved bytes
// 247  the input texts, the inputs' selections (L->H and H->L an input),
//      the output and analogue texts, the analogue selections (L->M, M->H,
//      H->M, M->L an input), the counter's name, the user records,
//      "caEvents" (a record an event with users: code, a reserved byte,
//      the selection's pointer; then 255), "eeInits", the four message
//      selections, the four user tables
//
// A selection is the users' positions and 255; an empty one takes no bytes
// and leaves its pointer unset.
#pragma once

#include "devices/kit/pointer_layout.h"

namespace qv {

// The groups, in the order of their pointers (slots: places the module
// fills with the user lists and the event records).
enum TR3V3Group : int {
    r3v3DinNames,
    r3v3DinStatesH,
    r3v3DinStatesL,
    r3v3DinMsgsLH,
    r3v3DinMsgsHL,
    r3v3DinUsers,  // no pointer
    r3v3DoutNames,
    r3v3DoutStatesH,
    r3v3DoutStatesL,
    r3v3DoutImps,
    r3v3AinNames,
    r3v3AinStatesL,
    r3v3AinStatesM,
    r3v3AinStatesH,
    r3v3AinMsgsML,
    r3v3AinMsgsLM,
    r3v3AinMsgsHM,
    r3v3AinMsgsMH,
    r3v3AinUsers,  // no pointer
    r3v3CntNames,
    r3v3UserRecords,
    r3v3Events,
    r3v3Inits,
    r3v3MsgUsers,  // no pointer; the options' pointer follows
    r3v3UserTables,  // four pointers: names, phones, prefixes, codes
};

// Event codes of the records of "caEvents".
inline constexpr int R3DinEventCode(int input, bool highToLow) { return 2 * input + (highToLow ? 1 : 0); }
// L->M, M->H, H->M, M->L.
inline constexpr int R3AinEventCode(int input, int transition) { return 0x40 + 4 * input + transition; }
inline constexpr int kR3PowerUpCode = 0x82;  // then power down, switch on, switch off
inline constexpr int kR3EventRecords = 2 * 8 + 4 * 8 + 4;

extern const TPointerTableSpec kR3LayoutV3;

}  // namespace qv
