// The device module of the 01-DA-0x communicators (the module class
// VPluggedMemoryMap01DA0_123_01): 01-DA-01, 01-DA-02 and 01-DA-03 share one
// configuration memory, one frame and one report.
//
//   0  13 group pointers, low byte first (input names ... "eeInits", then
//      "eeOptions"), the fixed bytes 3F F5, the checksum of bytes 0-27
//  29  reserved byte
//  30  used length, high byte first           (the 32-byte head ends here)
//  32  13 option bytes ("eeOptions")
//  45  the text groups, each 8 zero-terminated texts; "eeTelNumbers" holds
//      8 numbers in the inverted semi-octet form; "eeInits" the station name,
//      PIN, service centre and 5 event texts
#pragma once

#include <cstdint>

#include "devices/kit/communicator_report.h"
#include "devices/kit/device_module.h"
#include "devices/kit/row_spec.h"

namespace qv {

// Addresses of the option bytes.
enum TQV2Option : int {
    qv2FlagsA = 32,
    qv2FlagsB = 33,
    qv2ValidityPeriod = 34,
    qv2AcceptCommands = 35,
    qv2SendEvents = 36,
    qv2DinInState = 37,
    qv2DinLH = 38,
    qv2DinHL = 39,
    qv2DinNegate = 40,
    qv2DoutInState = 41,
    qv2DoutNegate = 42,
    qv2PulseLength = 43,
    qv2SendAttempts = 44,
};

// The groups, in the order of their pointers.
enum TQV2Group : int {
    qv2DinNames,
    qv2DinStateL,
    qv2DinStateH,
    qv2MessInLH,
    qv2MessInHL,
    qv2DOutNames,
    qv2OutStateL,
    qv2OutStateH,
    qv2OutImp,
    qv2TelNumbers,
    qv2Prefixes,
    qv2Inits,
};

// Texts of "eeInits", in memory order.
enum TQV2Init : int {
    qv2StationName,
    qv2Pin,
    qv2Sca,
    qv2TextNotAuthorized,
    qv2TextMainPowerOff,
    qv2TextMainPowerOn,
    qv2TextDeviceOff,
    qv2TextDeviceOn,
    qv2InitCount
};

inline constexpr int kQV2Rows = 8;
inline constexpr std::uint8_t kQV2DefaultValidityPeriod = 169;  // 3 days
// Edit lengths the device takes.
inline constexpr int kQV2PinLength = 8;
inline constexpr int kQV2PrefixLength = 99;

extern const TPointerTableSpec kQV2Layout;
extern const TReportSpec kQV2Report;
extern const TRowSpec kQV2Phones;
extern const TRowSpec kQV2Inputs;
extern const TRowSpec kQV2Outputs;
extern const TModuleSpec kModule01DA0x;

}  // namespace qv
