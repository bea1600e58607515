/*
 * Checks a record's field table against the record's size and the device memory, and turns it into
 * the ordered layout elements of the record. The record is a fixed part, tiled without gaps by
 * byte, bit, word, pointer, fixed, reserved, used-length and byte-string fields, and then a tail
 * that starts with the first variable string. The constructor checks each field, resolves offsets,
 * tiles the fixed part, checks the longest record against memory and collects one element per slot
 * and per tail field. Any rule broken throws EQvError, naming the record and the field. LayOut
 * hands the elements to a group once, and Field finds a field by name.
 */
#include "settings/record_layout.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "core/error.h"
#include "core/format.h"
#include "core/hex_text.h"
#include "settings/byte_strings.h"
#include "settings/time_values.h"
#include "settings/values.h"

namespace qv {
namespace {

using Kind = TRecordFieldKind;

// Marks a field whose byte count depends on its text.
constexpr int kVariable = -1;

// Only these two kinds make up the variable tail.
bool IsString(Kind kind) { return kind == Kind::ZeroTerminated || kind == Kind::LengthPrefixed; }

// The bytes a field takes; kVariable for a string.
int FixedLength(const TRecordField& f) {
    // Reserved and ByteString take their declared length; strings have no fixed length.
    switch (f.kind) {
        case Kind::Byte:
        case Kind::Bits:
        case Kind::Fixed:
        case Kind::FixedAlways:
            return 1;
        case Kind::Word:
        case Kind::Pointer:
        case Kind::UsedLength:
        case Kind::UsedLengthLowFirst:
            return 2;
        case Kind::Reserved:
        case Kind::ByteString:
            return f.length;
        case Kind::ZeroTerminated:
        case Kind::LengthPrefixed:
            return kVariable;
    }
    // Reached only for a value outside the enumerators.
    return kVariable;
}

// The most bytes a field takes: a string's text and its terminator or length byte.
int MostLength(const TRecordField& f) { return IsString(f.kind) ? f.length + 1 : FixedLength(f); }

// A null pointer gives false, since dynamic_cast of null yields null.
bool IsZeroTerminated(const VSettingVarByteArray* s) {
    return dynamic_cast<const VSVBA_ZeltString*>(s) || dynamic_cast<const VSVBA_ZeltStringClearable*>(s) ||
           dynamic_cast<const VSVBA_TelNumPDU*>(s) || dynamic_cast<const VSVBA_TelNumOpen*>(s);
}

// The length of a byte string of fixed length; kVariable for any other.
int StringLength(const VSettingVarByteArray* s) {
    // Only these four byte-string types have a fixed length; any other, or null, gives kVariable.
    if (dynamic_cast<const VSVBA_4*>(s)) return 4;
    if (dynamic_cast<const VSVBA_7*>(s)) return VSVBA_7::kLength;
    if (dynamic_cast<const VSVBA_TimeATCCLK*>(s)) return VSVBA_TimeATCCLK::kLength;
    if (dynamic_cast<const VSVBA_TZIbrodan*>(s)) return VSVBA_TZIbrodan::kLength;
    return kVariable;
}

// The mask is shown as hex text, for error messages.
std::string BitsText(std::uint8_t mask) { return FormatMsg("bits 0x%1", {BinToHex(&mask, 1)}); }

// One byte, word or run of the record and the fields that lay it out: one
// field, or the bit fields sharing a byte.
struct TSlot {
    // Where the slot starts within the record.
    int offset;
    // Bytes the slot covers; a shared bit byte stays at 1.
    int length;
    // The first field is the one that opened the slot and the one whose element is laid out.
    std::vector<const TRecordField*> fields;
};

// Holds a reference to the record name, so it must not outlive that string.
class TChecker {
public:
    TChecker(const std::string& record, int size, int memorySize, int address)
        : record_(record), size_(size), memorySize_(memorySize), address_(address) {}

    // Every failure throws, with the record name in front of the message.
    [[noreturn]] void Fail(const std::string& what) const {
        throw EQvError(FormatMsg("record '%1': %2", {record_, what}));
    }
    // Puts the field name in front of the message.
    [[noreturn]] void Fail(const TRecordField& f, const std::string& what) const {
        Fail(FormatMsg("field '%1' %2", {f.name, what}));
    }

    // Size 0 is allowed; the memory must have at least one byte, and the address must not be
    // negative.
    void CheckRecord() const {
        if (size_ < 0) Fail("has a negative size");
        if (memorySize_ <= 0) Fail(FormatMsg("has no device memory to fit (%1 bytes)", {memorySize_}));
        if (address_ < 0) Fail("stands at a negative address");
    }

    // What one field says of itself: name, setting, kind's parameters, range.
    void CheckField(TRecordField& f, int index, const std::set<std::string>& names) const {
        // The field's position is given counting from 1.
        if (f.name.empty()) Fail(FormatMsg("field %1 of the table has no name", {index + 1}));
        // names holds only the fields checked before, so the second of two same-named fields is
        // the one reported.
        if (names.count(f.name)) Fail(f, "is declared twice");
        // Fixed, reserved, pointer and used-length fields need no setting; the kinds here do, and
        // are refused early so that GetBytes below never gives null.
        const bool needsSetting = f.kind == Kind::Byte || f.kind == Kind::Bits || f.kind == Kind::Word ||
                                  f.kind == Kind::ByteString || IsString(f.kind);
        if (needsSetting && !f.setting) Fail(f, "has no setting");
        if (f.kind == Kind::Pointer && !f.pointer) Fail(f, "has no pointer");
        switch (f.kind) {
            case Kind::Byte:
                // A byte holds 0 to 255, or -128 to 127 when signed; see CheckRange.
                CheckRange(f, 0xFF);
                break;
            case Kind::Word:
                CheckRange(f, 0xFFFF);
                break;
            case Kind::Bits:
                // For bits, value is the mask, so the range is checked against the raw bits in
                // place. Example: mask 0x30 with maximum 0x0F passes 0x0F <= 0x30 but fails here,
                // since 0x0F has bits outside 0x30.
                if (f.value == 0) Fail(f, "has no bits");
                CheckRange(f, f.value);
                if ((f.range.minimum & ~f.value) || (f.range.maximum & ~f.value)) {
                    Fail(f, FormatMsg("has a range with bits outside its %1", {BitsText(f.value)}));
                }
                break;
            case Kind::Reserved:
                if (f.length <= 0) Fail(f, "reserves no bytes");
                break;
            case Kind::ByteString: {
                // The declared length must match the string type's own length, for example 4 for
                // VSVBA_4.
                const int length = StringLength(f.GetBytes());
                if (length == kVariable) Fail(f, "is not a byte string of fixed length");
                if (length != f.length) {
                    Fail(f, FormatMsg("is declared %1 bytes long, its string is %2", {f.length, length}));
                }
                break;
            }
            case Kind::ZeroTerminated:
                if (!IsZeroTerminated(f.GetBytes())) Fail(f, "is not a zero-terminated string");
                // A maximum length of 0 to 0xFFFF is accepted.
                CheckMaxLength(f, 0xFFFF);
                break;
            case Kind::LengthPrefixed:
                if (!dynamic_cast<VSVBA_HaskString*>(f.GetBytes())) Fail(f, "is not a length-prefixed string");
                // The limit is the string type's own maximum length.
                CheckMaxLength(f, static_cast<int>(VSVBA_HaskString::kMaxLength));
                break;
            case Kind::Fixed:
            case Kind::FixedAlways:
            case Kind::Pointer:
            case Kind::UsedLength:
            case Kind::UsedLengthLowFirst:
                break;
        }
    }

    // Tiles the fixed part with the fields of fixed offset: in address order
    // each starts where the one before ended, bit fields of one byte share it.
    std::vector<TSlot> Tile(std::vector<TSlot> fixed) const {
        // stable_sort keeps declaration order among equal offsets, so the bit field declared first
        // opens a shared byte.
        std::stable_sort(fixed.begin(), fixed.end(),
                         [](const TSlot& a, const TSlot& b) { return a.offset < b.offset; });
        std::vector<TSlot> slots;
        int end = 0;
        for (TSlot& s : fixed) {
            const TRecordField& f = *s.fields.front();
            // Example: size 4 with a word at offset 3 covers bytes 3 to 4 and fails.
            if (s.offset + s.length > size_) {
                Fail(f, FormatMsg("(bytes %1 to %2) lies past the record's fixed part of %3 bytes",
                                  {s.offset, s.offset + s.length - 1, size_}));
            }
            // A start before the running end can only be another bit field of the byte just tiled;
            // end is past 0 here, so slots is not empty.
            if (s.offset < end) {
                JoinByte(slots.back(), f, s.offset);
                continue;
            }
            // Gaps are refused. Example: size 4 with a byte at 0 and a word at 2 leaves byte 1
            // uncovered.
            if (s.offset > end) {
                Fail(FormatMsg("bytes %1 to %2 before field '%3' belong to no field (declare them Reserved)",
                               {end, s.offset - 1, f.name}));
            }
            slots.push_back(std::move(s));
            end = slots.back().offset + slots.back().length;
        }
        // Example: size 4 with a byte at 0 and a word at 1 leaves byte 3 at the end uncovered.
        if (end < size_) {
            Fail(FormatMsg("bytes %1 to %2 at its end belong to no field (declare them Reserved)", {end, size_ - 1}));
        }
        return slots;
    }

    // The record at its longest, from its address, fits the device memory;
    // gives that length.
    int CheckMemory(const std::vector<TSlot>& slots, const std::vector<const TRecordField*>& tail) const {
        // Each slot's end is checked as an absolute address.
        for (const TSlot& s : slots) CheckEnd(*s.fields.front(), address_ + s.offset + s.length);
        int end = address_ + size_;
        // Tail fields add their longest length one after another. Example: address 100, size 10, a
        // zero-terminated string of at most 20 and a length-prefixed one of at most 5 end at 131
        // and then 137, so 37 is returned; with 136 bytes of memory, the second fails.
        for (const TRecordField* f : tail) CheckEnd(*f, end += MostLength(*f));
        return end - address_;
    }

private:
    void CheckRange(TRecordField& f, int largest) const {
        TRecordRange& r = f.range;
        // A negative minimum makes a byte or word field signed; bits are never signed.
        const bool isSigned = r.minimum < 0 && f.kind != Kind::Bits;
        // A signed field holds -(largest + 1) / 2 to largest / 2.
        const int low = isSigned ? -(largest + 1) / 2 : 0;
        const int high = isSigned ? largest / 2 : largest;
        // kWhole widens the maximum to the most the field holds, written back into the field. For
        // example, a signed byte gets 127.
        if (r.maximum == TRecordRange::kWhole) r.maximum = high;
        if (r.minimum < low || r.maximum > high || r.minimum > r.maximum) {
            Fail(f, FormatMsg("has the range %1 to %2, which its field does not hold", {r.minimum, r.maximum}));
        }
    }

    // end is one past the last byte, so it may equal the memory size.
    void CheckEnd(const TRecordField& f, int end) const {
        if (end <= memorySize_) return;
        Fail(f, FormatMsg("(up to address %1) lies past the device memory of %2 bytes", {end - 1, memorySize_}));
    }

    void CheckMaxLength(const TRecordField& f, int largest) const {
        // A length of 0 passes.
        if (f.length < 0 || f.length > largest) {
            Fail(f, FormatMsg("has the maximum length %1 (0 to %2)", {f.length, largest}));
        }
    }

    // A field starting inside the slot before it: only another bit field of
    // the same byte, on bits of its own.
    void JoinByte(TSlot& slot, const TRecordField& f, int offset) const {
        const TRecordField& first = *slot.fields.front();
        // Sharing needs two bit fields at the slot's own start with the same setting; anything
        // else inside a slot is an overlap, reported against the slot's last field.
        const bool sameByte =
            f.kind == Kind::Bits && first.kind == Kind::Bits && offset == slot.offset && f.setting == first.setting;
        if (!sameByte) {
            const TRecordField& last = *slot.fields.back();
            Fail(f, FormatMsg("overlaps field '%1'", {last.name}));
        }
        for (const TRecordField* other : slot.fields) {
            // The masks must be disjoint from every field already in the byte. Example: 0x30 and
            // 0x18 share 0x10 and fail.
            if (other->value & f.value) {
                Fail(f, FormatMsg("shares %1 of its byte with field '%2'",
                                  {BitsText(static_cast<std::uint8_t>(other->value & f.value)), other->name}));
            }
        }
        slot.fields.push_back(&f);
    }

    const std::string& record_;
    int size_;
    int memorySize_;
    int address_;
};

// pointer is left null here; only the Pointer factory sets it.
TRecordField NewField(std::string name, int offset, TRecordFieldKind kind, VSetting* setting = nullptr,
                      std::uint8_t value = 0, int length = 0, TRecordRange range = {}) {
    return TRecordField{std::move(name), offset, kind, setting, nullptr, value, length, range};
}

}  // namespace

// --- Fields -----------------------------------------------------------------

TRecordField TRecordField::Byte(std::string name, int offset, VSettingByte* byte, TRecordRange range) {
    return NewField(std::move(name), offset, Kind::Byte, byte, 0, 0, range);
}

TRecordField TRecordField::Bits(std::string name, int offset, VSettingByte* byte, std::uint8_t mask,
                                TRecordRange range) {
    // The mask travels in value, where CheckField and JoinByte read it.
    return NewField(std::move(name), offset, Kind::Bits, byte, mask, 0, range);
}

TRecordField TRecordField::Word(std::string name, int offset, VSettingWord* word, TRecordRange range) {
    return NewField(std::move(name), offset, Kind::Word, word, 0, 0, range);
}

TRecordField TRecordField::Fixed(std::string name, int offset, std::uint8_t value) {
    // Takes no setting; the value is kept for the element that ElementOf makes.
    return NewField(std::move(name), offset, Kind::Fixed, nullptr, value);
}

TRecordField TRecordField::FixedAlways(std::string name, int offset, std::uint8_t value) {
    return NewField(std::move(name), offset, Kind::FixedAlways, nullptr, value);
}

TRecordField TRecordField::Reserved(std::string name, int offset, int count) {
    // The count is kept as the field's length.
    return NewField(std::move(name), offset, Kind::Reserved, nullptr, 0, count);
}

TRecordField TRecordField::Pointer(std::string name, int offset, VESAddrWordLH* pointer) {
    // Pointer is the only kind that keeps its element in pointer rather than setting.
    TRecordField f = NewField(std::move(name), offset, Kind::Pointer);
    f.pointer = pointer;
    return f;
}

TRecordField TRecordField::UsedLength(std::string name, int offset, bool lowFirst) {
    // lowFirst picks the kind, and so the element that ElementOf makes.
    return NewField(std::move(name), offset, lowFirst ? Kind::UsedLengthLowFirst : Kind::UsedLength);
}

TRecordField TRecordField::ByteString(std::string name, int offset, VSettingVarByteArray* bytes, int length) {
    return NewField(std::move(name), offset, Kind::ByteString, bytes, 0, length);
}

TRecordField TRecordField::ZeroTerminated(std::string name, int offset, VSettingVarByteArray* text, int maxLength) {
    // For both string kinds, length holds the maximum text length; MostLength adds one byte to it.
    return NewField(std::move(name), offset, Kind::ZeroTerminated, text, 0, maxLength);
}

TRecordField TRecordField::LengthPrefixed(std::string name, int offset, VSettingVarByteArray* text, int maxLength) {
    return NewField(std::move(name), offset, Kind::LengthPrefixed, text, 0, maxLength);
}

VSettingByte* TRecordField::GetByte() const {
    // Null for any other kind; the cast relies on the Byte and Bits factories having taken a
    // VSettingByte.
    return kind == Kind::Byte || kind == Kind::Bits ? static_cast<VSettingByte*>(setting) : nullptr;
}

VSettingWord* TRecordField::GetWord() const {
    // Null for any kind but Word.
    return kind == Kind::Word ? static_cast<VSettingWord*>(setting) : nullptr;
}

VSettingVarByteArray* TRecordField::GetBytes() const {
    // Null for kinds other than the byte-string and string kinds.
    return kind == Kind::ByteString || IsString(kind) ? static_cast<VSettingVarByteArray*>(setting) : nullptr;
}

// --- VRecordLayout ----------------------------------------------------------

VRecordLayout::VRecordLayout(std::string name, int size, std::vector<TRecordField> fields, int memorySize, int address)
    : name_(std::move(name)), size_(size), fields_(std::move(fields)) {
    // The checker refers to name_, which is already built, since it is declared before the checks
    // run.
    const TChecker check(name_, size, memorySize, address);
    check.CheckRecord();
    std::set<std::string> names;
    for (size_t i = 0; i < fields_.size(); ++i) {
        // The name is added only after its own check, so a field is compared only with earlier
        // fields.
        check.CheckField(fields_[i], static_cast<int>(i), names);
        names.insert(fields_[i].name);
    }

    // Offsets: fixed up to the first string, which starts the tail.
    std::vector<TSlot> fixed;
    std::vector<const TRecordField*> tail;
    int cursor = 0;
    for (TRecordField& f : fields_) {
        // Once a string has started the tail, every later field, whatever its kind, must use
        // kFollows and joins the tail.
        if (!tail.empty()) {
            if (f.offset != TRecordField::kFollows) {
                check.Fail(f, FormatMsg("has an offset, but comes after the string of field '%1' (declare it kFollows)",
                                        {tail.front()->name}));
            }
            tail.push_back(&f);
            continue;
        }
        // kFollows means right after the previous field in declaration order. Example: a word at
        // 0, then a kFollows byte at 2, then a kFollows Reserved of 3 at 3 to 5.
        const int at = f.offset == TRecordField::kFollows ? cursor : f.offset;
        if (at < 0) check.Fail(f, "has a negative offset");
        if (IsString(f.kind)) {
            // The first string must start exactly at the end of the fixed part. Example: with size
            // 6, the fields above bring the cursor to 6, so a kFollows string there passes.
            if (at != size_) {
                check.Fail(f,
                           FormatMsg("is a string at byte %1; the first string starts after the fixed part, at byte %2",
                                     {at, size_}));
            }
            tail.push_back(&f);
            continue;
        }
        // The resolved offset is written back; tail fields keep kFollows.
        f.offset = at;
        cursor = at + FixedLength(f);
        fixed.push_back(TSlot{at, FixedLength(f), {&f}});
    }
    const std::vector<TSlot> slots = check.Tile(std::move(fixed));
    // The longest length of the record, tail included.
    maxLength_ = check.CheckMemory(slots, tail);

    // The elements in address order, each laid out by one field only.
    std::map<const VEepSetting*, const TRecordField*> users;
    // An element laid out by two fields would be written twice, so each element may be claimed
    // only once.
    auto add = [&](const TRecordField& f) {
        VEepSetting* element = ElementOf(f);
        const auto [it, added] = users.emplace(element, &f);
        if (!added) check.Fail(f, FormatMsg("lays out the setting of field '%1' again", {it->second->name}));
        order_.push_back(element);
    };
    // Only each slot's first field is added, so bit fields sharing one byte's setting add its
    // element once and do not trip the check above. The tail follows in declaration order.
    for (const TSlot& s : slots) add(*s.fields.front());
    for (const TRecordField* f : tail) add(*f);
}

VRecordLayout::VRecordLayout(VRecordLayout&&) noexcept = default;
VRecordLayout::~VRecordLayout() = default;

// Setting kinds give the setting's own element, and a pointer field gives its pointer; the other
// kinds get a new element, kept by this layout in owned_.
VEepSetting* VRecordLayout::ElementOf(const TRecordField& f) {
    std::unique_ptr<VEepSetting> made;
    switch (f.kind) {
        case Kind::Byte:
        case Kind::Bits:
            return f.GetByte()->GetEep();
        case Kind::Word:
            return f.GetWord()->GetEep();
        case Kind::ByteString:
        case Kind::ZeroTerminated:
        case Kind::LengthPrefixed:
            return f.GetBytes()->GetEep();
        case Kind::Pointer:
            return f.pointer;
        case Kind::Fixed:
            made = std::make_unique<VESFixedByte>(f.value);
            break;
        case Kind::FixedAlways:
            made = std::make_unique<VESFixedByteWA>(f.value);
            break;
        case Kind::Reserved:
            made = std::make_unique<VESReserved>(f.length);
            break;
        case Kind::UsedLength:
            made = std::make_unique<VESUsedLength2>();
            break;
        case Kind::UsedLengthLowFirst:
            made = std::make_unique<VESUsedLength2LH>();
            break;
    }
    owned_.push_back(std::move(made));
    return owned_.back().get();
}

VEepSettingGroup& VRecordLayout::LayOut(VEepSettingGroup& group) {
    // The flag is set before anything is added, and a second call throws.
    if (laidOut_) throw EQvError(FormatMsg("record '%1' is laid out already", {name_}));
    laidOut_ = true;
    for (VEepSetting* element : order_) group.addSubSetting(element);
    return group;
}

// Names are unique, as the constructor checked, so the first match is the only one; an unknown
// name throws.
const TRecordField& VRecordLayout::Field(std::string_view name) const {
    for (const TRecordField& f : fields_) {
        if (f.name == name) return f;
    }
    throw EQvError(FormatMsg("record '%1' has no field '%2'", {name_, name}));
}

}  // namespace qv
