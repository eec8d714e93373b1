#pragma once
// Fixed-size node storage for the chained hash tables of the model: nodes are
// carved from chunks and recycled through a free list, so a table of a
// million cells makes a few hundred allocations instead of a million, and
// pays no per-allocation overhead. Nodes never move once handed out.

#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

template <typename TNode>
class TssNodePool {
public:
    TssNodePool() = default;
    TssNodePool(const TssNodePool&) = delete;
    TssNodePool& operator=(const TssNodePool&) = delete;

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

    void* Take()
    {
        if (m_free) {
            Slot* slot = m_free;
            m_free = slot->nextFree;
            return slot;
        }
        if (m_chunks.empty() || m_nextInChunk == m_chunkSize)
            NewChunk();
        return &m_chunks.back()[m_nextInChunk++];
    }

    void Give(void* memory)
    {
        Slot* slot = static_cast<Slot*>(memory);
        slot->nextFree = m_free;
        m_free = slot;
    }

    void NewChunk()
    {
        // Chunks grow with the table so that small stores stay small.
        m_chunkSize = m_chunkSize == 0 ? 32 : std::min<size_t>(m_chunkSize * 2, 8192);
        m_chunks.emplace_back(new Slot[m_chunkSize]);
        m_nextInChunk = 0;
    }

    std::vector<std::unique_ptr<Slot[]>> m_chunks;
    Slot* m_free = nullptr;
    size_t m_chunkSize = 0;
    size_t m_nextInChunk = 0;
};
