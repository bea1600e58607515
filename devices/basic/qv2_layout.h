// The configuration memory of the 01-DA-0x communicators (01-DA-01, -02 and
// -03 share it): the values and layout elements, made in the order that fixes
// the order of the pointer table. No windows: the module's builder binds the
// controls to these values afterwards.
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

#include <array>
#include <cstdint>
#include <memory>

#include "settings/record_layout.h"

namespace qv {

class IMessageSink;
class TEepSettingList;
class VConfigByteArray;
class VESGZeltGroup;
class VSettingBit;
class VSettingBitByte;
class VSettingByte;
class VSettingTop;
class VSettingVarByteArray;
class VSVBA_TelNumPDU;
class VSVBA_ZeltString;

inline constexpr int kQV2HeaderLength = 32;
inline constexpr int kQV2Rows = 8;
inline constexpr std::uint8_t kQV2DefaultValidityPeriod = 169;  // 3 days

// Offsets of the option bytes.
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

// One text group per row kind, in the order of their pointers.
enum TQV2Texts : int {
    qv2DinNames,
    qv2DinStateL,
    qv2DinStateH,
    qv2MessInLH,
    qv2MessInHL,
    qv2DOutNames,
    qv2OutStateL,
    qv2OutStateH,
    qv2OutImp,
    qv2TextGroupCount
};

struct TQV2Layout {
    // The option bytes 32 to 44, by offset - 32.
    std::array<VSettingByte*, 13> Options{};
    // The bits of the bit-field bytes (flags A and B, 35 to 42).
    std::array<VSettingBitByte*, 13> Bits{};
    std::array<std::array<VSVBA_ZeltString*, kQV2Rows>, qv2TextGroupCount> Texts{};
    std::array<VSVBA_TelNumPDU*, kQV2Rows> Numbers{};
    std::array<VSVBA_ZeltString*, kQV2Rows> Prefixes{};
    std::array<VSVBA_ZeltString*, qv2InitCount> Inits{};
    // The option record, laid out by its table (it keeps its constant
    // elements, so it lives as long as the layout).
    std::unique_ptr<VRecordLayout> OptionRecord;

    TQV2Layout();
    ~TQV2Layout();

    VSettingByte* Option(TQV2Option offset) const { return Options[offset - qv2FlagsA]; }
    // Bit `bit` of a bit-field option byte.
    VSettingBit* Bit(TQV2Option offset, int bit) const;

    // Makes the values in `settings` and the elements in `elements`, and fills
    // the image's root group; sets the head length. Throws EQvError when a
    // table is wrong.
    void Build(VSettingTop& settings, TEepSettingList& elements, VConfigByteArray& image, int memorySize);
};

}  // namespace qv
