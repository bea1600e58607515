// Sorting of pointer arrays and of index ranges the caller owns.
#pragma once

#include <functional>

namespace qv {

// Sorts Items[0 .. Count-1]; Compare(A, B) answers true when A may stand
// before B. Equal items keep no guaranteed order.
void MergeSortPointers(void** Items, int Count, const std::function<bool(void* A, void* B)>& Compare);

// Sorts the index range Lo .. Hi-1 by a fixed network of calls
// CompareExchange(I, J), which exchanges the items at I and J when they are
// out of order (the item at I should come first). Reverse passes every pair
// the other way round, sorting in the opposite direction.
void SortNetwork(int Lo, int Hi, bool Reverse, const std::function<void(int I, int J)>& CompareExchange);

}  // namespace qv
