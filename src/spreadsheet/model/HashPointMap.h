#pragma once
// The chained hash map under every per-cell store: keys are packed cell
// points, the bucket of a point is (column + row x 83) mod the bucket count,
// a new entry goes to the head of its chain, and iteration walks the buckets
// in index order. The order is observable (it is the order in which stores
// are copied and written), so growth keeps the relative order of each chain.
//
// The map does not own what its slots point at: the store around it decides
// that. Nodes come from a pool; a slot may hold a small value inline.

#include "common/base/HxException.h"
#include "common/containers/BulkMemory.h"
#include "common/containers/Hashing.h"
#include "spreadsheet/model/NodePool.h"
#include "spreadsheet/model/ssPoint.h"

#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

template <typename TSlot>
class THashPointMap {
public:
    struct Node {
        Node* next;
        uint32_t key;
        TSlot item;
    };

    explicit THashPointMap(int level)
    {
        ClampHashLevel(level);
        m_level = level;
        m_capacity = HashCapacityForLevel(uint8_t(level));
        m_buckets = HxBulkMemory::MakeBlockArray<Node*>(m_capacity);
    }
    THashPointMap(const THashPointMap&) = delete;
    THashPointMap& operator=(const THashPointMap&) = delete;
    // Slots are destroyed with their nodes; what they point at is the store's business.
    ~THashPointMap()
    {
        if constexpr (!std::is_trivially_destructible_v<TSlot>)
            ForEachNode([](Node* n) { n->~Node(); });
    }

    static uint32_t BucketHash(uint32_t key) { return (key & 0xFFFu) + (key >> 12) * 83u; }

    Node* Find(uint32_t key) const
    {
        for (Node* n = m_buckets[BucketHash(key) % m_capacity]; n; n = n->next) {
            if (n->key == key)
                return n;
        }
        return nullptr;
    }

    // The key must be absent.
    Node* Insert(uint32_t key, TSlot&& item)
    {
        Node*& head = m_buckets[BucketHash(key) % m_capacity];
        Node* node = m_pool.Create(Node{head, key, std::move(item)});
        head = node;
        ++m_count;
        return node;
    }

    // Unlinks the node of the key and hands it to the caller (null when absent),
    // who must give it back through Destroy.
    Node* Unlink(uint32_t key)
    {
        Node** link = &m_buckets[BucketHash(key) % m_capacity];
        while (*link && (*link)->key != key)
            link = &(*link)->next;
        Node* node = *link;
        if (!node)
            return nullptr;
        *link = node->next;
        --m_count;
        return node;
    }

    void Destroy(Node* node) { m_pool.Destroy(node); }

    // Load factor 1: grows one level once the count reaches the bucket count,
    // never past level 18 and never while iterated.
    void Grow()
    {
        if (m_locked || m_level >= HashMaxLevel || m_capacity > uint32_t(m_count))
            return;
        const uint32_t newCapacity = HashCapacityForLevel(uint8_t(m_level + 1));
        HX_CHECK(newCapacity > m_capacity);
        auto buckets = HxBulkMemory::MakeBlockArray<Node*>(newCapacity);
        auto tails = HxBulkMemory::MakeBlockArray<Node*>(newCapacity);
        for (uint32_t b = 0; b < m_capacity; ++b) {
            Node* n = m_buckets[b];
            while (n) {
                // The longest run of one hash moves as a block, keeping its order.
                const uint32_t hash = BucketHash(n->key);
                Node* runEnd = n;
                while (runEnd->next && BucketHash(runEnd->next->key) == hash)
                    runEnd = runEnd->next;
                Node* after = runEnd->next;
                const uint32_t target = hash % newCapacity;
                runEnd->next = nullptr;
                if (tails[target])
                    tails[target]->next = n;
                else
                    buckets[target] = n;
                tails[target] = runEnd;
                n = after;
            }
        }
        m_buckets = std::move(buckets);
        m_capacity = newCapacity;
        ++m_level;
    }

    void BeginIterate()
    {
        if (m_locked)
            throw Exception(QStringLiteral("THashPointMap.BeginIterate: already locked"));
        m_locked = true;
        m_cursorBucket = 0;
        m_cursorNode = nullptr;
    }

    // The next node in bucket order, or null at the end.
    Node* NextNode()
    {
        if (!m_locked)
            throw Exception(QStringLiteral("THashPointMap.HasNext: not locked"));
        Node* n = m_cursorNode ? m_cursorNode->next : nullptr;
        if (!m_cursorNode && m_cursorBucket < m_capacity)
            n = m_buckets[m_cursorBucket];
        while (!n) {
            if (++m_cursorBucket >= m_capacity) {
                m_cursorBucket = m_capacity;
                m_cursorNode = nullptr;
                return nullptr;
            }
            n = m_buckets[m_cursorBucket];
        }
        m_cursorNode = n;
        return n;
    }

    void EndIterate() { m_locked = false; }

    // Visits every node without the iteration lock (for freeing and copying).
    template <typename F>
    void ForEachNode(F&& f) const
    {
        for (uint32_t b = 0; b < m_capacity; ++b) {
            for (Node* n = m_buckets[b]; n; n = n->next)
                f(n);
        }
    }

    bool Locked() const { return m_locked; }
    int Count() const { return m_count; }
    int Level() const { return m_level; }
    uint32_t Capacity() const { return m_capacity; }
    // Memory held by the bucket array (the nodes are counted by their pool).
    size_t BucketBytes() const { return size_t(m_capacity) * sizeof(Node*); }

private:
    HxBulkMemory::TBlockArray<Node*> m_buckets;
    int m_count = 0;
    int m_level = HashMinLevel;
    uint32_t m_capacity = 0;
    uint32_t m_cursorBucket = 0;
    Node* m_cursorNode = nullptr;
    bool m_locked = false;
    TssNodePool<Node> m_pool;
};
