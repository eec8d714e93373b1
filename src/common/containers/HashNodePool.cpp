#include "common/containers/HashNodePool.h"

#include <algorithm>

void THashNodePool::ReleaseAll() noexcept
{
    for (const Block& block : m_blocks) {
        HX_POOL_UNPOISON(block.memory, block.size);
        HxBulkMemory::FreeBlock(block.memory, block.size);
    }
    m_blocks.clear();
    std::fill(std::begin(m_free), std::end(m_free), nullptr);
    m_cursor = m_end = nullptr;
    m_nextBlockSize = FirstBlockSize;
}

void THashNodePool::NewBlock(size_t bytes)
{
    // Blocks double with the table, so that small tables stay small, up to
    // one huge page: the nodes of a table of a million keys (the dependency
    // index of a large workbook) fill whole huge pages, and the first
    // recalculation faults once per block instead of once per 4 KB.
    const size_t blockSize = std::max(m_nextBlockSize, bytes);
    m_blocks.reserve(m_blocks.size() + 1);
    char* block = static_cast<char*>(HxBulkMemory::AllocateBlock(blockSize));
    m_blocks.push_back({block, blockSize});
    m_cursor = block;
    m_end = block + blockSize;
    HX_POOL_POISON(block, blockSize);
    m_nextBlockSize = std::min(m_nextBlockSize * 2, LargestBlockSize);
}
