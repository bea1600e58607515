/*
 * Tests two sorting helpers. SortNetwork walks a fixed comparison network over the half-open index
 * range [lo, hi) and hands each pair to a callback that does the compare-and-swap.
 * MergeSortPointers orders an array of void pointers with a caller's "in order" predicate. The
 * network is checked on every 0-1 input up to 12 elements in both directions, and its exact pair
 * sequence is pinned. The merge sort is checked against std::sort and against a predicate that
 * itself sorts.
 */
#include "core/sorting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

namespace qv {
namespace {

// Every input of zeros and ones sorted means every input is sorted (the 0-1
// principle of comparison networks); checked with an offset range, both ways.
TEST(SortNetwork, SortsEveryZeroOneInput) {
    for (int n = 0; n <= 12; ++n) {
        for (bool reverse : {false, true}) {
            // There are 2^n patterns per direction, so 4096 for n = 12.
            for (unsigned bits = 0; bits < (1u << n); ++bits) {
                const int lo = 3;
                // The range starts at 3 and is flanked by cells holding 7. The checks after
                // sorting then catch any write just outside [lo, lo + n).
                std::vector<int> v(lo + n + 2, 7);
                for (int i = 0; i < n; ++i) v[lo + i] = (bits >> i) & 1;
                SortNetwork(lo, lo + n, reverse, [&](int i, int j) {
                    ASSERT_TRUE(i >= lo && i < lo + n && j >= lo && j < lo + n) << i << "," << j;
                    // The callback puts the smaller value at i. Reverse yields a descending result
                    // only because the network then passes each pair with the higher index first.
                    if (v[i] > v[j]) std::swap(v[i], v[j]);
                });
                std::vector<int> expected(v.begin() + lo, v.begin() + lo + n);
                std::sort(expected.begin(), expected.end());
                if (reverse) std::reverse(expected.begin(), expected.end());
                ASSERT_TRUE(std::equal(expected.begin(), expected.end(), v.begin() + lo))
                    << "n " << n << " bits " << bits << " reverse " << reverse;
                ASSERT_EQ(v[lo - 1], 7);
                ASSERT_EQ(v[lo + n], 7);
            }
        }
    }
}

TEST(SortNetwork, CallsTheNetworkPairsInOrder) {
    std::vector<std::pair<int, int>> calls;
    const auto record = [&](int i, int j) { calls.emplace_back(i, j); };
    // Four elements take six calls. The sequence is asserted exactly, so any change to the network
    // shows up here.
    SortNetwork(10, 14, false, record);
    EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{
                         {10, 11}, {12, 13}, {10, 13}, {11, 12}, {10, 11}, {12, 13}}));
    calls.clear();
    SortNetwork(0, 3, true, record);
    EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{1, 0}, {2, 1}, {1, 0}}));
    calls.clear();
    // Ranges of one element, of none, or with the end before the start make no calls.
    SortNetwork(5, 6, false, record);
    SortNetwork(5, 5, false, record);
    SortNetwork(6, 5, false, record);
    EXPECT_TRUE(calls.empty());
}

TEST(MergeSortPointers, SortsLikeStdSort) {
    std::mt19937 random(3);
    std::vector<int> values(500);
    for (int& v : values) v = static_cast<int>(random() % 50);
    // The predicate is <=, so equal values count as already in order.
    const auto before = [](void* a, void* b) { return *static_cast<int*>(a) <= *static_cast<int*>(b); };
    for (int n : {0, 1, 2, 3, 4, 5, 7, 8, 17, 64, 100, 500}) {
        std::vector<void*> items;
        for (int i = 0; i < n; ++i) items.push_back(&values[i]);
        MergeSortPointers(items.data(), n, before);
        std::vector<int> got, expected(values.begin(), values.begin() + n);
        for (void* p : items) got.push_back(*static_cast<int*>(p));
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(got, expected) << n;
        // Still the same pointers, each once.
        std::sort(items.begin(), items.end());
        EXPECT_EQ(std::adjacent_find(items.begin(), items.end()), items.end());
    }
}

TEST(MergeSortPointers, ComparisonMaySortAgain) {
    std::vector<int> outer = {5, 3, 9, 1, 7, 2};
    std::vector<int> inner = {4, 2, 8, 6};
    std::vector<void*> outerItems, innerItems;
    for (int& v : outer) outerItems.push_back(&v);
    for (int& v : inner) innerItems.push_back(&v);
    const auto less = [](void* a, void* b) { return *static_cast<int*>(a) <= *static_cast<int*>(b); };
    // The predicate re-sorts another array on every call. The test fails if a nested
    // MergeSortPointers disturbs the outer sort.
    MergeSortPointers(outerItems.data(), 6, [&](void* a, void* b) {
        MergeSortPointers(innerItems.data(), 4, less);
        return less(a, b);
    });
    std::vector<int> got;
    for (void* p : outerItems) got.push_back(*static_cast<int*>(p));
    EXPECT_EQ(got, (std::vector<int>{1, 2, 3, 5, 7, 9}));
    EXPECT_EQ(*static_cast<int*>(innerItems[0]), 2);
    EXPECT_EQ(*static_cast<int*>(innerItems[3]), 8);
}

}  // namespace
}  // namespace qv
