/*
 * Stores untyped pointers in a vector whose size is the capacity, with the first count_ slots in
 * use. Insertion calls the virtual Grow when the list is full. Every bounds violation goes through
 * the virtual Error, which throws EListError. Slots past Count are kept at nullptr.
 */
#include "core/orv_list.h"

#include <algorithm>
#include <string>

namespace qv {

// The qualified call runs this class's Clear during destruction.
VOrvList::~VOrvList() { VOrvList::Clear(); }

void* VOrvList::Get(int Index) const {
    if (Index < 0 || Index >= count_) Error("List index out of bounds (%d)", Index);
    return items_[static_cast<std::size_t>(Index)];
}

void VOrvList::insert(int Index, void* Item) {
    if (Index < 0 || Index > count_) Error("List index out of bounds (%d)", Index);
    if (count_ == Capacity()) Grow();
    const auto begin = items_.begin();
    // Shifts slots Index .. count_-1 up by one; with count 3, inserting at 1 moves items 1 and 2
    // to slots 2 and 3.
    std::move_backward(begin + Index, begin + count_, begin + count_ + 1);
    items_[static_cast<std::size_t>(Index)] = Item;
    ++count_;
}

void VOrvList::Delete(int Index) {
    if (Index < 0 || Index >= count_) Error("List index out of bounds (%d)", Index);
    const auto begin = items_.begin();
    std::move(begin + Index + 1, begin + count_, begin + Index);
    --count_;
    // The vacated last slot is cleared so every slot past Count holds nullptr.
    items_[static_cast<std::size_t>(count_)] = nullptr;
}

void VOrvList::SetCapacity(int N) {
    if (N < count_ || N > MaxListSize) Error("List capacity out of bounds (%d)", N);
    items_.resize(static_cast<std::size_t>(N), nullptr);
}

void VOrvList::SetCount(int N) {
    if (N < 0 || N > MaxListSize) Error("List count out of bounds (%d)", N);
    if (N > Capacity()) SetCapacity(N);
    if (N > count_) std::fill(items_.begin() + count_, items_.begin() + N, nullptr);
    count_ = N;
}

void VOrvList::Grow() {
    const int capacity = Capacity();
    // For example, capacity 0 becomes 4, 8 becomes 12, 9 becomes 25, 64 becomes 80 and 100 becomes
    // 125.
    const int delta = capacity < 9 ? 4 : capacity <= 64 ? 16 : capacity / 4;
    SetCapacity(capacity + delta);
}

void VOrvList::Clear() {
    count_ = 0;
    items_.clear();
    items_.shrink_to_fit();
}

void VOrvList::Error(const char* Format, int Value) const {
    std::string message = Format;
    // Only the first "%d" is replaced.
    if (const auto at = message.find("%d"); at != std::string::npos)
        message.replace(at, 2, std::to_string(Value));
    throw EListError(message);
}

}  // namespace qv
