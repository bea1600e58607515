// The configuration memory of the devices whose groups are found through a
// pointer table, declared as data and laid out by one class:
//
//   0  the group pointers, low byte first, in the order the groups are
//      declared, then the options' pointer, two fixed bytes that end the
//      table and the checksum of the table
//      reserved bytes
//      the used length, high byte first (unless the device has none)
//                                                  (the head ends here)
//  head  the option record ("eeOptions"), checked as a record layout: bytes,
//      bits, fixed bytes, week times, the device clock and the time-zone
//      rules
//      the groups, each a run of zero-terminated or length-prefixed texts or
//      numbers, or a run of phone lists with a pointer each, or a place the
//      module fills with elements of its own (slots)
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
#include <string>
#include <vector>

#include "settings/record_layout.h"

namespace qv {

class TEepSettingList;
class VConfigByteArray;
class VEepSettingGroup;
class VESGZeltGroup;
class VPhoneList;
class VSettingBit;
class VSettingBitByte;
class VSettingByte;
class VSettingTop;
class VSettingVarByteArray;
class VSettingWord;

// One byte of the option record, by its address in the memory.
struct TOptionByte {
    enum TKind : std::uint8_t {
        Byte,
        Bits,
        Reserved,
        Fixed,     // a constant byte (Default); a read finding another refuses the image
        WeekTime,  // 4 bytes: second, minute, hour (BCD), day of the week
        Clock,     // 7 bytes: the PC's local time at every write
        TimeZone,  // 18 bytes: the PC's time-zone rules at every write
        Word,      // 2 bytes, low byte first
    };
    const char* Name;
    int Address;
    TKind Kind = Byte;
    // Reserved: bytes no setting uses, from Address on.
    int Length = 1;
    TRecordRange Range = {};
    // The device's default; -1 for none (0). Fixed: the byte; WeekTime: its
    // four bytes, the first in the low byte; Word: the word.
    int Default = -1;
};

// The kind of one text of a group of mixed texts.
enum class TTextKind : std::uint8_t {
    Text,      // zero-terminated
    PhonePDU,  // a number in the inverted semi-octet form
    PhoneOpen, // a number as semi-octet digit text
    Switched,  // zero-terminated, its bytes laid out only while its switch bit is set
    Hask,      // a length byte, then the text
    Zero,      // a fixed 0 byte (no text: a read finding another refuses the image)
    ClockText, // the PC's local time as "yy/mm/dd,hh:mm:ss" and a 0 byte, at every write
};

// A group of texts, laid out where its pointer says; or a run of phone
// lists, each with its own pointer, laid out one after the other; or slots:
// `Count` pointers in the table (none for a place without) and a place in
// the memory, which the module fills with elements of its own (user lists,
// event records) through SlotPointers and SlotElements.
struct TTextGroup {
    enum TKind : std::uint8_t { Texts, PhonesPDU, PhonesOpen, PhoneLists, Slots };
    const char* Name;
    TKind Kind = Texts;
    int Count = 0;
    // Texts of different kinds, one a text in memory order: in place of
    // Kind and Count.
    std::span<const TTextKind> Items = {};
    // PhoneLists: the editor's built-in caption (Windows-1250), "%1" the
    // list's channel numbered from 1. An empty list is laid out as its end
    // byte, with its pointer to it.
    const char* ListCaption = nullptr;
    // The kind of every text of a group of Texts without Items.
    TTextKind Text = TTextKind::Text;

    // The texts (or lists) the group holds, and the pointers it takes.
    constexpr int Size() const {
        return Kind == Slots ? 0 : Items.empty() ? Count : static_cast<int>(Items.size());
    }
    constexpr int Pointers() const { return Kind == PhoneLists || Kind == Slots ? Count : 1; }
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
    // The head ends with the used length.
    bool UsedLength = true;
    // Reserved bytes between the last pointer and the two that end the table.
    int TableReserved = 0;
    // The group after whose pointers the options' pointer stands; -1: after
    // the last group's.
    int OptionsAfter = -1;

    // The pointers of the table: the groups' and the options'.
    constexpr int PointerCount() const {
        int n = 1;
        for (const TTextGroup& g : Groups) n += g.Pointers();
        return n;
    }
    // The address of the first byte that ends the table.
    constexpr int TableEndAt() const { return 2 * PointerCount() + TableReserved; }
};

class TPointerTableLayout {
public:
    explicit TPointerTableLayout(const TPointerTableSpec& spec);
    ~TPointerTableLayout();
    TPointerTableLayout(const TPointerTableLayout&) = delete;
    TPointerTableLayout& operator=(const TPointerTableLayout&) = delete;

    // Makes the values in `settings` and the elements in `elements`, fills
    // the image's root group and sets its head length. Throws EQvError when
    // the declaration is wrong, or gives a field its kind makes no use of.
    void Build(VSettingTop& settings, TEepSettingList& elements, VConfigByteArray& image, int memorySize);

    const TPointerTableSpec& Spec() const { return spec_; }
    // The option byte at `address`; throws EQvError for an address that
    // holds none.
    VSettingByte* Option(int address) const;
    // Its bits; throws EQvError for a byte without.
    VSettingBitByte* Bits(int address) const;
    VSettingBit* Bit(int address, int bit) const;
    // The word at `address`; throws EQvError for an address that holds none.
    VSettingWord* Word(int address) const;
    // Text `index` of group `group` (numbers included); throws EQvError
    // outside the groups.
    VSettingVarByteArray* Text(int group, int index) const;
    std::span<VSettingVarByteArray* const> Group(int group) const;
    // The week time, clock or time-zone rules at `address`; throws EQvError
    // for an address that holds none.
    VSettingVarByteArray* Bytes(int address) const;
    // Phone list `index` of a group of lists; throws EQvError outside them.
    VPhoneList* PhoneList(int group, int index) const;
    // The switch of a switched text (a byte of its own, default 1, bit 0
    // the switch); throws EQvError for a text without.
    VSettingByte* Switch(int group, int index) const;
    VSettingBit* SwitchBit(int group, int index) const;
    // The layout element of group `group`, for a module that fills a group
    // declared without texts with records of its own (none for a group of
    // phone lists); throws EQvError outside the groups.
    VESGZeltGroup* GroupElement(int group) const;
    // A slots group's place in the pointer table and in the memory; the
    // module adds its elements' pointers to the first and the elements to
    // the second. Throws EQvError for a group that is not one.
    VEepSettingGroup* SlotPointers(int group) const;
    VEepSettingGroup* SlotElements(int group) const;

private:
    struct TSwitch {
        VSettingByte* byte = nullptr;
        VSettingBitByte* bits = nullptr;
    };
    [[noreturn]] void Fail(const std::string& what) const;

    const TPointerTableSpec& spec_;
    std::vector<VSettingByte*> options_;  // by address - head length
    std::vector<VSettingBitByte*> bits_;  // likewise
    std::vector<VSettingVarByteArray*> strings_;  // likewise, at their first byte
    std::vector<VSettingWord*> words_;  // likewise, at their first byte
    std::vector<std::vector<VPhoneList*>> lists_;  // by group
    std::vector<std::vector<TSwitch>> switches_;  // by group and text
    std::vector<std::vector<VSettingVarByteArray*>> groups_;
    std::vector<VESGZeltGroup*> groupElements_;
    std::vector<VEepSettingGroup*> slotPointers_, slotElements_;  // by group
    // Keeps the record's constant elements as long as the layout.
    std::unique_ptr<VRecordLayout> optionRecord_;
};

}  // namespace qv
