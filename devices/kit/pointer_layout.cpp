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

TPointerTableLayout::TPointerTableLayout(const TPointerTableSpec& spec) : spec_(spec) {}

TPointerTableLayout::~TPointerTableLayout() = default;

void TPointerTableLayout::Fail(const std::string& what) const {
    throw EQvError(std::string(spec_.Device) + ": " + what);
}

namespace {

// The bytes of an option of more than one byte; 0 for the others.
int StringLength(TOptionByte::TKind kind) {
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

TTextKind KindOf(const TTextGroup& g, int index) {
    if (!g.Items.empty()) return g.Items[static_cast<std::size_t>(index)];
    switch (g.Kind) {
        case TTextGroup::PhonesPDU:
            return TTextKind::PhonePDU;
        case TTextGroup::PhonesOpen:
            return TTextKind::PhoneOpen;
        default:
            return TTextKind::Text;
    }
}

}  // namespace

void TPointerTableLayout::Build(VSettingTop& settings, TEepSettingList& elements, VConfigByteArray& image,
                                int memorySize) {
    // The head: a pointer a group (a list) and the options', the two bytes
    // that end the table, its checksum, the reserved bytes and the used length.
    const int head =
        2 * spec_.PointerCount() + 2 + 1 + spec_.ReservedBytes + (spec_.UsedLength ? 2 : 0);
    if (head != spec_.HeadLength) {
        Fail("the head takes " + std::to_string(head) + " bytes, not " + std::to_string(spec_.HeadLength));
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

    const auto length = static_cast<std::size_t>(spec_.OptionsLength);
    options_.assign(length, nullptr);
    bits_.assign(length, nullptr);
    strings_.assign(length, nullptr);
    std::vector<TRecordField> fields;
    for (const TOptionByte& o : spec_.Options) {
        const int offset = o.Address - spec_.HeadLength;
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
        if (const int bytes = StringLength(o.Kind)) {
            VSettingVarByteArray* value = nullptr;
            if (o.Kind == TOptionByte::WeekTime) {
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
        VSettingByte* byte = settings.Make<VSettingByte>();
        options_[at] = byte;
        if (o.Kind == TOptionByte::Bits) bits_[at] = byte->MakeDependant<VSettingBitByte>();
        fields.push_back(TRecordField::Byte(o.Name, offset, byte, o.Range));
    }
    for (const TOptionByte& o : spec_.Options) {
        if ((o.Kind == TOptionByte::Byte || o.Kind == TOptionByte::Bits) && o.Default >= 0) {
            Option(o.Address)->LoadValue(static_cast<std::uint8_t>(o.Default));
        }
    }
    optionRecord_ = std::make_unique<VRecordLayout>("eeOptions", spec_.OptionsLength, std::move(fields), memorySize,
                                                    spec_.HeadLength);
    optionRecord_->LayOut(*options);

    groups_.clear();
    lists_.clear();
    switches_.clear();
    groupElements_.clear();
    for (const TTextGroup& g : spec_.Groups) {
        std::vector<VSettingVarByteArray*>& texts = groups_.emplace_back();
        std::vector<VPhoneList*>& lists = lists_.emplace_back();
        std::vector<TSwitch>& switches = switches_.emplace_back();
        if (g.Kind == TTextGroup::PhoneLists) {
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
                case TTextKind::Switched:
                    // The switch is a byte of its own, laid out nowhere.
                    switched.byte = settings.Make<VSettingByte>();
                    switched.bits = switched.byte->MakeDependant<VSettingBitByte>();
                    switched.byte->LoadValue(1);
                    text = settings.Make<VSVBA_ZeltStringClearable>(switched.bits->GetBit(0));
                    break;
            }
            group->addSubSetting(text->GetEep());
            texts.push_back(text);
            switches.push_back(switched);
        }
    }

    // The options' pointer comes last, then the bytes that mark the table.
    pointers->addSubSetting(options->GetAddrPointer());
    for (std::uint8_t b : spec_.TableEnd) pointers->addSubSetting(elements.Make<VESFixedByte>(b));
    for (std::uint8_t b : spec_.Trailer) root.addSubSetting(elements.Make<VESFixedByte>(b));
}

VSettingByte* TPointerTableLayout::Option(int address) const {
    const int offset = address - spec_.HeadLength;
    VSettingByte* byte = offset >= 0 && offset < static_cast<int>(options_.size())
                             ? options_[static_cast<std::size_t>(offset)]
                             : nullptr;
    if (!byte) Fail("no option byte at " + std::to_string(address));
    return byte;
}

VSettingBitByte* TPointerTableLayout::Bits(int address) const {
    const int offset = address - spec_.HeadLength;
    VSettingBitByte* bits =
        offset >= 0 && offset < static_cast<int>(bits_.size()) ? bits_[static_cast<std::size_t>(offset)] : nullptr;
    if (!bits) Fail("option byte " + std::to_string(address) + " has no bits");
    return bits;
}

VSettingBit* TPointerTableLayout::Bit(int address, int bit) const { return Bits(address)->GetBit(bit); }

std::span<VSettingVarByteArray* const> TPointerTableLayout::Group(int group) const {
    if (group < 0 || group >= static_cast<int>(groups_.size())) Fail("no text group " + std::to_string(group));
    return groups_[static_cast<std::size_t>(group)];
}

VESGZeltGroup* TPointerTableLayout::GroupElement(int group) const {
    Group(group);
    return groupElements_[static_cast<std::size_t>(group)];
}

VSettingVarByteArray* TPointerTableLayout::Text(int group, int index) const {
    const auto texts = Group(group);
    if (index < 0 || index >= static_cast<int>(texts.size()))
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
    if (index < 0 || index >= static_cast<int>(lists.size()))
        Fail(std::string("group ") + spec_.Groups[static_cast<std::size_t>(group)].Name + " has no phone list " +
             std::to_string(index));
    return lists[static_cast<std::size_t>(index)];
}

VSettingByte* TPointerTableLayout::Switch(int group, int index) const {
    Text(group, index);
    VSettingByte* byte = switches_[static_cast<std::size_t>(group)][static_cast<std::size_t>(index)].byte;
    if (!byte) Fail(std::string("text ") + std::to_string(index) + " of group " +
                    spec_.Groups[static_cast<std::size_t>(group)].Name + " has no switch");
    return byte;
}

VSettingBit* TPointerTableLayout::SwitchBit(int group, int index) const {
    Switch(group, index);
    return switches_[static_cast<std::size_t>(group)][static_cast<std::size_t>(index)].bits->GetBit(0);
}

}  // namespace qv
