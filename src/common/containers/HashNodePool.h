#pragma once
// Allocation of hash-table nodes from a few large blocks instead of one heap
// call per node: nodes of a table sit close together, are made and freed in
// constant time and never move once handed out. A freed node goes to the free
// list of its size class and is the next one handed out of that size.
// Under AddressSanitizer a node is poisoned while it is free (and a block's
// unused tail until it is carved), so a use of a destroyed node is reported
// as it would be for a freed allocation.

#include "common/containers/BulkMemory.h"

#include <cstddef>
#include <new>
#include <utility>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define HX_POOL_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define HX_POOL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define HX_POOL_POISON(p, n) ((void)(p), (void)(n))
#define HX_POOL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

class THashNodePool {
public:
    // Nodes are laid out on this grain: enough for pointers and 64-bit values,
    // and no padding for the common 24-byte node.
    static constexpr size_t Grain = alignof(void*);

    THashNodePool() = default;
    ~THashNodePool() { ReleaseAll(); }
    THashNodePool(const THashNodePool&) = delete;
    THashNodePool& operator=(const THashNodePool&) = delete;

    void* Allocate(size_t size)
    {
        const size_t cls = ClassOf(size);
        if (cls >= ClassCount)
            return ::operator new(size);
        const size_t bytes = (cls + 1) * Grain;
        if (FreeNode* node = m_free[cls]) {
            HX_POOL_UNPOISON(node, sizeof(FreeNode));
            m_free[cls] = node->next;
            HX_POOL_UNPOISON(node, bytes);
            return node;
        }
        if (size_t(m_end - m_cursor) < bytes)
            NewBlock(bytes);
        void* node = m_cursor;
        m_cursor += bytes;
        HX_POOL_UNPOISON(node, bytes);
        return node;
    }

    void Release(void* node, size_t size) noexcept
    {
        const size_t cls = ClassOf(size);
        if (cls >= ClassCount) {
            ::operator delete(node);
            return;
        }
        auto* freed = static_cast<FreeNode*>(node);
        freed->next = m_free[cls];
        m_free[cls] = freed;
        HX_POOL_POISON(node, (cls + 1) * Grain);
    }

    // Constructs a node from the braced list `args`; the memory stays the
    // pool's until Destroy or ReleaseAll.
    template <typename TNode, typename... Args>
    TNode* Create(Args&&... args)
    {
        static_assert(alignof(TNode) <= Grain, "the pool aligns nodes on its grain only");
        void* memory = Allocate(sizeof(TNode));
        try {
            return new (memory) TNode{std::forward<Args>(args)...};
        } catch (...) {
            Release(memory, sizeof(TNode));
            throw;
        }
    }

    template <typename TNode>
    void Destroy(TNode* node) noexcept
    {
        node->~TNode();
        Release(node, sizeof(TNode));
    }

    // Gives every block back at once: nodes still alive must have been
    // destroyed by the caller (or be trivially destructible).
    void ReleaseAll() noexcept;

private:
    static constexpr size_t ClassCount = 32; // nodes up to 256 bytes are pooled
    static constexpr size_t FirstBlockSize = 1024;
    static constexpr size_t LargestBlockSize = HxBulkMemory::kHugePageBytes;

    struct FreeNode {
        FreeNode* next;
    };

    static constexpr size_t ClassOf(size_t size) { return (size + Grain - 1) / Grain - 1; }
    // The only place where the pool asks the system for memory: the next
    // block, at least `bytes` long (the end of the previous one, at most one
    // node, stays unused).
    void NewBlock(size_t bytes);

    FreeNode* m_free[ClassCount] = {};
    struct Block {
        void* memory;
        size_t size;
    };
    std::vector<Block> m_blocks;
    char* m_cursor = nullptr;
    char* m_end = nullptr;
    size_t m_nextBlockSize = FirstBlockSize;
};
