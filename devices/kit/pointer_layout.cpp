/*
 * Lays out a device's configuration memory from a TPointerTableSpec. Build first checks that the
 * declared head length adds up and that no option or group sets a field its kind ignores. It then
 * makes the settings values and layout elements in declaration order and files them in tables
 * indexed by option address or by group. The accessors only read those tables, so they give
 * results only after Build, and each throws EQvError through Fail instead of returning a null. The
 * spec is held by reference and must outlive the layout.
 */
#include "devices/kit/pointer_layout.h"

#include <string>

#include "core/error.h"
#include "settings/byte_strings.h"
#include "settings/config_image.h"
#include "settings/layout.h"
#include "settings/phone_lists.h"
#include "settings/setting.h"
#include "settings/time_values.h"
#include "settings/values.h"

namespace qv {

// Only the reference is stored; nothing is checked or made until Build.
TPointerTableLayout::TPointerTableLayout(const TPointerTableSpec& spec) : spec_(spec) {}

TPointerTableLayout::~TPointerTableLayout() = default;

// Every error is prefixed with the device's name. Fail is declared noreturn, so callers use a
// looked-up pointer right after the check that calls it.
void TPointerTableLayout::Fail(const std::string& what) const {
    throw EQvError(std::string(spec_.Device) + ": " + what);
}

namespace {

// The bytes of an option of more than one byte; 0 for the others.
int StringLength(TOptionByte::TKind kind) {
    // A nonzero result sends Build down the byte-string path and gives the field's width; Byte,
    // Bits, Word, Reserved and Fixed all return 0 here.
    switch (kind) {
        case TOptionByte::WeekTime:
            return 4;
        case TOptionByte::Clock:
            return VSVBA_7::kLength;
        case TOptionByte::TimeZone:
            return VSVBA_TZIbrodan::kLength;
        default:
            return 0;
    }
}

// With Items the kind is read per index, which stays in range because Build loops to Size(), and
// Size() equals Items.size() then. Without Items the phone groups force their number kind and any
// other group uses its Text field.
TTextKind KindOf(const TTextGroup& g, int index) {
    if (!g.Items.empty()) return g.Items[static_cast<std::size_t>(index)];
    switch (g.Kind) {
        case TTextGroup::PhonesPDU:
            return TTextKind::PhonePDU;
        case TTextGroup::PhonesOpen:
            return TTextKind::PhoneOpen;
        default:
            return g.Text;
    }
}

// What a declaration gives that its kind does not use; none when every
// field it sets is laid out. A field the layout would pass over silently
// puts other bytes into the device than the table says.
const char* Unused(const TTextGroup& g) {
    // The text kind counts only in a Texts group without Items. For example, a PhonesPDU group
    // whose Text is Hask is refused here, and so is a group with Items and a Text other than the
    // default.
    if (g.Text != TTextKind::Text && (g.Kind != TTextGroup::Texts || !g.Items.empty())) return "a text kind";
    if (!g.Items.empty() && g.Kind != TTextGroup::Texts) return "the kinds of its texts";
    // Size() takes Items.size() and ignores Count whenever Items is given, so a Count beside them
    // would be dropped silently.
    if (!g.Items.empty() && g.Count != 0) return "a count beside the kinds of its texts";
    if (g.ListCaption && g.Kind != TTextGroup::PhoneLists) return "a list caption";
    return nullptr;
}

const char* Unused(const TOptionByte& o) {
    // Only these three kinds get a range from the record layout, so a range on any other kind
    // would never be applied.
    const bool ranged = o.Kind == TOptionByte::Byte || o.Kind == TOptionByte::Bits || o.Kind == TOptionByte::Word;
    // Reserved is the only kind whose width comes from Length; the others take theirs from the
    // kind, so even a Word declared with Length 2 is refused.
    if (o.Length != 1 && o.Kind != TOptionByte::Reserved) return "a length";
    if (!ranged && (o.Range.minimum != 0 || o.Range.maximum != TRecordRange::kWhole)) return "a range";
    // Reserved bytes have no value, and the clock and time-zone rules are taken from the PC at
    // every write, so a default would never reach the device.
    if (o.Default >= 0 && (o.Kind == TOptionByte::Reserved || o.Kind == TOptionByte::Clock ||
                           o.Kind == TOptionByte::TimeZone))
        return "a default";
    return nullptr;
}

}  // namespace

void TPointerTableLayout::Build(VSettingTop& settings, TEepSettingList& elements, VConfigByteArray& image,
                                int memorySize) {
    // The head: a pointer a group (a list) and the options', the two bytes
    // that end the table, its checksum, the reserved bytes and the used length.
    const int head = spec_.TableEndAt() + 2 + 1 + spec_.ReservedBytes + (spec_.UsedLength ? 2 : 0);
    if (head != spec_.HeadLength) {
        Fail("the head takes " + std::to_string(head) + " bytes, not " + std::to_string(spec_.HeadLength));
    }
    // All declaration checks run before any value or element is made, so a wrong declaration
    // leaves settings, elements and image untouched.
    for (const TOptionByte& o : spec_.Options) {
        if (const char* unused = Unused(o)) Fail(std::string("option ") + o.Name + " declares " + unused + " unused");
    }
    for (const TTextGroup& g : spec_.Groups) {
        if (const char* unused = Unused(g)) Fail(std::string("group ") + g.Name + " declares " + unused + " unused");
    }
    VEepSettingGroup& root = *image.GetRoot();
    image.HeaderLength = spec_.HeadLength;

    // The head: the pointers (filled as the groups are made), the reserved
    // bytes and the used length.
    auto* pointers = elements.Make<VESGZeltCRC>("pointers");
    root.addSubSetting(pointers);
    root.addSubSetting(elements.Make<VESReserved>(spec_.ReservedBytes));
    if (spec_.UsedLength) root.addSubSetting(elements.Make<VESUsedLength2>());
    auto* options = elements.Make<VESGZeltGroup>("eeOptions");
    root.addSubSetting(options);

    // The four tables are indexed by address minus head length; a null entry means no value of
    // that kind starts at that byte.
    const auto length = static_cast<std::size_t>(spec_.OptionsLength);
    options_.assign(length, nullptr);
    bits_.assign(length, nullptr);
    strings_.assign(length, nullptr);
    words_.assign(length, nullptr);
    std::vector<TRecordField> fields;
    for (const TOptionByte& o : spec_.Options) {
        const int offset = o.Address - spec_.HeadLength;
        // Reserved and Fixed fields only go to the record layout; with no value made for them,
        // Option, Word and Bytes throw for their addresses.
        if (o.Kind == TOptionByte::Reserved) {
            fields.push_back(TRecordField::Reserved(o.Name, offset, o.Length));
            continue;
        }
        if (o.Kind == TOptionByte::Fixed) {
            fields.push_back(TRecordField::Fixed(o.Name, offset, static_cast<std::uint8_t>(o.Default)));
            continue;
        }
        if (offset < 0 || offset >= spec_.OptionsLength) Fail(std::string("option ") + o.Name + " outside the options");
        const auto at = static_cast<std::size_t>(offset);
        // Week time, clock and time-zone rules each become one byte array. It is registered in
        // strings_ at its first byte only, so Bytes must be given that address.
        if (const int bytes = StringLength(o.Kind)) {
            VSettingVarByteArray* value = nullptr;
            if (o.Kind == TOptionByte::WeekTime) {
                // Default packs the four bytes with the first in the low byte; no default (-1)
                // gives 0.
                value = settings.Make<VSVBA_4>(static_cast<std::uint32_t>(o.Default < 0 ? 0 : o.Default));
            } else if (o.Kind == TOptionByte::Clock) {
                value = settings.Make<VSVBA_7>(true);
            } else {
                value = settings.Make<VSVBA_TZIbrodan>();
            }
            strings_[at] = value;
            fields.push_back(TRecordField::ByteString(o.Name, offset, value, bytes));
            continue;
        }
        // A word is registered at its first byte only, and Option and Bits throw for both of its
        // bytes.
        if (o.Kind == TOptionByte::Word) {
            auto* word = settings.Make<VSettingWord>();
            if (o.Default >= 0) word->LoadValue(static_cast<std::uint16_t>(o.Default));
            words_[at] = word;
            fields.push_back(TRecordField::Word(o.Name, offset, word, o.Range));
            continue;
        }
        VSettingByte* byte = settings.Make<VSettingByte>();
        options_[at] = byte;
        // The bit view depends on the byte, so Option and Bits at the same address reach one
        // stored value.
        if (o.Kind == TOptionByte::Bits) bits_[at] = byte->MakeDependant<VSettingBitByte>();
        fields.push_back(TRecordField::Byte(o.Name, offset, byte, o.Range));
    }
    // Defaults are loaded in a second pass, through Option, once every byte value exists. Only
    // Byte and Bits options read Default here; Word and WeekTime took theirs when made.
    for (const TOptionByte& o : spec_.Options) {
        if ((o.Kind == TOptionByte::Byte || o.Kind == TOptionByte::Bits) && o.Default >= 0) {
            Option(o.Address)->LoadValue(static_cast<std::uint8_t>(o.Default));
        }
    }
    // The record gets the fields, the memory size and the head length. optionRecord_ keeps the
    // record alive as long as this layout, and LayOut fills the eeOptions group with its elements.
    optionRecord_ = std::make_unique<VRecordLayout>("eeOptions", spec_.OptionsLength, std::move(fields), memorySize,
                                                    spec_.HeadLength);
    optionRecord_->LayOut(*options);

    // Clearing lets Build run again. Every group below pushes exactly one entry into each of these
    // six vectors, so a group's index in them equals its index in spec_.Groups.
    groups_.clear();
    lists_.clear();
    switches_.clear();
    groupElements_.clear();
    slotPointers_.clear();
    slotElements_.clear();
    // OptionsAfter must name an existing group or be negative; a value at or past the group count
    // could never be reached in the loop below.
    if (spec_.OptionsAfter >= static_cast<int>(spec_.Groups.size())) Fail("the options' pointer follows no group");
    for (const TTextGroup& g : spec_.Groups) {
        // The options' pointer after the group named for it.
        if (static_cast<int>(groups_.size()) == spec_.OptionsAfter + 1 && spec_.OptionsAfter >= 0) {
            pointers->addSubSetting(options->GetAddrPointer());
        }
        std::vector<VSettingVarByteArray*>& texts = groups_.emplace_back();
        std::vector<VPhoneList*>& lists = lists_.emplace_back();
        std::vector<TSwitch>& switches = switches_.emplace_back();
        slotPointers_.push_back(nullptr);
        slotElements_.push_back(nullptr);
        // A slots group gets an empty group in the pointer table and an empty group in the memory,
        // both left for its module. Its texts, lists and switches stay empty, and it has no group
        // element.
        if (g.Kind == TTextGroup::Slots) {
            auto* slotPointers = elements.Make<VEepSettingGroup>(std::string(g.Name) + " pointers");
            pointers->addSubSetting(slotPointers);
            auto* slotElements = elements.Make<VEepSettingGroup>(g.Name);
            root.addSubSetting(slotElements);
            slotPointers_.back() = slotPointers;
            slotElements_.back() = slotElements;
            groupElements_.push_back(nullptr);
            continue;
        }
        if (g.Kind == TTextGroup::PhoneLists) {
            // Each list brings its own pointer and element; with EmptyListAbsent false, an empty
            // list is still laid out and pointed to. A group without ListCaption gives an empty
            // caption.
            for (int i = 0; i < g.Count; ++i) {
                auto* list =
                    settings.Make<VPhoneList>("FormPhoneList", "Caption", g.ListCaption ? g.ListCaption : "", i);
                list->GetEep()->EmptyListAbsent = false;
                pointers->addSubSetting(list->GetEep()->GetAddrPointer());
                root.addSubSetting(list->GetEep());
                lists.push_back(list);
            }
            groupElements_.push_back(nullptr);
            continue;
        }
        // A texts group takes one pointer, to its element, and lays its texts out one after the
        // other inside that element.
        auto* group = elements.Make<VESGZeltGroup>(g.Name);
        groupElements_.push_back(group);
        pointers->addSubSetting(group->GetAddrPointer());
        root.addSubSetting(group);
        for (int i = 0; i < g.Size(); ++i) {
            VSettingVarByteArray* text = nullptr;
            TSwitch switched;
            switch (KindOf(g, i)) {
                case TTextKind::Text:
                    text = settings.Make<VSVBA_ZeltString>();
                    break;
                case TTextKind::PhonePDU:
                    text = settings.Make<VSVBA_TelNumPDU>();
                    break;
                case TTextKind::PhoneOpen:
                    text = settings.Make<VSVBA_TelNumOpen>();
                    break;
                case TTextKind::Hask:
                    text = settings.Make<VSVBA_HaskString>();
                    break;
                case TTextKind::ClockText:
                    text = settings.Make<VSVBA_TimeATCCLK>(true, false);
                    break;
                // No value is made; the fixed 0 byte below takes its place, and Text throws for
                // this index.
                case TTextKind::Zero:
                    break;
                case TTextKind::Switched:
                    // The switch is a byte of its own, laid out nowhere.
                    switched.byte = settings.Make<VSettingByte>();
                    switched.bits = switched.byte->MakeDependant<VSettingBitByte>();
                    // Loading 1 sets bit 0, so the text is laid out until the switch is cleared.
                    switched.byte->LoadValue(1);
                    text = settings.Make<VSVBA_ZeltStringClearable>(switched.bits->GetBit(0));
                    break;
            }
            // Each text contributes its own element, and a Zero text contributes a fixed 0 byte.
            group->addSubSetting(text ? static_cast<VEepSetting*>(text->GetEep())
                                      : elements.Make<VESFixedByte>(std::uint8_t{0}));
            texts.push_back(text);
            // A switch entry is pushed for every text, empty for unswitched ones, so switches_
            // stays indexed like groups_.
            switches.push_back(switched);
        }
    }

    // The options' pointer comes last unless it was placed, then the bytes
    // that mark the table.
    if (spec_.OptionsAfter < 0 || spec_.OptionsAfter + 1 == static_cast<int>(spec_.Groups.size())) {
        pointers->addSubSetting(options->GetAddrPointer());
    }
    // TableReserved and the two end bytes go inside the checksummed table, matching TableEndAt = 2
    // × PointerCount + TableReserved.
    if (spec_.TableReserved > 0) pointers->addSubSetting(elements.Make<VESReserved>(spec_.TableReserved));
    for (std::uint8_t b : spec_.TableEnd) pointers->addSubSetting(elements.Make<VESFixedByte>(b));
    // The trailer follows the last group in the memory, outside the pointer table.
    for (std::uint8_t b : spec_.Trailer) root.addSubSetting(elements.Make<VESFixedByte>(b));
}

VSettingByte* TPointerTableLayout::Option(int address) const {
    // Addresses are absolute, and subtracting the head length gives the index into options_. An
    // address inside the head gives a negative offset and throws.
    const int offset = address - spec_.HeadLength;
    VSettingByte* byte = offset >= 0 && offset < static_cast<int>(options_.size())
                             ? options_[static_cast<std::size_t>(offset)]
                             : nullptr;
    if (!byte) Fail("no option byte at " + std::to_string(address));
    return byte;
}

// Only options declared as Bits have an entry here; a plain Byte option at the same address
// throws.
VSettingBitByte* TPointerTableLayout::Bits(int address) const {
    const int offset = address - spec_.HeadLength;
    VSettingBitByte* bits =
        offset >= 0 && offset < static_cast<int>(bits_.size()) ? bits_[static_cast<std::size_t>(offset)] : nullptr;
    if (!bits) Fail("option byte " + std::to_string(address) + " has no bits");
    return bits;
}

// Bits throws first when the byte has none; bit goes to GetBit as given.
VSettingBit* TPointerTableLayout::Bit(int address, int bit) const { return Bits(address)->GetBit(bit); }

VSettingWord* TPointerTableLayout::Word(int address) const {
    const int offset = address - spec_.HeadLength;
    VSettingWord* word =
        offset >= 0 && offset < static_cast<int>(words_.size()) ? words_[static_cast<std::size_t>(offset)] : nullptr;
    // A word is found only at its first address; its second byte throws here.
    if (!word) Fail("option address " + std::to_string(address) + " holds no word");
    return word;
}

std::span<VSettingVarByteArray* const> TPointerTableLayout::Group(int group) const {
    // The other group accessors call Group only for this bounds check.
    if (group < 0 || group >= static_cast<int>(groups_.size())) Fail("no text group " + std::to_string(group));
    return groups_[static_cast<std::size_t>(group)];
}

VESGZeltGroup* TPointerTableLayout::GroupElement(int group) const {
    Group(group);
    // The entry is null for phone-list and slots groups, which have no element of their own.
    return groupElements_[static_cast<std::size_t>(group)];
}

VEepSettingGroup* TPointerTableLayout::SlotPointers(int group) const {
    Group(group);
    VEepSettingGroup* slots = slotPointers_[static_cast<std::size_t>(group)];
    // Only slots groups have a non-null entry here.
    if (!slots) Fail(std::string("group ") + spec_.Groups[static_cast<std::size_t>(group)].Name + " has no slots");
    return slots;
}

VEepSettingGroup* TPointerTableLayout::SlotElements(int group) const {
    // SlotPointers' check covers this lookup, because both entries are set together for a slots
    // group.
    SlotPointers(group);
    return slotElements_[static_cast<std::size_t>(group)];
}

VSettingVarByteArray* TPointerTableLayout::Text(int group, int index) const {
    const auto texts = Group(group);
    // A Zero text has a null entry and is refused like an index outside the group.
    if (index < 0 || index >= static_cast<int>(texts.size()) || !texts[static_cast<std::size_t>(index)])
        Fail(std::string("group ") + spec_.Groups[static_cast<std::size_t>(group)].Name + " has no text " +
             std::to_string(index));
    return texts[static_cast<std::size_t>(index)];
}

VSettingVarByteArray* TPointerTableLayout::Bytes(int address) const {
    const int offset = address - spec_.HeadLength;
    VSettingVarByteArray* bytes = offset >= 0 && offset < static_cast<int>(strings_.size())
                                      ? strings_[static_cast<std::size_t>(offset)]
                                      : nullptr;
    if (!bytes) Fail("no byte string at " + std::to_string(address));
    return bytes;
}

VPhoneList* TPointerTableLayout::PhoneList(int group, int index) const {
    Group(group);
    const std::vector<VPhoneList*>& lists = lists_[static_cast<std::size_t>(group)];
    // Groups other than phone lists have an empty list vector, so every index is refused for them.
    if (index < 0 || index >= static_cast<int>(lists.size()))
        Fail(std::string("group ") + spec_.Groups[static_cast<std::size_t>(group)].Name + " has no phone list " +
             std::to_string(index));
    return lists[static_cast<std::size_t>(index)];
}

VSettingByte* TPointerTableLayout::Switch(int group, int index) const {
    // Text checks the index, and switches_ holds one entry per text, so the lookup stays in range.
    Text(group, index);
    VSettingByte* byte = switches_[static_cast<std::size_t>(group)][static_cast<std::size_t>(index)].byte;
    if (!byte) Fail(std::string("text ") + std::to_string(index) + " of group " +
                    spec_.Groups[static_cast<std::size_t>(group)].Name + " has no switch");
    return byte;
}

VSettingBit* TPointerTableLayout::SwitchBit(int group, int index) const {
    Switch(group, index);
    // Switch has already checked the byte, and a switch's bits are made together with its byte, so
    // they are not null here.
    return switches_[static_cast<std::size_t>(group)][static_cast<std::size_t>(index)].bits->GetBit(0);
}

}  // namespace qv
