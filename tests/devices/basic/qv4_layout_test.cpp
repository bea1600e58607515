/*
 * Lays out the 03-D3-02 configuration through the QV4 pointer-table layout without any device or
 * controller. Each test fills or reads settings through a LayoutRig, turns them into bytes with
 * Laid() and compares those bytes, or the values read back with Read(), against fixed offsets.
 * Read returns the number of bytes taken, which is 141 for an accepted empty image. The filled
 * test checks the whole round trip: setting values become bytes, the bytes become a fresh layout's
 * values, and those values become the same bytes again.
 */
#include "devices/basic/qv4_module.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "settings/byte_strings.h"
#include "settings/values.h"
#include "tests/devices/basic/layout_rig.h"
#include "tests/devices/basic/module_fixtures.h"
#include "tests/test_util.h"

namespace qv {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct Qv4 : test::LayoutRig {
    Qv4() : LayoutRig(kQV4Layout) {}
};

Bytes EmptyConfiguration() { return test::Qv4EmptyConfiguration(); }

TEST(Qv4Layout, EmptyConfigurationIsTheDeviceDefault) {
    Qv4 m;
    const Bytes laid = m.Laid();
    EXPECT_EQ(EmptyConfiguration(), laid);
    EXPECT_EQ(141u, laid.size());
}

// Every text lands where its group's pointer says, in Windows-1250, the
// numbers in their digit-text form, the two FF bytes last; the bytes read back to the same
// values and lay out to the same bytes.
TEST(Qv4Layout, FilledConfigurationReadsBackToTheSameBytes) {
    int status = -1;
    const std::string zpetna = test::RunTool("printf 'Zpětná' | iconv -f UTF-8 -t WINDOWS-1250", &status);
    ASSERT_EQ(0, status);
    ASSERT_EQ(6u, zpetna.size());
    Qv4 a;
    // Each text gets the value "T" followed by g*10+r, so row 7 of group 1 becomes "T17".
    // qv4OutImp is left empty so that its pointer can be checked below.
    for (int g = qv4DinNames; g <= qv4MessInHL; ++g) {
        if (g == qv4OutImp) continue;
        for (int r = 0; r < kQV4Rows; ++r) a.layout.Text(g, r)->LoadBytes("T" + std::to_string(g * 10 + r));
    }
    a.layout.Text(qv4Inits, qv4StationName)->LoadBytes(zpetna);
    a.layout.Text(qv4Inits, qv4TextNotAuthorized)->LoadBytes("who");
    a.layout.Text(qv4TelNumbers, 2)->LoadBytes(std::string("0C91246020214365") + '\0');
    // Each option offset gets offset+100 as its value, so offset 35 holds 135, which is checked on
    // read-back.
    for (int offset : {32, 33, 34, 35, 36, 37, 38, 47, 48, 49, 50}) {
        a.layout.Option(static_cast<TQV4Option>(offset))->LoadValue(static_cast<std::uint8_t>(offset + 100));
    }
    const Bytes laid = a.Laid();
    ASSERT_GT(laid.size(), 141u);
    // Bytes 30-31 hold the total length with the high byte first, while the pointers below are
    // read with the low byte first.
    EXPECT_EQ(laid.size(), static_cast<size_t>(laid[30] << 8 | laid[31]));
    EXPECT_EQ(0xFF, laid[laid.size() - 1]);
    EXPECT_EQ(0xFF, laid[laid.size() - 2]);
    auto at = [&laid](int pointer) { return static_cast<size_t>(laid[2 * pointer] | laid[2 * pointer + 1] << 8); };
    EXPECT_EQ(63u, at(0));
    // The skipped group gets no bytes, so its pointer equals the pointer of the next group.
    EXPECT_EQ(at(6), at(7)) << "the empty pulse group";
    EXPECT_EQ(zpetna + '\0', std::string(laid.begin() + at(9), laid.begin() + at(9) + 7));
    const std::string numbers(laid.begin() + at(10), laid.end() - 2);
    // An empty phone row takes one 0 byte. Rows 0 and 1 give the leading two 0 bytes, row 2 ends
    // with the 0 loaded with it, and rows 3-7 add five more 0 bytes.
    EXPECT_EQ(std::string("\0\0", 2) + "0C91246020214365" + std::string(6, '\0'), numbers);
    for (int offset = 39; offset < 47; ++offset) EXPECT_EQ(0, laid[offset]) << offset;
    for (int offset = 51; offset < 63; ++offset) EXPECT_EQ(0, laid[offset]) << offset;
    // The checksum at byte 26 is 1 plus the sum of bytes 0-25, taken modulo 256.
    int sum = 1;
    for (int i = 0; i < 26; ++i) sum += laid[i];
    EXPECT_EQ(sum % 256, laid[26]);

    Qv4 b;
    ASSERT_EQ(static_cast<int>(laid.size()), b.Read(laid));
    EXPECT_EQ(zpetna, b.layout.Text(qv4Inits, qv4StationName)->GetBytes());
    EXPECT_EQ("T17", b.layout.Text(qv4DOutNames, 7)->GetBytes());
    EXPECT_EQ(std::string("0C91246020214365") + '\0', b.layout.Text(qv4TelNumbers, 2)->GetBytes());
    EXPECT_EQ(135, b.layout.Option(qv4Unnamed35)->GetValue());
    EXPECT_EQ(laid, b.Laid());
}

TEST(Qv4Layout, ForeignImagesAreRefusedAndTheChecksumIsNot) {
    const struct {
        const char* name;
        int offset;
        std::uint8_t value;
        bool accepted;
    } cases[] = {
        {"fixed byte 24", 24, 0x1B, false},   {"fixed byte 25", 25, 0x26, false},
        {"last byte", 140, 0xFE, false},      {"last but one byte", 139, 0x00, false},
        {"wrong checksum", 26, 0x00, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes = EmptyConfiguration();
        bytes[static_cast<size_t>(c.offset)] = c.value;
        Qv4 m;
        EXPECT_EQ(c.accepted, m.Read(bytes) == 141);
    }
}

// The bits and the byte without a control travel from a read to a write.
TEST(Qv4Layout, UncontrolledBitsAndByteAreKept) {
    Bytes bytes = EmptyConfiguration();
    bytes[32] = 0x1E;  // flags A bits 1-4
    bytes[35] = 0x5A;
    Qv4 m;
    ASSERT_EQ(141, m.Read(bytes));
    // Setting bit 7 on top of the read bits 1-4 gives 0x1E | 0x80 = 0x9E, so the bits without a
    // control survive the write.
    m.layout.Bit(qv4FlagsA, 7)->LoadValue(1);
    const Bytes laid = m.Laid();
    EXPECT_EQ(0x9E, laid[32]);
    EXPECT_EQ(0x5A, laid[35]);
}

}  // namespace
}  // namespace qv
