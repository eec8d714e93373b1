#pragma once
// Nodes of one type for a chained hash table whose links are 32-bit indices
// instead of addresses: in a table of small nodes (a cell key and a value of
// a few bytes) the 8-byte links of the chain and of the bucket array would
// cost about as much as the content. Index 0 is no node.
//
// Nodes sit in chunks that never move, so a node's address stays valid for
// as long as it lives. The first chunk holds 32 nodes and each next one twice
// as many, up to 32,768, so that small tables stay small; from there on every
// chunk is one huge page filled with as many nodes as fit, as the blocks of
// THashNodePool are: a walk over a million nodes then needs a few TLB entries
// instead of thousands. An index is a chunk number in its high bits and the
// node's place in the chunk in its low bits, so finding a node is a shift, a
// mask and two loads; the places past a chunk's end are never handed out.
// A freed node is the next one handed out, as in THashNodePool, and is
// poisoned under AddressSanitizer while it is free.

#include "common/containers/BulkMemory.h"
#include "common/containers/HashNodePool.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

template <typename TNode>
class THashIndexPool {
public:
    using Link = uint32_t;
    static constexpr Link Nil = 0;

    THashIndexPool() = default;
    ~THashIndexPool() { ReleaseAll(); }
    THashIndexPool(const THashIndexPool&) = delete;
    THashIndexPool& operator=(const THashIndexPool&) = delete;

    // The node of a live index.
    TNode& At(Link link) const { return *std::launder(reinterpret_cast<TNode*>(Address(link))); }

    // Constructs a node from the braced list `args` and answers its index;
    // the node stays until Destroy or ReleaseAll.
    template <typename... Args>
    Link Create(Args&&... args)
    {
        const Link link = Take();
        try {
            new (Address(link)) TNode{std::forward<Args>(args)...};
        } catch (...) {
            GiveBack(link);
            throw;
        }
        return link;
    }

    void Destroy(Link link) noexcept
    {
        At(link).~TNode();
        GiveBack(link);
    }

    // Gives every chunk back at once: nodes still alive must have been
    // destroyed by the caller (or be trivially destructible).
    void ReleaseAll() noexcept
    {
        for (size_t c = 0; c < m_chunks.size(); ++c) {
            HX_POOL_UNPOISON(m_chunks[c], ChunkBytes(c));
            HxBulkMemory::FreeBlock(m_chunks[c], ChunkBytes(c));
        }
        m_chunks.clear();
        m_next = m_chunkEnd = Nil;
        m_free = Nil;
    }

    // Memory held by the chunks.
    size_t HeldBytes() const
    {
        size_t bytes = 0;
        for (size_t c = 0; c < m_chunks.size(); ++c)
            bytes += ChunkBytes(c);
        return bytes;
    }

private:
    static_assert(sizeof(TNode) >= sizeof(Link), "a free node keeps the index of the next free one");
    static_assert(alignof(TNode) <= alignof(std::max_align_t));
    static_assert(sizeof(TNode) <= (size_t(1) << 12), "a huge page holds many nodes");

    static constexpr unsigned kFirstShift = 5;   // 32 nodes in the first chunk
    static constexpr size_t kDoublingChunks = 11; // the last one of 32,768 nodes
    static constexpr size_t kPageChunkBytes = HxBulkMemory::kHugePageBytes;
    static constexpr uint32_t kPageChunkNodes = uint32_t(kPageChunkBytes / sizeof(TNode));
    // Bits of an index that give the place in the chunk.
    static constexpr unsigned kPlaceBits = unsigned(std::bit_width(kPageChunkNodes - 1));
    static constexpr uint32_t kPlaceMask = (uint32_t(1) << kPlaceBits) - 1;

    static uint32_t ChunkNodes(size_t chunk)
    {
        if (chunk < kDoublingChunks && (uint32_t(1) << (kFirstShift + chunk)) < kPageChunkNodes)
            return uint32_t(1) << (kFirstShift + chunk);
        return kPageChunkNodes;
    }
    static size_t ChunkBytes(size_t chunk)
    {
        const uint32_t nodes = ChunkNodes(chunk);
        return nodes == kPageChunkNodes ? kPageChunkBytes : nodes * sizeof(TNode);
    }

    char* Address(Link link) const { return m_chunks[link >> kPlaceBits] + size_t(link & kPlaceMask) * sizeof(TNode); }

    Link Take()
    {
        if (m_free != Nil) {
            const Link link = m_free;
            char* memory = Address(link);
            HX_POOL_UNPOISON(memory, sizeof(TNode));
            std::memcpy(&m_free, memory, sizeof(Link));
            return link;
        }
        if (m_next == m_chunkEnd)
            NewChunk();
        const Link link = m_next++;
        HX_POOL_UNPOISON(Address(link), sizeof(TNode));
        return link;
    }

    void GiveBack(Link link) noexcept
    {
        char* memory = Address(link);
        std::memcpy(memory, &m_free, sizeof(Link));
        m_free = link;
        HX_POOL_POISON(memory, sizeof(TNode));
    }

    void NewChunk()
    {
        const size_t c = m_chunks.size();
        if (c >> (32 - kPlaceBits))
            throw std::bad_alloc();   // out of indices
        m_chunks.reserve(c + 1);
        char* chunk = static_cast<char*>(HxBulkMemory::AllocateBlock(ChunkBytes(c)));
        HX_POOL_POISON(chunk, ChunkBytes(c));
        m_chunks.push_back(chunk);
        m_next = Link(c << kPlaceBits);
        m_chunkEnd = m_next + ChunkNodes(c);
        if (m_next == Nil)
            ++m_next;   // the first place of all stands for no node
    }

    std::vector<char*> m_chunks;
    Link m_next = Nil;       // the next place never handed out in the last chunk
    Link m_chunkEnd = Nil;   // one past the last place of the last chunk
    Link m_free = Nil;
};
