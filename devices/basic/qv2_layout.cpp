/*
 * Builds the 01-DA-0x configuration image: the 13 option bytes as one record, then the text,
 * number, prefix and init groups, each taking a pointer slot in the order it is requested. The
 * made values stay in the TQV2Layout arrays, null until Build runs, for later lookup by offset,
 * group and row.
 */
#include "devices/basic/qv2_layout.h"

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

// Indexed by TQV2Texts, so Texts[g] fills the group at the same position.
constexpr const char* kTextGroupNames[qv2TextGroupCount] = {
    "eeDinNames", "eeDinStateL", "eeDinStateH", "eeMessInLH", "eeMessInHL",
    "eeDOutNames", "eeOutStateL", "eeOutStateH", "eeOutImp",
};

// Entry i names the byte at offset 32 + i, e.g. entry 12 is SendAttempts at 44.
constexpr const char* kOptionNames[13] = {
    "FlagsA",        "FlagsB",        "ValidityPeriod", "AcceptCommands", "SendEvents",
    "DinInState",    "DinLH",         "DinHL",          "DinNegate",      "DoutInState",
    "DoutNegate",    "PulseLength",   "SendAttempts",
};

// The three excluded bytes hold whole values; the other ten option bytes get bit views.
bool IsBitField(int offset) { return offset != qv2ValidityPeriod && offset != qv2PulseLength && offset != qv2SendAttempts; }

}  // namespace

TQV2Layout::TQV2Layout() = default;
TQV2Layout::~TQV2Layout() = default;

// Throws for the three whole-value bytes, whose Bits slot Build leaves null, e.g. qv2PulseLength
// at slot 11.
VSettingBit* TQV2Layout::Bit(TQV2Option offset, int bit) const {
    VSettingBitByte* bits = Bits[offset - qv2FlagsA];
    if (!bits) throw EQvError("01-DA-0x: option byte " + std::to_string(offset) + " has no bits");
    return bits->GetBit(bit);
}

void TQV2Layout::Build(VSettingTop& settings, TEepSettingList& elements, VConfigByteArray& image, int memorySize) {
    VEepSettingGroup* root = image.GetRoot();
    image.HeaderLength = kQV2HeaderLength;

    // The head: the pointers (filled as the groups are made), the reserved
    // byte and the used length.
    TPointerTable table(elements, *root, 1);

    // The option bytes, declared as a record; the validity period has its
    // device default.
    std::vector<TRecordField> fields;
    for (int i = 0; i < 13; ++i) {
        Options[i] = settings.Make<VSettingByte>();
        const int offset = qv2FlagsA + i;
        if (IsBitField(offset)) Bits[i] = Options[i]->MakeDependant<VSettingBitByte>();
        // Only send attempts gets a range, 0 to 31; every other byte gets the default range.
        const TRecordRange range = offset == qv2SendAttempts ? TRecordRange{0, 31} : TRecordRange{};
        fields.push_back(TRecordField::Byte(kOptionNames[i], i, Options[i], range));
    }
    Option(qv2ValidityPeriod)->LoadValue(kQV2DefaultValidityPeriod);
    OptionRecord = std::make_unique<VRecordLayout>("eeOptions", 13, std::move(fields), memorySize, qv2FlagsA);
    // The option bytes go into the table's options slot, although Close writes that slot's pointer
    // last.
    OptionRecord->LayOut(table.Options());

    auto textGroup = [&](const char* name) { return &table.Group(name); };
    for (int g = 0; g < qv2TextGroupCount; ++g) {
        VESGZeltGroup* group = textGroup(kTextGroupNames[g]);
        for (auto*& text : Texts[g]) {
            text = settings.Make<VSVBA_ZeltString>();
            group->addSubSetting(text->GetEep());
        }
    }
    VESGZeltGroup* numbers = textGroup("eeTelNumbers");
    for (auto*& number : Numbers) {
        number = settings.Make<VSVBA_TelNumPDU>();
        numbers->addSubSetting(number->GetEep());
    }
    VESGZeltGroup* prefixes = textGroup("eePrefixes");
    for (auto*& prefix : Prefixes) {
        prefix = settings.Make<VSVBA_ZeltString>();
        prefixes->addSubSetting(prefix->GetEep());
    }
    // eeInits holds qv2InitCount texts, one per TQV2Init in memory order, rather than kQV2Rows
    // rows.
    VESGZeltGroup* inits = textGroup("eeInits");
    for (auto*& text : Inits) {
        text = settings.Make<VSVBA_ZeltString>();
        inits->addSubSetting(text->GetEep());
    }

    // The options' pointer comes last, then the bytes that mark the table.
    table.Close(0x3F, 0xF5);
}

}  // namespace qv
