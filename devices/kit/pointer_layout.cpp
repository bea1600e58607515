#include "devices/kit/pointer_layout.h"

#include <string>

#include "core/error.h"
#include "settings/byte_strings.h"
#include "settings/config_image.h"
#include "settings/layout.h"
#include "settings/setting.h"
#include "settings/values.h"

namespace qv {

TPointerTableLayout::TPointerTableLayout(const TPointerTableSpec& spec) : spec_(spec) {}

TPointerTableLayout::~TPointerTableLayout() = default;

void TPointerTableLayout::Build(VSettingTop& settings, TEepSettingList& elements, VConfigByteArray& image,
                                int memorySize) {
    // The head: a pointer a group and the options', the two bytes that end
    // the table, its checksum, the reserved bytes and the used length.
    const int head = 2 * (static_cast<int>(spec_.Groups.size()) + 1) + 2 + 1 + spec_.ReservedBytes + 2;
    if (head != spec_.HeadLength) {
        throw EQvError(std::string(spec_.Device) + ": the head takes " + std::to_string(head) + " bytes, not " +
                       std::to_string(spec_.HeadLength));
    }
    VEepSettingGroup& root = *image.GetRoot();
    image.HeaderLength = spec_.HeadLength;

    // The head: the pointers (filled as the groups are made), the reserved
    // bytes and the used length.
    auto* pointers = elements.Make<VESGZeltCRC>("pointers");
    root.addSubSetting(pointers);
    root.addSubSetting(elements.Make<VESReserved>(spec_.ReservedBytes));
    root.addSubSetting(elements.Make<VESUsedLength2>());
    auto* options = elements.Make<VESGZeltGroup>("eeOptions");
    root.addSubSetting(options);

    const auto length = static_cast<std::size_t>(spec_.OptionsLength);
    options_.assign(length, nullptr);
    bits_.assign(length, nullptr);
    std::vector<TRecordField> fields;
    for (const TOptionByte& o : spec_.Options) {
        const int offset = o.Address - spec_.HeadLength;
        if (o.Kind == TOptionByte::Reserved) {
            fields.push_back(TRecordField::Reserved(o.Name, offset, o.Length));
            continue;
        }
        if (offset < 0 || offset >= spec_.OptionsLength)
            throw EQvError(std::string(spec_.Device) + ": option " + o.Name + " outside the options");
        const auto at = static_cast<std::size_t>(offset);
        VSettingByte* byte = settings.Make<VSettingByte>();
        options_[at] = byte;
        if (o.Kind == TOptionByte::Bits) bits_[at] = byte->MakeDependant<VSettingBitByte>();
        fields.push_back(TRecordField::Byte(o.Name, offset, byte, o.Range));
    }
    for (const TOptionByte& o : spec_.Options) {
        if (o.Default >= 0) Option(o.Address)->LoadValue(static_cast<std::uint8_t>(o.Default));
    }
    optionRecord_ = std::make_unique<VRecordLayout>("eeOptions", spec_.OptionsLength, std::move(fields), memorySize,
                                                    spec_.HeadLength);
    optionRecord_->LayOut(*options);

    groups_.clear();
    groupElements_.clear();
    for (const TTextGroup& g : spec_.Groups) {
        auto* group = elements.Make<VESGZeltGroup>(g.Name);
        groupElements_.push_back(group);
        pointers->addSubSetting(group->GetAddrPointer());
        root.addSubSetting(group);
        std::vector<VSettingVarByteArray*>& texts = groups_.emplace_back();
        for (int i = 0; i < g.Count; ++i) {
            VSettingVarByteArray* text = nullptr;
            switch (g.Kind) {
                case TTextGroup::Texts:
                    text = settings.Make<VSVBA_ZeltString>();
                    break;
                case TTextGroup::PhonesPDU:
                    text = settings.Make<VSVBA_TelNumPDU>();
                    break;
                case TTextGroup::PhonesOpen:
                    text = settings.Make<VSVBA_TelNumOpen>();
                    break;
            }
            group->addSubSetting(text->GetEep());
            texts.push_back(text);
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
    if (!byte) throw EQvError(std::string(spec_.Device) + ": no option byte at " + std::to_string(address));
    return byte;
}

VSettingBitByte* TPointerTableLayout::Bits(int address) const {
    const int offset = address - spec_.HeadLength;
    VSettingBitByte* bits =
        offset >= 0 && offset < static_cast<int>(bits_.size()) ? bits_[static_cast<std::size_t>(offset)] : nullptr;
    if (!bits) throw EQvError(std::string(spec_.Device) + ": option byte " + std::to_string(address) + " has no bits");
    return bits;
}

VSettingBit* TPointerTableLayout::Bit(int address, int bit) const { return Bits(address)->GetBit(bit); }

std::span<VSettingVarByteArray* const> TPointerTableLayout::Group(int group) const {
    if (group < 0 || group >= static_cast<int>(groups_.size()))
        throw EQvError(std::string(spec_.Device) + ": no text group " + std::to_string(group));
    return groups_[static_cast<std::size_t>(group)];
}

VESGZeltGroup* TPointerTableLayout::GroupElement(int group) const {
    Group(group);
    return groupElements_[static_cast<std::size_t>(group)];
}

VSettingVarByteArray* TPointerTableLayout::Text(int group, int index) const {
    const auto texts = Group(group);
    if (index < 0 || index >= static_cast<int>(texts.size()))
        throw EQvError(std::string(spec_.Device) + ": group " + spec_.Groups[static_cast<std::size_t>(group)].Name +
                       " has no text " + std::to_string(index));
    return texts[static_cast<std::size_t>(index)];
}

}  // namespace qv
