/*
 * Keeps references in chained buckets chosen by hash modulo capacity; each node stores its hash,
 * so lookups and growth need not compute it again. Growth relinks the existing nodes into a larger
 * bucket array without copying them. The iteration cursor lives in the set itself, so one visit
 * runs at a time, and Add and Clear check that none is running.
 */
#include "spreadsheet/model/ReferenceHashSet.h"

#include "common/base/HxException.h"
#include "common/containers/Hashing.h"

#include <vector>

namespace {
}

TReferenceHashSet::TReferenceHashSet(TssWorkbook* workbook, int level) : m_workbook(workbook), m_level(level)
{
    ClampHashLevel(m_level);
    m_capacity = HashCapacityForLevel(uint8_t(m_level));
    m_buckets = std::make_unique<Node*[]>(m_capacity);
}

TReferenceHashSet::~TReferenceHashSet() = default;

bool TReferenceHashSet::Contains(const TReference& ref) const
{
    const uint32_t hash = ref.Hash();
    for (Node* n = m_buckets[hash % m_capacity]; n; n = n->next) {
        if (n->hash == hash && n->ref == ref)
            return true;
    }
    return false;
}

bool TReferenceHashSet::Add(const TReference& ref)
{
    HX_CHECK(!m_iterating);
    // Must come before head is taken: growing replaces the bucket array, which would leave that
    // reference dangling. A duplicate can therefore still trigger growth.
    Grow();
    const uint32_t hash = ref.Hash();
    Node*& head = m_buckets[hash % m_capacity];
    for (Node* n = head; n; n = n->next) {
        if (n->hash == hash && n->ref == ref)
            return false;
    }
    head = m_pool.Create(Node{ref, head, hash});
    ++m_count;
    return true;
}

bool TReferenceHashSet::AddCell(TssSheet* sheet, const TssPoint& p, TReference& ref)
{
    ref.InitCell(sheet, p);
    return Add(ref);
}

void TReferenceHashSet::Grow()
{
    // Level 17 can still grow to 18; from there on the chains just get longer.
    if (m_level > 17 || uint32_t(m_count) < m_capacity)
        return;
    const uint32_t newCapacity = HashCapacityForLevel(uint8_t(m_level + 1));
    HX_CHECK(newCapacity > m_capacity);
    auto buckets = std::make_unique<Node*[]>(newCapacity);
    std::vector<Node*> tails(newCapacity, nullptr);
    for (uint32_t b = 0; b < m_capacity; ++b) {
        Node* n = m_buckets[b];
        while (n) {
            // Consecutive nodes of one hash travel together, in their order.
            Node* runEnd = n;
            while (runEnd->next && runEnd->next->hash == n->hash)
                runEnd = runEnd->next;
            Node* after = runEnd->next;
            const uint32_t target = n->hash % newCapacity;
            runEnd->next = nullptr;
            // Appending at the tail keeps nodes from one old chain in their relative order, where
            // pushing at the head would reverse them.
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

void TReferenceHashSet::FreeNodes()
{
    // The heads must be cleared because the pool frees the memory they point into; level and
    // capacity stay as grown.
    for (uint32_t b = 0; b < m_capacity; ++b)
        m_buckets[b] = nullptr;
    m_pool.ReleaseAll();
    m_count = 0;
}

void TReferenceHashSet::Clear()
{
    // Emptying the set under a running visit would leave its cursor dangling.
    HX_CHECK(!m_iterating);
    FreeNodes();
}

void TReferenceHashSet::BeginIterate()
{
    HX_CHECK(!m_iterating);
    m_iterating = true;
    m_cursorBucket = 0;
    m_cursorNode = nullptr;
}

bool TReferenceHashSet::Next(TReference& ref)
{
    HX_CHECK(m_iterating);
    // A null cursor node means either the start or the end; a bucket index equal to the capacity
    // marks the end, so further calls keep returning false.
    Node* n = m_cursorNode ? m_cursorNode->next : nullptr;
    if (!m_cursorNode && m_cursorBucket < m_capacity)
        n = m_buckets[m_cursorBucket];
    while (!n) {
        if (++m_cursorBucket >= m_capacity) {
            m_cursorBucket = m_capacity;
            m_cursorNode = nullptr;
            return false;
        }
        n = m_buckets[m_cursorBucket];
    }
    m_cursorNode = n;
    ref = n->ref;
    return true;
}

// Needed even after Next has returned false, since reaching the end does not lift the iteration
// lock.
void TReferenceHashSet::EndIterate() { m_iterating = false; }
