#include "core/range_list.h"

#include <gtest/gtest.h>

#include <bitset>
#include <random>
#include <string>

namespace qv {
namespace {

TEST(RangeList, NextRangeReadsOneItem) {
    const struct {
        std::string list;
        int pos;
        int high;  // on entry
        int lowOut, highOut, posOut;
    } cases[] = {
        {"1-3,5", 1, -1, 1, 3, 5},
        {"1-3,5", 5, -1, 5, 5, 6},
        {"12", 1, -1, 12, 12, 3},
        {"7-", 1, -1, 7, -1, 3},    // a dash without a number leaves high at -1
        {"7-,9", 1, -1, 7, -1, 3},
        {"5x,6", 1, -1, 5, -1, 3},  // no comma after the number: no item
        {"x", 1, -1, -1, -1, 2},    // no digit: nothing read, one character skipped
        {"1-3", 0, -1, -1, -1, 0},  // outside the list: nothing moves
        {"1-3", 4, -1, -1, -1, 4},
        {"1-3", 1, 0, -1, 0, 1},    // high already set: nothing read
    };
    for (const auto& tc : cases) {
        int pos = tc.pos;
        int low = -1;
        int high = tc.high;
        NextRange(tc.list, pos, low, high);
        EXPECT_EQ(low, tc.lowOut) << tc.list << " at " << tc.pos;
        EXPECT_EQ(high, tc.highOut) << tc.list << " at " << tc.pos;
        EXPECT_EQ(pos, tc.posOut) << tc.list << " at " << tc.pos;
    }
}

TEST(RangeList, InRangeList) {
    const struct {
        std::string list;
        int number;
        bool in;
    } cases[] = {
        {"", 0, false},     {"", 1, false},        {"0", 0, true},       {"1-3,5", 1, true},
        {"1-3,5", 3, true}, {"1-3,5", 4, false},   {"1-3,5", 5, true},   {"1-3,5", -1, false},
        {"1-3, 5", 5, false},  // blanks end the list
        {"7-,9", 9, false},    {"1-3,x,5", 5, false}, {"10-12", 11, true},
    };
    for (const auto& tc : cases) EXPECT_EQ(InRangeList(tc.list, tc.number), tc.in) << tc.list << " " << tc.number;
}

TEST(RangeList, ParseRangeList) {
    const struct {
        std::string text;
        std::string list;
        bool error;
    } cases[] = {
        {"(5,1-3,4)", "1-5", false},
        {"(10-12,1)", "1,10-12", false},
        {"()", "", false},
        {"(0-1 1-2\t7,,8)", "0-2,7-8", false},
        {"(2-5,3)", "2-5", false},
        {"(3-1,4)", "4", false},  // a reversed range holds no number
        {"(99999999999)", "2147483647", false},
        {"1-3", "1-3", true},
        {"(1-3", "1-3", true},  // read as a group that runs to the end
        {"", "", true},
        {"(", "", true},
    };
    for (const auto& tc : cases) {
        bool error = !tc.error;
        EXPECT_EQ(ParseRangeList(tc.text, error), tc.list) << tc.text;
        EXPECT_EQ(error, tc.error) << tc.text;
    }
}

TEST(RangeList, UnionAndDifference) {
    const struct {
        std::string a, b, unite, minus;
    } cases[] = {
        {"1-3,7", "5", "1-3,5,7", "1-3,7"},
        {"1-3", "4-6", "1-6", "1-3"},
        // Ranges that overlap are merged: nothing is listed twice, so a later
        // difference removes every number it should.
        {"1,5,9", "2-8", "1-9", "1,9"},
        {"1-10", "2,4", "1-10", "1,3,5-10"},
        {"1-10", "3-5", "1-10", "1-2,6-10"},
        {"1-10,20", "5,15", "1-10,15,20", "1-4,6-10,20"},
        {"1,3,5,7", "2-6", "1-7", "1,7"},
        {"2-4", "1-10", "1-10", ""},
        {"", "", "", ""},
        {"5", "", "5", "5"},
        {"", "5", "5", ""},
        {"0", "2147483647", "0,2147483647", "0"},
    };
    for (const auto& tc : cases) {
        EXPECT_EQ(RangeListUnion(tc.a, tc.b), tc.unite) << tc.a << " + " << tc.b;
        EXPECT_EQ(RangeListDifference(tc.a, tc.b), tc.minus) << tc.a << " - " << tc.b;
    }
}

// Lists in any order, overlapping or not, against a set of numbers: union and
// difference hold exactly the right numbers and come out normalised.
TEST(RangeList, UnionAndDifferenceMatchSets) {
    constexpr int kMax = 40;
    using Set = std::bitset<kMax + 2>;
    std::mt19937 rng(12345);
    const auto randomList = [&](Set& set) {
        std::string list;
        const int items = static_cast<int>(rng() % 5);
        for (int i = 0; i < items; ++i) {
            const int low = static_cast<int>(rng() % kMax);
            const int high = std::min(kMax, low + static_cast<int>(rng() % 8));
            FormatRangeItem(list, low, high);
            for (int n = low; n <= high; ++n) set.set(static_cast<std::size_t>(n));
        }
        return list;
    };
    for (int round = 0; round < 500; ++round) {
        Set sa;
        Set sb;
        const std::string a = randomList(sa);
        const std::string b = randomList(sb);
        const std::string unite = RangeListUnion(a, b);
        const std::string minus = RangeListDifference(a, b);
        for (int n = 0; n <= kMax + 1; ++n) {
            const auto i = static_cast<std::size_t>(n);
            ASSERT_EQ(InRangeList(unite, n), sa[i] || sb[i]) << a << " + " << b << " = " << unite << " at " << n;
            ASSERT_EQ(InRangeList(minus, n), sa[i] && !sb[i]) << a << " - " << b << " = " << minus << " at " << n;
        }
        // Normalising a normalised list changes nothing.
        bool error = true;
        ASSERT_EQ(ParseRangeList("(" + unite + ")", error), unite);
        ASSERT_EQ(ParseRangeList("(" + minus + ")", error), minus);
    }
}

TEST(RangeList, FormatRangeItem) {
    std::string list;
    FormatRangeItem(list, 3, 3);
    EXPECT_EQ(list, "3");
    FormatRangeItem(list, 5, 9);
    EXPECT_EQ(list, "3,5-9");
}

}  // namespace
}  // namespace qv
