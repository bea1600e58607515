// The configuration memory of the 03-D3-02 communicator: the values and
// layout elements, made in the order that fixes the order of the pointer
// table. No windows: the module binds its settings to these values.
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

#include <array>
#include <cstdint>
#include <memory>

#include "settings/record_layout.h"

namespace qv {

class TEepSettingList;
class VConfigByteArray;
class VSettingBit;
class VSettingBitByte;
class VSettingByte;
class VSettingTop;
class VSVBA_TelNumOpen;
class VSVBA_ZeltString;

inline constexpr int kQV4HeaderLength = 32;
inline constexpr int kQV4Rows = 8;
inline constexpr std::uint8_t kQV4DefaultValidityPeriod = 169;  // 3 days

// Offsets of the option bytes that hold a value.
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
inline constexpr int kQV4OptionsLength = 31;

// Texts of "eeInits", in memory order.
enum TQV4Init : int { qv4StationName, qv4Pin, qv4Sca, qv4TextNotAuthorized, qv4InitCount };

// The text groups of eight texts, in the order of their pointers ("eeOutImp",
// empty, stands between the output state names and the L->H texts).
enum TQV4Texts : int {
    qv4DinNames,
    qv4DOutNames,
    qv4DinStateH,
    qv4DinStateL,
    qv4OutStateH,
    qv4OutStateL,
    qv4MessInLH,
    qv4MessInHL,
    qv4TextGroupCount
};

struct TQV4Layout {
    // The option bytes by offset - 32 (none for the reserved ones).
    std::array<VSettingByte*, kQV4OptionsLength> Options{};
    // The bits of the bit-field bytes (flags A and the row bytes).
    std::array<VSettingBitByte*, kQV4OptionsLength> Bits{};
    std::array<std::array<VSVBA_ZeltString*, kQV4Rows>, qv4TextGroupCount> Texts{};
    std::array<VSVBA_TelNumOpen*, kQV4Rows> Numbers{};
    std::array<VSVBA_ZeltString*, qv4InitCount> Inits{};
    std::unique_ptr<VRecordLayout> OptionRecord;

    TQV4Layout();
    ~TQV4Layout();

    VSettingByte* Option(TQV4Option offset) const { return Options[offset - qv4FlagsA]; }
    VSettingBitByte* BitsOf(TQV4Option offset) const;
    // Bit `bit` of a bit-field option byte.
    VSettingBit* Bit(TQV4Option offset, int bit) const;

    // Makes the values in `settings` and the elements in `elements`, and fills
    // the image's root group; sets the head length. Throws EQvError when a
    // table is wrong.
    void Build(VSettingTop& settings, TEepSettingList& elements, VConfigByteArray& image, int memorySize);
};

}  // namespace qv
