#pragma once
// The dependency index proper: a hash from reference keys (cells, ranges, the
// volatile mark) to the formulas registered under them, with a list of the
// range keys in the order they were added for the spatial search. A workbook
// registers a key per formula it reads, so the nodes, with their lists
// inside, come from a pool in blocks rather than from one allocation each.
// Its level and bucket count follow the growth of the program's chained
// tables (they size the memory estimate); the look-ups go through an
// open-addressed array of (hash, node) slots, which reads one slot, and the
// node only when the hash matches.

#include "common/containers/BulkMemory.h"
#include "common/containers/HashNodePool.h"
#include "spreadsheet/model/references/Reference.h"
#include "spreadsheet/model/dependencies/DichotomicList.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class TssWorkbook;

class TReferenceListDictionary {
public:
    // The level is clamped to 7..18.
    TReferenceListDictionary(TssWorkbook* workbook, int32_t level);
    ~TReferenceListDictionary();
    TReferenceListDictionary(const TReferenceListDictionary&) = delete;
    TReferenceListDictionary& operator=(const TReferenceListDictionary&) = delete;

    // The list held under `key`: `list`'s formulas when the key was free,
    // else the list already there (`list` is then dropped). Callers use what
    // it returns.
    TDichotomicList* Add(const TReference& key, std::unique_ptr<TDichotomicList> list);
    // The list of the key, added empty when absent.
    TDichotomicList& FindOrAdd(const TReference& key);
    // The same with one look-up; `added` tells whether the key was absent.
    TDichotomicList& FindOrAdd(const TReference& key, bool& added);
    // A formula filed under a key, as a bulk addition takes them.
    struct TKeyedFormula {
        TReference key;
        TssFormula* formula;
    };
    // Files each pair as FindOrAdd(key).Add(formula) would, one after the
    // other: each list receives its formulas in the order of `pairs`, and
    // `addedRanges` the range keys that were absent, in the order of their
    // first pair (the order in which RangeKeys lists them). The pairs are
    // taken in the order of their slots, so that a large index is written
    // from one end to the other rather than at random, and the index is
    // sized once for all of them.
    void AddAll(std::span<const TKeyedFormula> pairs, std::vector<TReference>& addedRanges);
    void Remove(const TReference& key);
    // Null when absent.
    TDichotomicList* Find(const TReference& key) const;
    void Clear();

    int32_t Count() const { return m_count; }
    int32_t Level() const { return m_level; }
    uint32_t BucketCount() const { return m_bucketCount; }
    const std::vector<TReference>& RangeKeys() const { return m_rangeKeys; }
    // The estimate of the index's memory; `listBytes` receives the part of the formula lists.
    int64_t GetMemorySize(int64_t& listBytes) const;

private:
    struct Node {
        TReference key;
        TDichotomicList list;
    };
    struct Slot {
        uint32_t hash;
        Node* node;   // null for a free slot
    };

    // One level more once the count reaches the bucket count, never past the highest level.
    void GrowLevel();
    Node* Insert(const TReference& key, uint32_t hash, TDichotomicList&& list, bool listRange = true);
    // The slot holding `key`, or the free slot where its probe ends.
    size_t FindSlot(const TReference& key, uint32_t hash) const;
    static uint32_t Spread(uint32_t hash) { return hash * 0x9E3779B1u; }
    size_t HomeSlot(uint32_t hash) const { return size_t(Spread(hash) >> m_indexShift); }
    // Room for `count` entries in all, at most half full.
    void ReserveIndex(size_t count);
    void GrowIndex();
    void RemoveSlot(size_t slot);
    void FreeNodes();

    [[maybe_unused]] TssWorkbook* m_workbook;
    THashNodePool m_pool;
    int32_t m_count = 0;
    int32_t m_level = 0;
    uint32_t m_bucketCount = 0;
    std::vector<TReference> m_rangeKeys;
    HxBulkMemory::TBulkVector<Slot> m_index;
    uint32_t m_indexShift = 32;
};
