#include "spreadsheet/model/dependencies/ReferenceListDictionary.h"

#include "common/base/HxException.h"
#include "common/containers/BulkMemory.h"
#include "common/containers/Hashing.h"

#include <algorithm>
#include <utility>

namespace {

// An object's estimate: its size plus 4, raised to the next multiple of 8.
int64_t ObjectSize(int64_t size) { return (size + 4 + 7) / 8 * 8; }

// The estimate counts each formula list as the object of its own it used to be.
constexpr int64_t kListObjectSize = 32;
// The estimate counts the index object at the size it had with its chained
// buckets, so that the figures shown stay comparable from one version to the next.
constexpr int64_t kIndexObjectSize = 400;
} // namespace

TReferenceListDictionary::TReferenceListDictionary(TssWorkbook* workbook, int32_t level)
    : m_workbook(workbook)
{
    ClampHashLevel(level);
    m_level = level;
    m_bucketCount = HashCapacityForLevel(uint8_t(level));
    m_index.resize(64);
    m_indexShift = 32 - 6;
}

TReferenceListDictionary::~TReferenceListDictionary() { FreeNodes(); }

void TReferenceListDictionary::FreeNodes()
{
    // Backwards, so that the pool hands the nodes out again in the order of
    // their slots (a workbook's keys come back in much the same order).
    for (auto slot = m_index.rbegin(); slot != m_index.rend(); ++slot) {
        if (slot->node) {
            m_pool.Destroy(slot->node);
            *slot = Slot{0, nullptr};
        }
    }
    m_count = 0;
}

void TReferenceListDictionary::GrowLevel()
{
    if (m_level >= HashMaxLevel || uint32_t(m_count) < m_bucketCount)
        return;
    ++m_level;
    m_bucketCount = HashCapacityForLevel(uint8_t(m_level));
}

size_t TReferenceListDictionary::FindSlot(const TReference& key, uint32_t hash) const
{
    const size_t mask = m_index.size() - 1;
    size_t slot = HomeSlot(hash);
    while (const Node* node = m_index[slot].node) {
        if (m_index[slot].hash == hash && node->key == key)
            break;
        slot = (slot + 1) & mask;
    }
    return slot;
}

// Kept at most half full, so that probes stay short.
void TReferenceListDictionary::GrowIndex() { ReserveIndex(size_t(m_count) + 1); }

void TReferenceListDictionary::ReserveIndex(size_t count)
{
    size_t size = m_index.size();
    uint32_t shift = m_indexShift;
    while (count * 2 > size) {
        size *= 2;
        --shift;
    }
    if (size == m_index.size())
        return;
    decltype(m_index) old;
    old.reserve(size);
    old.resize(size, Slot{0, nullptr});
    old.swap(m_index);
    m_indexShift = shift;
    const size_t mask = m_index.size() - 1;
    for (const Slot& entry : old) {
        if (!entry.node)
            continue;
        size_t slot = HomeSlot(entry.hash);
        while (m_index[slot].node)
            slot = (slot + 1) & mask;
        m_index[slot] = entry;
    }
}

// Frees the slot and moves back the entries of the probe run behind it that
// would no longer be found past the hole.
void TReferenceListDictionary::RemoveSlot(size_t hole)
{
    const size_t mask = m_index.size() - 1;
    size_t next = hole;
    while (true) {
        next = (next + 1) & mask;
        if (!m_index[next].node)
            break;
        const size_t home = HomeSlot(m_index[next].hash);
        // Whether `home` lies cyclically in (hole, next]: the entry then stays.
        const bool stays = hole <= next ? (home > hole && home <= next) : (home > hole || home <= next);
        if (stays)
            continue;
        m_index[hole] = m_index[next];
        hole = next;
    }
    m_index[hole] = Slot{0, nullptr};
}

TDichotomicList* TReferenceListDictionary::Add(const TReference& key, std::unique_ptr<TDichotomicList> list)
{
    const uint32_t hash = key.Hash();
    if (Node* present = m_index[FindSlot(key, hash)].node)
        return &present->list;
    HX_CHECK(list != nullptr);
    GrowLevel();
    return &Insert(key, hash, std::move(*list))->list;
}

TDichotomicList& TReferenceListDictionary::FindOrAdd(const TReference& key)
{
    GrowLevel();
    const uint32_t hash = key.Hash();
    if (Node* node = m_index[FindSlot(key, hash)].node)
        return node->list;
    return Insert(key, hash, TDichotomicList())->list;
}

TDichotomicList& TReferenceListDictionary::FindOrAdd(const TReference& key, bool& added)
{
    const uint32_t hash = key.Hash();
    added = false;
    if (Node* node = m_index[FindSlot(key, hash)].node)
        return node->list;
    added = true;
    GrowLevel();
    return Insert(key, hash, TDichotomicList())->list;
}

TReferenceListDictionary::Node* TReferenceListDictionary::Insert(const TReference& key, uint32_t hash,
                                                                 TDichotomicList&& list, bool listRange)
{
    GrowIndex();
    Node* node = m_pool.Create<Node>(key, std::move(list));
    m_index[FindSlot(key, hash)] = Slot{hash, node};
    ++m_count;
    if (listRange && key.IsRange())
        m_rangeKeys.push_back(key);
    return node;
}

namespace {

// A pair as the bulk addition sorts it: its own copy, so that the pairs are
// read in their sorted order without going back to where they were given.
struct TSpreadPair {
    uint32_t spread;
    uint32_t place;   // in the pairs given
    TReference key;
    TssFormula* formula;
};

// Stable sort by `spread` in four passes of 8 bits: few enough buckets for
// the writes of each pass to stream.
void SortBySpread(HxBulkMemory::TBulkVector<TSpreadPair>& items)
{
    HxBulkMemory::TBulkVector<TSpreadPair> scratch;
    scratch.reserve(items.size());
    scratch.resize(items.size());
    auto* from = &items;
    auto* to = &scratch;
    for (int shift = 0; shift < 32; shift += 8) {
        uint32_t counts[256] = {};
        for (const TSpreadPair& item : *from)
            ++counts[(item.spread >> shift) & 0xFFu];
        uint32_t start = 0;
        for (uint32_t& count : counts)
            start += std::exchange(count, start);
        for (const TSpreadPair& item : *from)
            (*to)[counts[(item.spread >> shift) & 0xFFu]++] = item;
        std::swap(from, to);
    }
    // An even number of passes leaves the result back in `items`.
}

} // namespace

void TReferenceListDictionary::AddAll(std::span<const TKeyedFormula> pairs, std::vector<TReference>& addedRanges)
{
    addedRanges.clear();
    if (pairs.empty())
        return;
    HxBulkMemory::TBulkVector<TSpreadPair> items;
    items.reserve(pairs.size());
    for (size_t i = 0; i < pairs.size(); ++i)
        items.push_back(TSpreadPair{Spread(pairs[i].key.Hash()), uint32_t(i), pairs[i].key, pairs[i].formula});
    // The home slot grows with the spread hash whatever the size of the
    // index, so that sorted the pairs fill it in slot order; the sort is
    // stable, which keeps each key's formulas in the order given.
    SortBySpread(items);
    // The keys not yet present are counted first, so that the index grows once.
    size_t fresh = 0;
    std::vector<TReference> distinct;
    for (size_t run = 0; run < items.size();) {
        size_t end = run + 1;
        while (end < items.size() && items[end].spread == items[run].spread)
            ++end;
        // A run holds few distinct keys, however many formulas read one of them.
        distinct.clear();
        for (size_t i = run; i < end; ++i) {
            const TReference& key = items[i].key;
            if (std::find(distinct.begin(), distinct.end(), key) != distinct.end())
                continue;
            distinct.push_back(key);
            if (m_count == 0 || !m_index[FindSlot(key, key.Hash())].node)
                ++fresh;
        }
        run = end;
    }
    ReserveIndex(size_t(m_count) + fresh);
    // The new range keys with the place of their first pair.
    std::vector<std::pair<uint32_t, TReference>> ranges;
    for (const TSpreadPair& item : items) {
        const uint32_t hash = item.key.Hash();
        Node* node = m_index[FindSlot(item.key, hash)].node;
        if (!node) {
            GrowLevel();
            node = Insert(item.key, hash, TDichotomicList(), false);
            if (item.key.IsRange())
                ranges.emplace_back(item.place, item.key);
        }
        node->list.Add(item.formula);
    }
    decltype(items)().swap(items);
    std::sort(ranges.begin(), ranges.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    addedRanges.reserve(ranges.size());
    for (const auto& range : ranges) {
        m_rangeKeys.push_back(range.second);
        addedRanges.push_back(range.second);
    }
}

void TReferenceListDictionary::Remove(const TReference& key)
{
    const uint32_t hash = key.Hash();
    const size_t slot = FindSlot(key, hash);
    Node* node = m_index[slot].node;
    if (!node)
        return;
    RemoveSlot(slot);
    --m_count;
    if (key.IsRange()) {
        const auto it = std::find(m_rangeKeys.begin(), m_rangeKeys.end(), key);
        if (it != m_rangeKeys.end())
            m_rangeKeys.erase(it);
    }
    m_pool.Destroy(node);
}

TDichotomicList* TReferenceListDictionary::Find(const TReference& key) const
{
    Node* node = m_index[FindSlot(key, key.Hash())].node;
    return node ? &node->list : nullptr;
}

void TReferenceListDictionary::Clear()
{
    FreeNodes();
    m_rangeKeys.clear();
}

int64_t TReferenceListDictionary::GetMemorySize(int64_t& listBytes) const
{
    listBytes = 0;
    for (const Slot& slot : m_index)
        if (slot.node)
            listBytes += ObjectSize(kListObjectSize) + 4 * int64_t(slot.node->list.Count());
    return ObjectSize(kIndexObjectSize) + 32 * int64_t(m_count) + 4 * int64_t(m_bucketCount)
        + ObjectSize(sizeof(m_rangeKeys)) + 12 * int64_t(m_rangeKeys.capacity()) + listBytes;
}
