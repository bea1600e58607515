// The bytes a generation-3 transfer's frames put on the line, each way: what
// the benchmarks' wire-time floors count (10 bits a byte).
#pragma once

#include <algorithm>

#include "bench_line.h"

namespace qv::bench {

inline constexpr int kGen3ReadBlock = 28, kGen3WriteBlock = 20;

// One segment of a write: its blocks into the buffer, the buffer's sum, the
// commit with its progress and its end.
inline void AddGen3Segment(LineBytes& bytes, int length) {
    for (int a = 0; a < length; a += kGen3WriteBlock) bytes.Exchange(3 + std::min(kGen3WriteBlock, length - a), 3);
    bytes.Exchange(5, 7);
    bytes.Exchange(10, 3);
    bytes.fromDevice += CommandFrame(3);
}

// A read of `size` bytes: BeginMode, the blocks, the sum.
inline LineBytes Gen3ReadBytes(int size) {
    LineBytes bytes;
    bytes.Exchange(1, 0);
    for (int a = 0; a < size; a += kGen3ReadBlock) bytes.Exchange(4, 3 + std::min(kGen3ReadBlock, size - a));
    bytes.Exchange(5, 7);
    return bytes;
}

// A write of `size` bytes in segments of `segment` bytes, and the end of the
// exchange.
inline LineBytes Gen3WriteBytes(int size, int segment) {
    LineBytes bytes;
    bytes.Exchange(1, 0);
    for (int s = 0; s < size; s += segment) AddGen3Segment(bytes, std::min(segment, size - s));
    bytes.Exchange(0, 0);
    return bytes;
}

}  // namespace qv::bench
