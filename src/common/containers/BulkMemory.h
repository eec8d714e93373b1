#pragma once
// Memory for the large blocks of the model's containers (node chunks, lists
// of a million cells). The first recalculation of a big workbook touches a
// few hundred megabytes for the first time, and on 4 KB pages each page is a
// fault of its own; blocks of 2 MB and more are asked to be backed by huge
// pages, which turns about five hundred faults into one.

#include <cstddef>

namespace HxBulkMemory {

inline constexpr size_t kHugePageBytes = size_t(2) * 1024 * 1024;

// Asks for huge pages on the whole huge pages inside [memory, memory + bytes);
// a hint only: nothing happens where the system does not offer them.
void AdviseHugePages(void* memory, size_t bytes) noexcept;

// A block of `bytes`; from one huge page up it starts on a huge-page boundary
// and carries the advice. Give it back with FreeBlock and the same size.
void* AllocateBlock(size_t bytes);
void FreeBlock(void* memory, size_t bytes) noexcept;

// Advises the buffer of a vector that was just reserved.
template <typename TVector>
void AdviseHugePages(TVector& reserved) noexcept
{
    AdviseHugePages(reserved.data(), reserved.capacity() * sizeof(*reserved.data()));
}

} // namespace HxBulkMemory
