/*
 * Tests VOrvList, a list of raw pointers, against fixed expectations and against a std::vector
 * model. The tests cover the capacity steps while appending, the EListError messages that carry
 * the offending value, item order under random inserts and deletes, null filling by SetCount, and
 * insert calling an overridden virtual Grow.
 */
#include "core/orv_list.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

namespace qv {
namespace {

// Turns small integers into distinct item pointers; callers pass n + 1 so no item is null and a
// null slot stands out.
void* P(std::intptr_t n) { return reinterpret_cast<void*>(n); }

TEST(OrvList, CapacityGrowsInSteps) {
    VOrvList list;
    std::vector<int> capacities;
    for (int i = 0; i < 95; ++i) {
        list.insert(list.Count(), P(i + 1));
        // Records a capacity only when it changes, so the vector holds the steps seen while
        // appending 95 items.
        if (capacities.empty() || capacities.back() != list.Capacity()) capacities.push_back(list.Capacity());
    }
    EXPECT_EQ(capacities, (std::vector<int>{4, 8, 12, 28, 44, 60, 76, 95}));
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Capacity(), 0);
}

TEST(OrvList, OutOfRangeRaisesListErrorWithTheValue) {
    VOrvList list;
    // Three items: index 3 is past the end for Get and Delete, while insert may still take index
    // 3, so 4 is its first bad index.
    list.SetCount(3);
    const std::vector<std::pair<std::function<void()>, const char*>> cases = {
        {[&] { list.Get(-1); }, "List index out of bounds (-1)"},
        {[&] { list.Get(3); }, "List index out of bounds (3)"},
        {[&] { list.insert(-1, nullptr); }, "List index out of bounds (-1)"},
        {[&] { list.insert(4, nullptr); }, "List index out of bounds (4)"},
        {[&] { list.Delete(3); }, "List index out of bounds (3)"},
        {[&] { list.SetCapacity(2); }, "List capacity out of bounds (2)"},
        {[&] { list.SetCapacity(134217728); }, "List capacity out of bounds (134217728)"},
        {[&] { list.SetCount(-1); }, "List count out of bounds (-1)"},
        {[&] { list.SetCount(134217728); }, "List count out of bounds (134217728)"},
    };
    for (const auto& [op, message] : cases) {
        try {
            op();
            ADD_FAILURE() << "no error: " << message;
        } catch (const EListError& e) {
            EXPECT_STREQ(e.what(), message);
        }
    }
    // None of the failing calls changed the count.
    EXPECT_EQ(list.Count(), 3);
}

// Random inserts and deletes against a vector: the order of items always matches.
TEST(OrvList, InsertAndDeleteKeepOrder) {
    VOrvList list;
    std::vector<void*> model;
    std::mt19937 random(7);
    for (int step = 0; step < 3000; ++step) {
        // An empty model forces an insert; otherwise about one step in three deletes.
        if (model.empty() || random() % 3 != 0) {
            const int at = static_cast<int>(random() % (model.size() + 1));
            list.insert(at, P(step + 1));
            model.insert(model.begin() + at, P(step + 1));
        } else {
            const int at = static_cast<int>(random() % model.size());
            list.Delete(at);
            model.erase(model.begin() + at);
        }
        ASSERT_EQ(list.Count(), static_cast<int>(model.size()));
    }
    for (int i = 0; i < list.Count(); ++i) ASSERT_EQ(list.Get(i), model[i]) << i;
    EXPECT_TRUE(std::equal(model.begin(), model.end(), list.Items()));
}

TEST(OrvList, SetCountFillsWithNull) {
    VOrvList list;
    list.insert(0, P(1));
    list.insert(1, P(2));
    list.SetCount(1);
    // Growing the count from 1 to 5 sets the capacity to exactly 5, and slot 1 comes back null
    // although it held P(2) before the shrink.
    list.SetCount(5);
    EXPECT_EQ(list.Capacity(), 5);
    EXPECT_EQ(list.Get(0), P(1));
    for (int i = 1; i < 5; ++i) EXPECT_EQ(list.Get(i), nullptr) << i;
}

TEST(OrvList, InsertUsesTheOverriddenGrow) {
    struct Doubling : VOrvList {
        int grown = 0;
        void Grow() override {
            ++grown;
            SetCapacity(Capacity() == 0 ? 1 : Capacity() * 2);
        }
    } list;
    // With doubling, nine items grow the capacity 1, 2, 4, 8, 16, which is five calls; inserting
    // at 0 leaves the last item, P(9), first.
    for (int i = 0; i < 9; ++i) list.insert(0, P(i + 1));
    EXPECT_EQ(list.grown, 5);
    EXPECT_EQ(list.Capacity(), 16);
    EXPECT_EQ(list.Get(0), P(9));
}

}  // namespace
}  // namespace qv
