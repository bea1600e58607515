// The device module of the 03-D3-02 communicator "QV4" (the module class
// VPluggedMemoryMap03__D3__02; firmware 1.5 and later 1.x).
//
//   0  12 group pointers, low byte first (input names ... "eeTelNumbers",
//      then "eeOptions"), the fixed bytes 1A 27, the checksum of bytes 0-25
//  27  3 reserved bytes
//  30  used length, high byte first           (the 32-byte head ends here)
//  32  31 option bytes ("eeOptions")
//  63  the text groups, each 8 zero-terminated texts ("eeOutImp" holds
//      none); "eeInits" the station name, PIN, service centre and the text
//      on unauthorised access; "eeTelNumbers" 8 numbers as hexadecimal
//      digit text; then two bytes FF, the last of the configuration
#pragma once

#include <cstdint>

#include "devices/kit/communicator_report.h"
#include "devices/kit/device_module.h"
#include "devices/kit/row_spec.h"

namespace qv {

// Addresses of the option bytes that hold a value.
enum TQV4Option : int {
    qv4FlagsA = 32,
    qv4ValidityPeriod = 33,
    qv4AcceptCommands = 34,
    qv4Unnamed35 = 35,  // no control; carried from a read to a write
    qv4SendEvents = 36,
    qv4DinInState = 37,
    qv4DoutInState = 38,
    qv4DinLH = 47,
    qv4DinHL = 48,
    qv4DoutNegate = 49,
    qv4DinNegate = 50,
};

// The groups, in the order of their pointers ("eeOutImp" holds no text).
enum TQV4Group : int {
    qv4DinNames,
    qv4DOutNames,
    qv4DinStateH,
    qv4DinStateL,
    qv4OutStateH,
    qv4OutStateL,
    qv4OutImp,
    qv4MessInLH,
    qv4MessInHL,
    qv4Inits,
    qv4TelNumbers,
};

// Texts of "eeInits", in memory order.
enum TQV4Init : int { qv4StationName, qv4Pin, qv4Sca, qv4TextNotAuthorized, qv4InitCount };

inline constexpr int kQV4Rows = 8;
inline constexpr std::uint8_t kQV4DefaultValidityPeriod = 169;  // 3 days
// Where AdjustLayout puts the group box "GroupMsgSendOn" on its sheet.
inline constexpr int kQV4MsgSendOnLeft = 2;
inline constexpr int kQV4MsgSendOnTop = 2;

extern const TPointerTableSpec kQV4Layout;
extern const TReportSpec kQV4Report;
extern const TRowSpec kQV4Phones;
extern const TRowSpec kQV4Inputs;
extern const TRowSpec kQV4Outputs;
extern const TModuleSpec kModule03D302;

}  // namespace qv
