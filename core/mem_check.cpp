/*
 * Under QV_MEMCHECK, every non-over-aligned global new and delete goes through CheckedGetMem and
 * CheckedFreeMem, which wrap each malloc block in a header, a leading guard word and a trailing
 * guard word. Every live block's header is linked into the chain of a per-length Entry, and the
 * entries sit in a table sorted by length. A single mutex serialises all table and chain changes.
 * Verify re-sums the table around each table change, and MemCheckFinish runs by itself at exit.
 * MemCheckGuard is compiled in every build.
 */
#include "core/mem_check.h"

namespace qv {

// Inverts the low 32 address bits, then reverses their order. For a block whose low bits are
// 0xFFFFFFFE, v is 1 and the result is 0x80000000.
std::uint32_t MemCheckGuard(const void* Block) {
    std::uint32_t v = ~static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(Block));
    std::uint32_t r = 0;
    for (int i = 0; i < 32; ++i) {
        r = (r << 1) | (v & 1);
        v >>= 1;
    }
    return r;
}

}  // namespace qv

#if defined(QV_MEMCHECK)

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include <malloc.h>

namespace qv {

namespace {

// Size of the guard word after the data; the leading guard occupies the last 4 bytes of the header
// area.
constexpr std::size_t kTrailer = 4;

struct Header {
    std::size_t Length;
    Header* Next;  // next live block of the same length
};

// One entry per distinct length that has live blocks; Count equals the number of headers reachable
// from Head.
struct Entry {
    std::size_t Length;
    std::size_t Count;
    Header* Head;  // most recently allocated
};

// All of it is constant-initialised: the checker works before any
// constructor of the program has run.
std::mutex g_lock;
// Grown and shrunk with realloc and free rather than new, since new would re-enter the checker
// while g_lock, a non-recursive mutex, is already held.
Entry* g_table = nullptr;
std::size_t g_entries = 0;
std::size_t g_capacity = 0;
// The highest value g_entries has reached; it is never lowered.
std::size_t g_maxEntries = 0;
// Sum of Length over all live blocks, which Verify recomputes from the table.
long long g_total = 0;
// Atomic so the hook can be set or read without taking g_lock.
std::atomic<TMemCheckReportHook> g_hook{nullptr};

unsigned char* Raw(void* data) { return static_cast<unsigned char*>(data) - kMemCheckHeaderSize; }

// memcpy because the trailing guard at data + L is unaligned whenever L is not a multiple of 4.
std::uint32_t LoadGuard(const unsigned char* at) {
    std::uint32_t g;
    std::memcpy(&g, at, sizeof g);
    return g;
}

void StoreGuard(unsigned char* at, std::uint32_t g) { std::memcpy(at, &g, sizeof g); }

void Verify() {
    long long sum = 0;
    for (std::size_t i = 0; i < g_entries; ++i)
        sum += static_cast<long long>(g_table[i].Length * g_table[i].Count);
    if (sum != g_total) MemCheckReport("internal inconsistency");
}

// Index of the entry of `length`, or where it would be inserted.
std::size_t Search(std::size_t length) {
    // Lower-bound bisection: for lengths {8, 16, 32}, length 20 gives 2 and length 16 gives 1.
    std::size_t lo = 0, hi = g_entries;
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        if (g_table[mid].Length < length)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// The entry of `length`, inserted when missing; nullptr when the table cannot grow.
Entry* FindOrInsert(std::size_t length) {
    const std::size_t at = Search(length);
    if (at < g_entries && g_table[at].Length == length) return &g_table[at];
    Verify();
    if (g_entries == g_capacity) {
        // Growth steps from 0 are 9, then 9 + 0 + 9 = 18, then 18 + 1 + 9 = 28.
        const std::size_t capacity = g_entries + g_capacity / 10 + 9;
        auto* table = static_cast<Entry*>(std::realloc(g_table, capacity * sizeof(Entry)));
        if (!table) return nullptr;
        g_table = table;
        g_capacity = capacity;
    }
    // Shifts the tail up one slot so the table stays sorted for Search.
    std::memmove(g_table + at + 1, g_table + at, (g_entries - at) * sizeof(Entry));
    g_table[at] = Entry{length, 0, nullptr};
    if (++g_entries > g_maxEntries) g_maxEntries = g_entries;
    Verify();
    return &g_table[at];
}

// Called when an entry's Count drops to 0.
void Remove(Entry* e) {
    Verify();
    const std::size_t at = static_cast<std::size_t>(e - g_table);
    std::memmove(g_table + at, g_table + at + 1, (g_entries - at - 1) * sizeof(Entry));
    --g_entries;
    // Shrinks only well below capacity; for example, capacity 28 shrinks once entries fall to 11
    // (27 < 28). A failed realloc keeps the larger table.
    if (2 * g_entries + 5 < g_capacity) {
        if (g_entries == 0) {
            std::free(g_table);
            g_table = nullptr;
            g_capacity = 0;
        } else if (auto* table = static_cast<Entry*>(std::realloc(g_table, g_entries * sizeof(Entry)))) {
            g_table = table;
            g_capacity = g_entries;
        }
    }
    Verify();
}

// Pushes the block at the front of its length's chain. This fails only when the table cannot grow,
// in which case the caller frees the raw block.
bool Register(Header* h) {
    Entry* e = FindOrInsert(h->Length);
    if (!e) return false;
    ++e->Count;
    g_total += static_cast<long long>(h->Length);
    h->Next = e->Head;
    e->Head = h;
    return true;
}

// False, after a report, when the block is not live: it must then be left
// alone, since its memory is not the checker's to touch or release.
bool Unregister(Header* h) {
    // Walks the chain, so the cost grows with the number of live blocks of the same length.
    const std::size_t at = Search(h->Length);
    if (at == g_entries || g_table[at].Length != h->Length || g_table[at].Count == 0) {
        MemCheckReport("freeing memory that was not allocated");
        return false;
    }
    Entry* e = &g_table[at];
    Header** link = &e->Head;
    while (*link && *link != h) link = &(*link)->Next;
    if (!*link) {
        MemCheckReport("problem v seznamu");
        return false;
    }
    *link = h->Next;
    g_total -= static_cast<long long>(h->Length);
    if (g_total < 0) MemCheckReport("freed more than allocated");
    if (--e->Count == 0) Remove(e);
    return true;
}

}  // namespace

// Without a hook the text is dropped.
void MemCheckReport(const char* Text) {
    if (const TMemCheckReportHook hook = g_hook.load()) hook(Text);
}

void SetMemCheckReportHook(TMemCheckReportHook Hook) { g_hook.store(Hook); }

void* CheckedGetMem(std::size_t L) {
    std::lock_guard<std::mutex> lock(g_lock);
    // The overflow test comes before the size sum is formed.
    if (L > SIZE_MAX - kMemCheckHeaderSize - kTrailer) {
        MemCheckReport("dosla ramet 1");
        return nullptr;
    }
    // On 64-bit the header size is (8 + 8 + 4 + 15) / 16 * 16 = 32. L = 10 therefore gives 46
    // bytes: data at raw + 32, the leading guard at raw + 28 and the trailing guard at raw + 42.
    const std::size_t size = kMemCheckHeaderSize + L + kTrailer;
    auto* raw = static_cast<unsigned char*>(std::malloc(size));
    if (!raw) {
        MemCheckReport("dosla ramet 1");
        return nullptr;
    }
    if (malloc_usable_size(raw) < size) MemCheckReport("to posrali.");
    auto* h = reinterpret_cast<Header*>(raw);
    h->Length = L;
    h->Next = nullptr;
    const std::uint32_t guard = MemCheckGuard(raw);
    unsigned char* data = raw + kMemCheckHeaderSize;
    StoreGuard(data - kTrailer, guard);
    StoreGuard(data + L, guard);
    // The block is registered before the data is zeroed; on failure nothing is left in the table.
    if (!Register(h)) {
        std::free(raw);
        MemCheckReport("dosla ramet 1");
        return nullptr;
    }
    std::memset(data, 0, L);
    return data;
}

void CheckedFreeMem(void* Address) {
    if (!Address) return;
    std::lock_guard<std::mutex> lock(g_lock);
    unsigned char* raw = Raw(Address);
    const std::size_t usable = malloc_usable_size(raw);
    if (usable <= 4) {
        MemCheckReport("tos posral.");
        return;
    }
    auto* h = reinterpret_cast<Header*>(raw);
    const std::size_t L = h->Length;
    // A stored length that could not fit in the usable size means the header does not describe
    // this block.
    if (L > usable || kMemCheckHeaderSize + L + kTrailer > usable) {
        // The length is not this block's: not one of ours, or its header was
        // overwritten. Left alone.
        MemCheckReport("tos posral 1.");
        return;
    }
    // Unregistering comes before the guard checks, so a block that is not live is never filled or
    // freed.
    if (!Unregister(h)) return;
    const std::uint32_t guard = MemCheckGuard(raw);
    unsigned char* data = static_cast<unsigned char*>(Address);
    if (LoadGuard(data - kTrailer) != guard) MemCheckReport("tos posral 2.");
    if (LoadGuard(data + L) != guard) MemCheckReport("tos posral 3.");
    // The fill covers the whole usable area, header included.
    std::memset(raw, 0xEF, usable);
    std::free(raw);
}

// A null address behaves like CheckedGetMem. The new block arrives zero-filled, the common prefix
// is copied over it, and the old block is released only after the copy.
void* CheckedReallocMem(void* Address, std::size_t L) {
    if (!Address) return CheckedGetMem(L);
    const std::size_t old = reinterpret_cast<Header*>(Raw(Address))->Length;
    if (L == old) return Address;
    void* fresh = CheckedGetMem(L);
    if (!fresh) {
        MemCheckReport("dosla ramet 2");
        return nullptr;
    }
    std::memcpy(fresh, Address, L < old ? L : old);
    CheckedFreeMem(Address);
    return fresh;
}

// Compares the running totals against zero.
void MemCheckFinish() {
    std::lock_guard<std::mutex> lock(g_lock);
    if (g_total > 0) MemCheckReport("not freed everything");
    if (g_total < 0) MemCheckReport("freed too much");
    if (g_entries > 0) MemCheckReport("not freed everything 2");
    if (g_maxEntries > 332) MemCheckReport("harder use than ever before.");
    // The table and the lock stay: memory released after this point (by
    // libraries finishing later, or other threads) still goes through them.
}

// A snapshot of the three counters, taken under the lock.
TMemCheckStats MemCheckStats() {
    std::lock_guard<std::mutex> lock(g_lock);
    return {g_total, g_entries, g_maxEntries};
}

namespace {
// A destructor-attribute function, so the final check runs as the program ends.
__attribute__((destructor)) void FinishAtExit() { MemCheckFinish(); }

// Retries after each new_handler call and throws bad_alloc once no handler is installed.
void* NewOrThrow(std::size_t n) {
    for (;;) {
        if (void* p = CheckedGetMem(n)) return p;
        const std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}

// Over-aligned types bypass the checker: its header keeps only the usual alignment.
void* NewAligned(std::size_t n, std::align_val_t a) {
    const auto align = static_cast<std::size_t>(a);
    // aligned_alloc wants a multiple of the alignment: n = 40 with align 32 gives 64, and n = 0
    // gives 32.
    const std::size_t size = n == 0 ? align : (n + align - 1) / align * align;
    for (;;) {
        if (void* p = std::aligned_alloc(align, size)) return p;
        const std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}
}  // namespace

}  // namespace qv

// The program's allocation functions.
void* operator new(std::size_t n) { return qv::NewOrThrow(n); }
void* operator new[](std::size_t n) { return qv::NewOrThrow(n); }
// The nothrow forms turn bad_alloc, or anything a handler throws, into nullptr.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return qv::NewOrThrow(n);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return qv::NewOrThrow(n);
    } catch (...) {
        return nullptr;
    }
}
// Size arguments are ignored; the length comes from the block's header.
void operator delete(void* p) noexcept { qv::CheckedFreeMem(p); }
void operator delete[](void* p) noexcept { qv::CheckedFreeMem(p); }
void operator delete(void* p, std::size_t) noexcept { qv::CheckedFreeMem(p); }
void operator delete[](void* p, std::size_t) noexcept { qv::CheckedFreeMem(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { qv::CheckedFreeMem(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { qv::CheckedFreeMem(p); }

void* operator new(std::size_t n, std::align_val_t a) { return qv::NewAligned(n, a); }
void* operator new[](std::size_t n, std::align_val_t a) { return qv::NewAligned(n, a); }
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    try {
        return qv::NewAligned(n, a);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    try {
        return qv::NewAligned(n, a);
    } catch (...) {
        return nullptr;
    }
}
// Over-aligned blocks came from aligned_alloc, so they go straight to free.
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }

#endif  // QV_MEMCHECK
