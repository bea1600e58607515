// Secret texts (passwords, PINs): held in storage that is wiped when it is
// freed, and wiped by their user as soon as they are used.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include <string.h>

namespace qv {

// An allocator that wipes what it frees, so that a secret never lingers in
// freed memory, also when its string grows.
template <class T>
struct TQvWipingAllocator {
    using value_type = T;
    TQvWipingAllocator() = default;
    template <class U>
    TQvWipingAllocator(const TQvWipingAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return std::allocator<T>().allocate(n); }
    void deallocate(T* p, std::size_t n) noexcept {
        ::explicit_bzero(p, n * sizeof(T));
        std::allocator<T>().deallocate(p, n);
    }
    template <class U>
    bool operator==(const TQvWipingAllocator<U>&) const noexcept {
        return true;
    }
};

// A password or another secret text. A short one lives inside the string
// itself, which no allocator sees: WipeSecret it before it goes.
using TQvSecretString = std::basic_string<char, std::char_traits<char>, TQvWipingAllocator<char>>;
// Overwrites all the string's storage and empties it.
void WipeSecret(TQvSecretString& secret) noexcept;

}  // namespace qv
