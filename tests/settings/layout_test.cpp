/*
 * Checks how settings are laid out as bytes in a configuration image and parsed back: groups of
 * fixed bytes, a one-byte sum and a two-byte CRC-16/MODBUS over a group, groups reached through an
 * address pointer, disabled groups, and the measuring pass against the real write. Filled builds a
 * group from fixed bytes, and Laid writes an element from offset 0 and reads the written bytes
 * back. The last tests cover parent links and the dirty and changed marks a change passes up to
 * its groups.
 */
#include "settings/layout.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "settings/config_image.h"
#include "tests/settings/fake_services.h"
#include "tests/settings/test_layout.h"
#include "tests/test_util.h"

namespace qv {
namespace {

class Layout : public ::testing::Test {
protected:
    Layout() { image.SetMemorySize(2048); }

    // A group of fixed bytes inside `group`.
    template <typename G>
    G* Filled(G* group, const std::vector<std::uint8_t>& bytes) {
        // Each byte becomes a fixed-byte element appended in order; returning the group lets the
        // calls nest.
        for (auto b : bytes) group->addSubSetting(elements.Make<VESFixedByte>(b));
        return group;
    }

    // Clears the showing states, writes e from offset 0 for real, stores the end in end and
    // returns the showing bytes before it.
    std::vector<std::uint8_t> Laid(VEepSetting& e, int& end) {
        image.ClearShowingStates();
        int pos = 0;
        EXPECT_TRUE(e.Write(image, pos, false));
        end = pos;
        std::vector<std::uint8_t> out;
        for (int i = 0; i < pos; ++i) out.push_back(image.GetShowingByte(i));
        return out;
    }

    test::FakeServices services;
    TEepSettingList elements{services};
    VConfigByteArray image{services};
};

TEST_F(Layout, SingleByteChecksum) {
    struct Case {
        std::vector<std::uint8_t> bytes;
        bool spoil;
        std::uint8_t sum;
    };
    // Without spoiling, the sum byte is 1 plus the data bytes modulo 256: {1, 2, 3} gives 7, {200,
    // 55} gives 256, laid as 0, the empty group gives 1, and {255, 255, 255} gives 766, laid as
    // 254. Spoiling turns the 7 into 134.
    for (const Case& c : {Case{{1, 2, 3}, false, 7}, Case{{1, 2, 3}, true, 134}, Case{{200, 55}, false, 0},
                          Case{{}, false, 1}, Case{{255, 255, 255}, false, 254}}) {
        // The option is taken when a layout starts.
        services.spoilCrc = c.spoil;
        // A fresh image per case, since the spoiling option is read when its layout starts.
        VConfigByteArray laidOut{services};
        laidOut.SetMemorySize(2048);
        auto* group = Filled(elements.Make<VESGZeltCRC>("sum"), c.bytes);
        laidOut.GetRoot()->addSubSetting(group);
        ASSERT_TRUE(laidOut.BuildLayout(false, false));
        const int end = laidOut.GetConfigLength();
        ASSERT_EQ(end, static_cast<int>(c.bytes.size()) + 1);
        EXPECT_EQ(laidOut.GetShowingByte(end - 1), c.sum);
        bool error = false;
        EXPECT_EQ(group->Measure(laidOut, 0, error, bsShowingValid), end);
        EXPECT_FALSE(error);
    }
}

TEST_F(Layout, ChecksumsAreNotVerifiedWhenParsed) {
    auto* sum = Filled(elements.Make<VESGZeltCRC>("sum"), {1, 2, 3});
    auto* crc = Filled(elements.Make<VESGNewCRC2>("crc"), {4, 5});
    for (VEepSetting* e : std::vector<VEepSetting*>{sum, crc}) {
        int end = 0;
        auto bytes = Laid(*e, end);
        // Flips bits in the check bytes: the sum sits after its data, the CRC before it.
        bytes[e == sum ? bytes.size() - 1 : 0] ^= 0x5A;
        image.ClearShowingStates();
        for (int i = 0; i < end; ++i) image.setShowingByte(i, bytes[static_cast<size_t>(i)]);
        int pos = 0;
        EXPECT_EQ(e->Parse(image, pos, end), TParseResult::Parsed);
        EXPECT_EQ(pos, end);
    }
}

TEST_F(Layout, AFixedByteOfAnotherValueFailsItsGroup) {
    auto* group = Filled(elements.Make<VEepSettingGroup>("g"), {1, 2});
    // The group expects 1 then 2, so a second byte of 3 fails it.
    for (const std::uint8_t second : {2, 3}) {
        image.ClearShowingStates();
        image.setShowingByte(0, 1);
        image.setShowingByte(1, second);
        int pos = 0;
        EXPECT_EQ(group->Parse(image, pos, 2), second == 2 ? TParseResult::Parsed : TParseResult::Failed);
    }
}

TEST_F(Layout, Crc16Vectors) {
    int end = 0;
    // The CRC is laid before its data, low byte first: over the byte 0x01 it is 0x807E, and over
    // nothing it stays at the initial 0xFFFF.
    EXPECT_EQ(Laid(*Filled(elements.Make<VESGNewCRC2>("one"), {0x01}), end),
              (std::vector<std::uint8_t>{0x7E, 0x80, 0x01}));
    EXPECT_EQ(Laid(*elements.Make<VESGNewCRC2>("none"), end), (std::vector<std::uint8_t>{0xFF, 0xFF}));
    const std::uint8_t check[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(Crc16Modbus(check, sizeof check), 0x4B37);
}

TEST_F(Layout, Crc16AgreesWithCrcmodOnRandomBuffers) {
    std::mt19937 rng(20240611);
    std::vector<std::vector<std::uint8_t>> buffers;
    std::ostringstream lines;
    for (int n : {1, 2, 7, 64, 255, 1000}) {
        std::vector<std::uint8_t> buf(static_cast<size_t>(n));
        for (auto& b : buf) b = static_cast<std::uint8_t>(rng());
        char hex[3];
        for (auto b : buf) {
            std::snprintf(hex, sizeof hex, "%02x", b);
            lines << hex;
        }
        lines << "\n";
        buffers.push_back(buf);
    }
    test::TempDir dir;
    test::WriteFile(dir / "buffers", lines.str());
    test::WriteFile(dir / "crc.py",
                    "import sys, crcmod.predefined\n"
                    "f = crcmod.predefined.mkCrcFun('modbus')\n"
                    "for line in open(sys.argv[1]):\n"
                    "    print(f(bytes.fromhex(line.strip())))\n");
    int status = -1;
    // Needs python3 at /usr/bin with the crcmod package; the script prints one decimal CRC per hex
    // line, read back in the same order.
    std::istringstream out(test::RunTool("/usr/bin/python3 " + (dir / "crc.py").string() + " " +
                                         (dir / "buffers").string(), &status));
    ASSERT_EQ(status, 0);
    for (const auto& buf : buffers) {
        unsigned expected = 0;
        ASSERT_TRUE(out >> expected);
        int end = 0;
        const auto laid = Laid(*Filled(elements.Make<VESGNewCRC2>("crc"), buf), end);
        ASSERT_EQ(laid.size(), buf.size() + 2);
        // << binds tighter than |, so this rebuilds the little-endian value from the two leading
        // CRC bytes.
        EXPECT_EQ(laid[0] | laid[1] << 8, expected) << buf.size() << " bytes";
    }
}

TEST_F(Layout, DisabledGroupsLayNothing) {
    std::vector<VEepSettingGroup*> groups = {
        Filled(elements.Make<VEepSettingGroup>("plain"), {1, 2}), Filled(elements.Make<VESGZeltCRC>("sum"), {1, 2}),
        Filled(elements.Make<VESGNewCRC2>("crc"), {1, 2}), Filled(elements.Make<VESG8Group>("g8", 1, 4), {1, 2})};
    // Every kind of group, once disabled, writes nothing in either pass: the position stays at 5
    // and byte 5 is not marked valid.
    for (VEepSettingGroup* g : groups) {
        g->SetEnabled(false);
        for (bool measureOnly : {true, false}) {
            image.ClearShowingStates();
            int pos = 5;
            EXPECT_TRUE(g->Write(image, pos, measureOnly));
            EXPECT_EQ(pos, 5) << g->GetName();
            EXPECT_EQ(image.GetByteStatus(5) & bsShowingValid, 0) << g->GetName();
        }
    }
}

TEST_F(Layout, MeasureOnlyAdvancesAsARealWrite) {
    auto* zelt = Filled(elements.Make<VESGZeltGroup>("zelt"), {9});
    auto* root = elements.Make<VEepSettingGroup>("root");
    root->addSubSetting(elements.Make<VESFixedByte>(1))
        ->addSubSetting(elements.Make<VESFixedByteWA>(2))
        ->addSubSetting(elements.Make<VESReserved>(3))
        ->addSubSetting(zelt->GetAddrPointer())
        ->addSubSetting(elements.Make<VESUsedLength2>())
        ->addSubSetting(elements.Make<VESUsedLength2LH>())
        ->addSubSetting(Filled(elements.Make<VESGZeltCRC>("sum"), {1, 2}))
        ->addSubSetting(Filled(elements.Make<VESGNewCRC2>("crc"), {3}))
        ->addSubSetting(zelt)
        ->addSubSetting(Filled(elements.Make<VESG8Group>("g8", 1, 2), {4, 5}));
    int measured = 0;
    ASSERT_TRUE(root->Write(image, measured, true));
    int real = 0;
    Laid(*root, real);
    EXPECT_EQ(measured, real);
    // In order: fixed byte, fixed byte WA, three reserved, two-byte pointer, two two-byte lengths,
    // sum group of 2 + 1, CRC group of 1 + 2, zelt's one byte and the g8 group's four bytes, 22 in
    // all.
    EXPECT_EQ(real, 1 + 1 + 3 + 2 + 2 + 2 + 3 + 3 + 1 + 4);
    bool error = false;
    EXPECT_EQ(root->Measure(image, 0, error, bsShowingValid), real);
    EXPECT_FALSE(error);
    // No developer error also means the pointer got the same address in both passes.
    EXPECT_TRUE(services.developerErrors.empty());
}

TEST_F(Layout, AbsentGroupAtPointerMeasuresAndParsesNothing) {
    auto* zelt = Filled(elements.Make<VESGZeltGroup>("zelt"), {1, 2, 3});
    // Absent and unset addresses both mean the group is not there: it measures 0 bytes and parsing
    // consumes none.
    for (int address : {kAddrAbsent, kAddrUnset}) {
        zelt->SetAddress(address);
        bool error = false;
        EXPECT_EQ(zelt->Measure(image, 10, error, bsShowingValid), 0);
        EXPECT_FALSE(error);
        int pos = 10;
        EXPECT_EQ(zelt->Parse(image, pos, 0), TParseResult::Parsed);
        EXPECT_EQ(pos, 10);
    }
    // An unset pointer is laid out as "absent", never as a stray address.
    image.ClearShowingStates();
    int pos = 0;
    zelt->GetAddrPointer()->Write(image, pos, false);
    EXPECT_EQ(image.GetShowingByte(0), 0xFF);
    EXPECT_EQ(image.GetShowingByte(1), 0xFF);
}

TEST_F(Layout, GroupAtPointerMeasuresFromHereToItsEnd) {
    auto* zelt = Filled(elements.Make<VESGZeltGroup>("zelt"), {7, 8});
    int pos = 0;
    // Lays 20 zero bytes first so that pos ends at 20.
    Laid(*Filled(elements.Make<VEepSettingGroup>("pad"), std::vector<std::uint8_t>(20, 0)), pos);
    zelt->Write(image, pos, true);  // the measuring pass teaches the pointer 20
    pos = 20;
    zelt->Write(image, pos, false);
    EXPECT_EQ(zelt->GetAddrPointer()->GetAddress(), 20);
    bool error = false;
    // Measured from 15, the group at 20 ends at 22, so 22 - 15 = 7 bytes, and parsing from 15
    // moves pos to 22.
    EXPECT_EQ(zelt->Measure(image, 15, error, bsShowingValid), 7);
    pos = 15;
    EXPECT_EQ(zelt->Parse(image, pos, 7), TParseResult::Parsed);
    EXPECT_EQ(pos, 22);
}

TEST_F(Layout, PointerMovedByTheRealPassIsReportedAndKept) {
    auto* zelt = elements.Make<VESGZeltGroup>("zelt");
    VESAddrWordLH* pointer = zelt->GetAddrPointer();
    // Returns true when the measuring pass sets an unset address and false in the real pass, which
    // reports a differing address as a developer error and keeps the first one.
    EXPECT_TRUE(pointer->setClientAddress(image, 5, true));  // unset -> set
    EXPECT_FALSE(pointer->setClientAddress(image, 5, false));
    EXPECT_TRUE(services.developerErrors.empty());
    EXPECT_FALSE(pointer->setClientAddress(image, 6, false));
    ASSERT_EQ(services.developerErrors.size(), 1u);
    EXPECT_EQ(services.developerErrors[0], "VSettingAddr.setClientAddress: adresa se v druhem pruchodu lisi, 5<-6");
    EXPECT_EQ(pointer->GetAddress(), 5);
    EXPECT_TRUE(pointer->setClientAddress(image, 0, true));  // 0 counts as unset
}

TEST_F(Layout, ElementInTwoGroupsIsMovedNotShared) {
    auto* a = elements.Make<VEepSettingGroup>("a");
    auto* b = elements.Make<VEepSettingGroup>("b");
    auto* fixed = elements.Make<VESFixedByte>(1);
    a->addSubSetting(fixed);
    // Adding to a second group moves the element out of the first and reports one developer error.
    b->addSubSetting(fixed);
    EXPECT_EQ(services.developerErrors.size(), 1u);
    EXPECT_TRUE(a->Children().empty());
    EXPECT_EQ(fixed->GetParent(), b);
}

TEST_F(Layout, FreedElementsLeaveTheirGroups) {
    auto group = std::make_unique<VEepSettingGroup>(services, "g");
    auto child = std::make_unique<VESFixedByte>(1);
    auto other = std::make_unique<VESFixedByte>(2);
    group->addSubSetting(child.get())->addSubSetting(other.get());
    // Freeing the child removes it from the group, so the write lays only the other byte; freeing
    // the group then clears the other's parent.
    child.reset();
    ASSERT_EQ(group->Children().size(), 1u);
    int pos = 0;
    EXPECT_TRUE(group->Write(image, pos, false));
    EXPECT_EQ(pos, 1);
    group.reset();
    EXPECT_EQ(other->GetParent(), nullptr);
}

// A change marks the groups above it dirty; only SetChanged(true), a change of length, also marks
// them changed.
TEST_F(Layout, ChangesMarkTheGroupsAbove) {
    auto* root = elements.Make<VEepSettingGroup>("root");
    auto* mid = elements.Make<VEepSettingGroup>("mid");
    auto* leaf = elements.Make<VESFixedByte>(1);
    root->addSubSetting(mid);
    mid->addSubSetting(leaf);
    int pos = 0;
    root->Write(image, pos, true);  // clears the groups' changed flags
    root->ClearDirty();
    mid->ClearDirty();
    ASSERT_FALSE(root->IsChanged());

    leaf->SetChanged(false);  // same length: dirty, not changed
    EXPECT_TRUE(root->IsDirty());
    EXPECT_FALSE(root->IsChanged());
    leaf->SetChanged(true);
    EXPECT_TRUE(mid->IsChanged());
    EXPECT_TRUE(root->IsChanged());
}

}  // namespace
}  // namespace qv
