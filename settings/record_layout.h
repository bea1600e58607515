// Record layouts declared as data. A device module describes a record of its
// configuration memory as a table of fields, each with its offset in the
// record, its kind, the setting it lays out and its constraints; a
// VRecordLayout checks the table when it is made and lays the fields out into
// a group in address order.
//
// The checks, each an EQvError naming the record and the field, so that a
// device module with a wrong table fails at its first test:
// - every field has a name, used once, and the setting its kind needs, given
//   once (bit fields of one byte share it);
// - no two fields overlap (bit fields of one byte overlap in no bit);
// - the fields cover the fixed part of the record without a gap: a byte that
//   no setting uses is declared Reserved, so every byte is accounted for;
// - nothing lies past the record's fixed part, and at its longest nothing lies
//   past the device memory;
// - ranges fit the kind, strings are of the declared form and length.
//
// Offsets. A string has no fixed length, so nothing after it has a fixed
// offset. A record is therefore a fixed part, bytes 0 to size - 1, followed
// by an optional tail. A field of fixed length stands at its offset, or with
// kFollows right after the field before it in the table. The first string
// starts the tail at offset `size` (given or kFollows); every field after it
// in the table follows the one before it. A record without strings is its
// fixed part alone.
//
// Constraints are declared here for the bindings and the builder's defaults
// to use (Field(name).range); the layout itself neither clamps nor refuses a
// value.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "settings/layout.h"

namespace qv {

class VSetting;
class VSettingByte;
class VSettingWord;
class VSettingVarByteArray;

enum class TRecordFieldKind {
    Byte,                // a VSettingByte
    Bits,                // bits `mask` of a VSettingByte; fields on one byte share its element
    Word,                // a VSettingWord, low byte first
    Fixed,               // a constant byte; a read finding another refuses the configuration
    FixedAlways,         // a constant byte sent on every write, not compared when read
    Reserved,            // `length` bytes no setting uses, written as 0
    Pointer,             // the 2-byte address of a group laid out elsewhere, low byte first
    UsedLength,          // the configuration's used length, high byte first
    UsedLengthLowFirst,  // the same, low byte first
    ByteString,          // a byte string of fixed length (clock, week time)
    ZeroTerminated,      // at most `length` bytes of text, then a 0 byte
    LengthPrefixed,      // a length byte, then at most `length` bytes of text
};

// The values a number may take, in its stored form; a negative minimum reads
// it as signed.
struct TRecordRange {
    static constexpr int kWhole = -1;
    int minimum = 0;
    int maximum = kWhole;  // kWhole: up to the largest value the field holds
};

struct TRecordField {
    // Right after the field before it in the table.
    static constexpr int kFollows = -1;

    std::string name;
    int offset = kFollows;
    TRecordFieldKind kind = TRecordFieldKind::Reserved;
    VSetting* setting = nullptr;       // Byte, Bits, Word and the strings
    VESAddrWordLH* pointer = nullptr;  // Pointer
    std::uint8_t value = 0;            // Fixed, FixedAlways: the byte; Bits: the mask
    int length = 0;                    // Reserved, ByteString: bytes; strings: most bytes of text
    TRecordRange range;                // Byte, Bits, Word; the whole range once checked

    static TRecordField Byte(std::string name, int offset, VSettingByte* byte, TRecordRange range = {});
    static TRecordField Bits(std::string name, int offset, VSettingByte* byte, std::uint8_t mask,
                             TRecordRange range = {});
    static TRecordField Word(std::string name, int offset, VSettingWord* word, TRecordRange range = {});
    static TRecordField Fixed(std::string name, int offset, std::uint8_t value);
    static TRecordField FixedAlways(std::string name, int offset, std::uint8_t value);
    static TRecordField Reserved(std::string name, int offset, int count);
    static TRecordField Pointer(std::string name, int offset, VESAddrWordLH* pointer);
    static TRecordField UsedLength(std::string name, int offset, bool lowFirst = false);
    static TRecordField ByteString(std::string name, int offset, VSettingVarByteArray* bytes, int length);
    static TRecordField ZeroTerminated(std::string name, int offset, VSettingVarByteArray* text, int maxLength);
    static TRecordField LengthPrefixed(std::string name, int offset, VSettingVarByteArray* text, int maxLength);

    VSettingByte* GetByte() const;
    VSettingWord* GetWord() const;
    VSettingVarByteArray* GetBytes() const;
};

class VRecordLayout {
public:
    // Checks the table of a record whose fixed part is `size` bytes, standing
    // at `address` in a device memory of `memorySize` bytes (a record at a
    // pointer, whose address the layout finds, gives 0: it must at least fit
    // the memory). Throws EQvError.
    VRecordLayout(std::string name, int size, std::vector<TRecordField> fields, int memorySize, int address = 0);
    ~VRecordLayout();
    VRecordLayout(VRecordLayout&&) noexcept;
    VRecordLayout& operator=(VRecordLayout&&) = delete;

    // Appends the fields' elements to `group` in address order, once; the
    // constant elements belong to this layout, which must live as long as
    // the group lays them out.
    VEepSettingGroup& LayOut(VEepSettingGroup& group);

    const std::string& Name() const { return name_; }
    // The fixed part's length; the most bytes the record can take.
    int Size() const { return size_; }
    int MaxLength() const { return maxLength_; }
    // The checked field of that name; throws EQvError when there is none.
    const TRecordField& Field(std::string_view name) const;

private:
    // The element that lays the field out; constant ones are made here.
    VEepSetting* ElementOf(const TRecordField& f);

    std::string name_;
    int size_;
    int maxLength_ = 0;
    std::vector<TRecordField> fields_;                 // table order, ranges made whole
    std::vector<VEepSetting*> order_;                  // elements in address order
    std::vector<std::unique_ptr<VEepSetting>> owned_;  // the constant elements
    bool laidOut_ = false;
};

}  // namespace qv
