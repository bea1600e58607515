/*
 * Gives the 07/08-D3-02 layout its byte map: the option bytes with their kinds and defaults, the
 * kinds of the init texts, and the text and list groups, all joined in kQV4XLayout.
 */
#include "devices/basic/qv4x_layout.h"

namespace qv {
namespace {

using O = TOptionByte;
using G = TTextGroup;
using TK = TTextKind;

// A week time's four bytes, the second in the low byte: Monday 00:00:00
// and Monday 00:30:00.
constexpr int kQV4XWindowStart = 0x01000000;
constexpr int kQV4XWindowStop = 0x01003000;

// The range of both signed temperature bounds.
constexpr TRecordRange kQV4XTemperature = {kQV4XTempMin, kQV4XTempMax};

// Covers 0x40 to 0x8A: TimeZone starts at 0x79 and takes 18 bytes, so 0x8B - 0x40 = 75, which
// equals OptionsLength. General defaults to 0x02, the bit kept always set. Bytes 0x4C and 0x4E are
// fixed at 0 after each temperature bound.
constexpr TOptionByte kQV4XOptions[] = {
    {"General", qv4xGeneral, O::Bits, 1, {}, 0x02},
    {"ValidityPeriod", qv4xValidityPeriod, O::Byte, 1, {}, kQV4XDefaultValidityPeriod},
    {"SmsLH1", qv4xSmsLH, O::Bits},
    {"SmsLH2", qv4xSmsLH + 1, O::Bits},
    {"SmsLH3", qv4xSmsLH + 2, O::Bits},
    {"FaxLH1", qv4xFaxLH, O::Bits},
    {"FaxLH2", qv4xFaxLH + 1, O::Bits},
    {"FaxLH3", qv4xFaxLH + 2, O::Bits},
    {"NegateOut", qv4xNegateOut, O::Bits},
    {"PulseLength", qv4xPulseLength, O::Byte},
    {"SendAttempts", qv4xSendAttempts, O::Byte, 1, {}, kQV4XDefaultAttempts},
    {"TempLow", qv4xTempLow, O::Byte, 1, kQV4XTemperature},
    {"Fixed4C", 0x4C, O::Fixed, 1, {}, 0},
    {"TempHigh", qv4xTempHigh, O::Byte, 1, kQV4XTemperature},
    {"Fixed4E", 0x4E, O::Fixed, 1, {}, 0},
    {"TempSms", qv4xTempSms, O::Bits},
    {"TempFax", qv4xTempFax, O::Bits},
    {"Clock", qv4xClock, O::Clock},
    {"Display1", qv4xDisplay, O::Bits},
    {"Display2", qv4xDisplay + 1, O::Bits},
    {"Display3", qv4xDisplay + 2, O::Bits},
    {"Windows", qv4xWindows, O::Bits},
    {"Bypass1Start", qv4xBypass1Start, O::WeekTime, 1, {}, kQV4XWindowStart},
    {"Bypass1Stop", qv4xBypass1Stop, O::WeekTime, 1, {}, kQV4XWindowStop},
    {"Bypass1Source", qv4xBypass1Source, O::Byte, 1, {}, 0},
    {"Bypass1Dest", qv4xBypass1Dest, O::Byte, 1, {}, 1},
    {"Bypass2Start", qv4xBypass2Start, O::WeekTime, 1, {}, kQV4XWindowStart},
    {"Bypass2Stop", qv4xBypass2Stop, O::WeekTime, 1, {}, kQV4XWindowStop},
    {"Bypass2Source", qv4xBypass2Source, O::Byte, 1, {}, 0},
    {"Bypass2Dest", qv4xBypass2Dest, O::Byte, 1, {}, 1},
    {"CreditTest", qv4xCreditTest, O::Byte},
    {"QuietStart", qv4xQuietStart, O::WeekTime, 1, {}, kQV4XWindowStart},
    {"QuietStop", qv4xQuietStop, O::WeekTime, 1, {}, kQV4XWindowStop},
    {"TimeZone", qv4xTimeZone, O::TimeZone},
};

// One kind per init text, in TQV4XInit order: the fax gateway and credit destination are phone
// numbers, and the device code is switched.
constexpr TTextKind kQV4XInits[qv4xInitCount] = {TK::Text,     TK::Text, TK::Text, TK::PhonePDU,
                                                 TK::Switched, TK::Text, TK::PhonePDU};

// Holds 24 input messages, 8 impulse commands, 24 phone lists, 4 temperature messages and the
// inits. With the options pointer that makes 1 + 1 + 24 + 1 + 1 + 1 = 29 pointers.
constexpr TTextGroup kQV4XGroups[] = {
    {"eeMessInLH", G::Texts, kQV4XInputs},
    {"eeOutImp", G::Texts, kQV4XOutputs},
    {"phones", G::PhoneLists, kQV4XInputs, {}, "Seznam pro digit\xE1ln\xED vstup %1"},
    {"eeTemperTexts", G::Texts, qv4xTransitionCount},
    {"eeInits", G::Texts, 0, kQV4XInits},
};

}  // namespace

// The head is 64 bytes: 29 pointers at 0-57, the bytes 31 17 at 58-59, the checksum at 60 and
// three reserved bytes at 61-63. UsedLength is false because no used length follows.
constexpr TPointerTableSpec kQV4XLayout = {.Device = "07/08-D3-02",
                                           .HeadLength = kQV4XHeadLength,
                                           .ReservedBytes = 3,
                                           .OptionsLength = 75,
                                           .Options = kQV4XOptions,
                                           .Groups = kQV4XGroups,
                                           .TableEnd = {0x31, 0x17},
                                           .UsedLength = false};

}  // namespace qv
