#include "devices/basic/qv2_module.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "settings/byte_strings.h"
#include "settings/values.h"
#include "tests/devices/basic/layout_rig.h"
#include "tests/devices/basic/module_fixtures.h"

namespace qv {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct Qv2 : test::LayoutRig {
    Qv2() : LayoutRig(kQV2Layout) {}
};

Bytes EmptyConfiguration() { return test::Qv2EmptyConfiguration(); }

TEST(Qv2Layout, EmptyConfigurationIsTheDeviceDefault) {
    Qv2 m;
    const Bytes laid = m.Laid();
    EXPECT_EQ(EmptyConfiguration(), laid);
    EXPECT_EQ(141u, laid.size());
}

// Texts in Windows-1250 ("Zpětná"), numbers in the inverted semi-octet form;
// every value lands where its pointer says, and reads back to the same bytes.
TEST(Qv2Layout, FilledConfigurationReadsBackToTheSameBytes) {
    Qv2 a;
    for (int g = qv2DinNames; g <= qv2OutImp; ++g) {
        for (int r = 0; r < kQV2Rows; ++r) a.layout.Text(g, r)->LoadBytes("T" + std::to_string(g * 10 + r));
    }
    a.layout.Text(qv2Inits, qv2StationName)->LoadBytes("Zp\xECtn\xE1");
    a.layout.Text(qv2Inits, qv2Pin)->LoadBytes("1234");
    a.layout.Text(qv2TelNumbers, 3)->LoadBytes(std::string("\x91\x24\x03\x01\x00", 5));
    a.layout.Text(qv2Prefixes, 7)->LoadBytes("pre");
    for (int i = 0; i < 13; ++i) a.layout.Option(qv2FlagsA + i)->LoadValue(static_cast<std::uint8_t>(0x11 * (i + 1)));
    const Bytes laid = a.Laid();
    ASSERT_GT(laid.size(), 141u);
    EXPECT_EQ(laid.size(), static_cast<size_t>(laid[30] << 8 | laid[31]));
    const int inits = laid[22] | laid[23] << 8;
    EXPECT_EQ(std::string("Zp\xECtn\xE1", 6) + '\0', std::string(laid.begin() + inits, laid.begin() + inits + 7));
    int sum = 1;
    for (int i = 0; i < 28; ++i) sum += laid[i];
    EXPECT_EQ(sum % 256, laid[28]);

    Qv2 b;
    ASSERT_EQ(static_cast<int>(laid.size()), b.Read(laid));
    EXPECT_EQ("Zp\xECtn\xE1", b.layout.Text(qv2Inits, qv2StationName)->GetBytes());
    EXPECT_EQ(std::string("\x91\x24\x03\x01\x00", 5), b.layout.Text(qv2TelNumbers, 3)->GetBytes());
    EXPECT_EQ(0x11 * 3, b.layout.Option(qv2ValidityPeriod)->GetValue());
    EXPECT_EQ(laid, b.Laid());
}

TEST(Qv2Layout, ForeignImagesAreRefusedAndTheChecksumIsNot) {
    const struct {
        const char* name;
        int offset;
        std::uint8_t value;
        bool accepted;
    } cases[] = {
        {"fixed byte 26", 26, 0x3E, false},
        {"fixed byte 27", 27, 0xF4, false},
        {"wrong checksum", 28, 0x00, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes = EmptyConfiguration();
        bytes[static_cast<size_t>(c.offset)] = c.value;
        Qv2 m;
        EXPECT_EQ(c.accepted, m.Read(bytes) == 141);
    }
}

// Bits without a control travel from a read to a write unchanged.
TEST(Qv2Layout, UnboundFlagBitsAreKept) {
    Bytes bytes = EmptyConfiguration();
    bytes[32] = 0x1E;  // flags A bits 1-4
    bytes[33] = 0xE0;  // flags B bits 5-7
    Qv2 m;
    ASSERT_EQ(141, m.Read(bytes));
    m.layout.Bit(qv2FlagsA, 0)->LoadValue(1);
    const Bytes laid = m.Laid();
    EXPECT_EQ(0x1F, laid[32]);
    EXPECT_EQ(0xE0, laid[33]);
}

// A 0 byte ends a text, and a number in its inverted semi-octet form, in the
// memory: one inside would cut the value there and shift what follows it.
// Such values are refused and the configuration stays as it was.
TEST(Qv2Layout, TextsAndNumbersWithAZeroByteInsideAreRefused) {
    const struct {
        const char* what;
        int group, index;
        std::string bytes;
    } cases[] = {
        {"an event text", qv2Inits, qv2TextDeviceOn, std::string("on\0off", 6)},
        // Count, type, digits and the end byte, inverted: a pair of filler
        // digits inverts to 0.
        {"a number with a 0 among its digits", qv2TelNumbers, 2, std::string("\xF9\x6E\x00\xDE\x00", 5)},
        {"a number without its end byte", qv2TelNumbers, 2, std::string("\xF9\x6E\xDE", 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Qv2 m;
        EXPECT_FALSE(m.layout.Text(c.group, c.index)->AssignBytes(c.bytes));
        EXPECT_EQ(EmptyConfiguration(), m.Laid());
    }
}

}  // namespace
}  // namespace qv
