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
// one by itself. The pool also says how a node is addressed: by its address
// (the default, nodes of any size), or by a 32-bit index (THashIndexPool,
// nodes of one type) where links of 8 bytes would outweigh a small node.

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
// Nodes addressed by their address, from a pool of mixed node sizes.
template <typename TNode>
class TAddressedNodePool : public THashNodePool {
public:
    using Link = TNode*;
    static constexpr Link Nil = nullptr;
    static TNode& At(Link link) { return *link; }
};

// TNode has the member `next` (a link of the pool: TNode* by default);
// THashOf::Of(node) gives its hash, which must not change while the node is
// linked.
template <typename TNode, typename THashOf = TStoredNodeHash, typename TPool = TAddressedNodePool<TNode>>
class TChainedHashTable {
public:
    using Link = typename TPool::Link;
    static constexpr Link Nil = TPool::Nil;

    // The level is clamped to the containers' range.
    explicit TChainedHashTable(int32_t level)
    {
        ClampHashLevel(level);
        m_level = level;
        SetBucketCount(HashCapacityForLevel(uint8_t(level)));
        m_buckets = HxBulkMemory::MakeBlockArray<Link>(m_bucketCount);
    }
    TChainedHashTable(const TChainedHashTable&) = delete;
    TChainedHashTable& operator=(const TChainedHashTable&) = delete;

    int32_t Count() const { return m_count; }
    int32_t Level() const { return m_level; }
    uint32_t BucketCount() const { return m_bucketCount; }
    // Memory held by the bucket array (the nodes are counted by their pool).
    size_t BucketBytes() const { return size_t(m_bucketCount) * sizeof(Link); }
    TPool& Pool() { return m_pool; }
    const TPool& Pool() const { return m_pool; }
    TNode& NodeAt(Link link) const { return m_pool.At(link); }

    // Unsigned: hashes with the highest bit set land in valid buckets.
    uint32_t BucketOf(uint32_t hash) const
    {
        // Exact hash % m_bucketCount without a division (Lemire's fast modulo).
        const uint64_t low = m_modMultiplier * hash;
        return static_cast<uint32_t>((static_cast<unsigned __int128>(low) * m_bucketCount) >> 64);
    }

    // The head link of the chain of `hash`, for a caller that fetches several
    // chains ahead of walking them.
    const Link* HeadLink(uint32_t hash) const { return &m_buckets[BucketOf(hash)]; }

    // The link that points at the first node of the chain of `hash` that
    // `matches` accepts, or at the end of that chain.
    template <typename TMatch>
    Link* FindLink(uint32_t hash, TMatch&& matches) const
    {
        Link* link = &m_buckets[BucketOf(hash)];
        while (*link != Nil && !matches(NodeAt(*link)))
            link = &NodeAt(*link).next;
        return link;
    }

    void LinkAtHead(Link node)
    {
        Link& head = m_buckets[BucketOf(THashOf::Of(NodeAt(node)))];
        NodeAt(node).next = head;
        head = node;
        ++m_count;
    }

    // Takes the node `link` points at out of its chain; the caller frees it.
    void Unlink(Link* link)
    {
        *link = NodeAt(*link).next;
        --m_count;
    }

    // One level more once the count reaches the bucket count, never past the
    // highest level. Calls no comparer: nodes keep (or give) their hash.
    void Grow()
    {
        if (m_level >= HashMaxLevel || uint32_t(m_count) < m_bucketCount)
            return;
        const uint32_t oldCount = m_bucketCount;
        const HxBulkMemory::TBlockArray<Link> oldBuckets = std::move(m_buckets);
        ++m_level;
        SetBucketCount(HashCapacityForLevel(uint8_t(m_level)));
        // The largest bucket arrays fill whole huge pages: rehashing a table
        // of a million keys then touches a few pages instead of thousands.
        m_buckets = HxBulkMemory::MakeBlockArray<Link>(m_bucketCount);
        const auto tails = HxBulkMemory::MakeBlockArray<Link>(m_bucketCount);
        for (uint32_t b = 0; b < oldCount; ++b) {
            Link link = oldBuckets[b];
            while (link != Nil) {
                TNode& node = NodeAt(link);
                const Link following = node.next;
                const uint32_t target = BucketOf(THashOf::Of(node));
                node.next = Nil;
                if (tails[target] != Nil)
                    NodeAt(tails[target]).next = link;
                else
                    m_buckets[target] = link;
                tails[target] = link;
                link = following;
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
        m_cursorNode = Nil;
    }
    void EndIterate()
    {
        m_iterating = false;
        m_cursorBucket = 0;
        m_cursorNode = Nil;
    }
    // The next node in bucket order, or null at the end (and after it).
    TNode* NextNode()
    {
        while (m_cursorBucket < m_bucketCount) {
            m_cursorNode = m_cursorNode != Nil ? NodeAt(m_cursorNode).next : m_buckets[m_cursorBucket];
            if (m_cursorNode != Nil)
                return &NodeAt(m_cursorNode);
            ++m_cursorBucket;
        }
        return nullptr;
    }

    // Visits every node in iteration order, without the cursor.
    template <typename F>
    void ForEachNode(F&& f) const
    {
        for (uint32_t b = 0; b < m_bucketCount; ++b) {
            for (Link link = m_buckets[b]; link != Nil; link = NodeAt(link).next)
                f(&NodeAt(link));
        }
    }

    // Unlinks every node in iteration order, calling `release` (with the
    // node) before and `destroy` (with its link) after each unlinking. When
    // `release` throws, the node stays in place and the exception goes on,
    // unless `dropOnError` (as when the container is being destroyed and
    // must let go of everything).
    template <typename TRelease, typename TDestroy>
    void ClearNodes(TRelease&& release, TDestroy&& destroy, bool dropOnError)
    {
        for (uint32_t b = 0; b < m_bucketCount; ++b) {
            while (m_buckets[b] != Nil) {
                const Link link = m_buckets[b];
                try {
                    release(&NodeAt(link));
                } catch (...) {
                    if (!dropOnError)
                        throw;
                }
                m_buckets[b] = NodeAt(link).next;
                --m_count;
                destroy(link);
            }
        }
    }

    // Forgets every node at once and gives the pool's memory back: only for
    // nodes that need no destructor.
    void DropAll()
    {
        std::fill_n(m_buckets.get(), m_bucketCount, Nil);
        m_count = 0;
        m_pool.ReleaseAll();
    }

private:
    void SetBucketCount(uint32_t count)
    {
        m_bucketCount = count;
        m_modMultiplier = UINT64_MAX / count + 1;
    }

    HxBulkMemory::TBlockArray<Link> m_buckets;
    uint32_t m_bucketCount = 0;
    uint64_t m_modMultiplier = 0;
    int32_t m_count = 0;
    int32_t m_level = HashMinLevel;
    uint32_t m_cursorBucket = 0;
    Link m_cursorNode = Nil;
    bool m_iterating = false;
    TPool m_pool;
};
