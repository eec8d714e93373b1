#include "common/containers/HashNodePool.h"

#include <algorithm>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define HX_POOL_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define HX_POOL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define HX_POOL_POISON(p, n) ((void)(p), (void)(n))
#define HX_POOL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

THashNodePool::~THashNodePool()
{
    ReleaseAll();
}

void* THashNodePool::Allocate(size_t size)
{
    const size_t cls = ClassOf(size);
    if (cls >= ClassCount)
        return ::operator new(size);
    const size_t bytes = (cls + 1) * Grain;
    FreeNode* node = m_free[cls];
    if (node) {
        HX_POOL_UNPOISON(node, sizeof(FreeNode));
        m_free[cls] = node->next;
        HX_POOL_UNPOISON(node, bytes);
        return node;
    }
    return Carve(bytes);
}

void THashNodePool::Release(void* node, size_t size) noexcept
{
    const size_t cls = ClassOf(size);
    if (cls >= ClassCount) {
        ::operator delete(node);
        return;
    }
    auto* freed = static_cast<FreeNode*>(node);
    freed->next = m_free[cls];
    m_free[cls] = freed;
    // Keep the link readable by the pool only: any other use of a freed node
    // is reported by AddressSanitizer.
    HX_POOL_POISON(node, (cls + 1) * Grain);
}

void THashNodePool::ReleaseAll() noexcept
{
    for (const Block& block : m_blocks) {
        HX_POOL_UNPOISON(block.memory, block.size);
        ::operator delete(block.memory);
    }
    m_blocks.clear();
    std::fill(std::begin(m_free), std::end(m_free), nullptr);
    m_cursor = m_end = nullptr;
    m_nextBlockSize = FirstBlockSize;
}

void* THashNodePool::Carve(size_t bytes)
{
    if (size_t(m_end - m_cursor) < bytes) {
        // The end of the previous block stays unused; it is at most one node.
        const size_t blockSize = std::max(m_nextBlockSize, bytes);
        m_blocks.reserve(m_blocks.size() + 1);
        char* block = static_cast<char*>(::operator new(blockSize));
        m_blocks.push_back({block, blockSize});
        m_cursor = block;
        m_end = block + blockSize;
        HX_POOL_POISON(block, blockSize);
        m_nextBlockSize = std::min(m_nextBlockSize * 2, LargestBlockSize);
    }
    void* node = m_cursor;
    m_cursor += bytes;
    HX_POOL_UNPOISON(node, bytes);
    return node;
}
