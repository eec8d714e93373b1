/*
 * Allocates blocks of 2 MB and more on huge-page boundaries and asks Linux to back them with huge
 * pages; smaller ones use the ordinary heap.
 */
#include "common/containers/BulkMemory.h"

#include <cstdint>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace HxBulkMemory {

void AdviseHugePages(void* memory, size_t bytes) noexcept
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (!memory || bytes < kHugePageBytes)
        return;
    const auto start = reinterpret_cast<uintptr_t>(memory);
    // Start rounds up and end rounds down, leaving out partly covered pages: a block from 1 MB to
    // 5 MB advises 2 MB to 4 MB.
    const uintptr_t first = (start + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
    const uintptr_t end = (start + bytes) & ~(kHugePageBytes - 1);
    if (end <= first)
        return;
    // Failure (an old kernel, huge pages switched off) leaves ordinary pages.
    (void)madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
    (void)memory;
    (void)bytes;
#endif
}

void* AllocateBlock(size_t bytes)
{
    if (bytes < kHugePageBytes)
        return ::operator new(bytes);
    void* memory = ::operator new(bytes, std::align_val_t(kHugePageBytes));
    AdviseHugePages(memory, bytes);
    return memory;
}

void FreeBlock(void* memory, size_t bytes) noexcept
{
    // Must match AllocateBlock's test, since aligned new needs aligned delete.
    if (bytes < kHugePageBytes)
        ::operator delete(memory);
    else
        ::operator delete(memory, std::align_val_t(kHugePageBytes));
}

} // namespace HxBulkMemory
