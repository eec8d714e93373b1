#pragma once
// What the four hash containers share: separate chaining over a prime number of
// buckets, each node keeping the full hash of its key so that growing the table
// never calls the comparer; growth by levels with a load factor of 1; and the
// begin/next/end iteration during which insertions are refused.

#include "common/base/HxException.h"
#include "common/containers/EqualityComparer.h"
#include "common/containers/HashNodePool.h"
#include "common/containers/Hashing.h"
#include "common/containers/SharedComparers.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

#define HX_DICTIONARY_ASSERT(cond) HX_ASSERT(cond, QStringLiteral("Common\\UDictionary"), __LINE__)

// True when the comparer behaves exactly as the default comparer of K (equality
// with ==, hash DefaultHashOf): the container then compares and hashes inline.
template <typename K>
bool ComparesLikeDefault(const IEqualityComparer<K>* comparer)
{
    if (dynamic_cast<const TDefaultEqualityComparer<K>*>(comparer))
        return true;
    if constexpr (std::is_same_v<K, void*>)
        return dynamic_cast<const TPointerComparer*>(comparer) != nullptr;
    if constexpr (std::is_same_v<K, QString>)
        return dynamic_cast<const TCaseSensitiveStringComparer*>(comparer) != nullptr;
    return false;
}

// TNode has the members `next` (TNode*) and `hash` (uint32_t).
template <typename TNode>
class THashTableBase {
public:
    THashTableBase(const THashTableBase&) = delete;
    THashTableBase& operator=(const THashTableBase&) = delete;

    int32_t Count() const { return m_count; }
    uint32_t BucketCount() const { return m_bucketCount; }
    int32_t Level() const { return m_level; }

    void BeginIterate()
    {
        HX_DICTIONARY_ASSERT(!m_iterating);
        m_iterating = true;
        m_iterBucket = 0;
        m_iterNode = nullptr;
    }

    void EndIterate()
    {
        m_iterating = false;
        m_iterBucket = 0;
        m_iterNode = nullptr;
    }

protected:
    explicit THashTableBase(int32_t level)
    {
        static_assert(alignof(TNode) <= 16, "nodes come from a 16-byte aligned pool");
        ClampHashLevel(level);
        m_level = level;
        m_bucketCount = HashCapacityForLevel(uint8_t(level));
        m_buckets = std::make_unique<TNode*[]>(m_bucketCount);
        m_modMultiplier = ModMultiplier(m_bucketCount);
    }
    ~THashTableBase() = default;

    // Unsigned: hashes with the highest bit set land in valid buckets.
    uint32_t BucketOf(uint32_t hash) const
    {
        // Exact hash % m_bucketCount without a division (Lemire's fast modulo).
        const uint64_t low = m_modMultiplier * hash;
        return static_cast<uint32_t>((static_cast<unsigned __int128>(low) * m_bucketCount) >> 64);
    }

    TNode** BucketLink(uint32_t hash) const { return &m_buckets[BucketOf(hash)]; }

    // Start of every insertion: refused while iterating, then the growth step.
    void PrepareInsert()
    {
        HX_DICTIONARY_ASSERT(!m_iterating);
        GrowStep();
    }

    // Removal and clearing would free the node that an iteration stands on.
    void CheckNotIterating() const { HX_DICTIONARY_ASSERT(!m_iterating); }

    void LinkAtHead(TNode* node)
    {
        TNode** head = BucketLink(node->hash);
        node->next = *head;
        *head = node;
        ++m_count;
    }

    void Unlink(TNode** link)
    {
        *link = (*link)->next;
        --m_count;
    }

    TNode* NextNode()
    {
        HX_DICTIONARY_ASSERT(m_iterating);
        while (m_iterBucket < m_bucketCount) {
            m_iterNode = m_iterNode ? m_iterNode->next : m_buckets[m_iterBucket];
            if (m_iterNode)
                return m_iterNode;
            ++m_iterBucket;
        }
        return nullptr;
    }

    // Frees every node bucket by bucket, each chain from its head. `release`
    // calls the removal handler and may throw: the node then stays in place
    // (unless `dropOnError`, as when the container is being destroyed and
    // must let go of everything).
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
        // No node is alive any more: give the memory back.
        m_pool.ReleaseAll();
    }

    THashNodePool m_pool;

private:
    static uint64_t ModMultiplier(uint32_t divisor) { return UINT64_MAX / divisor + 1; }

    void GrowStep()
    {
        HX_DICTIONARY_ASSERT(!m_iterating);
        if (m_level >= HashMaxLevel)
            return;
        if (double(m_bucketCount) * 1.0 > double(m_count))
            return;
        const int32_t newLevel = m_level + 1;
        const uint32_t newCount = HashCapacityForLevel(uint8_t(newLevel));
        HX_DICTIONARY_ASSERT(newCount > m_bucketCount);
        auto newBuckets = std::make_unique<TNode*[]>(newCount);
        std::vector<TNode*> tails(newCount, nullptr);
        const std::unique_ptr<TNode*[]> oldBuckets = std::move(m_buckets);
        const uint32_t oldCount = m_bucketCount;
        m_buckets = std::move(newBuckets);
        m_bucketCount = newCount;
        m_level = newLevel;
        m_modMultiplier = ModMultiplier(newCount);
        // Each node is appended in chain order to the tail of its new bucket:
        // runs of equal hashes stay together and keep their order.
        for (uint32_t b = 0; b < oldCount; ++b) {
            TNode* node = oldBuckets[b];
            while (node) {
                TNode* following = node->next;
                const uint32_t target = BucketOf(node->hash);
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

    std::unique_ptr<TNode*[]> m_buckets;
    int32_t m_level = HashMinLevel;
    uint32_t m_bucketCount = 0;
    int32_t m_count = 0;
    uint64_t m_modMultiplier = 0;
    uint32_t m_iterBucket = 0;
    TNode* m_iterNode = nullptr;
    bool m_iterating = false;
};
