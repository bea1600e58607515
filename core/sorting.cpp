/*
 * Sorts in two ways: a recursive merge sort of pointer arrays that calls back a comparison, and a
 * compare-exchange network over an index range whose items the caller compares and moves itself.
 * MergeSortPointers sizes one buffer for the call. Sort splits the array, orders runs of up to
 * three with OrderSmall and merges the halves.
 */
#include "core/sorting.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace qv {

namespace {

using TCompare = std::function<bool(void*, void*)>;

void OrderSmall(void** a, int n, const TCompare& before) {
    const auto order = [&](int i, int j) {
        // When before(a[i], a[j]) is true the pair stays, so equal items are not exchanged. The
        // three calls below put three items in order.
        if (!before(a[i], a[j])) std::swap(a[i], a[j]);
    };
    if (n == 2) {
        order(0, 1);
    } else if (n == 3) {
        order(0, 1);
        order(1, 2);
        order(0, 1);
    }
}

// Sorts a[0 .. n-1] using buffer for half of it.
void Sort(void** a, int n, void** buffer, const TCompare& before) {
    if (n <= 3) {
        OrderSmall(a, n, before);
        return;
    }
    const int half = n / 2;
    Sort(a, half, buffer, before);
    Sort(a + half, n - half, buffer, before);
    // Merge the lower run (moved to the buffer) with the upper run in place.
    std::copy(a, a + half, buffer);
    // Only the lower run is copied out. half is at most (Count + 1) / 2, the buffer size, at every
    // depth.
    int i = 0, j = half, out = 0;
    while (i < half && j < n) a[out++] = before(buffer[i], a[j]) ? buffer[i++] : a[j++];
    while (i < half) a[out++] = buffer[i++];
}

}  // namespace

void MergeSortPointers(void** Items, int Count, const std::function<bool(void* A, void* B)>& Compare) {
    if (Count < 2) return;
    // A buffer per call keeps the sort reentrant (a comparison may sort too).
    std::vector<void*> buffer(static_cast<std::size_t>(Count + 1) / 2);
    Sort(Items, Count, buffer.data(), Compare);
}

void SortNetwork(int Lo, int Hi, bool Reverse, const std::function<void(int I, int J)>& CompareExchange) {
    if (Hi - Lo < 2) return;
    const auto call = [&](int i, int j) {
        if (Reverse)
            CompareExchange(j, i);
        else
            CompareExchange(i, j);
    };
    // p is the smallest power of two not below the range size: 5 items give p = 8.
    long long p = 1;
    while (p < static_cast<long long>(Hi) - Lo) p *= 2;
    for (long long c = 1; c < p; c *= 2) {
        for (long long d = c; d >= 1; d /= 2) {
            for (long long e = Lo; e < Hi; e += 2 * d) {
                for (long long i = 0; i < d; ++i) {
                    // The first step of each stage pairs e + i with its mirror e + 2d - 1 - i;
                    // later steps pair items d apart. Pairs that reach Hi or beyond are left out,
                    // because the range need not be a power of two long.
                    if (d == c) {
                        const long long hi = e + 2 * d - 1 - i;
                        if (e + i < Hi && hi < Hi) call(static_cast<int>(e + i), static_cast<int>(hi));
                    } else if (e + i + d < Hi) {
                        call(static_cast<int>(e + i), static_cast<int>(e + i + d));
                    }
                }
            }
        }
    }
}

}  // namespace qv
