/*
 * Builds the 03-D3-02 configuration image: a 31-byte option record of eleven value bytes and two
 * reserved runs, then eight text groups, one empty group, the init texts and the phone numbers,
 * each taking a pointer slot in request order, and finally two FF bytes. The made values stay in
 * the TQV4Layout arrays for lookup by offset, group and row.
 */
#include "devices/basic/qv4_layout.h"

#include <string>

#include "core/error.h"
#include "devices/basic/module_parts.h"
#include "settings/byte_strings.h"
#include "settings/config_image.h"
#include "settings/layout.h"
#include "settings/setting.h"
#include "settings/values.h"

namespace qv {
namespace {

// The option record: the bytes that hold a value (bit fields but the
// validity period), and the two reserved runs.
struct TOptionByte {
    const char* name;
    TQV4Option offset;
    bool bits;
};
// Offsets 32-38 and 47-50 hold values; with the reserved runs 39-46 (8 bytes) and 51-62 (12 bytes)
// they add up to the 31 bytes of kQV4OptionsLength.
constexpr TOptionByte kOptionBytes[] = {
    {"FlagsA", qv4FlagsA, true},
    {"ValidityPeriod", qv4ValidityPeriod, false},
    {"AcceptCommands", qv4AcceptCommands, true},
    {"Unnamed35", qv4Unnamed35, false},
    {"SendEvents", qv4SendEvents, true},
    {"DinInState", qv4DinInState, true},
    {"DoutInState", qv4DoutInState, true},
    {"DinLH", qv4DinLH, true},
    {"DinHL", qv4DinHL, true},
    {"DoutNegate", qv4DoutNegate, true},
    {"DinNegate", qv4DinNegate, true},
};
constexpr int kReservedAt39 = 39, kReservedAt39Length = 8;
constexpr int kReservedAt51 = 51, kReservedAt51Length = 12;

// The groups in pointer order; -1 marks the empty "eeOutImp".
struct TTextGroup {
    const char* name;
    int texts;
};
// Unlike the 01-DA-0x order, output names follow input names, and H states come before L states.
constexpr TTextGroup kTextGroups[] = {
    {"eeDinNames", qv4DinNames},   {"eeDOutNames", qv4DOutNames},   {"eeDinStateH", qv4DinStateH},
    {"eeDinStateL", qv4DinStateL}, {"eeOutStateH", qv4OutStateH},   {"eeOutStateL", qv4OutStateL},
    {"eeOutImp", -1},              {"eeMessInLH", qv4MessInLH},     {"eeMessInHL", qv4MessInHL},
};

}  // namespace

TQV4Layout::TQV4Layout() = default;
TQV4Layout::~TQV4Layout() = default;

// Throws for whole-value and reserved offsets alike, since Build sets no Bits slot there; e.g.
// qv4Unnamed35 gives slot 3, which stays null.
VSettingBitByte* TQV4Layout::BitsOf(TQV4Option offset) const {
    VSettingBitByte* bits = Bits[static_cast<size_t>(offset - qv4FlagsA)];
    if (!bits) throw EQvError("03-D3-02: option byte " + std::to_string(offset) + " has no bits");
    return bits;
}

VSettingBit* TQV4Layout::Bit(TQV4Option offset, int bit) const { return BitsOf(offset)->GetBit(bit); }

void TQV4Layout::Build(VSettingTop& settings, TEepSettingList& elements, VConfigByteArray& image, int memorySize) {
    image.HeaderLength = kQV4HeaderLength;
    TPointerTable table(elements, *image.GetRoot(), 3);

    std::vector<TRecordField> fields;
    for (const TOptionByte& o : kOptionBytes) {
        const auto at = static_cast<size_t>(o.offset - qv4FlagsA);
        Options[at] = settings.Make<VSettingByte>();
        if (o.bits) Bits[at] = Options[at]->MakeDependant<VSettingBitByte>();
        // The record position is offset - 32, e.g. DinLH at 47 sits at position 15.
        fields.push_back(TRecordField::Byte(o.name, o.offset - qv4FlagsA, Options[at]));
    }
    // The reserved runs start at record positions 7 and 19 and have no setting.
    fields.push_back(TRecordField::Reserved("Reserved39", kReservedAt39 - qv4FlagsA, kReservedAt39Length));
    fields.push_back(TRecordField::Reserved("Reserved51", kReservedAt51 - qv4FlagsA, kReservedAt51Length));
    Option(qv4ValidityPeriod)->LoadValue(kQV4DefaultValidityPeriod);
    OptionRecord =
        std::make_unique<VRecordLayout>("eeOptions", kQV4OptionsLength, std::move(fields), memorySize, qv4FlagsA);
    OptionRecord->LayOut(table.Options());

    for (const TTextGroup& g : kTextGroups) {
        // The group is requested before the skip, so the empty eeOutImp still takes its pointer
        // slot and the later groups keep their places.
        VESGZeltGroup& group = table.Group(g.name);
        if (g.texts < 0) continue;
        for (auto*& text : Texts[static_cast<size_t>(g.texts)]) {
            text = settings.Make<VSVBA_ZeltString>();
            group.addSubSetting(text->GetEep());
        }
    }
    VESGZeltGroup& inits = table.Group("eeInits");
    for (auto*& text : Inits) {
        text = settings.Make<VSVBA_ZeltString>();
        inits.addSubSetting(text->GetEep());
    }
    VESGZeltGroup& numbers = table.Group("eeTelNumbers");
    for (auto*& number : Numbers) {
        number = settings.Make<VSVBA_TelNumOpen>();
        numbers.addSubSetting(number->GetEep());
    }

    // Close adds the options pointer after the eleven group pointers, so the two FF bytes are
    // appended behind every group.
    table.Close(0x1A, 0x27);
    // Two bytes FF end every configuration of this device.
    image.GetRoot()->addSubSetting(elements.Make<VESFixedByte>(0xFF));
    image.GetRoot()->addSubSetting(elements.Make<VESFixedByte>(0xFF));
}

}  // namespace qv
