// The global user block in the configuration memory: the bytes of both forms
// with their shared rights records and lists, the blocks a parse refuses
// (changing nothing), round trips of random models, and what the block
// cannot hold.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/text_source.h"
#include "tests/debug_alerts.h"
#include "tests/devices/qv6/user_block_rig.h"

namespace qv {
namespace {

using test::Bytes;
using test::UserBlockRig;

// Joins the parts in order; empty parts add nothing.
Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
Bytes Repeat(std::uint8_t value, std::size_t n) { return Bytes(n, value); }

// The 46-byte rights record of a user with every right.
Bytes AllRightsRecord() {
    // Each group is an id, an item count and the items. Group 0 has 11 items, group 1 has 8, group
    // 2 has 13, group 3 has none and group 4 has 3; a closing 0xFF ends the record. That gives
    // 2+11+2+8+2+13+2+2+3+1 = 46 bytes.
    return Concat({{0x00, 0x0B}, Repeat(0xFF, 11), {0x01, 0x08}, Repeat(0xFF, 8), {0x02, 0x0D}, Repeat(0xFF, 13),
                   {0x03, 0x00, 0x04, 0x03}, Repeat(0xFF, 3), {0xFF}});
}

// A rights-form record with empty texts: code, rights address, phone,
// prefix, then the name.
Bytes RightsUser(int rightsAt, char name) {
    // Seven bytes. The rights address is little-endian, and each text is a length byte followed by
    // its bytes, so an empty text is a single 0x00.
    return {0x00, static_cast<std::uint8_t>(rightsAt & 0xFF), static_cast<std::uint8_t>(rightsAt >> 8), 0x00, 0x00,
            0x01, static_cast<std::uint8_t>(name)};
}

// One expected block. `block` runs from the block's start to the end of the layout. `notifyAt` and
// `canConfigAt` are absolute addresses.
struct GoldenCase {
    const char* name;
    bool withRights;
    int blockAt;
    std::function<void(test::Qv6TestLayout&)> fill;
    Bytes block;
    // The two subsets' pointers.
    int notifyAt, canConfigAt;
};

void PrintTo(const GoldenCase& c, std::ostream* out) { *out << c.name; }

class GoldenBlocks : public ::testing::TestWithParam<GoldenCase> {};

// The rig is built with the case's form and block address, the case fills the model, and then the
// block bytes and both subset pointers are checked.
TEST_P(GoldenBlocks, LayOutAsTheDeviceReadsThem) {
    const GoldenCase& c = GetParam();
    UserBlockRig rig(c.withRights, c.blockAt);
    c.fill(rig.layout);
    EXPECT_EQ(rig.Block(), c.block);
    EXPECT_EQ(rig.Pointer(rig.layout.notify), c.notifyAt);
    EXPECT_EQ(rig.Pointer(rig.layout.canConfig), c.canConfigAt);
    // The pointers hold the same in the bytes.
    const Bytes all = rig.Laid();
    // The pointers are little-endian words at bytes 4 and 6 of the layout.
    EXPECT_EQ(all[4] | all[5] << 8, c.notifyAt);
    EXPECT_EQ(all[6] | all[7] << 8, c.canConfigAt);
}

// In the plain form, for example, 13 00 is the block length 19 and 01 00 is one user. The user
// record follows; the list at 0x10F is 01 04 01, a count of one and the record's address 0x0104.
// The empty list at 0x112 is a single 00.
const std::vector<GoldenCase> kGoldenCases = {
    {"NoUsersOneSharedEmptyList", false, 0, [](test::Qv6TestLayout&) {},
     {0x05, 0x00, 0x00, 0x00, 0x00}, 8 + 4, 8 + 4},
    {"PlainUserInTheFirstSubset", false, 0x0100,
     [](test::Qv6TestLayout& l) {
         l.AddUser("Jan", "+420", "", "");
         l.SetMembers(l.notify, {0});
     },
     {0x13, 0x00, 0x01, 0x00, 0x04, 0x03, 0x91, 0x24, 0xF0, 0x00, 0x00, 0x03, 0x4A, 0x61, 0x6E, 0x01, 0x04, 0x01,
      0x00},
     0x010F, 0x0112},
    {"EqualRightsShareOneRecord", true, 0x0100,
     [](test::Qv6TestLayout& l) {
         l.AddUser("A", "", "", "");
         l.AddUser("B", "", "", "");
     },
     Concat({{0x41, 0x00, 0x02, 0x00}, RightsUser(0x0112, 'A'), RightsUser(0x0112, 'B'), AllRightsRecord(), {0x00}}),
     0x0140, 0x0140},
    {"OneDifferingItemGivesTwoRecordsAndTheThirdSharesTheSecond", true, 0x0100,
     [](test::Qv6TestLayout& l) {
         l.AddUser("A", "", "", "");
         l.AddUser("B", "", "", "");
         l.AddUser("C", "", "", "");
         for (int u : {1, 2}) l.users->EditUsers()[static_cast<std::size_t>(u)].Current.Rights[2][12] = 0xFE;
     },
     [] {
         Bytes second = AllRightsRecord();
         // This offset is item 12 of group 2 inside the record: two groups with their heads, then
         // group 2's head and twelve items.
         second[2 + 11 + 2 + 8 + 2 + 12] = 0xFE;
         // The users sit at 0x104, 0x10B and 0x112. A's record is at 0x119, and the second record
         // at 0x119 + 46 = 0x147 serves B and C. Length 0x76 = 4 + 21 + 92 + 1.
         return Concat({{0x76, 0x00, 0x03, 0x00}, RightsUser(0x0119, 'A'), RightsUser(0x0147, 'B'),
                        RightsUser(0x0147, 'C'), AllRightsRecord(), second, {0x00}});
     }(),
     0x0175, 0x0175},
    {"EqualListsAreStoredOnce", false, 0x0100,
     [](test::Qv6TestLayout& l) {
         l.AddUser("A", "", "", "");
         l.AddUser("B", "", "", "");
         l.SetMembers(l.notify, {0, 1});
         l.SetMembers(l.canConfig, {0, 1});
     },
     {0x13, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x01, 0x41, 0x00, 0x00, 0x00, 0x01, 0x42, 0x02, 0x04, 0x01, 0x09,
      0x01},
     0x010E, 0x010E},
    {"AnotherOrderIsAnotherList", false, 0x0100,
     [](test::Qv6TestLayout& l) {
         l.AddUser("A", "", "", "");
         l.AddUser("B", "", "", "");
         l.SetMembers(l.notify, {0, 1});
         l.SetMembers(l.canConfig, {1, 0});
     },
     {0x18, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x01, 0x41, 0x00, 0x00, 0x00, 0x01, 0x42, 0x02, 0x04, 0x01, 0x09,
      0x01, 0x02, 0x09, 0x01, 0x04, 0x01},
     0x010E, 0x0113},
};

// Each test instance is named after its case.
INSTANTIATE_TEST_SUITE_P(Blocks, GoldenBlocks, ::testing::ValuesIn(kGoldenCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UserBlock, AListGivenUpIsNotWrittenAgainAndTheHoldersAfterItMove) {
    UserBlockRig rig(false, 0x0100);
    rig.layout.AddUser("A", "", "", "");
    rig.layout.AddUser("B", "", "", "");
    auto* first = rig.settings.Make<test::TestAction>(&rig.Users());
    auto* second = rig.settings.Make<test::TestAction>(&rig.Users());
    first->SetUsers({0});
    second->SetUsers({1, 1});
    const Bytes before = rig.Block();
    // The sizes are header 4, two users of 5, the subsets' shared empty list 1, list {0} 3 and
    // list {1,1} 5.
    ASSERT_EQ(before.size(), 4u + 5 + 5 + 1 + 3 + 5);

    // After the first action is destroyed, its 3-byte list is gone. The block shrinks to 0x14 = 20
    // bytes and ends with the second action's list 02 09 01 09 01.
    rig.settings.Destroy(first);
    const Bytes after = rig.Block();
    EXPECT_EQ(after, Bytes({0x14, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x01, 0x41, 0x00, 0x00, 0x00, 0x01, 0x42, 0x00,
                            0x02, 0x09, 0x01, 0x09, 0x01}));
    EXPECT_EQ(rig.Users().RefListCount(), 3);
    // The second action's list now has index 2, and its members are unchanged.
    EXPECT_EQ(second->Index(), 2);
    EXPECT_EQ(second->Users(), std::vector<int>({1, 1}));
}

// Reads one after another without a layout between them: the lists each
// parse leaves to be adopted go at the next one, and the block lays out as
// it was read.
TEST(UserBlock, ReadsInARowDoNotPileUpTheirLists) {
    UserBlockRig written(false, 0x0100);
    written.layout.AddUser("A", "", "", "");
    written.layout.AddUser("B", "", "", "");
    written.layout.SetMembers(written.layout.notify, {1});
    written.layout.SetMembers(written.layout.canConfig, {0, 1});
    const Bytes bytes = written.Laid();

    UserBlockRig read(false, 0x0100);
    std::vector<int> counts;
    for (int i = 0; i < 3; ++i) {
        // Each parse must consume exactly the laid-out length.
        ASSERT_EQ(read.Interpret(bytes), static_cast<int>(bytes.size()));
        counts.push_back(read.Users().RefListCount());
    }
    // The count stays at 4 across three reads, so each read adopts what the one before left rather
    // than adding to it.
    EXPECT_EQ(std::vector<int>(3, 4), counts);  // the two subsets' and the two the last read left
    EXPECT_EQ(bytes, read.Laid());
    // The layout done by `Laid()` settles the two left-over lists, which leaves only the subsets'
    // two.
    EXPECT_EQ(2, read.Users().RefListCount());
}

// --- parses that are refused ------------------------------------------------

struct RefusedCase {
    // Only used to name the instance.
    const char* name;
    // Offsets from the block's start (0x0100) and the bytes put there; a
    // negative offset counts from the layout's start.
    std::vector<std::pair<int, std::uint8_t>> changes;
};

void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }

class RefusedParses : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedParses, LeaveTheModelAsItWas) {
    UserBlockRig rig(false, 0x0100);
    rig.layout.AddUser("Jan", "+420", "", "");
    rig.layout.SetMembers(rig.layout.notify, {0});
    Bytes bytes = rig.Laid();
    // The expected length is 0x100 + 19.
    ASSERT_EQ(bytes.size(), 0x0113u);
    // Another model is loaded when the bad bytes come.
    rig.layout.AddUser("Eva", "777", "p", "1234");
    rig.layout.SetMembers(rig.layout.canConfig, {1, 0});
    rig.Laid();
    const test::UsersModel before = rig.Model();

    for (const auto& [offset, value] : GetParam().changes) {
        // For example, offset -5 is byte 4, the low byte of the first subset pointer, and offset
        // 0x10 is byte 0x110.
        const int at = offset < 0 ? -offset - 1 : 0x0100 + offset;
        // A change past the end grows the bytes with zeros.
        if (at >= static_cast<int>(bytes.size())) bytes.resize(static_cast<std::size_t>(at) + 1, 0);
        bytes[static_cast<std::size_t>(at)] = value;
    }
    EXPECT_EQ(rig.Interpret(bytes), -1);
    EXPECT_EQ(rig.Model(), before);
    // A refused parse reports exactly one error.
    EXPECT_EQ(rig.services.errors.size(), 1u);
}

// The block: 13 00 | 01 00 | 04 03 91 24 F0 | 00 | 00 | 03 4A 61 6E |
// 01 04 01 (0x10F) | 00 (0x112); the subsets' pointers at 4 and 6.
const std::vector<RefusedCase> kRefusedCases = {
    {"ListsEndAfterTheBlock", {{0, 0x11}}},
    {"ListsEndBeforeTheBlock", {{0, 0x14}, {0x13, 0x01}, {-3, 0x14}}},
    {"AnEntryIntoAUserRecord", {{0x10, 0x05}}},
    {"ASubsetPointerHittingNoList", {{-5, 0x11}}},
    {"A65535UserCountInA40ByteBlock", {{0, 40}, {2, 0xFF}, {3, 0xFF}, {-3, 0x28}, {-4, 0x01}}},
    {"AUserRecordPastTheBlock", {{0x0B, 0x20}}},
};

INSTANTIATE_TEST_SUITE_P(Blocks, RefusedParses, ::testing::ValuesIn(kRefusedCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UserBlock, ARightsRecordWithFewerItemsFillsOnlyThoseAndARecordPastTheBlockIsRefused) {
    UserBlockRig rig(true, 0x0100);
    rig.layout.AddUser("A", "", "", "");
    Bytes bytes = rig.Laid();
    const std::size_t at = 0x0100;
    // User A at 0x104 (7 bytes), its record at 0x10B: group 0 with 2 items,
    // group 4 with 4 (one more than it holds), an unknown group 9, the end.
    const Bytes record = {0x00, 0x02, 0x05, 0x06, 0x04, 0x04, 0x01, 0x02, 0x03, 0x04, 0x09, 0x01, 0x77, 0xFF};
    // Keeps the layout head, the block head and user A's 7 bytes; what the layout had after them
    // is replaced.
    bytes.resize(at + 4 + 7);
    bytes.insert(bytes.end(), record.begin(), record.end());
    bytes.push_back(0x00);  // the subsets' empty list
    // The block is 4 + 7 + 14 + 1 = 26 bytes.
    const int length = static_cast<int>(bytes.size() - at);
    bytes[at] = static_cast<std::uint8_t>(length);
    // Points user A's rights address (block offsets 5 and 6) at 0x010B, the record appended just
    // after it.
    bytes[at + 5] = 0x0B;
    bytes[at + 6] = 0x01;
    // The last byte, 0x119, is the empty list.
    const int listAt = static_cast<int>(bytes.size()) - 1;
    for (int p : {4, 6}) {
        bytes[static_cast<std::size_t>(p)] = static_cast<std::uint8_t>(listAt & 0xFF);
        bytes[static_cast<std::size_t>(p) + 1] = static_cast<std::uint8_t>(listAt >> 8);
    }
    const int used = static_cast<int>(bytes.size());
    // The layout's used length at bytes 2 and 3, little-endian.
    bytes[2] = static_cast<std::uint8_t>(used & 0xFF);
    bytes[3] = static_cast<std::uint8_t>(used >> 8);
    ASSERT_EQ(rig.Interpret(bytes), used);
    const TUserRights& rights = rig.Users().Users()[0].Current.Rights;
    // Groups the record leaves out, or only partly fills, read as zeros, not 0xFF. The fourth item
    // of group 4 is dropped, and group 9 is ignored.
    EXPECT_EQ(rights[0], std::vector<std::uint8_t>({0x05, 0x06, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(rights[1], std::vector<std::uint8_t>(8, 0));
    EXPECT_EQ(rights[4], std::vector<std::uint8_t>({0x01, 0x02, 0x03}));

    // The end mark missing: the record runs past the block.
    bytes[static_cast<std::size_t>(listAt) - 1] = 0x08;
    // The model is taken after the good parse, so the check below compares against what that parse
    // set.
    const test::UsersModel before = rig.Model();
    EXPECT_EQ(rig.Interpret(bytes), -1);
    EXPECT_EQ(rig.Model(), before);
}

// --- round trips and limits -------------------------------------------------

std::string RandomText(std::mt19937& random, std::size_t maxLength) {
    // Letters with and without accents, digits and signs, in Windows-1250.
    static const std::string kChars = "abcXYZ019 .,;[]" + BuiltInText(U"čřžýáíéůĚŠ");
    // The length is drawn from 0 to `maxLength`; characters come from `kChars` with repeats.
    std::string text(random() % (maxLength + 1), ' ');
    for (char& c : text) c = kChars[random() % kChars.size()];
    return text;
}

std::string RandomPhone(std::mt19937& random) {
    static const char* const kPhones[] = {"", "+420602123456", "777", "*#123", "+1", "5551234,128", "12345678901234567890"};
    return kPhones[random() % std::size(kPhones)];
}

void FillRandom(test::Qv6TestLayout& l, unsigned seed) {
    std::mt19937 random(seed);
    // From 0 to 8 users.
    const int users = static_cast<int>(random() % 9);
    for (int u = 0; u < users; ++u) {
        l.AddUser(RandomText(random, 30), RandomPhone(random), RandomText(random, 12), RandomText(random, 20));
        // A few rights patterns, so that some users share a record.
        TUserRights& rights = l.users->EditUsers().back().Current.Rights;
        // Pattern 0 gives every item 0xFF, as AllRightsRecord has; patterns 1 and 2 give other
        // fixed fillings. With only three patterns, users often share a record.
        const unsigned pattern = random() % 3;
        for (auto& group : rights)
            for (std::size_t k = 0; k < group.size(); ++k)
                group[k] = static_cast<std::uint8_t>(pattern == 0 ? 0xFF : (k * 7 + pattern) & 0xFF);
    }
    std::vector<int> previous;
    for (VQV6UserList* subset : l.subsets) {
        std::vector<int> members;
        // One subset in three copies the previous subset's members, so equal lists occur. The
        // others get 0 to 5 random members, duplicates allowed. With no users, every subset stays
        // empty.
        if (users > 0 && random() % 3 == 0) {
            members = previous;
        } else if (users > 0) {
            for (int n = static_cast<int>(random() % 6); n > 0; --n) members.push_back(static_cast<int>(random() % static_cast<unsigned>(users)));
        }
        l.SetMembers(subset, members);
        previous = members;
    }
}

TEST(UserBlock, RandomModelsOfBothFormsWriteTheSameBytesAfterAParse) {
    for (const bool withRights : {false, true}) {
        for (unsigned seed = 1; seed <= 40; ++seed) {
            SCOPED_TRACE(testing::Message() << (withRights ? "rights" : "plain") << " seed " << seed);
            UserBlockRig written(withRights, 0, 4);
            FillRandom(written.layout, seed);
            const Bytes bytes = written.Laid();

            UserBlockRig read(withRights, 0, 4);
            // The fresh rig must parse the whole layout and then lay out the same bytes again.
            ASSERT_EQ(read.Interpret(bytes), static_cast<int>(bytes.size()));
            EXPECT_EQ(read.Laid(), bytes);
            for (std::size_t s = 0; s < read.layout.subsets.size(); ++s) {
                EXPECT_EQ(read.layout.subsets[s]->Members(), written.layout.subsets[s]->Members()) << s;
            }
            ASSERT_EQ(read.Users().UserCount(), written.Users().UserCount());
            for (int u = 0; u < read.Users().UserCount(); ++u) {
                const TMostGlobalUser& a = read.Users().Users()[static_cast<std::size_t>(u)];
                const TMostGlobalUser& b = written.Users().Users()[static_cast<std::size_t>(u)];
                // Names and codes come back cut to their stored lengths, and phones come back
                // whole. The plain form carries no rights, so its users read default rights.
                EXPECT_EQ(a.Current.Name, b.Current.Name.substr(0, kMaxUserTextBytes));
                EXPECT_EQ(a.Current.Code, b.Current.Code.substr(0, kMaxUserCodeBytes));
                EXPECT_EQ(a.Current.Phone, b.Current.Phone);
                EXPECT_EQ(a.Current.Rights, withRights ? b.Current.Rights : TUserRights{});
            }
        }
    }
}

TEST(UserBlock, TextsAreCutToTheirStoredLengths) {
    UserBlockRig rig(false, 0x0100);
    // Arguments are name, phone, prefix and code: 300 n's, an empty phone, 255 p's and 21 c's.
    rig.layout.AddUser(std::string(300, 'n'), "", std::string(255, 'p'), std::string(21, 'c'));
    const Bytes block = rig.Block();
    // phone, prefix, code, name
    ASSERT_EQ(block.size(), 4u + 1 + 1 + 254 + 1 + 20 + 1 + 254 + 1);
    // Name and prefix are cut to 254 bytes, the code to 20.
    EXPECT_EQ(block[5], 254);
    EXPECT_EQ(block[5 + 255], 20);
    EXPECT_EQ(block[5 + 255 + 21], 254);
}

TEST(UserBlock, WhatTheBlockCannotHoldRefusesTheLayout) {
    {
        SCOPED_TRACE("a list of 255 entries is laid out, one of 256 is not");
        UserBlockRig rig(false);
        rig.layout.AddUser("A", "", "", "");
        rig.layout.SetMembers(rig.layout.notify, std::vector<int>(255, 0));
        // A list's count is one byte, so 255 entries still fit.
        EXPECT_TRUE(rig.image.BuildLayout(true, false));
        rig.layout.SetMembers(rig.layout.notify, std::vector<int>(256, 0));
        // Commits the 256-entry list so the next layout sees it.
        rig.settings.RequestCommit();
        EXPECT_FALSE(rig.image.BuildLayout(true, false));
        EXPECT_TRUE(rig.services.writeButtonMarked);
    }
    {
        SCOPED_TRACE("a block of more than 65535 bytes");
        UserBlockRig rig(false);
        // 260 users of at least 258 bytes each make 67,080 bytes, more than a two-byte block
        // length holds.
        for (int u = 0; u < 260; ++u) rig.layout.AddUser(std::string(254, 'n'), "", "", "");
        rig.settings.RequestCommit();
        EXPECT_FALSE(rig.image.BuildLayout(true, false));
        EXPECT_TRUE(rig.services.writeButtonMarked);
    }
}

// A phone that would not be written whole (a device's number of more digits
// than a number keeps, read and kept as it shows) refuses the layout with
// one error naming it.
TEST(UserBlock, APhoneNotWrittenWholeRefusesTheLayoutWithItsNumber) {
    for (const bool rights : {false, true}) {
        SCOPED_TRACE(rights ? "rights form" : "plain form");
        UserBlockRig rig(rights);
        // The 13-digit phone is written, so the single error can only name the 21-digit one.
        rig.layout.AddUser("A", "+420602123456", "", "");
        rig.layout.AddUser("B", "123456789012345678901", "", "");
        rig.settings.RequestCommit();
        // Errors are cleared so the count holds only this layout's errors.
        rig.services.errors.clear();
        EXPECT_FALSE(rig.image.BuildLayout(true, false));
        ASSERT_EQ(rig.services.errors.size(), 1u);
        EXPECT_NE(rig.services.errors[0].find("123456789012345678901"), std::string::npos) << rig.services.errors[0];
    }
}

}  // namespace
}  // namespace qv
