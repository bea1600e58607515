#include "devices/kit/pointer_layout.h"

#include <gtest/gtest.h>

#include "core/error.h"
#include "platform/wall_clock.h"
#include "settings/byte_strings.h"
#include "settings/phone_lists.h"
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

// A group of length-prefixed texts between two zero-terminated ones: each
// text its length byte and its bytes, also when it holds a 0 byte, and a
// read takes them back by their length bytes.
constexpr TTextGroup kKindGroups[] = {
    {"eeFirst", TTextGroup::Texts, 1},
    {"eeCounted", TTextGroup::Texts, 3, {}, nullptr, TTextKind::Hask},
    {"eeLast", TTextGroup::Texts, 1},
};
constexpr TPointerTableSpec kKinds = {"kinds", 14, 1, 4, kOptions, kKindGroups, {0x12, 0x34}};

TEST(PointerTableLayout, AGroupsTextKindIsWrittenAndRead) {
    test::LayoutRig m(kKinds);
    m.layout.Text(0, 0)->LoadBytes("z");
    m.layout.Text(1, 0)->LoadBytes("AB");
    m.layout.Text(1, 2)->LoadBytes(std::string("c\0d", 3));
    m.layout.Text(2, 0)->LoadBytes("yy");
    const auto laid = m.Laid();
    // Pointers: "eeFirst" 18, "eeCounted" 20, "eeLast" 28; the texts from 18.
    ASSERT_EQ(31u, laid.size());
    EXPECT_EQ((std::vector<std::uint8_t>{18, 0, 20, 0, 28, 0}),
              std::vector<std::uint8_t>(laid.begin(), laid.begin() + 6));
    EXPECT_EQ(std::string("z\0" "\2AB" "\0" "\3c\0d" "yy\0", 13), std::string(laid.begin() + 18, laid.end()));

    test::LayoutRig back(kKinds);
    ASSERT_EQ(31, back.Read(laid));
    EXPECT_EQ("AB", back.layout.Text(1, 0)->GetBytes());
    EXPECT_EQ("", back.layout.Text(1, 1)->GetBytes());
    EXPECT_EQ(std::string("c\0d", 3), back.layout.Text(1, 2)->GetBytes());
    EXPECT_EQ("yy", back.layout.Text(2, 0)->GetBytes());
}

// A field the declaration gives but its kind makes no use of would be
// passed over: the layout refuses it, and takes the same declaration
// without it.
TEST(PointerTableLayout, AFieldItsKindDoesNotUseIsRefused) {
    static constexpr TTextKind kTwo[] = {TTextKind::Text, TTextKind::Text};
    struct GroupCase {
        TTextGroup bad, good;
    };
    static constexpr GroupCase kGroupCases[] = {
        {{"phones", TTextGroup::PhonesOpen, 2, {}, nullptr, TTextKind::Hask}, {"phones", TTextGroup::PhonesOpen, 2}},
        {{"mixed", TTextGroup::Texts, 0, kTwo, nullptr, TTextKind::Hask}, {"mixed", TTextGroup::Texts, 0, kTwo}},
        {{"counted", TTextGroup::Texts, 3, kTwo}, {"counted", TTextGroup::Texts, 0, kTwo}},
        {{"lists", TTextGroup::PhoneLists, 1, kTwo}, {"lists", TTextGroup::PhoneLists, 1}},
        {{"texts", TTextGroup::Texts, 2, {}, "Seznam %1"}, {"texts", TTextGroup::Texts, 2}},
    };
    for (const GroupCase& c : kGroupCases) {
        SCOPED_TRACE(c.bad.Name);
        const TTextGroup bad[] = {c.bad, kGroups[1]};
        const TTextGroup good[] = {c.good, kGroups[1]};
        EXPECT_THROW(test::LayoutRig(TPointerTableSpec{"bad", 14, 3, 4, kOptions, bad, {0, 0}}), EQvError);
        EXPECT_NO_THROW(test::LayoutRig(TPointerTableSpec{"good", 14, 3, 4, kOptions, good, {0, 0}}));
    }
    struct OptionCase {
        TOptionByte bad, good;
        int length;
    };
    static constexpr OptionCase kOptionCases[] = {
        {{"Wide", 14, TOptionByte::Bits, 2}, {"Wide", 14, TOptionByte::Bits}, 1},
        {{"Time", 14, TOptionByte::WeekTime, 1, {0, 10}}, {"Time", 14, TOptionByte::WeekTime}, 4},
        {{"Clock", 14, TOptionByte::Clock, 1, {}, 5}, {"Clock", 14, TOptionByte::Clock}, 7},
        {{"Spare", 14, TOptionByte::Reserved, 4, {}, 0}, {"Spare", 14, TOptionByte::Reserved, 4}, 4},
    };
    for (const OptionCase& c : kOptionCases) {
        SCOPED_TRACE(c.bad.Name);
        EXPECT_THROW(test::LayoutRig(TPointerTableSpec{"bad", 14, 3, c.length, {&c.bad, 1}, kGroups, {0, 0}}),
                     EQvError);
        EXPECT_NO_THROW(test::LayoutRig(TPointerTableSpec{"good", 14, 3, c.length, {&c.good, 1}, kGroups, {0, 0}}));
    }
}

// A head without the used length: pointers to two phone lists and to a
// group of mixed texts, then the options' pointer, the fixed bytes, the
// checksum and one reserved byte (12 bytes); options with a fixed byte and
// the byte strings the machine fills.
constexpr TOptionByte kStrings[] = {
    {"Fixed", 12, TOptionByte::Fixed, 1, {}, 0x5A},
    {"Window", 13, TOptionByte::WeekTime, 1, {}, 0x01003000},
    {"Clock", 17, TOptionByte::Clock},
    {"Zone", 24, TOptionByte::TimeZone},
};
constexpr TTextKind kMixed[] = {TTextKind::Text, TTextKind::Switched, TTextKind::PhonePDU};
constexpr TTextGroup kListGroups[] = {
    {"lists", TTextGroup::PhoneLists, 2, {}, "Seznam %1"},
    {"eeMixed", TTextGroup::Texts, 0, kMixed},
};
constexpr TPointerTableSpec kLists = {.Device = "lists",
                                      .HeadLength = 12,
                                      .ReservedBytes = 1,
                                      .OptionsLength = 30,
                                      .Options = kStrings,
                                      .Groups = kListGroups,
                                      .TableEnd = {0x31, 0x17},
                                      .UsedLength = false};

TEST(PointerTableLayout, ListsMixedTextsAndByteStrings) {
    EXPECT_EQ(4, kLists.PointerCount());
    FakeWallClock clock{0};
    ScopedWallClock clockGuard{clock};
    test::LayoutRig m(kLists);
    // An empty list is its end byte, its pointer at it; a switched text
    // lays out its bytes only while its switch is set (by default).
    m.layout.Text(1, 0)->LoadBytes("ab");
    m.layout.Text(1, 1)->LoadBytes("cd");
    std::vector<std::uint8_t> laid = m.Laid();
    ASSERT_EQ(12u + 30 + 2 + 3 + 3 + 1, laid.size());
    EXPECT_EQ((std::vector<std::uint8_t>{42, 0, 43, 0, 44, 0, 12, 0, 0x31, 0x17}),
              std::vector<std::uint8_t>(laid.begin(), laid.begin() + 10));
    EXPECT_EQ(0x5A, laid[12]);
    EXPECT_EQ((std::vector<std::uint8_t>{0x00, 0x30, 0x00, 0x01}),
              std::vector<std::uint8_t>(laid.begin() + 13, laid.begin() + 17));
    EXPECT_EQ(0, laid[42]);
    EXPECT_EQ(std::string("ab\0cd\0\0", 7), std::string(laid.begin() + 44, laid.end()));
    m.layout.SwitchBit(1, 1)->LoadValue(0);
    laid = m.Laid();
    EXPECT_EQ(std::string("ab\0\0\0", 5), std::string(laid.begin() + 44, laid.end()));
    EXPECT_EQ("cd", m.layout.Text(1, 1)->GetBytes());

    ASSERT_TRUE(m.layout.PhoneList(0, 1)->SetNumber(0, "+420602123456"));
    laid = m.Laid();
    test::LayoutRig back(kLists);
    ASSERT_EQ(static_cast<int>(laid.size()), back.Read(laid));
    EXPECT_EQ(m.layout.PhoneList(0, 1)->Entries(), back.layout.PhoneList(0, 1)->Entries());
    EXPECT_TRUE(back.layout.PhoneList(0, 0)->IsEmpty());
    EXPECT_EQ("ab", back.layout.Text(1, 0)->GetBytes());
    // A fixed byte of the options that differs refuses the image.
    laid[12] = 0x5B;
    test::LayoutRig refused(kLists);
    EXPECT_EQ(-1, refused.Read(laid));

    EXPECT_THROW(m.layout.Bytes(12), EQvError);
    EXPECT_THROW(m.layout.PhoneList(1, 0), EQvError);
    EXPECT_THROW(m.layout.Switch(1, 0), EQvError);
    EXPECT_THROW(m.layout.Text(0, 0), EQvError);
    EXPECT_NE(nullptr, m.layout.Bytes(24));
}

}  // namespace
}  // namespace qv
