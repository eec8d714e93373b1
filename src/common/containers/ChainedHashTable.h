#pragma once
// The one chained hash table under every hash container of the program:
// separate chaining over a prime number of buckets (the bucket of a hash is
// hash mod the bucket count), a new node at the head of its chain, growth by
// levels with a load factor of 1, and iteration bucket by bucket in index
// order, each chain from its head. That order is observable (it is the order
// in which containers are written, copied and walked), so growth appends
// every old chain in its order to the tail of its new bucket, and runs of
// equal hashes stay together.
//
// The table links nodes; what they hold, how keys compare and when a
// container refuses a change (and with which error) is the container's.
// Nodes come from the table's pool; the table never constructs or destroys
// one by itself.

#include "common/containers/BulkMemory.h"
#include "common/containers/HashNodePool.h"
#include "common/containers/Hashing.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

// The hash of a node: the full hash kept in its member `hash`.
struct TStoredNodeHash {
    template <typename TNode>
    static uint32_t Of(const TNode& node)
    {
        return node.hash;
    }
};

// TNode has the member `next` (TNode*); THashOf::Of(node) gives its hash,
// which must not change while the node is linked.
template <typename TNode, typename THashOf = TStoredNodeHash>
class TChainedHashTable {
public:
    // The level is clamped to the containers' range.
    explicit TChainedHashTable(int32_t level)
    {
        ClampHashLevel(level);
        m_level = level;
        SetBucketCount(HashCapacityForLevel(uint8_t(level)));
        m_buckets = HxBulkMemory::MakeBlockArray<TNode*>(m_bucketCount);
    }
    TChainedHashTable(const TChainedHashTable&) = delete;
    TChainedHashTable& operator=(const TChainedHashTable&) = delete;

    int32_t Count() const { return m_count; }
    int32_t Level() const { return m_level; }
    uint32_t BucketCount() const { return m_bucketCount; }
    // Memory held by the bucket array (the nodes are counted by their pool).
    size_t BucketBytes() const { return size_t(m_bucketCount) * sizeof(TNode*); }
    THashNodePool& Pool() { return m_pool; }

    // Unsigned: hashes with the highest bit set land in valid buckets.
    uint32_t BucketOf(uint32_t hash) const
    {
        // Exact hash % m_bucketCount without a division (Lemire's fast modulo).
        const uint64_t low = m_modMultiplier * hash;
        return static_cast<uint32_t>((static_cast<unsigned __int128>(low) * m_bucketCount) >> 64);
    }

    // The link that points at the first node of the chain of `hash` that
    // `matches` accepts, or at the end of that chain.
    template <typename TMatch>
    TNode** FindLink(uint32_t hash, TMatch&& matches) const
    {
        TNode** link = &m_buckets[BucketOf(hash)];
        while (*link && !matches(**link))
            link = &(*link)->next;
        return link;
    }

    void LinkAtHead(TNode* node)
    {
        TNode*& head = m_buckets[BucketOf(THashOf::Of(*node))];
        node->next = head;
        head = node;
        ++m_count;
    }

    // Takes the node `link` points at out of its chain; the caller frees it.
    void Unlink(TNode** link)
    {
        *link = (*link)->next;
        --m_count;
    }

    // One level more once the count reaches the bucket count, never past the
    // highest level. Calls no comparer: nodes keep (or give) their hash.
    void Grow()
    {
        if (m_level >= HashMaxLevel || uint32_t(m_count) < m_bucketCount)
            return;
        const uint32_t oldCount = m_bucketCount;
        const HxBulkMemory::TBlockArray<TNode*> oldBuckets = std::move(m_buckets);
        ++m_level;
        SetBucketCount(HashCapacityForLevel(uint8_t(m_level)));
        // The largest bucket arrays fill whole huge pages: rehashing a table
        // of a million keys then touches a few pages instead of thousands.
        m_buckets = HxBulkMemory::MakeBlockArray<TNode*>(m_bucketCount);
        const auto tails = HxBulkMemory::MakeBlockArray<TNode*>(m_bucketCount);
        for (uint32_t b = 0; b < oldCount; ++b) {
            TNode* node = oldBuckets[b];
            while (node) {
                TNode* following = node->next;
                const uint32_t target = BucketOf(THashOf::Of(*node));
                node->next = nullptr;
                if (tails[target])
                    tails[target]->next = node;
                else
                    m_buckets[target] = node;
                tails[target] = node;
                node = following;
            }
        }
    }

    // The iteration cursor. The table keeps the flag; refusing changes while
    // it is set is the container's business.
    bool Iterating() const { return m_iterating; }
    void BeginIterate()
    {
        m_iterating = true;
        m_cursorBucket = 0;
        m_cursorNode = nullptr;
    }
    void EndIterate()
    {
        m_iterating = false;
        m_cursorBucket = 0;
        m_cursorNode = nullptr;
    }
    // The next node in bucket order, or null at the end (and after it).
    TNode* NextNode()
    {
        while (m_cursorBucket < m_bucketCount) {
            m_cursorNode = m_cursorNode ? m_cursorNode->next : m_buckets[m_cursorBucket];
            if (m_cursorNode)
                return m_cursorNode;
            ++m_cursorBucket;
        }
        return nullptr;
    }

    // Visits every node in iteration order, without the cursor.
    template <typename F>
    void ForEachNode(F&& f) const
    {
        for (uint32_t b = 0; b < m_bucketCount; ++b) {
            for (TNode* node = m_buckets[b]; node; node = node->next)
                f(node);
        }
    }

    // Unlinks every node in iteration order, calling `release` before and
    // `destroy` after each unlinking. When `release` throws, the node stays
    // in place and the exception goes on, unless `dropOnError` (as when the
    // container is being destroyed and must let go of everything).
    template <typename TRelease, typename TDestroy>
    void ClearNodes(TRelease&& release, TDestroy&& destroy, bool dropOnError)
    {
        for (uint32_t b = 0; b < m_bucketCount; ++b) {
            while (TNode* node = m_buckets[b]) {
                try {
                    release(node);
                } catch (...) {
                    if (!dropOnError)
                        throw;
                }
                m_buckets[b] = node->next;
                --m_count;
                destroy(node);
            }
        }
    }

    // Forgets every node at once and gives the pool's memory back: only for
    // nodes that need no destructor.
    void DropAll()
    {
        std::fill_n(m_buckets.get(), m_bucketCount, nullptr);
        m_count = 0;
        m_pool.ReleaseAll();
    }

private:
    void SetBucketCount(uint32_t count)
    {
        m_bucketCount = count;
        m_modMultiplier = UINT64_MAX / count + 1;
    }

    HxBulkMemory::TBlockArray<TNode*> m_buckets;
    uint32_t m_bucketCount = 0;
    uint64_t m_modMultiplier = 0;
    int32_t m_count = 0;
    int32_t m_level = HashMinLevel;
    uint32_t m_cursorBucket = 0;
    TNode* m_cursorNode = nullptr;
    bool m_iterating = false;
    THashNodePool m_pool;
};
