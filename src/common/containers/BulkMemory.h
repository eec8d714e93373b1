#pragma once
// Memory for the large blocks of the model's containers (node chunks, lists
// of a million cells). The first recalculation of a big workbook touches a
// few hundred megabytes for the first time, and on 4 KB pages each page is a
// fault of its own; blocks of 2 MB and more are asked to be backed by huge
// pages, which turns about five hundred faults into one.

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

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

// Bytes from which a buffer takes whole huge pages: advising only the whole
// pages inside an ordinary allocation leaves its two ends on small pages, up
// to a thousand faults for a list of a million, each dearer than the huge
// page's one.
inline constexpr size_t kBulkBytes = kHugePageBytes / 2;

// The bytes a buffer of `bytes` is given: whole huge pages from kBulkBytes up.
constexpr size_t BulkBytes(size_t bytes)
{
    return bytes < kBulkBytes ? bytes : (bytes + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
}

// The allocator of the large lists the model fills for the first time in one
// go (the dependency index, the order of a full recalculation, the cells of
// a range): from kBulkBytes up a buffer is whole huge pages on a huge-page
// boundary, below that an ordinary allocation.
template <typename T>
struct TBulkAllocator {
    using value_type = T;
    TBulkAllocator() = default;
    template <typename U>
    TBulkAllocator(const TBulkAllocator<U>&) noexcept
    {
    }
    T* allocate(size_t n)
    {
        if (n > size_t(-1) / sizeof(T))
            throw std::bad_array_new_length();
        const size_t bytes = n * sizeof(T);
        if (bytes < kBulkBytes)
            return static_cast<T*>(::operator new(bytes));
        return static_cast<T*>(AllocateBlock(BulkBytes(bytes)));
    }
    void deallocate(T* items, size_t n) noexcept
    {
        const size_t bytes = n * sizeof(T);
        if (bytes < kBulkBytes)
            ::operator delete(items);
        else
            FreeBlock(items, BulkBytes(bytes));
    }
    template <typename U>
    bool operator==(const TBulkAllocator<U>&) const noexcept
    {
        return true;
    }
};

template <typename T>
using TBulkVector = std::vector<T, TBulkAllocator<T>>;

// A scratch array of `count` items left unwritten, with the same pages as a
// bulk list of that size.
template <typename T>
TBlockArray<T> MakeBulkScratch(size_t count)
{
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
    const size_t bytes = BulkBytes(std::max<size_t>(1, count) * sizeof(T));
    return TBlockArray<T>(static_cast<T*>(AllocateBlock(bytes)), TBlockDelete{bytes});
}

// Advises the buffer of a vector that was just reserved.
template <typename TVector>
void AdviseHugePages(TVector& reserved) noexcept
{
    AdviseHugePages(reserved.data(), reserved.capacity() * sizeof(*reserved.data()));
}

} // namespace HxBulkMemory
