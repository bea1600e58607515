#include "devices/kit/pointer_layout.h"

#include <gtest/gtest.h>

#include "core/error.h"
#include "settings/byte_strings.h"
#include "settings/values.h"
#include "tests/devices/basic/layout_rig.h"

namespace qv {
namespace {

// A small device: a 14-byte head, four option bytes, one group of two
// texts and one of no text, two trailing bytes.
constexpr TOptionByte kOptions[] = {
    {"Flags", 14, TOptionByte::Bits},
    {"Period", 15, TOptionByte::Byte, 1, {}, 7},
    {"Spare", 16, TOptionByte::Reserved, 2},
};
constexpr TTextGroup kGroups[] = {{"eeTexts", TTextGroup::Texts, 2}, {"eeNone", TTextGroup::Texts, 0}};
constexpr std::uint8_t kTrailer[] = {0xAA, 0x55};
constexpr TPointerTableSpec kSmall = {"small", 14, 3, 4, kOptions, kGroups, {0x12, 0x34}, kTrailer};

TEST(PointerTableLayout, TheDeclarationIsLaidOutInItsOrder) {
    test::LayoutRig m(kSmall);
    m.layout.Text(0, 1)->LoadBytes("ab");
    m.layout.Bit(14, 3)->LoadValue(1);
    // Pointers to "eeTexts" (18), "eeNone" (22) and the options (14); 12 34;
    // the checksum; 3 reserved; the used length 24; the options; the texts;
    // the trailer.
    const std::vector<std::uint8_t> expected = {0x12, 0x00, 0x16, 0x00, 0x0E, 0x00, 0x12, 0x34, 0x00, 0x00, 0x00, 0x00,
                                                0x00, 0x18, 0x08, 0x07, 0x00, 0x00, 0x00, 'a',  'b',  0x00, 0xAA, 0x55};
    const auto laid = m.Laid();
    // The checksum is the table's own business; the rest is the declaration's.
    ASSERT_EQ(expected.size(), laid.size());
    for (size_t i = 0; i < laid.size(); ++i) {
        if (i != 8) EXPECT_EQ(expected[i], laid[i]) << i;
    }
    test::LayoutRig back(kSmall);
    ASSERT_EQ(24, back.Read(laid));
    EXPECT_EQ("ab", back.layout.Text(0, 1)->GetBytes());
    EXPECT_EQ(7, back.layout.Option(15)->GetValue());
    EXPECT_EQ(1, back.layout.Bit(14, 3)->GetValue());
}

TEST(PointerTableLayout, AWrongDeclarationOrLookupThrows) {
    static constexpr TPointerTableSpec kBadHead = {"bad", 16, 3, 4, kOptions, kGroups, {0, 0}};
    EXPECT_THROW(test::LayoutRig{kBadHead}, EQvError);
    static constexpr TOptionByte kOutside[] = {{"Far", 40, TOptionByte::Byte}};
    static constexpr TPointerTableSpec kBadOption = {"bad", 14, 3, 4, kOutside, kGroups, {0, 0}};
    EXPECT_THROW(test::LayoutRig{kBadOption}, EQvError);
    // Two fields on one byte: the record layout refuses it.
    static constexpr TOptionByte kOverlap[] = {{"A", 14, TOptionByte::Byte}, {"B", 14, TOptionByte::Byte}};
    static constexpr TPointerTableSpec kBadRecord = {"bad", 14, 3, 1, kOverlap, kGroups, {0, 0}};
    EXPECT_THROW(test::LayoutRig{kBadRecord}, EQvError);

    test::LayoutRig m(kSmall);
    EXPECT_THROW(m.layout.Option(16), EQvError);  // reserved
    EXPECT_THROW(m.layout.Bits(15), EQvError);    // a byte without bits
    EXPECT_THROW(m.layout.Text(1, 0), EQvError);  // a group of no text
    EXPECT_THROW(m.layout.Text(2, 0), EQvError);
    EXPECT_THROW(m.layout.Option(13), EQvError);
}

}  // namespace
}  // namespace qv
