// The configuration memory of the 07-D3-02 and 08-D3-02 alarm communicators
// and of their 8-input variant (one layout for all):
//
//   0  29 pointers, low byte first: the input messages, the impulse
//      commands, the phone lists of inputs 1 to 24, the temperature
//      messages, the inits, then "eeOptions" (always 0x0040)
//  58  the fixed bytes 31 17, the checksum of bytes 0-59, 3 reserved bytes
//      (no used length: the head ends at 64)
//  64  75 option bytes ("eeOptions"): flags, the device clock (0x51), three
//      week windows, the credit test, the time-zone rules (0x79)
// 139  the texts and lists, one after the other where the pointers say
//
// The clock and the time-zone rules take the PC's time and zone whenever
// the layout is written, never when it is only measured.
#pragma once

#include <cstdint>

#include "devices/kit/pointer_layout.h"

namespace qv {

// Addresses of the option bytes and byte strings.
enum TQV4XOption : int {
    qv4xGeneral = 0x40,          // bit 2 show the time; bit 1 always set
    qv4xValidityPeriod = 0x41,
    qv4xSmsLH = 0x42,            // inputs 1-8, 9-16, 17-24 in 0x42-0x44
    qv4xFaxLH = 0x45,            // likewise 0x45-0x47
    qv4xNegateOut = 0x48,
    qv4xPulseLength = 0x49,
    qv4xSendAttempts = 0x4A,
    qv4xTempLow = 0x4B,          // signed
    qv4xTempHigh = 0x4D,         // signed
    qv4xTempSms = 0x4F,          // bits 0-3 L->M, M->H, H->M, M->L; bit 7 in event messages
    qv4xTempFax = 0x50,          // bits 0-3
    qv4xClock = 0x51,            // 7 bytes
    qv4xDisplay = 0x58,          // likewise 0x58-0x5A
    qv4xWindows = 0x5B,          // bits 0, 2, 4 enabled; 1, 3, 5 crossing the week end
    qv4xBypass1Start = 0x5C,
    qv4xBypass1Stop = 0x60,
    qv4xBypass1Source = 0x64,
    qv4xBypass1Dest = 0x65,
    qv4xBypass2Start = 0x66,
    qv4xBypass2Stop = 0x6A,
    qv4xBypass2Source = 0x6E,
    qv4xBypass2Dest = 0x6F,
    qv4xCreditTest = 0x70,
    qv4xQuietStart = 0x71,
    qv4xQuietStop = 0x75,
    qv4xTimeZone = 0x79,         // 18 bytes
};

// The groups, in the order of their pointers.
enum TQV4XGroup : int { qv4xMessInLH, qv4xOutImp, qv4xPhoneLists, qv4xTemperTexts, qv4xInits };

// Texts of "eeInits", in memory order.
enum TQV4XInit : int {
    qv4xPin,
    qv4xSca,
    qv4xFaxPrefix,
    qv4xFaxGateway,
    qv4xDeviceCode,  // laid out only while its switch is set
    qv4xCreditQuestion,
    qv4xCreditDestination,
    qv4xInitCount,
};

// Temperature transitions, in the order of their messages and bits.
enum TQV4XTransition : int { qv4xLM, qv4xMH, qv4xHM, qv4xML, qv4xTransitionCount };

inline constexpr int kQV4XInputs = 24;
inline constexpr int kQV4XVariantInputs = 8;
inline constexpr int kQV4XOutputs = 8;
inline constexpr int kQV4XHeadLength = 64;
inline constexpr int kQV4XEmptyLength = 206;
inline constexpr std::uint8_t kQV4XDefaultValidityPeriod = 169;  // 3 days
inline constexpr std::uint8_t kQV4XDefaultAttempts = 3;
inline constexpr int kQV4XTempMin = -55;
inline constexpr int kQV4XTempMax = 125;

extern const TPointerTableSpec kQV4XLayout;

}  // namespace qv
