// A small device layout as a device module would build it: a head with
// fixed bytes and the used length, a pointer table, reserved bytes, a CRC-16
// group holding a checksum group, a group at a pointer, an absent (disabled)
// group at a pointer, and a group between two pointers with padding.
//
//  0 A5 5A len_hi len_lo            head (HeaderLength 4)
//  4 ptr(zelt) ptr(zeltOpt) ptr(g8 start) ptr(g8 end)
// 12 00 00 00                       reserved
// 15 crc_lo crc_hi b1 w1_lo w1_hi b2 b3 sum
// 23 b4 w2_lo w2_hi len_lo len_hi   group at its pointer
// 28 b5 b6 00 00 00                 group between two pointers, 3 pad bytes
// 33 3C                             fixed byte
// 34
#pragma once

#include <vector>

#include "settings/config_image.h"
#include "settings/layout.h"
#include "settings/values.h"

namespace qv::test {

struct TestLayout {
    static constexpr int kLength = 34;

    TEepSettingList elements;
    VSettingTop top;
    VSettingByte* b1 = top.Make<VSettingByte>();
    VSettingByte* b2 = top.Make<VSettingByte>();
    VSettingByte* b3 = top.Make<VSettingByte>();
    VSettingByte* b4 = top.Make<VSettingByte>();
    VSettingByte* b5 = top.Make<VSettingByte>();
    VSettingByte* b6 = top.Make<VSettingByte>();
    VSettingByte* b7 = top.Make<VSettingByte>();
    VSettingWord* w1 = top.Make<VSettingWord>();
    VSettingWord* w2 = top.Make<VSettingWord>();
    VEepSettingGroup* head = nullptr;
    VESGZeltGroup* zelt = nullptr;
    VESGZeltGroup* zeltOpt = nullptr;
    VEepSettingGroup* optional = nullptr;
    VESG8Group* g8 = nullptr;

    explicit TestLayout(VConfigByteArray& image) : elements(image.Messages()), top(image.Services()) {
        VEepSettingGroup* root = image.GetRoot();
        head = elements.Make<VEepSettingGroup>("head");
        head->addSubSetting(elements.Make<VESFixedByte>(0xA5))
            ->addSubSetting(elements.Make<VESFixedByteWA>(0x5A))
            ->addSubSetting(elements.Make<VESUsedLength2>());
        root->addSubSetting(head);

        zelt = elements.Make<VESGZeltGroup>("zelt");
        zeltOpt = elements.Make<VESGZeltGroup>("zeltOpt");
        g8 = elements.Make<VESG8Group>("g8", 2, 3);
        auto* pointers = elements.Make<VEepSettingGroup>("pointers");
        pointers->addSubSetting(zelt->GetAddrPointer())
            ->addSubSetting(zeltOpt->GetAddrPointer())
            ->addSubSetting(g8->GetStartPointer())
            ->addSubSetting(g8->GetEndPointer());
        root->addSubSetting(pointers);
        root->addSubSetting(elements.Make<VESReserved>(3));

        auto* crc = elements.Make<VESGNewCRC2>("crc");
        auto* sum = elements.Make<VESGZeltCRC>("sum");
        sum->addSubSetting(b2->GetEep())->addSubSetting(b3->GetEep());
        crc->addSubSetting(b1->GetEep())->addSubSetting(w1->GetEep())->addSubSetting(sum);
        root->addSubSetting(crc);

        zelt->addSubSetting(b4->GetEep())
            ->addSubSetting(w2->GetEep())
            ->addSubSetting(elements.Make<VESUsedLength2LH>());
        root->addSubSetting(zelt);

        // Laid out by nothing: its pointer must still say "absent".
        optional = elements.Make<VEepSettingGroup>("optional");
        zeltOpt->addSubSetting(b7->GetEep());
        optional->addSubSetting(zeltOpt);
        optional->SetEnabled(false);
        root->addSubSetting(optional);

        g8->addSubSetting(b5->GetEep())->addSubSetting(b6->GetEep());
        root->addSubSetting(g8);
        root->addSubSetting(elements.Make<VESFixedByte>(0x3C));

        image.HeaderLength = 4;
    }

    void LoadSample() {
        b1->LoadValue(0x11);
        w1->LoadValue(0x2233);
        b2->LoadValue(0x44);
        b3->LoadValue(0x55);
        b4->LoadValue(0x66);
        w2->LoadValue(0x7788);
        b5->LoadValue(0x99);
        b6->LoadValue(0xAA);
        b7->LoadValue(0xBB);
        top.RequestCommit();
    }

    std::vector<int> Values() const {
        return {b1->GetValue(), w1->GetValue(), b2->GetValue(), b3->GetValue(), b4->GetValue(),
                w2->GetValue(), b5->GetValue(), b6->GetValue()};
    }
};

inline std::vector<std::uint8_t> ShowingBytes(const VConfigByteArray& image) {
    std::vector<std::uint8_t> out;
    for (int pos = 0; pos < image.GetConfigLength(); ++pos) out.push_back(image.GetShowingByte(pos));
    return out;
}

}  // namespace qv::test
