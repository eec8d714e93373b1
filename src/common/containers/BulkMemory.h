#pragma once
// Memory for the large blocks of the model's containers (node chunks, lists
// of a million cells). The first recalculation of a big workbook touches a
// few hundred megabytes for the first time, and on 4 KB pages each page is a
// fault of its own; blocks of 2 MB and more are asked to be backed by huge
// pages, which turns about five hundred faults into one.

#include <algorithm>
#include <cstddef>
#include <memory>
#include <type_traits>

namespace HxBulkMemory {

inline constexpr size_t kHugePageBytes = size_t(2) * 1024 * 1024;

// Asks for huge pages on the whole huge pages inside [memory, memory + bytes);
// a hint only: nothing happens where the system does not offer them.
void AdviseHugePages(void* memory, size_t bytes) noexcept;

// A block of `bytes`; from one huge page up it starts on a huge-page boundary
// and carries the advice. Give it back with FreeBlock and the same size.
void* AllocateBlock(size_t bytes);
void FreeBlock(void* memory, size_t bytes) noexcept;

// Bucket arrays and the like: value-initialised arrays whose size is known
// up front. One of nearly a huge page or more fills whole huge pages (a
// table's largest bucket array is a prime just below one).
struct TBlockDelete {
    size_t bytes = 0;
    void operator()(void* memory) const noexcept { FreeBlock(memory, bytes); }
};
template <typename T>
using TBlockArray = std::unique_ptr<T[], TBlockDelete>;

template <typename T>
TBlockArray<T> MakeBlockArray(size_t count)
{
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
    size_t bytes = std::max<size_t>(1, count) * sizeof(T);
    if (bytes >= kHugePageBytes - kHugePageBytes / 64)
        bytes = (bytes + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
    T* items = static_cast<T*>(AllocateBlock(bytes));
    std::uninitialized_value_construct_n(items, count);
    return TBlockArray<T>(items, TBlockDelete{bytes});
}

// Advises the buffer of a vector that was just reserved.
template <typename TVector>
void AdviseHugePages(TVector& reserved) noexcept
{
    AdviseHugePages(reserved.data(), reserved.capacity() * sizeof(*reserved.data()));
}

} // namespace HxBulkMemory
