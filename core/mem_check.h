// Debug heap checker, built into the program with the QV_MEMCHECK build
// option (never together with the sanitizers). It replaces the program's
// allocation functions: every block is wrapped in guard words, live blocks
// are counted per length, freed blocks are filled with 0xEF, and every
// inconsistency is passed as a short text to MemCheckReport. Nothing is shown
// to the user; the program behaves the same whether a report is made or not.
//
// Block layout: the requested length, the link to the next live block of the
// same length, padding, a 32-bit guard word, the caller's data (aligned like
// any allocation, 16 bytes on 64-bit), a trailing 32-bit guard word.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qv {

// Bytes in front of the caller's data.
inline constexpr std::size_t kMemCheckHeaderSize =
    (sizeof(std::size_t) + sizeof(void*) + 4 + alignof(std::max_align_t) - 1) /
    alignof(std::max_align_t) * alignof(std::max_align_t);

// The guard word of the block that starts at `Block`: the bitwise NOT of its
// address (low 32 bits) with the bits in reverse order.
std::uint32_t MemCheckGuard(const void* Block);

// The functions below exist only in builds with QV_MEMCHECK.

// L bytes, zero-filled; nullptr (reported) when there is no memory.
void* CheckedGetMem(std::size_t L);
// Releases a block; a block that is not a live block of the checker is
// reported and left alone.
void CheckedFreeMem(void* Address);
// The same address when L is the block's length; otherwise a new block with
// the common part copied and the old one released; nullptr (reported, the old
// block kept) when there is no memory.
void* CheckedReallocMem(void* Address, std::size_t L);

// Reports what is still allocated; runs by itself when the program ends.
void MemCheckFinish();

// The report hook. It runs while the checker holds its lock: a hook must not
// allocate memory.
void MemCheckReport(const char* Text);
using TMemCheckReportHook = void (*)(const char* Text);
void SetMemCheckReportHook(TMemCheckReportHook Hook);

struct TMemCheckStats {
    long long LiveBytes;
    std::size_t Entries;     // lengths with live blocks
    std::size_t MaxEntries;  // the most ever
};
TMemCheckStats MemCheckStats();

}  // namespace qv
