// A list of untyped pointers with explicit capacity steps. It holds the
// children of XML nodes and other lists that hand out their items by index.
// The list does not own what its items point to.
#pragma once

#include <vector>

#include "core/error.h"

namespace qv {

class EListError : public EQvError {
public:
    using EQvError::EQvError;
};

class VOrvList {
public:
    static constexpr int MaxListSize = 134217727;

    VOrvList() = default;
    virtual ~VOrvList();
    VOrvList(const VOrvList&) = delete;
    VOrvList& operator=(const VOrvList&) = delete;

    int Count() const { return count_; }
    // The items in use are Items()[0 .. Count()-1].
    void* const* Items() const { return items_.data(); }

    // EListError "List index out of bounds (%d)" for an index outside 0 .. Count-1.
    void* Get(int Index) const;
    // Index 0 .. Count; the later items move up.
    void insert(int Index, void* Item);
    void Delete(int Index);

    int Capacity() const { return static_cast<int>(items_.size()); }
    // EListError "List capacity out of bounds (%d)" below Count or above MaxListSize.
    void SetCapacity(int N);
    // Grows the capacity as needed; new positions hold nullptr.
    // EListError "List count out of bounds (%d)" below 0 or above MaxListSize.
    void SetCount(int N);

    // Capacity + 4 below 9, + 16 up to 64, then + a quarter.
    virtual void Grow();
    // Count and capacity 0.
    virtual void Clear();
    // Throws EListError with `Format`'s "%d" replaced by `Value`.
    [[noreturn]] virtual void Error(const char* Format, int Value) const;

private:
    std::vector<void*> items_;  // its size is the capacity
    int count_ = 0;
};

}  // namespace qv
