#include "spreadsheet/model/dependencies/ReferenceListDictionary.h"

#include "common/base/HxException.h"
#include "common/containers/Hashing.h"

#include <algorithm>

namespace {

// An object's estimate: its size plus 4, raised to the next multiple of 8.
int64_t ObjectSize(int64_t size) { return (size + 4 + 7) / 8 * 8; }

// The estimate counts each formula list as the object of its own it used to be.
constexpr int64_t kListObjectSize = 32;
} // namespace

TReferenceListDictionary::TReferenceListDictionary(TssWorkbook* workbook, int32_t level) : m_workbook(workbook)
{
    ClampHashLevel(level);
    m_level = level;
    m_bucketCount = HashCapacityForLevel(uint8_t(level));
    m_buckets = HxBulkMemory::MakeBlockArray<Node*>(m_bucketCount);
}

TReferenceListDictionary::~TReferenceListDictionary() { FreeNodes(); }

void TReferenceListDictionary::FreeNodes()
{
    for (uint32_t b = 0; b < m_bucketCount; ++b) {
        Node* node = m_buckets[b];
        while (node) {
            Node* next = node->next;
            m_pool.Destroy(node);
            node = next;
        }
        m_buckets[b] = nullptr;
    }
}

TReferenceListDictionary::Node** TReferenceListDictionary::FindLink(const TReference& key, uint32_t hash) const
{
    Node** link = &m_buckets[hash % m_bucketCount];
    while (*link && !((*link)->hash == hash && (*link)->key == key))
        link = &(*link)->next;
    return link;
}

TDichotomicList* TReferenceListDictionary::Add(const TReference& key, std::unique_ptr<TDichotomicList> list)
{
    const uint32_t hash = key.Hash();
    if (Node* present = *FindLink(key, hash))
        return &present->list;
    HX_CHECK(list != nullptr);
    Grow();
    return &Insert(key, hash, std::move(*list))->list;
}

TDichotomicList& TReferenceListDictionary::FindOrAdd(const TReference& key)
{
    Grow();
    const uint32_t hash = key.Hash();
    if (Node* node = *FindLink(key, hash))
        return node->list;
    return Insert(key, hash, TDichotomicList())->list;
}

TReferenceListDictionary::Node* TReferenceListDictionary::Insert(const TReference& key, uint32_t hash,
                                                                 TDichotomicList&& list)
{
    Node*& head = m_buckets[hash % m_bucketCount];
    head = m_pool.Create(Node{key, head, hash, std::move(list)});
    if (key.IsRange())
        m_rangeKeys.push_back(key);
    ++m_count;
    return head;
}

void TReferenceListDictionary::Grow()
{
    if (m_level > 17 || uint32_t(m_count) < m_bucketCount)
        return;
    const int32_t level = m_level + 1;
    const uint32_t count = HashCapacityForLevel(uint8_t(level));
    HX_CHECK(count > m_bucketCount);
    auto buckets = HxBulkMemory::MakeBlockArray<Node*>(count);
    auto tails = HxBulkMemory::MakeBlockArray<Node*>(count);
    for (uint32_t b = 0; b < m_bucketCount; ++b) {
        Node* node = m_buckets[b];
        while (node) {
            // A run of nodes with the same hash moves as one piece.
            Node* last = node;
            while (last->next && last->next->hash == node->hash)
                last = last->next;
            Node* rest = last->next;
            const uint32_t target = node->hash % count;
            last->next = nullptr;
            if (tails[target])
                tails[target]->next = node;
            else
                buckets[target] = node;
            tails[target] = last;
            node = rest;
        }
    }
    m_buckets = std::move(buckets);
    m_bucketCount = count;
    m_level = level;
}

void TReferenceListDictionary::Remove(const TReference& key)
{
    Node** link = FindLink(key, key.Hash());
    Node* node = *link;
    if (!node)
        return;
    *link = node->next;
    if (key.IsRange()) {
        const auto it = std::find(m_rangeKeys.begin(), m_rangeKeys.end(), key);
        if (it != m_rangeKeys.end())
            m_rangeKeys.erase(it);
    }
    m_pool.Destroy(node);
    --m_count;
}

TDichotomicList* TReferenceListDictionary::Find(const TReference& key) const
{
    Node* node = *FindLink(key, key.Hash());
    return node ? &node->list : nullptr;
}

void TReferenceListDictionary::Clear()
{
    FreeNodes();
    m_count = 0;
    m_rangeKeys.clear();
}

int64_t TReferenceListDictionary::GetMemorySize(int64_t& listBytes) const
{
    listBytes = 0;
    for (uint32_t b = 0; b < m_bucketCount; ++b)
        for (const Node* node = m_buckets[b]; node; node = node->next)
            listBytes += ObjectSize(kListObjectSize) + 4 * int64_t(node->list.Count());
    return ObjectSize(sizeof(*this)) + 32 * int64_t(m_count) + 4 * int64_t(m_bucketCount)
        + ObjectSize(sizeof(m_rangeKeys)) + 12 * int64_t(m_rangeKeys.capacity()) + listBytes;
}
