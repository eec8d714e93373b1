#pragma once
// Fixed-size node storage for the chained hash tables of the model: nodes are
// carved from chunks and recycled through a free list, so a table of a
// million cells makes a few hundred allocations instead of a million, and
// pays no per-allocation overhead. Nodes never move once handed out.
// Under AddressSanitizer a slot is poisoned while it is free, so a use of a
// destroyed node is reported as it would be for a freed allocation.

#include "common/containers/BulkMemory.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define HX_NODE_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define HX_NODE_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define HX_NODE_POISON(p, n) ((void)(p), (void)(n))
#define HX_NODE_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

template <typename TNode>
class TssNodePool {
public:
    TssNodePool() = default;
    TssNodePool(const TssNodePool&) = delete;
    TssNodePool& operator=(const TssNodePool&) = delete;
    ~TssNodePool() { ReleaseAll(); }

    // Constructs a node; the pool keeps the memory until Destroy or the pool's end.
    template <typename... Args>
    TNode* Create(Args&&... args)
    {
        void* memory = Take();
        try {
            return new (memory) TNode(std::forward<Args>(args)...);
        } catch (...) {
            Give(memory);
            throw;
        }
    }

    void Destroy(TNode* node)
    {
        node->~TNode();
        Give(node);
    }

    // Drops every chunk at once; nodes still alive must have been destroyed by
    // the caller (or be trivially destructible).
    void ReleaseAll()
    {
        for (const Chunk& chunk : m_chunks) {
            HX_NODE_UNPOISON(chunk.first, chunk.bytes);
            HxBulkMemory::FreeBlock(chunk.first, chunk.bytes);
        }
        m_chunks.clear();
        m_free = nullptr;
        m_nextInChunk = 0;
        m_chunkSize = 0;
    }

private:
    union Slot {
        Slot* nextFree;
        alignas(TNode) unsigned char bytes[sizeof(TNode)];
    };
    static_assert(alignof(Slot) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "chunks are plainly aligned");

    void* Take()
    {
        if (m_free) {
            Slot* slot = m_free;
            HX_NODE_UNPOISON(slot, sizeof(Slot));
            m_free = slot->nextFree;
            return slot;
        }
        if (m_chunks.empty() || m_nextInChunk == m_chunkSize)
            NewChunk();
        Slot* slot = &m_chunks.back().first[m_nextInChunk++];
        HX_NODE_UNPOISON(slot, sizeof(Slot));
        return slot;
    }

    void Give(void* memory)
    {
        Slot* slot = static_cast<Slot*>(memory);
        slot->nextFree = m_free;
        m_free = slot;
        HX_NODE_POISON(slot, sizeof(Slot));
    }

    void NewChunk()
    {
        // Chunks grow with the table so that small stores stay small, up to
        // one huge page: a table of a million cells fills whole huge pages.
        constexpr size_t largest = std::max<size_t>(1, HxBulkMemory::kHugePageBytes / sizeof(Slot));
        m_chunkSize = m_chunkSize == 0 ? std::min<size_t>(32, largest) : std::min(m_chunkSize * 2, largest);
        const size_t bytes = m_chunkSize == largest ? std::max(HxBulkMemory::kHugePageBytes, sizeof(Slot))
                                                    : m_chunkSize * sizeof(Slot);
        m_chunks.reserve(m_chunks.size() + 1);
        auto* first = static_cast<Slot*>(HxBulkMemory::AllocateBlock(bytes));
        m_chunks.push_back(Chunk{first, bytes});
        m_nextInChunk = 0;
        HX_NODE_POISON(first, bytes);
    }

    struct Chunk {
        Slot* first;
        size_t bytes;
    };

    std::vector<Chunk> m_chunks;
    Slot* m_free = nullptr;
    size_t m_chunkSize = 0;
    size_t m_nextInChunk = 0;
};
