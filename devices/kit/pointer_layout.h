// The configuration memory of the devices whose groups are found through a
// pointer table, declared as data and laid out by one class:
//
//   0  the group pointers, low byte first, in the order the groups are
//      declared, then the options' pointer, two fixed bytes that end the
//      table and the checksum of the table
//      reserved bytes
//      the used length, high byte first          (the head ends here)
//  head  the option record ("eeOptions"), checked as a record layout
//      the groups, each a run of zero-terminated texts or numbers
//      fixed trailing bytes
//
// Values are made in the settings root and elements in the controller's
// element list, in the order of the declaration; a wrong declaration throws
// EQvError when the layout is built.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "settings/record_layout.h"

namespace qv {

class TEepSettingList;
class VConfigByteArray;
class VESGZeltGroup;
class VSettingBit;
class VSettingBitByte;
class VSettingByte;
class VSettingTop;
class VSettingVarByteArray;

// One byte of the option record, by its address in the memory.
struct TOptionByte {
    enum TKind : std::uint8_t { Byte, Bits, Reserved };
    const char* Name;
    int Address;
    TKind Kind = Byte;
    // Reserved: bytes no setting uses, from Address on.
    int Length = 1;
    TRecordRange Range = {};
    // The device's default; -1 for none (0).
    int Default = -1;
};

// A group of texts, laid out where its pointer says.
struct TTextGroup {
    enum TKind : std::uint8_t { Texts, PhonesPDU, PhonesOpen };
    const char* Name;
    TKind Kind = Texts;
    int Count = 0;
};

struct TPointerTableSpec {
    // Names the device in error messages ("01-DA-0x").
    const char* Device;
    int HeadLength;
    // Bytes between the table's checksum and the used length.
    int ReservedBytes;
    int OptionsLength;
    std::span<const TOptionByte> Options;
    // In the order of their pointers.
    std::span<const TTextGroup> Groups;
    std::array<std::uint8_t, 2> TableEnd;
    // Fixed bytes after the last group.
    std::span<const std::uint8_t> Trailer = {};
};

class TPointerTableLayout {
public:
    explicit TPointerTableLayout(const TPointerTableSpec& spec);
    ~TPointerTableLayout();
    TPointerTableLayout(const TPointerTableLayout&) = delete;
    TPointerTableLayout& operator=(const TPointerTableLayout&) = delete;

    // Makes the values in `settings` and the elements in `elements`, fills
    // the image's root group and sets its head length. Throws EQvError when
    // the declaration is wrong.
    void Build(VSettingTop& settings, TEepSettingList& elements, VConfigByteArray& image, int memorySize);

    const TPointerTableSpec& Spec() const { return spec_; }
    // The option byte at `address`; throws EQvError for an address that
    // holds none.
    VSettingByte* Option(int address) const;
    // Its bits; throws EQvError for a byte without.
    VSettingBitByte* Bits(int address) const;
    VSettingBit* Bit(int address, int bit) const;
    // Text `index` of group `group` (numbers included); throws EQvError
    // outside the groups.
    VSettingVarByteArray* Text(int group, int index) const;
    std::span<VSettingVarByteArray* const> Group(int group) const;
    // The layout element of group `group`, for a module that fills a group
    // declared without texts with records of its own; throws EQvError
    // outside the groups.
    VESGZeltGroup* GroupElement(int group) const;

private:
    const TPointerTableSpec& spec_;
    std::vector<VSettingByte*> options_;  // by address - head length
    std::vector<VSettingBitByte*> bits_;  // likewise
    std::vector<std::vector<VSettingVarByteArray*>> groups_;
    std::vector<VESGZeltGroup*> groupElements_;
    // Keeps the record's constant elements as long as the layout.
    std::unique_ptr<VRecordLayout> optionRecord_;
};

}  // namespace qv
